/*
 * Cuts values from the settings store down to usable ranges and works out where windows open. The
 * keys in SettingsKeys.h carry pointers to the bounding functions here, and Key::read calls them
 * on what it finds. Recipient groups pass through boundedRecipientGroups both when read and when
 * written. For a stored window, windowGeometry reads position and size through their keys,
 * collects the screens and leaves the choice to fitWindowToScreens, which works on plain
 * rectangles and needs no GUI application. Screens are asked for anew at each call, so the results
 * follow monitors that come and go.
 */
#include "base/SettingsKeys.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>

#include <algorithm>

namespace Settings {

namespace {

// Needs low <= high, as std::clamp does; the result fits an int because callers pass int limits.
int boundedInt(qint64 value, qint64 low, qint64 high) { return int(std::clamp(value, low, high)); }

// The smallest rectangle that holds every screen's available area; empty without screens (no
// GUI application, or none attached yet).
QRect availableDesktop()
{
    QRect desktop;
    // The cast gives null both without an application object and for a plain QCoreApplication, so
    // the screens are asked for only when a GUI application exists.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return desktop;
    // united() ignores the null rectangle it starts from, so (0, 0) is not pulled into the result.
    for (const QScreen *screen : QGuiApplication::screens())
        desktop = desktop.united(screen->availableGeometry());
    return desktop;
}

QStringList firstOf(const QStringList &list, int count) { return list.size() > count ? list.mid(0, count) : list; }

}  // namespace

QSize boundedIconSize(const QSize &size)
{
    return QSize(boundedInt(size.width(), kMinIconSize, kMaxIconSize),
                 boundedInt(size.height(), kMinIconSize, kMaxIconSize));
}

QSize boundedWindowSize(const QSize &size)
{
    const QRect desktop = availableDesktop();
    // The limit spans all screens together: two 1920 pixel screens side by side let a width of
    // 5000 through as 3840. Only fitWindowToScreens narrows it to a single screen.
    const int maxWidth = desktop.isEmpty() ? kMaxCoordinate : desktop.width();
    const int maxHeight = desktop.isEmpty() ? kMaxCoordinate : desktop.height();
    return QSize(boundedInt(size.width(), 1, maxWidth), boundedInt(size.height(), 1, maxHeight));
}

QPoint boundedWindowPos(const QPoint &pos)
{
    // Negative positions are valid, since a screen left of or above the primary one has negative
    // coordinates.
    return QPoint(boundedInt(pos.x(), -kMaxCoordinate, kMaxCoordinate),
                  boundedInt(pos.y(), -kMaxCoordinate, kMaxCoordinate));
}

uint boundedToolButtonStyle(const uint &style) { return std::min(style, uint(Qt::ToolButtonFollowStyle)); }

QStringList boundedKeyServers(const QStringList &list) { return firstOf(list, kMaxKeyServers); }

QStringList boundedKeyIds(const QStringList &list) { return firstOf(list, kMaxRememberedKeys); }
QStringList boundedColumnNames(const QStringList &list) { return firstOf(list, kMaxColumnNames); }

// The second trim is needed because the cut can fall just behind a blank: 63 letters, a blank and
// another word leave 64 characters ending in that blank.
QString groupName(const QString &name) { return name.simplified().left(kMaxGroupNameLength).trimmed(); }

RecipientGroupList boundedRecipientGroups(const RecipientGroupList &groups)
{
    static const QRegularExpression fingerprint(QStringLiteral("^([0-9A-F]{40}|[0-9A-F]{64})$"));
    RecipientGroupList bounded;
    QSet<QString> names;
    for (const RecipientGroup &group : groups) {
        // Counts the groups kept, not those seen, so dropped entries take no place from later good
        // ones.
        if (bounded.size() >= kMaxRecipientGroups)
            break;
        RecipientGroup kept{groupName(group.name), {}};
        for (const QString &fpr : group.fingerprints) {
            const QString upper = fpr.trimmed().toUpper();
            // The size test comes first, so a full group skips the pattern match and the linear
            // duplicate search.
            if (kept.fingerprints.size() < kMaxGroupMembers && fingerprint.match(upper).hasMatch()
                && !kept.fingerprints.contains(upper))
                kept.fingerprints << upper;
        }
        // A dropped group does not reserve its name: after a "Team" without valid members, a later
        // "team" with one is kept.
        if (kept.name.isEmpty() || kept.fingerprints.isEmpty() || names.contains(kept.name.toCaseFolded()))
            continue;
        names.insert(kept.name.toCaseFolded());
        bounded << kept;
    }
    return bounded;
}

RecipientGroupList RecipientGroupsKey::read(const QSettings &s) const
{
    RecipientGroupList groups;
    const QStringList entries = s.value(name).toStringList();
    // Entries beyond those kept may be malformed ones that are dropped: a few more are read.
    for (const QString &entry : entries.mid(0, 2 * kMaxRecipientGroups)) {
        // Fingerprints hold no colon but a name may, hence the last one: "Ops: night: <digits>"
        // gives the name "Ops: night".
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // A member takes at most 65 characters (64 digits and a blank): more are not split.
        const QString members = entry.mid(colon + 1).left(kMaxGroupMembers * 65);
        groups << RecipientGroup{entry.left(colon), members.split(QLatin1Char(' '), Qt::SkipEmptyParts)};
    }
    return boundedRecipientGroups(groups);
}

void RecipientGroupsKey::write(QSettings &s, const RecipientGroupList &groups) const
{
    QStringList entries;
    for (const RecipientGroup &group : boundedRecipientGroups(groups))
        entries << group.name + QStringLiteral(": ") + group.fingerprints.join(QLatin1Char(' '));
    s.setValue(name, entries);
}

QRect fitWindowToScreens(const QPoint &pos, const QSize &size, const QList<QRect> &allScreens, int primary)
{
    // A screen without area (being attached or detached) can hold no window.
    QList<QRect> screens;
    int primaryScreen = 0;
    for (int i = 0; i < allScreens.size(); ++i) {
        if (allScreens.at(i).isEmpty())
            continue;
        // Skipping empty screens shifts the indexes. With the first of three screens empty,
        // primary 2 becomes 1, the size of the list just before the append. If the primary screen
        // is itself empty, 0 stays, the first usable one.
        if (i == primary)
            primaryScreen = screens.size();
        screens << allScreens.at(i);
    }
    const QPoint at = boundedWindowPos(pos);
    if (screens.isEmpty()) {
        return QRect(at, QSize(boundedInt(size.width(), 1, kMaxCoordinate),
                               boundedInt(size.height(), 1, kMaxCoordinate)));
    }
    // The window's size on SCREEN: no bigger than the screen.
    const auto sizeOn = [&size](const QRect &screen) {
        return QSize(boundedInt(size.width(), 1, screen.width()), boundedInt(size.height(), 1, screen.height()));
    };
    // In 64 bits: a stored position and size may each be near the largest int.
    const auto overlap = [](qint64 start, qint64 length, qint64 screenStart, qint64 screenLength) {
        return std::max<qint64>(0, std::min(start + length, screenStart + screenLength) - std::max(start, screenStart));
    };
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &screen = screens.at(i);
        const QSize fitted = sizeOn(screen);
        const qint64 area = overlap(at.x(), fitted.width(), screen.x(), screen.width())
                            * overlap(at.y(), fitted.height(), screen.y(), screen.height());
        // Strictly greater: a tie goes to the earlier screen, and a window that no screen shows
        // leaves best at -1.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best < 0) {
        const QRect &screen = screens.at(primaryScreen);
        const QSize fitted = sizeOn(screen);
        return QRect(screen.x() + (screen.width() - fitted.width()) / 2,
                     screen.y() + (screen.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    }
    const QRect &screen = screens.at(best);
    const QSize fitted = sizeOn(screen);
    // On a screen from 0 to 1920, a window 800 wide gets x between 0 and 1820, one 60 wide up to
    // 1860. The upper limit cannot fall below the lower, as the fitted size never exceeds the
    // screen.
    const int x = std::clamp(at.x(), screen.x(), screen.x() + screen.width() - std::min(fitted.width(), kMinVisibleExtent));
    const int y = std::clamp(at.y(), screen.y(), screen.y() + screen.height() - std::min(fitted.height(), kMinVisibleExtent));
    return QRect(QPoint(x, y), fitted);
}

QRect firstWindowGeometry(const QRect &available)
{
    const QRect small(QPoint(100, 100), QSize(800, 450));
    // Whole-number arithmetic: 1920 x 1080 gives 1152 x 648, while 1280 gives 768, below 800, and
    // so the small geometry. An empty rectangle ends there too.
    const int width = available.width() * 6 / 10;
    const int height = available.height() * 6 / 10;
    if (width < small.width() || height < small.height())
        return small;
    QRect geometry(QPoint(0, 0), QSize(width, height));
    geometry.moveCenter(available.center());
    return geometry;
}

QRect firstWindowGeometry()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return firstWindowGeometry(QRect());
    return firstWindowGeometry(QGuiApplication::primaryScreen()->availableGeometry());
}

QRect windowGeometry(const QSettings &s, const Key<QPoint> &pos, const Key<QSize> &size)
{
    QList<QRect> screens;
    int primary = 0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> all = QGuiApplication::screens();
        for (const QScreen *screen : all)
            screens << screen->availableGeometry();
        // indexOf gives -1 when the primary screen is not in the list; the first index stands in
        // for it.
        primary = std::max<qsizetype>(0, all.indexOf(QGuiApplication::primaryScreen()));
    }
    return fitWindowToScreens(pos.read(s), size.read(s), screens, primary);
}

}  // namespace Settings
