// Times the filter line of the key table on 20,000 keys: a letter typed into an empty filter,
// the next letters, and clearing it again, each until the table has hidden its rows and painted
// itself. Target: under 50 ms for a typed letter.
//
// The keys are synthetic (GpgKey values with random ids and fingerprints, names and e-mails
// like a real keyring's, each with an encryption subkey and every tenth with a second user id,
// which the filter searches too; --plain leaves subkeys and second user ids out) and shown
// through KeyList::showKeys, so no keyring of 20,000 keys is needed; the filter works on the table's model alone and never asks the engine. For comparison
// the same filtering through a QSortFilterProxyModel over a table model of the same keys, which
// the key table does not use: it is as fast on most letters, but a letter that hides or brings
// back rows scattered over the table takes it several times longer.
// With --keyring the keys are those of the benchmark keyring of KEYS keys instead
// (scripts/make-bench-keyring.sh, made once into /tmp), as the context lists them.
//   bench_keyfilter [KEYS] [ROUNDS] [--keyring] [--plain]
#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyFilter.h"
#include "keys/table/KeyList.h"

using Bench::median;

namespace {

QString hex(QRandomGenerator &random, int digits)
{
    QString text;
    for (int i = 0; i < digits; ++i)
        text += QChar("0123456789ABCDEF"[random.bounded(16)]);
    return text;
}

GpgKeyList syntheticKeys(int count, bool plain)
{
    QRandomGenerator random(20000);
    const char *const names[] = {"Alice", "Bob", "Carol", "Dave", "Erin", "Frank", "Grace", "Heidi"};
    GpgKeyList keys;
    keys.reserve(count);
    for (int n = 0; n < count; ++n) {
        GpgKey key;
        key.fpr = hex(random, 40);
        key.id = key.fpr.right(16);
        key.name = QString("%1 Synthetic %2").arg(names[n % 8]).arg(n, 5, 10, QChar('0'));
        key.email = QString("%1.%2@example.org").arg(QString(names[n % 8]).toLower()).arg(n);
        key.privkey = n % 50 == 0;
        key.expired = n % 97 == 0;
        key.validity = n % 6;
        key.expires = n % 3 == 0 ? 1900000000 + n : 0;
        if (!plain) {
            key.subkeyIds = hex(random, 40);
            if (n % 10 == 0)
                key.otherUserIds = QString("%1 at Work <%2.%3@work.example>")
                                       .arg(names[(n + 3) % 8], QString(names[(n + 3) % 8]).toLower())
                                       .arg(n);
        }
        keys << key;
    }
    return keys;
}

// The same keys as a model, for the proxy model's comparison.
class KeyModel : public QAbstractTableModel
{
public:
    explicit KeyModel(const GpgKeyList &keys) : mKeys(keys) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(mKeys.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        const GpgKey &key = mKeys[index.row()];
        switch (index.column()) {
        case 0:
            return key.name;
        case 1:
            return key.email;
        case 2:
            return key.id;
        default:
            return key.fpr;
        }
    }
    const GpgKeyList &keys() const { return mKeys; }

private:
    GpgKeyList mKeys;
};

class KeyProxy : public QSortFilterProxyModel
{
public:
    void setTyped(const QString &typed)
    {
        mFilter = KeyFilter(typed);
        invalidateFilter();
    }
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        const GpgKey &key = static_cast<const KeyModel *>(sourceModel())->keys()[row];
        return mFilter.matches(key.name, key.email, key.id, key.fpr, key.otherUserIds, key.subkeyIds);
    }

private:
    KeyFilter mFilter;
};

// Milliseconds from a change of the filter until the view has painted.
template <typename Change>
double timed(QApplication &app, QWidget *view, Change change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    app.processEvents();
    view->repaint();
    return timer.nsecsElapsed() / 1e6;
}

struct Times {
    std::vector<double> first, next, clear;
};

