// The main window on a keyring of 5,000 keys, built inside this process, against what gpg itself
// needs to list that keyring (gpg --list-secret-keys plus --list-keys, --with-colons, in the same
// run, started as the engine starts gpg: Bench::gpgListingMs). The start of the real program,
// with its process, Qt's and X's set-up and the engine's, is bench_start's.
// 1. an import of one key until the context's cache, the "Encrypt for:" table and the key
//    manager's table all show it (target: at most 1.3 times the engine's listing);
// 2. building the main window until its first paint, with the same reference;
// 3. the program's start as main() makes it, with the keyring listed in the background: the
//    window's first paint (target: under 1 s), the filled "Encrypt for:" table painted (target:
//    at most 1.15 times the engine's listing), and the longest pause of a 10 ms timer meanwhile
//    (the filling of the table happens on the GUI thread and is part of it).
// Prints the ratios. The keyring is made once by scripts/make-bench-keyring.sh into /tmp.
//   bench_mainwindow [KEYS] [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "BenchSupport.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "TestAppDir.h"

namespace {

bool shows(KeyList *list, const QString &id)
{
    const QAbstractItemModel *table = list->findChild<QTableView *>()->model();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->index(row, 4).data().toString() == id)
            return true;
    return false;
}

// Notes the first paint of a widget.
class PaintWatcher : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Startup::registerResources();
    const QStringList args = app.arguments();
    const int keys = args.size() > 1 ? args[1].toInt() : 5000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 7;

    const QString cache = Bench::benchKeyring(keys);
    if (cache.isEmpty())
        return 1;
    TestAppDir dir;
    Bench::installKeyring(cache, dir);
    {
        QSettings settings;
        Settings::showWizard.write(settings, false);
    }
    const QByteArray key = TestAppDir::fixture("bob.pub.asc");

    std::vector<double> importMs, startMs, gpgMs, appearMs, filledMs, gapMs;
    for (int round = 0; round < rounds; ++round) {
        // Building the window until it is painted.
        QElapsedTimer timer;
        timer.start();
        PaintWatcher watcher;
        auto *window = new MainWindow();
        window->installEventFilter(&watcher);
        while (!watcher.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        startMs.push_back(timer.nsecsElapsed() / 1e6);

        // One import until every view shows the key.
        timer.restart();
        window->context()->importKey(key);
        importMs.push_back(timer.nsecsElapsed() / 1e6);
        if (window->context()->getKeyById(Fixtures::bobId).id.isEmpty()
            || !shows(window->keyList(), Fixtures::bobId)
            || !shows(window->keyManager()->keyList(), Fixtures::bobId)) {
            std::fprintf(stderr, "the imported key is not shown everywhere\n");
            return 1;
        }
        QStringList ids{Fixtures::bobId};
        window->context()->deleteKeys(&ids);
        window->removeEventFilter(&watcher);
        delete window;

        // The program's start: the window first, the keys when they are listed.
        {
            QElapsedTimer gapTimer;
            double longestGap = 0;
            QTimer ticker;
            ticker.setInterval(10);
            QObject::connect(&ticker, &QTimer::timeout, [&]() {
                longestGap = std::max(longestGap, gapTimer.nsecsElapsed() / 1e6);
                gapTimer.restart();
            });
            timer.restart();
            PaintWatcher firstPaint;
            auto *started = new MainWindow(Crypto::GpgContext::FirstListing::InBackground);
            started->installEventFilter(&firstPaint);
            ticker.start();
            gapTimer.start();
            while (!firstPaint.painted)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            appearMs.push_back(timer.nsecsElapsed() / 1e6);
            while (started->context()->loadingKeys())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            PaintWatcher filled;
            QWidget *table = started->keyList()->findChild<QTableView *>()->viewport();
            table->installEventFilter(&filled);
            table->update();
            while (!filled.painted)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            filledMs.push_back(timer.nsecsElapsed() / 1e6);
            gapMs.push_back(longestGap);
            table->removeEventFilter(&filled);
            started->removeEventFilter(&firstPaint);
            if (started->context()->keys().size() != keys) {
                std::fprintf(stderr, "the start listed %d keys, expected %d\n",
                             int(started->context()->keys().size()), keys);
                return 1;
            }
            delete started;
        }

        int listed = 0;
        gpgMs.push_back(Bench::gpgListingMs(dir, &listed));
        if (listed != keys) {
            std::fprintf(stderr, "gpg listed %d keys, expected %d\n", listed, keys);
            return 1;
        }
    }

    const double i = Bench::median(importMs), s = Bench::median(startMs), g = Bench::median(gpgMs);
    std::printf("keys: %d, rounds: %d\n", keys, rounds);
    std::printf("import of one key until context and both tables show it: median %8.1f ms\n", i);
    std::printf("main window built until first paint:                     median %8.1f ms\n", s);
    std::printf("gpg --list-keys + --list-secret-keys:                    median %8.1f ms\n", g);
    std::printf("import ratio: %.2f (target <= 1.30) %s\n", i / g, i / g <= 1.3 ? "met" : "MISSED");
    std::printf("start-up ratio: %.2f\n", s / g);
    const double a = Bench::median(appearMs), f = Bench::median(filledMs), gap = Bench::median(gapMs);
    std::printf("start, window painted:                                   median %8.1f ms (target < 1000 ms) %s\n",
                a, a < 1000 ? "met" : "MISSED");
    std::printf("start, filled \"Encrypt for:\" table painted:               median %8.1f ms\n", f);
    std::printf("start, longest pause of a 10 ms timer until then:        median %8.1f ms\n", gap);
    std::printf("filled-table ratio: %.2f (target <= 1.15) %s\n", f / g, f / g <= 1.15 ? "met" : "MISSED");
    Bench::summary("bench_mainwindow", QString("%1 keys: import until every view shows it / gpg's listing").arg(keys),
                   i, g, "<= 1.30");
    Bench::summary("bench_mainwindow", QString("%1 keys: window built in-process, filled table / gpg's listing").arg(keys),
                   f, g, "<= 1.15");
    std::printf("load average %s\n", Bench::loadAverage().constData());
    return 0;
}
