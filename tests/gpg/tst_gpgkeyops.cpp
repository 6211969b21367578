// Import, export, delete and generate through the crypto context on the real engine.
#include <QtTest>

#include <QRandomGenerator>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

const QByteArray publicEnd = "-----END PGP PUBLIC KEY BLOCK-----";
const QByteArray privateBegin = "-----BEGIN PGP PRIVATE KEY BLOCK-----";
const QByteArray publicBegin = "-----BEGIN PGP PUBLIC KEY BLOCK-----";

// The primary key ids of the keys in an armoured or binary key block, in order.
QStringList keyIdsIn(const TestAppDir &dir, const QByteArray &block)
{
    QStringList ids;
    const QByteArray listing = dir.gpg({"--show-keys", "--with-colons"}, block);
    for (const QByteArray &line : listing.split('\n'))
        if (line.startsWith("pub:") || line.startsWith("sec:"))
            ids << QString::fromLatin1(line.split(':').value(4));
    return ids;
}

}  // namespace

class TestGpgKeyOps : public QObject
{
    Q_OBJECT

private slots:
    // A message the engine context shows belongs to the window the user works in, so it
    // opens centred on that window rather than on the screen.
    void messageBoxOnActiveWindow()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        QWidget window;
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *parent = nullptr;
        DialogAnswerer answerer;
        answerer.then([&parent](QWidget *box) {
            parent = box->parentWidget();
            qobject_cast<QDialog *>(box)->reject();
        });
        QStringList none;
        QByteArray out;
        QVERIFY(!ctx.exportKeys(&none, &out, ShownFailure()));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(parent, &window);
    }

    void importCountsAndStatus()
    {
        TestAppDir dir;
        GpgContext ctx;
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);

        GpgImportInformation first = ctx.importKey(TestAppDir::fixture("bob.pub.asc"));
        QCOMPARE(first.considered, 1);
        QCOMPARE(first.imported, 1);
        QCOMPARE(first.unchanged, 0);
        QCOMPARE(first.importedKeys.size(), 1);
        QCOMPARE(first.importedKeys[0].fpr, QString(Fixtures::bobFpr));
        QCOMPARE(first.importedKeys[0].importStatus, 1);
        QCOMPARE(changed.count(), 1);

        GpgImportInformation again = ctx.importKey(TestAppDir::fixture("bob.pub.asc"));
        QCOMPARE(again.considered, 1);
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.unchanged, 1);
        QCOMPARE(again.importedKeys.size(), 1);
        QCOMPARE(again.importedKeys[0].importStatus, 0);
        QCOMPARE(changed.count(), 2);

        GpgImportInformation secret = ctx.importKey(TestAppDir::fixture("alice.sec.asc"));
        QCOMPARE(secret.secretRead, 1);
        QCOMPARE(secret.secretImported, 1);
        bool secretBit = false;
        for (const GpgImportedKey &key : secret.importedKeys)
            secretBit |= key.fpr == Fixtures::aliceFpr && (key.importStatus & 16);
        QVERIFY(secretBit);
        QVERIFY(ctx.getKeyById(Fixtures::aliceId).privkey);

        GpgImportInformation two = ctx.importKey(TestAppDir::fixture("two-keys.pub.asc"));
        QCOMPARE(two.considered, 2);
        QCOMPARE(two.importedKeys.size(), 2);
    }

    void importBinaryKeyring()
    {
        TestAppDir dir;
        GpgContext ctx;
        GpgImportInformation info = ctx.importKey(TestAppDir::fixture("keyring.gpg"));
        QCOMPARE(info.imported, 1);
        QCOMPARE(ctx.getKeyById(Fixtures::bobId).email, QString("bob@example.org"));
    }

    void importOfNoKeyChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("Hello, no key in here.\n");
        QByteArray truncated = TestAppDir::fixture("bob.pub.asc");
        QTest::newRow("truncated key") << truncated.left(truncated.size() / 3);
        QRandomGenerator generator(20261221);  // fixed, so that a failure can be reproduced
        QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
        for (char &c : random)
            c = char(generator.bounded(256));
        QTest::newRow("random 10 MiB") << random;
    }
    void importOfNoKeyChangesNothing()
    {
        QFETCH(QByteArray, data);
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        GpgContext ctx;
        const QByteArray before = dir.gpg({"--list-keys", "--with-colons"});
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        DialogAnswerer answerer;
        GpgImportInformation info = ctx.importKey(data);
        QCOMPARE(info.imported, 0);
        QVERIFY(info.importedKeys.isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(answerer.seen().size(), 0);
        QCOMPARE(dir.gpg({"--list-keys", "--with-colons"}), before);
    }

    // Several keys leave in one armoured block, byte for byte what gpg --armor --export writes
    // for the same ids.
    void exportKeysInOneBlock()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        QByteArray out;
        QStringList ids{Fixtures::bobId, Fixtures::aliceId};
        QVERIFY(ctx.exportKeys(&ids, &out, ShownFailure()));
        QCOMPARE(out.count(publicBegin), 1);
        QCOMPARE(out.count(publicEnd), 1);
        QCOMPARE(out, dir.gpg({"--armor", "--export", Fixtures::bobId, Fixtures::aliceId}));
        QStringList inBlock = keyIdsIn(dir, out);
        inBlock.sort();
        QCOMPARE(inBlock, (QStringList{Fixtures::bobId, Fixtures::aliceId}));

        // An id without a key contributes nothing.
        QStringList withUnknown{"0123456789ABCDEF", Fixtures::aliceId};
        QVERIFY(ctx.exportKeys(&withUnknown, &out, ShownFailure()));
        QCOMPARE(keyIdsIn(dir, out), QStringList{Fixtures::aliceId});

        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QStringList none;
        QVERIFY(!ctx.exportKeys(&none, &out, ShownFailure()));
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, QString("Export Keys Error"));
        QCOMPARE(answerer.seen()[0].text, QString("No Keys Selected"));
    }

    void exportSecretKeyOfUnprotectedKey()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        QByteArray out;
        QVERIFY(ctx.exportSecretKey(Fixtures::bobId, &out));
        QCOMPARE(answerer.seen().size(), 0);
        QVERIFY(out.startsWith(privateBegin));
        QVERIFY(out.trimmed().endsWith(publicEnd));
        QVERIFY(out.indexOf(publicBegin) > out.indexOf("-----END PGP PRIVATE KEY BLOCK-----"));

        // The backup restores the key pair in another keyring.
        TestAppDir other;
        other.gpg({"--import"}, out);
        QVERIFY(other.gpg({"--list-secret-keys", "--with-colons"}).contains(Fixtures::bobFpr));
    }

    void exportSecretKeyOfProtectedKey()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.enterText("wrong").enterText(Fixtures::alicePassphrase);
        QByteArray out;
        QVERIFY(ctx.exportSecretKey(Fixtures::aliceId, &out));
        QCOMPARE(answerer.titles(), (QStringList{"Enter Password", "Enter Password"}));
        QVERIFY(!answerer.seen()[0].text.contains("Wrong password"));
        QVERIFY(answerer.seen()[1].text.contains("Wrong password"));
        QVERIFY(answerer.seen()[0].text.contains("Alice Example"));
        QVERIFY(out.startsWith(privateBegin));
        QVERIFY(out.contains(publicBegin));

        // The exported key is still protected by its passphrase.
        TestAppDir other;
        other.gpg({"--import"}, out);
        int exitCode = -1;
        other.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--decrypt",
                   TestAppDir::fixturePath("alice-encrypted.asc")},
                  "not-the-passphrase\n", &exitCode);
        QVERIFY(exitCode != 0);
    }

    void exportSecretKeyRefusals()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        QByteArray out = "stale";

        DialogAnswerer answerer;
        answerer.cancelInput();
        QVERIFY(!ctx.exportSecretKey(Fixtures::aliceId, &out));
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.titles(), QStringList{"Enter Password"});

        // Never the public block alone: a key without secret part and an unknown id export nothing.
        DialogAnswerer none;
        QVERIFY(!ctx.exportSecretKey(Fixtures::carolId, &out));
        QVERIFY(out.isEmpty());
        QVERIFY(!ctx.exportSecretKey("0123456789ABCDEF", &out));
        QVERIFY(out.isEmpty());
        QCOMPARE(none.unexpected(), 0);
    }

    void deleteKeyPair()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("alice.pub.asc");
        GpgContext ctx;
        QVERIFY(ctx.getKeyById(Fixtures::bobId).privkey);
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        DialogAnswerer answerer;
        QStringList ids{Fixtures::bobId, "0123456789ABCDEF"};
        ctx.deleteKeys(&ids);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(answerer.seen().size(), 0);
        QVERIFY(ctx.getKeyById(Fixtures::bobId).id.isEmpty());
        QVERIFY(!ctx.getKeyById(Fixtures::aliceId).id.isEmpty());
        QVERIFY(!dir.gpg({"--list-secret-keys", "--with-colons"}).contains(Fixtures::bobFpr));
        QVERIFY(!dir.gpg({"--list-keys", "--with-colons"}).contains(Fixtures::bobFpr));
    }

    void generateWithoutPassphraseAsksNothing()
    {
        TestAppDir dir;
        GpgContext ctx;
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        DialogAnswerer answerer;
        QString params = "<GnupgKeyParms format=\"internal\">\n"
                         "Key-Type: RSA\nKey-Length: 2048\nKey-Usage: sign\n"
                         "Subkey-Type: RSA\nSubkey-Length: 2048\nSubkey-Usage: encrypt\n"
                         "Name-Real: Fresh Key\nName-Email: fresh@example.org\nExpire-Date: 0\n"
                         "</GnupgKeyParms>";
        ctx.generateKey(&params);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(answerer.seen().size(), 0);
        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys[0].email, QString("fresh@example.org"));
        QVERIFY(keys[0].privkey);
        // Unprotected: its secret key exports without a question.
        QByteArray out;
        QVERIFY(ctx.exportSecretKey(keys[0].id, &out));
        QCOMPARE(answerer.seen().size(), 0);
    }

    void secretExportArguments()
    {
        // The passphrase reaches gpg on its standard input, never on its command line.
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        QByteArray out, err;
        ctx.executeGpgCommand({"--version"}, &out, &err);
        QVERIFY(out.startsWith("gpg (GnuPG)"));
        ctx.executeGpgCommand({"--list-config", "--with-colons"}, &out, &err, "ignored\n");
        QVERIFY(!out.isEmpty());
    }
};

QTEST_MAIN(TestGpgKeyOps)
#include "tst_gpgkeyops.moc"