template <typename SetText>
Times measure(QApplication &app, QWidget *view, int rounds, SetText setText)
{
    Times times;
    // Names as a user types them, letter by letter: the first letter keeps most rows (e-mails
    // and fingerprints hold most letters), the next ones hide more and more, scattered.
    const QStringList words{"bob", "grace", "heidi", "5555", "frank", "x"};
    for (int round = 0; round < rounds; ++round)
        for (const QString &word : words) {
            times.first.push_back(timed(app, view, [&] { setText(word.left(1)); }));
            for (int length = 2; length <= word.size(); ++length)
                times.next.push_back(timed(app, view, [&] { setText(word.left(length)); }));
            times.clear.push_back(timed(app, view, [&] { setText(QString()); }));
        }
    return times;
}

double maxOf(const std::vector<double> &values) { return *std::max_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool keyring = args.removeAll("--keyring") > 0;
    const bool plain = args.removeAll("--plain") > 0;
    const int count = args.size() > 1 ? args[1].toInt() : 20000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;

    TestAppDir dir;  // without --keyring an empty keyring: the rows come from showKeys
    if (keyring) {
        const QString cache = Bench::benchKeyring(count);
        if (cache.isEmpty())
            return 1;
        Bench::installKeyring(cache, dir);
    }
    Crypto::GpgContext ctx;
    KeyList list(&ctx, nullptr);
    const GpgKeyList keys = keyring ? ctx.keys() : syntheticKeys(count, plain);
    const qint64 before = Bench::statusKiB("VmRSS");
    QElapsedTimer fill;
    fill.start();
    list.showKeys(keys);
    const double fillMs = fill.nsecsElapsed() / 1e6;
    const qint64 tableKiB = Bench::statusKiB("VmRSS") - before;
    list.resize(700, 800);
    list.show();
    app.processEvents();
    const QAbstractItemModel *table = list.findChild<QTableView *>()->model();
    if (table->rowCount() != count) {
        std::fprintf(stderr, "the key list shows %d keys, expected %d\n", table->rowCount(), count);
        return 1;
    }
    auto *filter = list.findChild<QLineEdit *>("keyFilter");
    const Times widget = measure(app, &list, rounds, [filter](const QString &text) { filter->setText(text); });

    KeyModel model(keys);
    KeyProxy proxy;
    proxy.setSourceModel(&model);
    QTableView view;
    view.setModel(&proxy);
    view.resize(700, 800);
    view.show();
    app.processEvents();
    const Times proxied = measure(app, &view, rounds, [&proxy](const QString &text) { proxy.setTyped(text); });

    std::printf("keys: %d (%s), rounds: %d, table filled in %.0f ms, %.1f MiB\n", count,
                keyring ? "bench keyring" : plain ? "synthetic, plain" : "synthetic", rounds, fillMs,
                tableKiB / 1024.0);
    std::printf("key table, first letter:  median %6.1f ms, max %6.1f ms\n", median(widget.first), maxOf(widget.first));
    std::printf("key table, next letters:  median %6.1f ms, max %6.1f ms\n", median(widget.next), maxOf(widget.next));
    std::printf("key table, cleared:       median %6.1f ms, max %6.1f ms\n", median(widget.clear), maxOf(widget.clear));
    std::printf("proxy model, first letter: median %6.1f ms, max %6.1f ms (for comparison)\n",
                median(proxied.first), maxOf(proxied.first));
    std::printf("proxy model, next letters: median %6.1f ms, max %6.1f ms (for comparison)\n",
                median(proxied.next), maxOf(proxied.next));
    std::printf("proxy model, cleared:      median %6.1f ms, max %6.1f ms (for comparison)\n",
                median(proxied.clear), maxOf(proxied.clear));
    std::vector<double> all = widget.first;
    all.insert(all.end(), widget.next.begin(), widget.next.end());
    all.insert(all.end(), widget.clear.begin(), widget.clear.end());
    const double typed = median(all);
    std::printf("any change of the filter: median %.1f ms, max %.1f ms (target < 50 ms) %s\n", typed,
                maxOf(all), typed < 50 ? "met" : "MISSED");
    Bench::summary("bench_keyfilter", QString("%1 keys: a change of the filter until painted").arg(count), typed,
                   -1, "< 50 ms");
    return 0;
}
