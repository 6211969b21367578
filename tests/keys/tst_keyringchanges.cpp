// Keys changed outside the program appear in the key tables without an operation of the
// program: gpg run by the test on the same keyring is the second process, and the tables show
// its changes, with the validities gpg itself shows afterwards. F5 ("Refresh") lists the
// keyring by hand, for a change the watch of the keyring file does not see.
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>

#include "ActiveWindow.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"

namespace {

QStringList shownIds(KeyList *list) { return KeyTableAccess::shownIds(list); }

QString cellOf(KeyList *list, const QString &id, int column)
{
    const int row = KeyTableAccess::rowOf(list, id);
    return row < 0 ? QString() : KeyTableAccess::cell(list, row, column).text();
}

// Long enough for the watch of the keyring to have gathered a change and listed it.
void waitPastKeyringDelay() { QTest::qWait(4 * Crypto::GpgContext::keyringChangeDelayMs + 500); }

// The validity column's word for the first user id's validity letter of gpg's colon listing.
QString validityWord(const QByteArray &letter)
{
    static const QHash<QByteArray, QString> words{{"u", "Ultimate"}, {"f", "Full"},      {"m", "Marginal"},
                                                  {"n", "Never"},    {"q", "Undefined"}, {"-", "Unknown"},
                                                  {"o", "Unknown"},  {"r", "Revoked"},   {"e", "Expired"}};
    return words.value(letter, QString::fromLatin1("(gpg says " + letter + ")"));
}

// The validity of the key's first user id as gpg shows it after updating its trust database.
QByteArray gpgValidity(const TestAppDir &dir, const QString &fpr)
{
    dir.gpg({"--check-trustdb"});
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n'))
        if (line.startsWith("uid:"))
            return line.split(':').value(1);
    return QByteArray();
}

}  // namespace

class TestKeyringChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    // Keys imported and deleted by gpg on the command line appear and go, one change after
    // another (gpg writes the keyring anew each time), also on a keyring that had no keyring
    // file yet.
    void outsideChangesAppear_data()
    {
        QTest::addColumn<bool>("keyringFileFirst");
        QTest::newRow("keyring with a key") << true;
        QTest::newRow("keyring without a file yet") << false;
    }
    void outsideChangesAppear()
    {
        QFETCH(bool, keyringFileFirst);
        TestAppDir dir;
        if (keyringFileFirst)
            dir.importFixture("alice.pub.asc");
        QCOMPARE(QFileInfo::exists(dir.keydb() + "/pubring.kbx"), keyringFileFirst);
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        const QStringList first = keyringFileFirst ? QStringList{Fixtures::aliceId} : QStringList();
        QCOMPARE(shownIds(&list), first);

        dir.importFixture("bob.pub.asc");
        QTRY_COMPARE(shownIds(&list).size(), first.size() + 1);
        QVERIFY(shownIds(&list).contains(Fixtures::bobId));
        dir.importFixture("carol.pub.asc");
        QTRY_VERIFY(shownIds(&list).contains(Fixtures::carolId));
        dir.gpg({"--yes", "--delete-keys", Fixtures::bobFpr});
        QTRY_VERIFY(!shownIds(&list).contains(Fixtures::bobId));
        QCOMPARE(shownIds(&list).size(), first.size() + 1);
        QCOMPARE(ctx.getKeyById(Fixtures::carolId).fpr, QString(Fixtures::carolFpr));
    }

    // The program's own changes and listings are announced once, by the operation: the watch
    // adds no listing of its own, and neither does a gpg run outside that changes nothing
    // (it still touches the keyring's folder through its lock file).
    void ownChangesListedOnce()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        Crypto::GpgContext ctx;
        QSignalSpy changes(&ctx, &Crypto::GpgContext::keyDBChanged);
        const GpgImportInformation imported = ctx.importKey(TestAppDir::fixture("bob.pub.asc"));
        QCOMPARE(imported.imported, 1);
        QCOMPARE(changes.count(), 1);
        waitPastKeyringDelay();
        QCOMPARE(changes.count(), 1);

        dir.gpg({"--list-keys"});
        dir.gpg({"--check-sigs"});
        waitPastKeyringDelay();
        QCOMPARE(changes.count(), 1);
        ctx.listKeys();
        waitPastKeyringDelay();
        QCOMPARE(changes.count(), 1);

        // A change outside is listed once, however many runs of gpg made it.
        dir.importFixture("carol.pub.asc");
        dir.gpg({"--yes", "--delete-keys", Fixtures::carolFpr});
        dir.importFixture("carol.pub.asc");
        QTRY_COMPARE(changes.count(), 2);
        waitPastKeyringDelay();
        QCOMPARE(changes.count(), 2);
        QVERIFY(!ctx.getKeyById(Fixtures::carolId).id.isEmpty());
    }

    // An own key revoked outside the program: its certification no longer makes the key it
    // certified valid. The validity column shows what gpg shows once its trust database is up
    // to date, for both keys.
    void validitiesAfterOutsideRevocation()
    {
        TestAppDir dir;
        dir.gpg({"--passphrase", "", "--quick-gen-key", "Own Key <own@example.org>", "ed25519", "cert,sign", "never"});
        QByteArray ownFpr;
        for (const QByteArray &line : dir.gpg({"--with-colons", "--list-secret-keys"}).split('\n'))
            if (line.startsWith("fpr:") && ownFpr.isEmpty())
                ownFpr = line.split(':').value(9);
        QCOMPARE(ownFpr.size(), 40);
        dir.importFixture("bob.pub.asc");
        dir.gpg({"--yes", "-u", QString::fromLatin1(ownFpr), "--quick-sign-key", Fixtures::bobFpr});
        QCOMPARE(gpgValidity(dir, Fixtures::bobFpr), QByteArray("f"));

        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        const QString ownId = QString::fromLatin1(ownFpr.right(16));
        QCOMPARE(cellOf(&list, Fixtures::bobId, KeyList::ValidityColumn), QString("Full"));
        QCOMPARE(cellOf(&list, ownId, KeyList::ValidityColumn), QString("Ultimate"));

        // The certificate gpg stored when it made the key, made importable.
        QFile stored(dir.keydb() + "/openpgp-revocs.d/" + QString::fromLatin1(ownFpr) + ".rev");
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray certificate = Crypto::GpgContext::revocationCertificate(stored.readAll());
        QVERIFY(!certificate.isEmpty());
        dir.gpg({"--import"}, certificate);

        QTRY_COMPARE(cellOf(&list, ownId, KeyList::ValidityColumn), QString("Revoked"));
        const QString bobNow = validityWord(gpgValidity(dir, Fixtures::bobFpr));
        QVERIFY2(bobNow != "Full", qPrintable(bobNow));
        QTRY_COMPARE(cellOf(&list, Fixtures::bobId, KeyList::ValidityColumn), bobNow);
        waitPastKeyringDelay();
        QCOMPARE(cellOf(&list, Fixtures::bobId, KeyList::ValidityColumn), bobNow);
    }

    // A change the keyring file does not show (the owner trust lives in gpg's trust database)
    // appears after F5, in the key manager's table and in the main window's dock; the key
    // manager's Key menu offers "Refresh".
    void refreshByHand()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
            Settings::encryptToSelf.write(settings, false);
        }
        MainWindow w;
        KeyMgmt *km = w.keyManager();
        const QString before = cellOf(km->keyList(), Fixtures::aliceId, KeyList::OwnerTrustColumn);
        dir.gpg({"--import-ownertrust"}, QByteArray(Fixtures::aliceFpr) + ":4:\n");
        waitPastKeyringDelay();
        QCOMPARE(cellOf(km->keyList(), Fixtures::aliceId, KeyList::OwnerTrustColumn), before);

        QVERIFY(activate(km));
        QTest::keyClick(km, Qt::Key_F5);
        const QString marginal = cellOf(km->keyList(), Fixtures::aliceId, KeyList::OwnerTrustColumn);
        QVERIFY(marginal != before);
        QCOMPARE(cellOf(w.keyList(), Fixtures::aliceId, KeyList::OwnerTrustColumn), marginal);

        dir.gpg({"--import-ownertrust"}, QByteArray(Fixtures::aliceFpr) + ":5:\n");
        QVERIFY(activate(&w));
        QTest::keyClick(&w, Qt::Key_F5);
        const QString full = cellOf(w.keyList(), Fixtures::aliceId, KeyList::OwnerTrustColumn);
        QVERIFY(full != marginal && full != before);

        bool inMenu = false;
        for (QAction *menu : km->menuBar()->actions())
            inMenu = inMenu || (menu->menu() && menu->menu()->actions().contains(km->keyList()->refreshAction()));
        QVERIFY(inMenu);
        QCOMPARE(km->keyList()->refreshAction()->text(), QString("Refresh"));
    }
};

QTEST_MAIN(TestKeyringChanges)
#include "tst_keyringchanges.moc"
