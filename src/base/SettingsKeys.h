#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

// Every key of conf/sealpad.ini with its type and default. Readers and writers of the settings
// store go through these constants; no key is spelled anywhere else. Where two readers pass
// different defaults for one key, the key appears twice with a name that says which reader.
//
// The file may have been written by hand or taken over whole from another copy of the program
// (the wizard's configuration import), so a number in it can be anything. A key whose value
// sizes a window, an icon or a loop carries a bound, and read() hands out only bounded values:
// a toolbar icon size of 100000 x 100000 or a window of 2000000000 x 2000000000 pixels would
// otherwise take gigabytes of memory at every start.
namespace Settings {

template <typename T>
struct Key {
    const char *name;
    T def;
    // Brings a value read from the store into the key's range; none for values that cost nothing.
    T (*bound)(const T &) = nullptr;

    T read(const QSettings &s) const
    {
        const T value = s.value(name, QVariant::fromValue(def)).template value<T>();
        return bound ? bound(value) : value;
    }
    void write(QSettings &s, const T &v) const { s.setValue(name, QVariant::fromValue(v)); }
    bool present(const QSettings &s) const { return s.contains(name); }
    void remove(QSettings &s) const { s.remove(name); }
};

// Toolbar icons: the settings dialog offers 12, 24 and 32 pixels; a size written by hand is kept
// within these bounds, width and height each.
constexpr int kMinIconSize = 12;
constexpr int kMaxIconSize = 128;
// Window positions keep to +/- this many pixels, so that position plus size never overflows.
constexpr int kMaxCoordinate = 1 << 20;
// A stored window that is partly on a screen is moved just enough to keep its top left corner
// (the title bar) and at least this many pixels of its width and height (all of it, when
// smaller) on that screen.
constexpr int kMinVisibleExtent = 100;
// Keyservers offered in the settings and keyserver dialogs' lists.
constexpr int kMaxKeyServers = 100;
// Ids of checked private keys remembered from one start to the next.
constexpr int kMaxRememberedKeys = 10000;

QSize boundedIconSize(const QSize &size);
// Width and height between 1 and those of the area all screens offer together (kMaxCoordinate
// while there is no screen).
QSize boundedWindowSize(const QSize &size);
QPoint boundedWindowPos(const QPoint &pos);
// Qt::ToolButtonStyle: 0 to 4 (Qt::ToolButtonFollowStyle).
uint boundedToolButtonStyle(const uint &style);
QStringList boundedKeyServers(const QStringList &list);
QStringList boundedKeyIds(const QStringList &list);
// Names of key table columns the user hid; a table has far fewer columns than this.
constexpr int kMaxColumnNames = 50;
QStringList boundedColumnNames(const QStringList &list);

// Where a window stored at POS with SIZE opens on SCREENS (their available geometries; PRIMARY
// is the index of the primary screen). The window goes on the screen that shows most of it, no
// wider or higher than that screen, with its top left corner on it and at least
// kMinVisibleExtent pixels of it (or all of it) inside; a window that no screen would show
// opens centred on the primary screen. Without screens the stored geometry comes back bounded.
QRect fitWindowToScreens(const QPoint &pos, const QSize &size, const QList<QRect> &screens, int primary);

// Where the main window opens when no geometry of the user's is stored, on a screen whose
// available geometry is AVAILABLE: 800 x 450 at (100, 100) when 60 % of the screen would be
// smaller than that in either direction; otherwise 60 % of the screen's width and height,
// centred on it, so the tool bar has room for all its buttons.
QRect firstWindowGeometry(const QRect &available);
// firstWindowGeometry on the application's primary screen (800 x 450 at (100, 100) without one).
QRect firstWindowGeometry();

// The public HKP keyservers offered to a fresh installation (the first one is the default
// keyserver), over TLS only: hkps and https go over HTTPS on port 443, hkp and http over plain
// HTTP on port 11371, unless an entry names its own port.
inline const QStringList defaultKeyServers{"hkps://keyserver.ubuntu.com", "hkps://keys.openpgp.org"};

inline const Key<QByteArray> windowState{"window/windowState", QByteArray()};
inline const Key<QPoint> windowPos{"window/pos", QPoint(100, 100), boundedWindowPos};
inline const Key<QSize> windowSize{"window/size", QSize(800, 450), boundedWindowSize};
inline const Key<bool> windowSave{"window/windowSave", false};
// Set when the main window restarts for a new language: the new window takes the stored
// geometry even when windowSave is off, and clears this mark.
inline const Key<bool> windowKeepOnRestart{"window/keepOnRestart", false};

// 24 x 24 when the main window starts and in the settings dialog; 32 x 32 when the main window
// re-applies settings after the settings dialog and in the key management window.
inline const Key<QSize> toolbarIconSize{"toolbar/iconsize", QSize(24, 24), boundedIconSize};
inline const Key<QSize> toolbarIconSizeReapplied{"toolbar/iconsize", QSize(32, 32), boundedIconSize};
inline const Key<uint> toolbarIconStyle{"toolbar/iconstyle", 3u, boundedToolButtonStyle};

inline const Key<bool> keySave{"keys/keySave", false};
inline const Key<QStringList> keyList{"keys/keyList", QStringList(), boundedKeyIds};

// The default keyservers when the main window starts; empty in the settings and keyserver dialogs.
inline const Key<QStringList> keyServerList{"keyserver/keyServerList", defaultKeyServers, boundedKeyServers};
inline const Key<QStringList> keyServerListInDialogs{"keyserver/keyServerList", QStringList(), boundedKeyServers};
inline const Key<QString> defaultKeyServer{"keyserver/defaultKeyServer", defaultKeyServers.first()};
inline const Key<QString> defaultKeyServerInDialogs{"keyserver/defaultKeyServer", QString()};

// The group of these four is spelled "General": Qt's INI format stores every group of that name,
// in any letter case, as the section "[%General]" and reads that section back only as "General"
// (a plain "[General]" section holds keys without a group). Under another spelling a key was
// written at every change and never found again at the next start, and each write added another
// "[%General]" section; such a file reads with its last section's values, which are the user's
// last choices, and is written back as one section.
inline const Key<bool> rememberPassword{"General/rememberPassword", false};
inline const Key<bool> confirmImportKeys{"General/confirmImportKeys", true};
// "Also encrypt for my own key": every encryption adds the user's key (the one named by
// ownKey, or the first own key; see Recipients::selfKey), so that the user can read what was sent.
inline const Key<bool> encryptToSelf{"General/encryptToSelf", true};
inline const Key<QString> ownKey{"General/ownKey", QString()};

// The language of the user interface; start-up passes the system locale's name as default,
// the settings dialog, the wizard and the main window's comparison pass an empty one.
inline const Key<QString> lang{"int/lang", QString()};

// On unless the user turned it off: a stored false stays false.
inline const Key<bool> parseMime{"mime/parseMime", true};
inline const Key<bool> parseQP{"mime/parseQP", true};
inline const Key<bool> openAttachment{"mime/openAttachment", false};

inline const Key<bool> steganography{"advanced/steganography", false};

inline const Key<bool> showWizard{"wizard/showWizard", true};
inline const Key<int> wizardNextPage{"wizard/nextPage", -1};

// The key tables' "Owner Trust" column, hidden through the tables' header menu.

inline const Key<QByteArray> keymgmtWindowState{"keymgmt/windowState", QByteArray()};
inline const Key<QPoint> keymgmtPos{"keymgmt/pos", QPoint(100, 100), boundedWindowPos};
inline const Key<QSize> keymgmtSize{"keymgmt/size", QSize(800, 450), boundedWindowSize};

// The columns of each key table that the user hid through its header's menu, by the columns'
// names ("keyid", "validity", "expires"): the "Encrypt for:" dock, the key manager and the file
// dialog each remember their own. Absent: every column shown.
inline const Key<QStringList> keyListHiddenColumnsDock{"keylist/dockHiddenColumns", QStringList(), boundedColumnNames};
inline const Key<QStringList> keyListHiddenColumnsKeyMgmt{"keylist/keymgmtHiddenColumns", QStringList(), boundedColumnNames};
inline const Key<QStringList> keyListHiddenColumnsFiles{"keylist/fileDialogHiddenColumns", QStringList(), boundedColumnNames};

// Recipient groups: a name ("Team") and the fingerprints of its members' keys, made and changed
// in the key manager; the "Encrypt for:" dock and the file dialog show them above the keys.
// Stored as a string list, one entry a group, "NAME: FINGERPRINT FINGERPRINT ..." (the name
// is what stands before the last colon), so that the file stays readable and editable by
// hand. Read and written bounded: at most kMaxRecipientGroups groups of at most
// kMaxGroupMembers fingerprints (40 or 64 hexadecimal digits, kept in upper case, each once)
// with a name of at most kMaxGroupNameLength characters on one line; a group without a name
// or a member, or with the name of an earlier group (in any letter case), is dropped.
struct RecipientGroup {
    QString name;
    QStringList fingerprints;
    bool operator==(const RecipientGroup &other) const
    {
        return name == other.name && fingerprints == other.fingerprints;
    }
};
using RecipientGroupList = QList<RecipientGroup>;
constexpr int kMaxRecipientGroups = 100;
constexpr int kMaxGroupMembers = 500;
constexpr int kMaxGroupNameLength = 64;
// The groups as stored: names on one line, cut to their length, fingerprints checked, groups
// bounded as above.
RecipientGroupList boundedRecipientGroups(const RecipientGroupList &groups);
// A name as a group keeps it: on one line (runs of white space become one blank, none at the
// ends), at most kMaxGroupNameLength characters.
QString groupName(const QString &name);

struct RecipientGroupsKey {
    const char *name;
    RecipientGroupList read(const QSettings &s) const;
    void write(QSettings &s, const RecipientGroupList &groups) const;
    bool present(const QSettings &s) const { return s.contains(name); }
    void remove(QSettings &s) const { s.remove(name); }
};
inline const RecipientGroupsKey recipientGroups{"keys/recipientGroups"};

// The geometry at which a window stored under POS and SIZE opens on the screens there are now
// (fitWindowToScreens with the application's screens).
QRect windowGeometry(const QSettings &s, const Key<QPoint> &pos, const Key<QSize> &size);

}  // namespace Settings
