// The passphrase question runs an event loop of its own while an operation holds the engine:
// what arrives meanwhile (a change of the keyring, a key fetched from a keyserver) must wait
// for the operation instead of calling into the engine in the middle of it.
#include <QtTest>

#include <QApplication>
#include <QInputDialog>

#include "DialogAnswerer.h"
#include "QuestionAnswers.h"
#include "Fixtures.h"
#include "HkpTestServer.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "keys/server/KeyServerImportDialog.h"

class TestReentrancy : public QObject
{
    Q_OBJECT

private slots:
    void keyringChangeDuringTheQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        Crypto::GpgContext ctx;
        dir.importFixture("bob.pub.asc");  // behind the context's back
        QCOMPARE(ctx.getKeyById(Fixtures::bobId).id, QString());

        DialogAnswerer answers;
        answers.then(QuestionAnswers::passphraseAfter([&ctx]() { emit ctx.keyDBChanged(); }, Fixtures::alicePassphrase));
        QStringList signers{Fixtures::aliceId};
        QByteArray signedText;
        QVERIFY(ctx.sign(&signers, "text\n", &signedText, ShownFailure()));
        QVERIFY(signedText.startsWith(GpgConstants::PGP_SIGNED_BEGIN.toLatin1()));
        // The change is taken in once the operation is over.
        QCOMPARE(ctx.getKeyById(Fixtures::bobId).id, QString(Fixtures::bobId));
        QCOMPARE(answers.unexpected(), 0);
    }

    void keyFetchedDuringTheQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        HkpTestServer server;
        server.addKey(TestAppDir::fixture("bob.pub.asc"));
        Crypto::GpgContext ctx;
        KeyServerImportDialog fetcher(&ctx, nullptr);

        DialogAnswerer answers;
        answers
            .then(QuestionAnswers::passphraseAfter(
                [&]() {
                    fetcher.import({Fixtures::bobId}, QUrl(server.url()));
                    QTRY_COMPARE(server.requests().size(), 1);
                    QTest::qWait(300);  // the reply arrives while the question is open
                },
                Fixtures::alicePassphrase))
            .accept();  // the import report, once the signature is made
        QStringList signers{Fixtures::aliceId};
        QByteArray signedText;
        QVERIFY(ctx.sign(&signers, "text\n", &signedText, ShownFailure()));
        QVERIFY(signedText.startsWith(GpgConstants::PGP_SIGNED_BEGIN.toLatin1()));
        QTRY_COMPARE(ctx.getKeyById(Fixtures::bobId).id, QString(Fixtures::bobId));
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QString("Key import details"));
    }
};

QTEST_MAIN(TestReentrancy)
#include "tst_reentrancy.moc"
