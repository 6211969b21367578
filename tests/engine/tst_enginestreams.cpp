// The output of a message operation leaves the engine while gpg writes it, in pieces, instead of
// piling up there: the engine's peak memory grows by about the input it holds, not by the
// output too. A signature whose first try fails for its passphrase comes back once: what the
// failed try sent is dropped.
#include <QtTest>

#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "PasswordDialogs.h"
#include "PeakMemory.h"
#include "RandomData.h"
#include "TestAppDir.h"
#include "engine/client/EngineClient.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

// SIZE bytes of text in lines of 76 characters.
QByteArray textOfLines(qsizetype size)
{
    const QByteArray flat = randomText(size);
    QByteArray text;
    text.reserve(size + size / 76 + 1);
    for (qsizetype at = 0; at < flat.size(); at += 76)
        text.append(flat.mid(at, 76)).append('\n');
    return text;
}

}  // namespace

class TestEngineStreams : public QObject
{
    Q_OBJECT

private slots:
    void outputLeavesTheEngineAsItComes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("sign") << "sign";
        QTest::newRow("encrypt") << "encrypt";
    }

    void outputLeavesTheEngineAsItComes()
    {
        QFETCH(QString, operation);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(true);
        GpgContext ctx;
        QStringList ids{Fixtures::aliceId};
        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase);
        QByteArray out;
        QVERIFY(ctx.sign(&ids, "fills the passphrase cache\n", &out));
        const qint64 pid = ctx.engineClient()->enginePid();
        const qint64 before = peakMemoryKiB(pid);
        QVERIFY(before > 0);

        constexpr qsizetype size = qsizetype(48) * 1024 * 1024;
        const QByteArray text = textOfLines(size);
        out.clear();
        if (operation == "sign") {
            QVERIFY(ctx.sign(&ids, text, &out));
            QVERIFY(isWholeClearSignedText(out));
            QVERIFY(out.size() > text.size());
        } else {
            QVERIFY(ctx.encrypt(&ids, text, &out));
            QVERIFY(out.startsWith("-----BEGIN PGP MESSAGE-----"));
            QVERIFY(out.endsWith("-----END PGP MESSAGE-----\n"));
        }
        QCOMPARE(ctx.engineClient()->enginePid(), pid);
        // The input, as the engine holds it for gpg, and a few pieces on their way.
        const qint64 grown = peakMemoryKiB(pid) - before;
        QVERIFY2(grown < (text.size() + 16 * 1024 * 1024) / 1024,
                 qPrintable(QStringLiteral("%1 KiB for %2 KiB of text").arg(grown).arg(text.size() / 1024)));
        QCOMPARE(answers.unexpected(), 0);
    }

    // The first passphrase is wrong: gpg has written most of the signed text when the signature
    // fails, and the second try writes it again.
    void aRetriedSignatureComesOnce()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(false);
        GpgContext ctx;
        const QByteArray text = textOfLines(2 * 1024 * 1024);
        QStringList ids{Fixtures::aliceId};
        DialogAnswerer answers;
        answers.enterText("not alice's passphrase").enterText(Fixtures::alicePassphrase);
        QByteArray out;
        QVERIFY(ctx.sign(&ids, text, &out));
        QCOMPARE(countPasswordDialogs(answers), 2);
        QCOMPARE(out.count("-----BEGIN PGP SIGNED MESSAGE-----"), 1);
        QVERIFY(isWholeClearSignedText(out));
        const QList<SignatureCheck> checks = ctx.verify(out);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().code(), SignatureGood);
    }
};

QTEST_MAIN(TestEngineStreams)
#include "tst_enginestreams.moc"
