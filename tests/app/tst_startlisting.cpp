// The program's start does not wait for the keyring: the window appears with "Loading keys..."
// in its key table and status bar while the first listing runs on a thread of its own, and the
// keys follow. A change of the keyring during that listing wins over its older result.
#include <QtTest>

#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>

#include "Fixtures.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"

using Crypto::GpgContext;

namespace {

constexpr int loadTimeoutMs = 30000;

}  // namespace

class TestStartListing : public QObject
{
    Q_OBJECT

private slots:
    void windowFirstThenKeys()
    {
        TestAppDir dir;
        for (const char *name : {"alice.sec.asc", "bob.pub.asc"})
            dir.importFixture(name);
        QSettings settings;
        Settings::showWizard.write(settings, false);
        dir.slowGpg({"--list-keys", "--list-secret-keys"}, 1.5);

        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&ticks]() { ++ticks; });
        timer.start();

        MainWindow w(GpgContext::FirstListing::InBackground);
        QVERIFY(w.isVisible());
        QVERIFY(w.context()->loadingKeys());
        auto *label = w.keyList()->findChild<QLabel *>("loadingKeys");
        QVERIFY(label);
        QCOMPARE(label->text(), QString("Loading keys..."));
        QVERIFY(label->isVisibleTo(&w));
        QVERIFY(!KeyTableAccess::table(w.keyList())->isVisibleTo(&w));
        QCOMPARE(w.statusBar()->currentMessage(), QString("Loading keys..."));

        QTRY_VERIFY_WITH_TIMEOUT(!w.context()->loadingKeys(), loadTimeoutMs);
        // The event loop kept running while the keyring was listed.
        QVERIFY(ticks > 0);
        QVERIFY(!label->isVisibleTo(&w));
        QVERIFY(KeyTableAccess::table(w.keyList())->isVisibleTo(&w));
        QVERIFY(KeyTableAccess::rowOf(w.keyList(), Fixtures::aliceId) >= 0);
        QVERIFY(KeyTableAccess::rowOf(w.keyList(), Fixtures::bobId) >= 0);
        QVERIFY(w.keyList()->containsPrivateKeys());
        QCOMPARE(w.statusBar()->currentMessage(), QString());
    }

    // An own key that expires soon is told once the first listing has delivered it.
    void expiryHintAfterTheFirstListing()
    {
        TestAppDir dir;
        int code = -1;
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-gen-key",
                 "Soon Expiring <soon@example.org>", "ed25519", "default", "10d"},
                QByteArray(), &code);
        QCOMPARE(code, 0);
        QSettings settings;
        Settings::showWizard.write(settings, false);
        dir.slowGpg({"--list-keys", "--list-secret-keys"}, 0.5);
        MainWindow w(GpgContext::FirstListing::InBackground);
        QCOMPARE(w.statusBar()->currentMessage(), QString("Loading keys..."));
        QTRY_VERIFY_WITH_TIMEOUT(!w.context()->loadingKeys(), loadTimeoutMs);
        QVERIFY2(w.statusBar()->currentMessage().startsWith("Your key Soon Expiring"),
                 qPrintable(w.statusBar()->currentMessage()));
    }

    // A key imported while the first listing runs is listed at once; the listing that began
    // before it does not take it away when it ends.
    void changeDuringTheFirstListing()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.slowGpg({"--list-keys", "--list-secret-keys"}, 1.0);
        GpgContext ctx(GpgContext::FirstListing::InBackground);
        QVERIFY(ctx.loadingKeys());
        QVERIFY(ctx.keys().isEmpty());
        QSignalSpy loaded(&ctx, &GpgContext::keysLoaded);
        QVERIFY(ctx.importKey(TestAppDir::fixture("bob.pub.asc")).considered > 0);
        QCOMPARE(ctx.keys().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!ctx.loadingKeys(), loadTimeoutMs);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(ctx.keys().size(), 2);
    }

    // A context destroyed while its first listing runs waits for it and ends cleanly.
    void destroyedWhileListing()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.slowGpg({"--list-keys", "--list-secret-keys"}, 0.5);
        auto *ctx = new GpgContext(GpgContext::FirstListing::InBackground);
        QVERIFY(ctx->loadingKeys());
        delete ctx;
    }
};

QTEST_MAIN(TestStartListing)
#include "tst_startlisting.moc"
