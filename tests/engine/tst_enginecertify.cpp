// Certifications and the key details in the crypto engine process: an engine killed while a
// certification waits for its passphrase, and a key of many long user ids listed there.
#include <QtTest>

#include <QDialog>

#include <csignal>

#include "CertifyHelpers.h"
#include "DialogAnswerer.h"
#include "QuestionAnswers.h"
#include "engine/client/EngineClient.h"
#include "records/Streamed.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

class TestEngineCertify : public QObject
{
    Q_OBJECT

private slots:
    // SIGKILL while the certification's passphrase question is open: the certification fails
    // with the stop in words and the key is unchanged; the next one runs on a new engine.
    void killedDuringTheQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        Engine::Client *engine = ctx.engineClient();
        const qint64 firstPid = engine->enginePid();
        QVERIFY(firstPid > 0);

        DialogAnswerer answers;
        answers.then(QuestionAnswers::killEngine(firstPid));
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        QString reason;
        QVERIFY(!ctx.certifyUserIds(Fixtures::aliceFpr, Fixtures::bobFpr, {Fixtures::bobUid}, true, &reason));
        QCOMPARE(reason, QString("The crypto engine stopped unexpectedly (signal 9)."));
        QCOMPARE(answers.titles(), QStringList{"Enter Password"});
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(answers.seen().first().text.contains("Alice Example"));  // the signing key
        QCOMPARE(changed.count(), 1);
        QVERIFY(certificationClasses(dir, Fixtures::bobFpr, Fixtures::aliceId).isEmpty());

        DialogAnswerer again;
        again.enterText(Fixtures::alicePassphrase);
        QVERIFY2(ctx.certifyUserIds(Fixtures::aliceFpr, Fixtures::bobFpr, {Fixtures::bobUid}, true, &reason),
                 qPrintable(reason));
        QCOMPARE(again.unexpected(), 0);
        QCOMPARE(certificationClasses(dir, Fixtures::bobFpr, Fixtures::aliceId), QStringList{"10x"});
        QVERIFY(engine->enginePid() > 0);
        QVERIFY(engine->enginePid() != firstPid);
    }

    // A key whose details fill more than one piece of the protocol comes through whole: every
    // user id, in gpg's order, with the parts GPGME reads from it.
    void manyUserIds()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        constexpr int added = 120;
        const QString name(900, QLatin1Char('N'));
        for (int i = 0; i < added; ++i)
            dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-add-uid", Fixtures::bobFpr,
                     QString("%1 <n%2@example.org>").arg(name).arg(i)});
        QList<QByteArray> listed;
        for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", Fixtures::bobFpr}).split('\n'))
            if (line.startsWith("uid:"))
                listed << line.split(':').value(9);
        QCOMPARE(listed.size(), added + 1);

        GpgContext ctx;
        const GpgKeyDetails details = ctx.getKeyDetails(Fixtures::bobId);
        QVERIFY(Records::bytesOf(details).size() > Engine::pieceSize);
        QVERIFY(details.secret);
        QCOMPARE(details.fpr, QString(Fixtures::bobFpr));
        QList<QByteArray> uids;
        for (const GpgUserIdDetails &uid : details.uids) {
            uids << uid.uid;
            if (uid.uid != Fixtures::bobUid) {
                QCOMPARE(uid.name, name);
                QVERIFY(uid.email.endsWith("@example.org"));
            }
        }
        QCOMPARE(uids, listed);
        // The secret listing of the same key says the same.
        QCOMPARE(Records::bytesOf(ctx.relistKeyDetails(Fixtures::bobFpr, true)), Records::bytesOf(details));
    }
};

QTEST_MAIN(TestEngineCertify)
#include "tst_enginecertify.moc"
