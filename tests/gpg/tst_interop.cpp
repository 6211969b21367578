// Messages and signatures of the crypto context against an independent OpenPGP implementation,
// Sequoia's sq: what one side makes, the other reads, byte for byte.
#include <QtTest>

#include <QStandardPaths>

#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "RandomData.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

QByteArray utf8(const char *text) { return QString::fromUtf8(text).toUtf8(); }

// Runs sq; its exit code, with what it wrote to standard error on failure.
struct SqRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

SqRun sq(const QStringList &args, const QByteArray &stdIn = QByteArray())
{
    SqRun run;
    run.out = runProgram("sq", args, stdIn, &run.exitCode, &run.err);
    return run;
}

// Texts for both directions of encryption; `sqOptions` are added to sq's encrypt command, and
// `compressed` adds a row for sq's compression.
void messageTexts(bool compressed)
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QStringList>("sqOptions");
    QTest::newRow("text") << QByteArray("Hello Bob\nsecond line\n") << QStringList();
    QTest::newRow("non-ascii") << utf8("Grüße aus Köln — Ærø, 日本語, emoji 🔐\n") << QStringList();
    QTest::newRow("no final newline") << QByteArray("one line, no newline") << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
    // Several read chunks of the context's output reader. sq pads its compressed packet with
    // random bytes after the end of the compressed stream by default; GnuPG 2.2 reads those as
    // further packets and fails the message once the padding grows past a few bytes, so large
    // messages from sq come uncompressed or plainly compressed here.
    const QByteArray large = randomText(300 * 1024);
    QTest::newRow("300 KiB") << large << QStringList{"--compression", "none"};
    if (compressed)
        QTest::newRow("300 KiB zip") << large << QStringList{"--compression", "zip"};
}

// Clear-signed texts; a tampered row changes the signed message before it is verified.
// `code` is what verification must report; `stranger` rows are signed by a fresh key that
// the keyring does not hold (only sq can sign with it).
void signedTexts(bool withStranger)
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tamperFrom");  // empty: the message stays as signed
    QTest::addColumn<QByteArray>("tamperTo");
    QTest::addColumn<bool>("stranger");
    QTest::addColumn<int>("code");
    const QByteArray pay = "Pay Bob 100 EUR.\nThanks\n";
    const QByteArray greeting = utf8("Grüße, Bob: 100 € für Ærø.\n");
    const int good = GPG_ERR_NO_ERROR, bad = GPG_ERR_BAD_SIGNATURE;
    QTest::newRow("text") << pay << QByteArray() << QByteArray() << false << good;
    QTest::newRow("non-ascii") << greeting << QByteArray() << QByteArray() << false << good;
    // Lines that need dash escaping, trailing white space that the signature ignores, and
    // a last line without a newline.
    QTest::newRow("dashes and trailing space")
        << QByteArray("- item one\n-- \nFrom here on  \ntab\t\nlast line") << QByteArray()
        << QByteArray() << false << good;
    QTest::newRow("tampered") << pay << QByteArray("100") << QByteArray("900") << false << bad;
    QTest::newRow("non-ascii tampered")
        << greeting << utf8("€") << QByteArray("$") << false << bad;
    if (withStranger)
        QTest::newRow("unknown signer") << pay << QByteArray() << QByteArray() << true
                                        << int(GPG_ERR_NO_PUBKEY);
}

}  // namespace

class TestInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
    }

    // What the context encrypts, sq decrypts with the recipient's secret key.
    void contextEncryptsSqDecrypts_data() { messageTexts(false); }
    void contextEncryptsSqDecrypts()
    {
        QFETCH(QByteArray, plain);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        DialogAnswerer none;

        const QByteArray cipher = encryptedFor(ctx, Fixtures::bobId, plain);
        QVERIFY(!cipher.isEmpty());
        QVERIFY(cipher.startsWith(GpgConstants::PGP_CRYPT_BEGIN.toLatin1()));
        TestAppDir::writeFile(dir.file("msg.asc"), cipher);

        const SqRun run = sq({"decrypt", "--recipient-key", TestAppDir::fixturePath("bob.sec.asc"),
                              dir.file("msg.asc")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, plain);
        QCOMPARE(none.seen().size(), 0);
    }

    // What sq encrypts to the recipient's certificate, the context decrypts.
    void sqEncryptsContextDecrypts_data() { messageTexts(true); }
    void sqEncryptsContextDecrypts()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QStringList, sqOptions);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        DialogAnswerer none;

        TestAppDir::writeFile(dir.file("plain.txt"), plain);
        const SqRun run = sq(QStringList{"encrypt", "--recipient-cert",
                                         TestAppDir::fixturePath("bob.pub.asc"), dir.file("plain.txt")}
                             + sqOptions);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.out.startsWith(GpgConstants::PGP_CRYPT_BEGIN.toLatin1()));

        QByteArray back;
        QVERIFY(ctx.decrypt(run.out, &back, nullptr, ShownFailure()));
        QCOMPARE(back, plain);
        QCOMPARE(none.seen().size(), 0);  // unprotected key, no failure
    }

    // A message from sq changed on the way: gpg streams most of the plaintext before the
    // integrity check at its end fails. The context reports the failure and keeps none of it.
    void tamperedMessageGivesNoPlaintext()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray plain = randomText(300 * 1024);
        TestAppDir::writeFile(dir.file("plain.txt"), plain);
        const SqRun run = sq({"encrypt", "--compression", "none", "--recipient-cert",
                              TestAppDir::fixturePath("bob.pub.asc"), dir.file("plain.txt")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QByteArray cipher = run.out;
        int middle = cipher.size() / 2;
        while (!QChar::isLetterOrNumber(uchar(cipher[middle])))  // a character of the body
            ++middle;
        cipher[middle] = cipher[middle] == 'A' ? 'B' : 'A';

        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QByteArray out = "stale";
        QVERIFY(!ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.titles(), QStringList{"Error decrypting:"});
    }

    // The context's clear signature verifies with sq, and fails with sq once the text changed.
    void contextSignsSqVerifies_data() { signedTexts(false); }
    void contextSignsSqVerifies()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, tamperFrom);
        QFETCH(QByteArray, tamperTo);
        QFETCH(int, code);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        DialogAnswerer none;

        QStringList ids{Fixtures::bobId};
        QByteArray signedText;
        QVERIFY(ctx.sign(&ids, text, &signedText, ShownFailure()));
        QVERIFY(isWholeClearSignedText(signedText));
        QCOMPARE(none.seen().size(), 0);
        if (!tamperFrom.isEmpty())
            signedText = tamper(signedText, tamperFrom, tamperTo);
        TestAppDir::writeFile(dir.file("signed.asc"), signedText);

        const SqRun run = sq({"verify", "--signer-cert", TestAppDir::fixturePath("bob.pub.asc"),
                              dir.file("signed.asc")});
        if (code == GPG_ERR_NO_ERROR) {
            QVERIFY2(run.exitCode == 0, run.err.constData());
        } else {
            QVERIFY2(run.exitCode != 0, run.err.constData());
            QVERIFY(run.out.isEmpty());  // sq withholds the text of a failed verification
        }
    }

    // sq's clear signature verifies through the context: good, bad once the text changed, and
    // no public key for a signer that is not in the keyring.
    void sqSignsContextVerifies_data() { signedTexts(true); }
    void sqSignsContextVerifies()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, tamperFrom);
        QFETCH(QByteArray, tamperTo);
        QFETCH(bool, stranger);
        QFETCH(int, code);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        DialogAnswerer none;

        QString signerKey = TestAppDir::fixturePath("bob.sec.asc");
        QByteArray strangerKey;
        if (stranger) {
            signerKey = dir.file("stranger.asc");
            const SqRun made = sq({"key", "generate", "--userid", "<stranger@example.org>",
                                   "--export", signerKey});
            QVERIFY2(made.exitCode == 0, made.err.constData());
            const SqRun inspected = sq({"inspect", signerKey});
            QVERIFY2(inspected.exitCode == 0, inspected.err.constData());
            strangerKey = inspected.out;
        }
        TestAppDir::writeFile(dir.file("text.txt"), text);
        const SqRun run = sq({"sign", "--cleartext-signature", "--signer-key", signerKey,
                              dir.file("text.txt")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QByteArray signedText = run.out;
        QVERIFY(isWholeClearSignedText(signedText));
        if (!tamperFrom.isEmpty())
            signedText = tamper(signedText, tamperFrom, tamperTo);

        const QList<SignatureCheck> signatures = ctx.verify(signedText);
        QVERIFY(!signatures.isEmpty());
        const SignatureCheck &sig = signatures.first();
        QCOMPARE(int(gpg_err_code(sig.status)), code);
        QVERIFY(!sig.fpr.isNull());
        const QByteArray fpr = sig.fpr.toLatin1();
        if (stranger) {
            // The signature names sq's signing subkey, one of the fresh key's fingerprints.
            QVERIFY(fpr.size() == 40 && fpr != Fixtures::bobFpr);
            QVERIFY2(strangerKey.contains(fpr), fpr.constData());
        } else if (code == GPG_ERR_NO_ERROR) {
            QCOMPARE(fpr, QByteArray(Fixtures::bobFpr));
        } else {
            // A bad signature names its key by the long key id only.
            QVERIFY2(fpr.size() >= 16 && QByteArray(Fixtures::bobFpr).endsWith(fpr),
                     fpr.constData());
        }
        QCOMPARE(signatures.size(), 1);
        QCOMPARE(none.seen().size(), 0);
    }
};

QTEST_MAIN(TestInterop)
#include "tst_interop.moc"
