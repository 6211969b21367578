// Times a change of the keyring as the key table sees it (the context lists the keyring into its
// cache, then the table refreshes from the cache) on a keyring of 5,000 public keys, against
// what gpg itself needs to list them: gpg --list-secret-keys plus --list-keys, --with-colons, on
// the same keyring in the same run, started as the engine starts gpg and read through pipes
// (Bench::gpgListingMs). Prints both medians and their ratio (target: at most 1.3).
//
// The keyring is made once by scripts/make-bench-keyring.sh into /tmp/sealpad-bench-keyring-N
// and reused by later runs; it never enters the repository.
//   bench_keylist [KEYS] [ROUNDS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"

using Bench::median;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int keys = args.size() > 1 ? args[1].toInt() : 5000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 7;

    const QString cache = Bench::benchKeyring(keys);
    if (cache.isEmpty())
        return 1;

    TestAppDir dir;
    Bench::installKeyring(cache, dir);

    Crypto::GpgContext ctx;
    KeyList list(&ctx, nullptr);  // its first refresh also warms the engine up
    QAbstractItemModel *table = list.findChild<QTableView *>()->model();
    if (table->rowCount() != keys) {
        std::fprintf(stderr, "the key list shows %d keys, expected %d\n", table->rowCount(), keys);
        return 1;
    }
    // Check marks are part of the work a refresh does.
    for (int row = 0; row < table->rowCount(); row += 10)
        table->setData(table->index(row, 0), int(Qt::Checked), Qt::CheckStateRole);
    const int checked = int(list.getChecked().size());

    std::vector<double> refreshMs, gpgMs, listMs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        emit ctx.keyDBChanged();  // the context's listing, then the table's refresh from it
        refreshMs.push_back(timer.nsecsElapsed() / 1e6);

        // For comparison: the context's key listing alone, which a refresh starts with.
        timer.restart();
        const GpgKeyList listed = ctx.listKeys();
        listMs.push_back(timer.nsecsElapsed() / 1e6);

        int listedByGpg = 0;
        gpgMs.push_back(Bench::gpgListingMs(dir, &listedByGpg));
        if (listedByGpg != keys) {
            std::fprintf(stderr, "gpg listed an unexpected number of keys\n");
            return 1;
        }
    }
    if (int(list.getChecked().size()) != checked) {
        std::fprintf(stderr, "check marks were lost in a refresh\n");
        return 1;
    }

    const double r = median(refreshMs), g = median(gpgMs);
    std::printf("keys: %d, rounds: %d\n", keys, rounds);
    std::printf("keyDBChanged() -> context + table:  median %8.1f ms\n", r);
    std::printf("  the context's listKeys() alone:    median %8.1f ms\n", median(listMs));
    std::printf("gpg --list-keys + --list-secret-keys: median %8.1f ms\n", g);
    std::printf("ratio: %.2f (target <= 1.30) %s\n", r / g, r / g <= 1.3 ? "met" : "MISSED");
    Bench::summary("bench_keylist", QString("%1 keys: keyDBChanged() until the table refreshed / gpg's listing").arg(keys),
                   r, g, "<= 1.30");
    std::printf("load average %s\n", Bench::loadAverage().constData());
    return 0;
}
