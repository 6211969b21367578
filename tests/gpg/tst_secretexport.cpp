// The secret-key backup: accepted only when gpg exported the whole key and ended normally,
// asked again only for a wrong passphrase, and never freezing the GUI while gpg works.
#include <QtTest>

#include <QLocalServer>
#include <QLocalSocket>

#include "DialogAnswerer.h"
#include "PasswordDialogs.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

// The keygrip of alice's encryption subkey.
QString aliceSubkeyGrip(const TestAppDir &dir)
{
    const QByteArray listing =
        dir.gpg({"--with-keygrip", "--with-colons", "--list-secret-keys", Fixtures::aliceId});
    QStringList grips;
    for (const QByteArray &line : listing.split('\n'))
        if (line.startsWith("grp:"))
            grips << QString::fromLatin1(line.split(':').value(9));
    return grips.value(1);
}

// Stands in the keyring's agent socket instead of gpg-agent: accepts every connection and then
// says nothing, until it hangs up after `hangUpAfterMs` (never when negative).
class SilentAgent : public QObject
{
public:
    SilentAgent(const TestAppDir &dir, int hangUpAfterMs) : mHangUpAfter(hangUpAfterMs)
    {
        runProgram(dir.file("bin/gpgconf"), {"--homedir", dir.keydb(), "--kill", "gpg-agent"});
        const QString path = dir.keydb() + "/S.gpg-agent";
        QLocalServer::removeServer(path);
        mServer.listen(path);
        connect(&mServer, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = mServer.nextPendingConnection()) {
                ++mConnections;
                if (mHangUpAfter >= 0)
                    QTimer::singleShot(mHangUpAfter, socket, [socket] { socket->abort(); });
            }
        });
    }
    bool listening() const { return mServer.isListening(); }
    int connections() const { return mConnections; }

private:
    QLocalServer mServer;
    int mHangUpAfter;
    int mConnections = 0;
};

}  // namespace

class TestSecretExport : public QObject
{
    Q_OBJECT

private slots:
    // The encryption subkey has a passphrase of its own: gpg writes the primary key, skips the
    // subkey and fails. Such a backup could not decrypt anything: it is refused with gpg's
    // words, and the passphrase is not asked again.
    void backupWithoutItsSubkeyIsRefused()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        const QString grip = aliceSubkeyGrip(dir);
        QVERIFY(!grip.isEmpty());
        runProgram(dir.file("bin/gpgconf"), {"--homedir", dir.keydb(), "--kill", "gpg-agent"});
        QVERIFY(QFile::remove(dir.keydb() + "/private-keys-v1.d/" + grip + ".key"));
        int code = -1;
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--import",
                 TestAppDir::fixturePath("alice-subkey-other.sec.asc")},
                "other\n", &code);
        QCOMPARE(code, 0);
        QVERIFY(QFile::exists(dir.keydb() + "/private-keys-v1.d/" + grip + ".key"));

        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.enterText(Fixtures::alicePassphrase);
        QByteArray out = "stale";
        QString reason;
        QVERIFY(!ctx.exportSecretKey(Fixtures::aliceId, &out, &reason));
        QVERIFY(out.isEmpty());
        QCOMPARE(countPasswordDialogs(answerer), 1);
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY2(reason.contains(grip), qPrintable(reason));
        QVERIFY(!reason.contains("[GNUPG:]"));
    }

    void agentFailure_data()
    {
        QTest::addColumn<int>("hangUpAfterMs");
        QTest::addColumn<QString>("reasonHolds");
        QTest::newRow("agent hangs up") << 1500 << "agent";
        QTest::newRow("agent never answers") << -1 << "30 seconds";
    }

    // The agent does not work: that is no wrong passphrase. No passphrase dialog, gpg's own
    // message (or the time-out), and the GUI goes on meanwhile.
    void agentFailure()
    {
        QFETCH(int, hangUpAfterMs);
        QFETCH(QString, reasonHolds);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        SilentAgent agent(dir, hangUpAfterMs);
        QVERIFY(agent.listening());

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(100);
        DialogAnswerer answerer;
        QByteArray out;
        QString reason;
        QVERIFY(!ctx.exportSecretKey(Fixtures::aliceId, &out, &reason));
        ticker.stop();
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.seen().size(), 0);
        QVERIFY(agent.connections() >= 1);
        QVERIFY2(reason.contains(reasonHolds), qPrintable(reason));
        QVERIFY(ticks >= 5);
    }
};

QTEST_MAIN(TestSecretExport)
#include "tst_secretexport.moc"
