// The main window on a keyring of 5,000 keys, against what the engine itself needs to list that
// keyring (gpg --list-keys plus gpg --list-secret-keys, --with-colons, in the same run):
// 1. an import of one key until the context's cache, the "Encrypt for:" table and the key
//    manager's table all show it (target: at most 1.3 times the engine's listing);
// 2. building the main window until its first paint, with the same reference.
// Prints both ratios. The keyring is made once by scripts/make-bench-keyring.sh into /tmp.
//   bench_mainwindow [KEYS] [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableWidget>

#include <cstdio>
#include <vector>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "BenchSupport.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/KeyList.h"
#include "keys/KeyMgmt.h"
#include "TestAppDir.h"

namespace {

bool shows(KeyList *list, const QString &id)
{
    QTableWidget *table = list->findChild<QTableWidget *>();
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 4)->text() == id)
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

    std::vector<double> importMs, startMs, gpgMs;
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
    return 0;
}
