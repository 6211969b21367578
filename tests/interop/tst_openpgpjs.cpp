// Messages, signatures and key pairs of the program against OpenPGP.js, a second independent
// OpenPGP implementation (driven through tests/interop/openpgpjs.mjs): what one side makes, the
// other reads, byte for byte.
#include <QtTest>

#include <QRandomGenerator>
#include <QStandardPaths>

#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "keys/KeyGenParameters.h"
#include "keys/KeyMgmt.h"
#include "verify/VerifyVerdict.h"

using GpgME::GpgContext;

namespace {

const QString passphrase = "peer pass 7!";

// Runs the OpenPGP.js script; its exit code, with what it wrote on failure.
struct PeerRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

PeerRun openpgpjs(const QStringList &args)
{
    PeerRun run;
    run.out = runProgram("node",
                         QStringList{SEALPAD_SOURCE_DIR "/tests/interop/openpgpjs.mjs", SEALPAD_NODE_DIR}
                             + args,
                         {}, &run.exitCode, &run.err);
    return run;
}

QByteArray utf8(const char *text) { return QString::fromUtf8(text).toUtf8(); }

// Exactly 1 MiB of text: lines of 63 random base64 characters and a line feed.
QByteArray oneMiB()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QRandomGenerator generator(20261221);  // fixed, so that a failure can be reproduced
    QByteArray text(1024 * 1024, '\n');
    for (int i = 0; i < text.size(); ++i) {
        if (i % 64 != 63)
            text[i] = alphabet[generator.bounded(64)];
    }
    return text;
}

// The texts of both directions, each with its row name.
QList<QPair<QByteArray, QByteArray>> textRows()
{
    return {{"ascii", "Meet me at noon.\nBring the papers.\n"},
            {"utf-8", utf8("Grüße aus Köln — Ærø, 日本語, emoji 🔐\n")},
            {"empty", QByteArray()},
            {"1 MiB", oneMiB()}};
}

void texts()
{
    QTest::addColumn<QByteArray>("text");
    for (const auto &row : textRows())
        QTest::newRow(row.first.constData()) << row.second;
}

// Each text to sign, as signed and with the signed text changed afterwards.
QList<QPair<QByteArray, QByteArray>> signedTextRows()
{
    return {{"ascii", "Pay Bob 100 EUR.\nThanks\n"},
            {"utf-8", utf8("Grüße, Bob: 100 € für Ærø.\n")},
            {"empty", QByteArray()},
            {"1 MiB", oneMiB()}};
}

void signedTexts()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("tampered");
    for (const auto &row : signedTextRows()) {
        QTest::newRow(row.first.constData()) << row.second << false;
        QTest::newRow((row.first + " tampered").constData()) << row.second << true;
    }
}

// Changes the first character of the signed text, or adds one to an empty text.
QByteArray tamper(QByteArray message)
{
    const int body = message.indexOf("\n\n");
    if (body < 0)
        qFatal("no signed text");
    const int at = body + 2;
    const char c = message.at(at);
    if (c == '\n')
        message.insert(at, 'x');
    else
        message[at] = c == 'A' ? 'B' : 'A';
    return message;
}

// The text a clear signature carries: the line break that ends the text belongs to the framing.
QByteArray signedPart(QByteArray text)
{
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

// A key pair made by OpenPGP.js, kept as its armoured files.
struct PeerKey {
    QString fpr;
    QString id;
    QByteArray secret;
    QByteArray publicKey;
};

}  // namespace

class TestOpenPgpJs : public QObject
{
    Q_OBJECT

    // A key pair the program generated (RSA, through the key generation parameters), exported.
    QString mRsaId;
    QString mRsaFpr;
    QByteArray mRsaPublic;
    QByteArray mRsaSecret;
    // The same for Curve25519 (ed25519 primary key, cv25519 encryption subkey).
    QString mCurveId;
    QByteArray mCurvePublic;
    QByteArray mCurveSecret;
    PeerKey mPeer;           // no passphrase
    PeerKey mProtectedPeer;  // protected with `passphrase`

    static bool makePeerKey(const QString &kind, const QString &email, const QString &pass, PeerKey *key)
    {
        TestAppDir scratch(false);
        const PeerRun run = openpgpjs({"generate", kind, "OpenPGP.js Peer", email, pass,
                                       scratch.file("sec.asc"), scratch.file("pub.asc")});
        if (run.exitCode != 0) {
            qWarning() << run.err;
            return false;
        }
        const QList<QByteArray> ids = run.out.trimmed().split(' ');
        if (ids.size() != 2)
            return false;
        key->fpr = QString::fromLatin1(ids[0]);
        key->id = QString::fromLatin1(ids[1]);
        QFile sec(scratch.file("sec.asc")), pub(scratch.file("pub.asc"));
        if (!sec.open(QIODevice::ReadOnly) || !pub.open(QIODevice::ReadOnly))
            return false;
        key->secret = sec.readAll();
        key->publicKey = pub.readAll();
        return true;
    }

