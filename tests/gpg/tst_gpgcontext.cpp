// The crypto context itself: engine set-up, the agent's rules, the key cache and its helpers.
#include <QtTest>

#include "base/AppPaths.h"
#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "ShownFailure.h"
#include "TestAppDir.h"

using Crypto::GpgContext;

namespace {

QStringList debugLines;
void collectDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugLines << message;
}

}  // namespace

class TestGpgContext : public QObject
{
    Q_OBJECT

private slots:
    void keyCacheFromTheKeyring()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("bob.pub.asc");
        dir.importFixture("three.pub.asc");
        dir.importFixture("expired.pub.asc");
        dir.importFixture("revoked.pub.asc");
        GpgContext ctx;

        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 5);
        const GpgKey alice = ctx.getKeyById(Fixtures::aliceId);
        QCOMPARE(alice.name, QString("Alice Example"));
        QCOMPARE(alice.email, QString("alice@example.org"));
        QCOMPARE(alice.fpr, QString(Fixtures::aliceFpr));
        QVERIFY(alice.privkey);
        QVERIFY(!alice.expired && !alice.revoked);
        QVERIFY(!ctx.getKeyById(Fixtures::bobId).privkey);
        QCOMPARE(ctx.getKeyById(Fixtures::threeId).email, QString("one@example.org"));
        QVERIFY(ctx.getKeyById(Fixtures::expiredId).expired);
        QVERIFY(ctx.getKeyById(Fixtures::revokedId).revoked);

        // Exact, case-sensitive lookups; a miss gives an empty key.
        QVERIFY(ctx.getKeyById(QString(Fixtures::aliceId).toLower()).id.isEmpty());
        const GpgKey none = ctx.getKeyByFpr("0000");
        QVERIFY(none.id.isEmpty() && none.name.isEmpty() && !none.privkey);
        QCOMPARE(ctx.getKeyByFpr(Fixtures::bobFpr).id, QString(Fixtures::bobId));
    }

    void secretKeyWithoutPublicKeyAddsNothing()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        // Remove only the public key; the secret key file stays in private-keys-v1.d.
        const QDir secrets(dir.keydb() + "/private-keys-v1.d");
        const QStringList keyFiles = secrets.entryList(QDir::Files);
        QVERIFY(!keyFiles.isEmpty());
        QByteArray saved[8];
        for (int i = 0; i < keyFiles.size() && i < 8; ++i) {
            QFile f(secrets.filePath(keyFiles[i]));
            f.open(QIODevice::ReadOnly);
            saved[i] = f.readAll();
        }
        dir.gpg({"--yes", "--delete-secret-and-public-keys", Fixtures::bobFpr});
        QDir().mkpath(secrets.path());
        for (int i = 0; i < keyFiles.size() && i < 8; ++i)
            TestAppDir::writeFile(secrets.filePath(keyFiles[i]), saved[i]);
        GpgContext ctx;
        QVERIFY(ctx.listKeys().isEmpty());
    }

    void cacheIsFreshForEveryReceiver()
    {
        TestAppDir dir;
        GpgContext ctx;
        QString foundInReceiver;
        connect(&ctx, &GpgContext::keyDBChanged, this,
                [&]() { foundInReceiver = ctx.getKeyByFpr(Fixtures::bobFpr).id; });
        ctx.importKey(TestAppDir::fixture("bob.pub.asc"));
        QCOMPARE(foundInReceiver, QString(Fixtures::bobId));
    }

    void keyDetailsPreferTheSecretKey()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const GpgKeyDetails alice = ctx.getKeyDetails(Fixtures::aliceId);
        QVERIFY(alice.found);
        QVERIFY(alice.secret);
        const GpgKeyDetails bob = ctx.getKeyDetails(Fixtures::bobId);
        QVERIFY(bob.found);
        QVERIFY(!bob.secret);
        QVERIFY(bob.subkeys.size() >= 2);  // all subkeys
        QVERIFY(ctx.getKeyDetails("0123456789ABCDEF").isNull());
    }

    void beautifyFingerprint_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("40 digits") << QString(Fixtures::aliceFpr)
                                   << "B052 DD6F CC91 3EFC 7E59 F334 A394 A23E 4665 A190";
        QTest::newRow("38 characters") << QString(38, 'A') << QString(38, 'A');
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("four") << "ABCD" << "ABCD";
        QTest::newRow("eight") << "ABCDEFGH" << "ABCD EFGH";
    }
    void beautifyFingerprint()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(GpgContext::beautifyFingerprint(in), out);
        if (in.size() == 40)
            QCOMPARE(out.size(), 49);
    }

    void checkErrWritesOneLine()
    {
        debugLines.clear();
        QtMessageHandler old = qInstallMessageHandler(collectDebug);
        const gpgme_error_t err = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
        QCOMPARE(GpgContext::checkErr(err), err);
        QCOMPARE(GpgContext::checkErr(0), gpgme_error_t(0));
        qInstallMessageHandler(old);
        QCOMPARE(debugLines.size(), 1);
        QVERIFY2(debugLines[0].startsWith("[Error] Source: "), qPrintable(debugLines[0]));
        QVERIFY(debugLines[0].contains(" String: "));
        QVERIFY(debugLines[0].contains("GPGME"));
        QVERIFY(debugLines[0].contains("\"No data\""));
    }

    void agentCachesNothingAndAcceptsLoopback()
    {
        TestAppDir dir;
        const QString conf = dir.keydb() + "/gpg-agent.conf";
        TestAppDir::writeFile(conf, "# mine\ndefault-cache-ttl 600\nverbose\n");
        {
            GpgContext ctx;
        }
        const QStringList lines = QString::fromUtf8(TestAppDir::readFile(conf)).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains("# mine"));
        QVERIFY(lines.contains("verbose"));
        QVERIFY(lines.contains("default-cache-ttl 0"));
        QVERIFY(!lines.contains("default-cache-ttl 600"));
        QVERIFY(lines.contains("max-cache-ttl 120"));
        QVERIFY(lines.contains("allow-loopback-pinentry"));

        // A missing file is created; a second start changes nothing.
        TestAppDir fresh;
        { GpgContext ctx; }
        const QString created = QString::fromUtf8(TestAppDir::readFile(fresh.keydb() + "/gpg-agent.conf"));
        QVERIFY(created.contains("default-cache-ttl 0"));
        { GpgContext ctx; }
        QCOMPARE(QString::fromUtf8(TestAppDir::readFile(fresh.keydb() + "/gpg-agent.conf")), created);
    }

    void keydbIsCreatedPrivate()
    {
        TestAppDir dir;
        QDir(dir.keydb()).removeRecursively();
        GpgContext ctx;
        const QFileInfo info(dir.keydb());
        QVERIFY(info.isDir());
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                       | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
    }

    void agentStopsWithTheContext()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        const QString socket = QString::fromLocal8Bit(
            runProgram(AppPaths::gpgconfPath(),
                       {"--homedir", dir.keydb(), "--list-dirs", "agent-socket"}).trimmed());
        {
            GpgContext ctx;
            const QByteArray cipher = encryptedFor(ctx, Fixtures::aliceId, "x");
            QVERIFY(!cipher.isEmpty());
            QByteArray out;
            DialogAnswerer answerer;
            answerer.enterText(Fixtures::alicePassphrase);
            QVERIFY(ctx.decrypt(cipher, &out, nullptr, ShownFailure()));  // needs the agent
            QVERIFY(QFileInfo::exists(socket));
        }
        QVERIFY(!QFileInfo::exists(socket));
    }

    void missingGpgFailsCleanly()
    {
        TestAppDir dir(false);
        GpgContext ctx;
        QVERIFY(ctx.listKeys().isEmpty());
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
        QStringList ids{"0123456789ABCDEF"};
        QByteArray out;
        QVERIFY(!ctx.encrypt(&ids, "x", &out, ShownFailure()));
        QVERIFY(!ctx.decrypt("x", &out, nullptr, ShownFailure()));
        QCOMPARE(ctx.importKey(TestAppDir::fixture("bob.pub.asc")).imported, 0);
    }
};

QTEST_MAIN(TestGpgContext)
#include "tst_gpgcontext.moc"