    // A key pair generated by the program through its key generation parameters, exported.
    static bool generateOwnKey(KeyGenParameters::Algorithm algorithm, const QString &email, QString *id,
                               QByteArray *publicKey, QByteArray *secretKey, QString *fpr = nullptr)
    {
        TestAppDir dir;
        GpgContext ctx;
        KeyGenParameters params;
        params.name = "Sealpad Own";
        params.email = email;
        params.algorithm = algorithm;
        QString block = params.parameterBlock();
        if (!block.contains(algorithm == KeyGenParameters::Rsa ? "Key-Type: RSA" : "Key-Curve: ed25519"))
            return false;
        ctx.generateKey(&block);
        for (const GpgKey &key : ctx.keys()) {
            if (key.email == params.email) {
                *id = key.id;
                if (fpr)
                    *fpr = key.fpr;
            }
        }
        QStringList ids{*id};
        return !id->isEmpty() && ctx.exportKeys(&ids, publicKey) && ctx.exportSecretKey(*id, secretKey);
    }

    // Each text (and, when SIGNED, each signed text as made and tampered with) for the key pair
    // the program generated of each kind: its secret and public key and its key id.
    void ownKeyRows(bool isSigned)
    {
        QTest::addColumn<QByteArray>("secretKey");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QByteArray>("text");
        if (isSigned)
            QTest::addColumn<bool>("tampered");
        const QList<QPair<QByteArray, QByteArray>> rows = isSigned ? signedTextRows() : textRows();
        for (const auto &kind : {QByteArray("RSA"), QByteArray("Curve25519")}) {
            const bool rsa = kind == "RSA";
            for (const auto &row : rows) {
                for (bool tampered : isSigned ? QList<bool>{false, true} : QList<bool>{false}) {
                    const QByteArray name = kind + ", " + row.first + (tampered ? " tampered" : "");
                    QTestData &data = QTest::newRow(name.constData());
                    data << (rsa ? mRsaSecret : mCurveSecret) << (rsa ? mRsaPublic : mCurvePublic)
                         << (rsa ? mRsaId : mCurveId) << row.second;
                    if (isSigned)
                        data << tampered;
                }
            }
        }
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("node").isEmpty())
            QFAIL("Node.js is not installed: run scripts/setup.sh");
        if (!QFileInfo::exists(SEALPAD_NODE_DIR "/node_modules/openpgp/package.json"))
            QFAIL("OpenPGP.js is not installed in " SEALPAD_NODE_DIR ": run scripts/setup.sh");

        QVERIFY(makePeerKey("legacy", "peer@example.org", "-", &mPeer));
        QVERIFY(makePeerKey("legacy", "protected@example.org", passphrase, &mProtectedPeer));

        QVERIFY(generateOwnKey(KeyGenParameters::Rsa, "rsa@example.org", &mRsaId, &mRsaPublic, &mRsaSecret, &mRsaFpr));
        QVERIFY(generateOwnKey(KeyGenParameters::Curve25519, "curve@example.org", &mCurveId, &mCurvePublic,
                               &mCurveSecret));
    }

    // What the context encrypts for an OpenPGP.js key (Curve25519), OpenPGP.js decrypts.
    void contextEncryptsPeerDecrypts_data() { texts(); }
    void contextEncryptsPeerDecrypts()
    {
        QFETCH(QByteArray, text);
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer none;
        QCOMPARE(ctx.importKey(mPeer.publicKey).imported, 1);

        const QByteArray cipher = encryptedFor(ctx, mPeer.id, text);
        QVERIFY(cipher.startsWith(GpgConstants::PGP_CRYPT_BEGIN.toLatin1()));
        TestAppDir::writeFile(dir.file("msg.asc"), cipher);
        TestAppDir::writeFile(dir.file("sec.asc"), mPeer.secret);
        const PeerRun run = openpgpjs({"decrypt", dir.file("sec.asc"), "-", dir.file("msg.asc"),
                                       dir.file("out")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QFile out(dir.file("out"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), text);
        QCOMPARE(none.seen().size(), 0);
    }

    // What OpenPGP.js encrypts for the key the program generated (RSA and Curve25519), the
    // context decrypts.
    void peerEncryptsContextDecrypts_data() { ownKeyRows(false); }
    void peerEncryptsContextDecrypts()
    {
        QFETCH(QByteArray, secretKey);
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, text);
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer none;
        QCOMPARE(ctx.importKey(secretKey).secretImported, 1);

        TestAppDir::writeFile(dir.file("pub.asc"), publicKey);
        TestAppDir::writeFile(dir.file("plain"), text);
        const PeerRun run = openpgpjs({"encrypt", dir.file("pub.asc"), dir.file("plain"),
                                       dir.file("msg.asc")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QFile msg(dir.file("msg.asc"));
        QVERIFY(msg.open(QIODevice::ReadOnly));

        QByteArray back = "stale";
        QVERIFY(ctx.decrypt(msg.readAll(), &back));
        QCOMPARE(back, text);
        QCOMPARE(none.seen().size(), 0);
    }

    // The context's clear signature verifies in OpenPGP.js, and fails there once the text changed.
    void contextSignsPeerVerifies_data() { ownKeyRows(true); }
    void contextSignsPeerVerifies()
    {
        QFETCH(QByteArray, secretKey);
        QFETCH(QByteArray, publicKey);
        QFETCH(QString, keyId);
        QFETCH(QByteArray, text);
        QFETCH(bool, tampered);
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer none;
        QCOMPARE(ctx.importKey(secretKey).secretImported, 1);

        QStringList ids{keyId};
        QByteArray signedText;
        QVERIFY(ctx.sign(&ids, text, &signedText));
        QCOMPARE(GpgContext::textIsSigned(signedText), 2);
        if (tampered)
            signedText = tamper(signedText);
        TestAppDir::writeFile(dir.file("signed.asc"), signedText);
        TestAppDir::writeFile(dir.file("pub.asc"), publicKey);

        const PeerRun run = openpgpjs({"verify", dir.file("pub.asc"), dir.file("signed.asc"),
                                       dir.file("text")});
        if (tampered) {
            QVERIFY2(run.exitCode == 1, run.err.constData());
        } else {
            QVERIFY2(run.exitCode == 0, run.err.constData());
            QFile out(dir.file("text"));
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.readAll(), signedPart(text));
        }
        QCOMPARE(none.seen().size(), 0);
    }

    // OpenPGP.js's clear signature verifies through the context, and is bad once the text changed.
    void peerSignsContextVerifies_data() { signedTexts(); }
    void peerSignsContextVerifies()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, tampered);
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer none;
        QCOMPARE(ctx.importKey(mPeer.publicKey).imported, 1);

        TestAppDir::writeFile(dir.file("sec.asc"), mPeer.secret);
        TestAppDir::writeFile(dir.file("text"), text);
        const PeerRun run = openpgpjs({"sign", dir.file("sec.asc"), "-", dir.file("text"),
                                       dir.file("signed.asc")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QFile file(dir.file("signed.asc"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray signedText = file.readAll();
        QCOMPARE(GpgContext::textIsSigned(signedText), 2);
        if (tampered)
            signedText = tamper(signedText);

        const QList<SignatureCheck> signatures = ctx.verify(signedText);
        QVERIFY(!signatures.isEmpty());
        const SignatureCheck &sig = signatures.first();
        if (tampered) {
            QCOMPARE(int(gpg_err_code(sig.status)), int(GPG_ERR_BAD_SIGNATURE));
            QVERIFY2(!sig.fpr.isNull() && mPeer.fpr.endsWith(sig.fpr), qPrintable(sig.fpr));
        } else {
            QCOMPARE(int(gpg_err_code(sig.status)), int(GPG_ERR_NO_ERROR));
            QCOMPARE(sig.fpr, mPeer.fpr);
        }
        QCOMPARE(signatures.size(), 1);

        // The verification bar reads OpenPGP.js's framing as one whole clear-signed block.
        const VerifyVerdict verdict =
            verifyVerdict(verifyText(&ctx, QString::fromUtf8(signedText)), signerLookup(&ctx));
        if (tampered) {
            QCOMPARE(verdict.text(), QString::fromUtf8("Error validating signature by: OpenPGP.js Peer <peer@example.org>"
                                       " (not certified \u2014 compare the fingerprint)"));
            QCOMPARE(verdict.level, LABEL_BAD);
        } else {
            QCOMPARE(verdict.text(), QString::fromUtf8("Text was completely signed by: OpenPGP.js Peer <peer@example.org>"
                                       " (not certified \u2014 compare the fingerprint)"));
            QCOMPARE(verdict.level, LABEL_GOOD);
        }
        QCOMPARE(none.seen().size(), 0);
    }

    // A protected key pair made by OpenPGP.js imports through the key manager with its secret
    // part; the program then decrypts what OpenPGP.js encrypted for it and signs what
    // OpenPGP.js verifies, asking for the passphrase.
    void peerKeyPairWorksInTheProgram_data() { texts(); }
    void peerKeyPairWorksInTheProgram()
    {
        QFETCH(QByteArray, text);
        TestAppDir dir;
        GpgContext ctx;
        KeyMgmt keyManager(&ctx, nullptr);
        {
            DialogAnswerer report;
            report.accept().press(QMessageBox::Yes);  // the peer's key pair is the user's own
            keyManager.importKeys(mProtectedPeer.secret);
            QCOMPARE(report.titles(), (QStringList{"Key import details", "Is this your own key?"}));
            QCOMPARE(report.unexpected(), 0);
        }
        const GpgKey key = ctx.getKeyById(mProtectedPeer.id);
        QCOMPARE(key.fpr, mProtectedPeer.fpr);
        QVERIFY(key.privkey);

        TestAppDir::writeFile(dir.file("pub.asc"), mProtectedPeer.publicKey);
        TestAppDir::writeFile(dir.file("plain"), text);
        const PeerRun encrypted = openpgpjs({"encrypt", dir.file("pub.asc"), dir.file("plain"),
                                             dir.file("msg.asc")});
        QVERIFY2(encrypted.exitCode == 0, encrypted.err.constData());
        QFile msg(dir.file("msg.asc"));
        QVERIFY(msg.open(QIODevice::ReadOnly));
        {
            DialogAnswerer password;
            password.enterText(passphrase);
            QByteArray back;
            QVERIFY(ctx.decrypt(msg.readAll(), &back));
            QCOMPARE(back, text);
            QCOMPARE(password.seen().size(), 1);
            QCOMPARE(password.unexpected(), 0);
        }

        QStringList ids{mProtectedPeer.id};
        QByteArray signedText;
        {
            DialogAnswerer password;
            password.enterText(passphrase);  // unless the passphrase is still remembered
            QVERIFY(ctx.sign(&ids, text, &signedText));
            QCOMPARE(password.unexpected(), 0);
        }
        TestAppDir::writeFile(dir.file("signed.asc"), signedText);
        const PeerRun verified = openpgpjs({"verify", dir.file("pub.asc"), dir.file("signed.asc"),
                                            dir.file("text")});
        QVERIFY2(verified.exitCode == 0, verified.err.constData());
        QFile out(dir.file("text"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), signedPart(text));
    }

    // OpenPGP.js also makes keys of RFC 9580 (Ed25519, X25519: public-key algorithms 27 and 25).
    // GnuPG 2.2 knows neither: it cannot check the self-signatures, so the user id is dropped and
    // the key skipped. The key manager reports that no key was imported. This records the limit;
    // an engine that learns these algorithms fails here, and the key belongs in the matrix above.
    void rfc9580KeysAreBeyondGnuPG22()
    {
        PeerKey modern;
        QVERIFY(makePeerKey("rfc9580", "modern@example.org", "-", &modern));
        TestAppDir dir;
        int code = -1;
        QByteArray err;
        dir.gpg({"--import"}, modern.publicKey, &code, &err);
        QVERIFY2(err.contains("unsupported public-key algorithm (27)"), err.constData());
        QVERIFY2(err.contains("contains no user ID - skipped"), err.constData());

        GpgContext ctx;
        KeyMgmt keyManager(&ctx, nullptr);
        DialogAnswerer report;
        report.accept();
        keyManager.importKeys(modern.secret);
        QCOMPARE(report.titles(), QStringList{"Key import details"});
        QVERIFY(ctx.getKeyById(modern.id).id.isEmpty());
        QVERIFY(ctx.keys().isEmpty());
    }

    // Several keys exported at once reach OpenPGP.js whole: readKeys finds every one (of
    // several armoured blocks it reads only the first).
    void peerReadsEveryExportedKey()
    {
        TestAppDir dir;
        for (const char *name : {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"})
            dir.importFixture(name);
        GpgContext ctx;
        QStringList ids{Fixtures::carolId, Fixtures::aliceId, Fixtures::bobId};
        QByteArray exported;
        QVERIFY(ctx.exportKeys(&ids, &exported));
        TestAppDir::writeFile(dir.file("keys.asc"), exported);
        const PeerRun run = openpgpjs({"keys", dir.file("keys.asc")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QStringList read = QString::fromLatin1(run.out).split('\n', Qt::SkipEmptyParts);
        read.sort();
        QStringList wanted{Fixtures::aliceFpr, Fixtures::bobFpr, Fixtures::carolFpr};
        wanted.sort();
        QCOMPARE(read, wanted);
    }
};

QTEST_MAIN(TestOpenPgpJs)
#include "tst_openpgpjs.moc"
