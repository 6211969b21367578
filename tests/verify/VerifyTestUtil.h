#pragma once

// Signed texts for the verification tests, made by the real engines: clear signatures from gpg
// through the context and from Sequoia's sq, fresh sq keys the keyring may or may not hold, and
// texts that carry signatures of both kinds.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTextEdit>
#include <QStringList>
#include <QDialog>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <functional>

#include "base/SettingsKeys.h"
#include "CryptoHelpers.h"
#include "editor/EditorPage.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "TestAppDir.h"
#include "verify/VerifyNotification.h"
#include "ShownFailure.h"

namespace VerifyTest {

// The signed text of most cases, and what the bar says about the fixture signers.
// The fixture keys' user ids are not certified by any key of the fixture keyrings.
inline const QByteArray pay = "Pay Bob 100 EUR.\nThanks\n";
inline const QString notCertified = QString::fromUtf8(" (not certified \u2014 compare the fingerprint)");
inline const QString bob = "Bob Example <bob@example.org>" + notCertified;
inline const QString alice = "Alice Example <alice@example.org>" + notCertified;
inline const QString completely = "Text was completely signed by: ";
inline const QString partially = "Text was partially signed by: ";
inline const QString error = "Error validating signature by: ";
// A signature whose key the keyring does not hold, followed by the grouped fingerprint.
inline const QString notPresent = "a key that is not in your keyring, fingerprint ";

// A fingerprint (or key id) as the windows show it: in groups of four.
inline QString grouped(const QString &fpr)
{
    return Crypto::GpgContext::beautifyFingerprint(fpr);
}

struct SqRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline SqRun sq(const QStringList &args, const QByteArray &stdIn = QByteArray())
{
    SqRun run;
    run.out = runProgram("sq", args, stdIn, &run.exitCode, &run.err);
    return run;
}

// A fresh key made by sq: a certification-only primary key with a signing subkey.
struct SqKey {
    QString keyFile;       // the secret key, for sq
    QByteArray cert;       // the public certificate, to import into the keyring
    QString fpr;           // the primary key's fingerprint
    QString signingFpr;    // the signing subkey's fingerprint, which signatures name
    QString name;
    QString email;
};

// Makes a key with user id "NAME <EMAIL>" in `folder`; an empty key when sq fails.
inline SqKey makeSqKey(const QString &folder, const QString &name, const QString &email)
{
    SqKey key;
    key.name = name;
    key.email = email;
    key.keyFile = folder + "/" + email.section('@', 0, 0).remove(QRegularExpression("[^a-z]"))
                  + ".key";
    if (sq({"key", "generate", "--userid", name + " <" + email + ">", "--export", key.keyFile})
            .exitCode != 0)
        return SqKey();
    const SqRun cert = sq({"key", "extract-cert", key.keyFile});
    key.cert = cert.out;
    // "Fingerprint: X" for the primary key, then "Subkey: X" blocks with their "Key flags".
    QString subkey;
    for (const QByteArray &raw : sq({"inspect", key.keyFile}).out.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith("Fingerprint: "))
            key.fpr = line.section(' ', 1);
        else if (line.startsWith("Subkey: "))
            subkey = line.section(' ', 1);
        else if (line.startsWith("Key flags:") && line.contains("signing") && !subkey.isEmpty())
            key.signingFpr = subkey;
    }
    return key;
}

// Clear-signs `text` with sq, one signature per key file, in that order.
inline QByteArray sqClearSign(const QString &folder, const QByteArray &text,
                              const QStringList &keyFiles)
{
    const QString textFile = folder + "/to-sign.txt";
    TestAppDir::writeFile(textFile, text);
    QStringList args{"sign", "--cleartext-signature"};
    for (const QString &keyFile : keyFiles)
        args << "--signer-key" << keyFile;
    const SqRun run = sq(args << textFile);
    if (run.exitCode != 0)
        qWarning("sq sign failed: %s", run.err.constData());
    return run.exitCode == 0 ? run.out : QByteArray();
}

// Clear-signs `text` through the context (gpg).
inline QByteArray gpgClearSign(Crypto::GpgContext &ctx, const QByteArray &text,
                               QStringList signerIds)
{
    QByteArray out;
    if (!ctx.sign(&signerIds, text, &out, ShownFailure()))
        return QByteArray();
    return out;
}

// The packets of the first armour block of `type` ("SIGNATURE", "MESSAGE") in `text`, unarmoured.
inline QByteArray armouredPackets(const QByteArray &text, const QByteArray &type)
{
    const QByteArray begin = "-----BEGIN PGP " + type + "-----";
    const int start = text.indexOf("\n\n", text.indexOf(begin));
    const int end = text.indexOf("-----END PGP " + type + "-----", start);
    QByteArray base64;
    for (const QByteArray &line : text.mid(start, end - start).split('\n'))
        if (!line.startsWith('='))  // the checksum line
            base64 += line.trimmed();
    return QByteArray::fromBase64(base64);
}

// The signature packets of a clear-signed message, unarmoured.
inline QByteArray signaturePackets(const QByteArray &message)
{
    return armouredPackets(message, "SIGNATURE");
}

// Packets armoured as `type`: begin line, empty line, base64 lines, the checksum line (GnuPG
// 2.2 reads the end line as data when it is missing) and the end line.
inline QByteArray armoured(const QByteArray &type, const QByteArray &packets)
{
    quint32 crc = 0xB704CE;
    for (const char byte : packets) {
        crc ^= quint32(uchar(byte)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    const QByteArray checksum = QByteArray::fromHex(QByteArray::number(crc & 0xFFFFFF, 16)
                                                        .rightJustified(6, '0'))
                                    .toBase64();
    const QByteArray base64 = packets.toBase64();
    QByteArray text = "-----BEGIN PGP " + type + "-----\n\n";
    for (int at = 0; at < base64.size(); at += 64)
        text += base64.mid(at, 64) + "\n";
    return text + "=" + checksum + "\n-----END PGP " + type + "-----\n";
}

// `text` signed by one key with gpg's command line on the keyring of `dir`, as one armoured
// message (gpg --sign --armor); `gpgOptions` adds options (no compression, encryption).
inline QByteArray gpgOpaqueSign(const TestAppDir &dir, const QByteArray &text, const QString &signerId,
                                const QStringList &gpgOptions = {})
{
    int exitCode = -1;
    QByteArray err;
    const QByteArray out = dir.gpg(QStringList{"--armor", "--trust-model", "always", "--local-user",
                                               signerId}
                                       + gpgOptions + QStringList{"--sign"},
                                   text, &exitCode, &err);
    if (exitCode != 0)
        qWarning("gpg --sign failed: %s", err.constData());
    return exitCode == 0 ? out : QByteArray();
}

// The signed part (header and text) of `message`, carrying the signatures of each of `sources`
// in turn. A signature made over another text becomes a bad signature of this one.
inline QByteArray withSignatures(const QByteArray &message, const QList<QByteArray> &sources)
{
    const QByteArray begin = "-----BEGIN PGP SIGNATURE-----";
    QByteArray packets;
    for (const QByteArray &source : sources)
        packets += signaturePackets(source);
    return message.left(message.indexOf(begin)) + armoured("SIGNATURE", packets);
}

// An answer for the import report: records the fingerprints it lists, then closes it.
inline std::function<void(QWidget *)> recordImportReport(QStringList *fprs)
{
    return [fprs](QWidget *w) {
        if (auto *table = w->findChild<QTableWidget *>())
            for (int row = 0; row < table->rowCount(); ++row)
                *fprs << table->item(row, 3)->text().remove(QChar(0x20));  // the report groups fingerprints
        else
            *fprs << "no report but " + w->windowTitle();
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->accept();
    };
}

// The test keyserver becomes the default keyserver.
inline void useKeyServer(const QString &url)
{
    QSettings settings;
    Settings::keyServerList.write(settings, QStringList{url});
    Settings::defaultKeyServer.write(settings, url);
}

// What the main window's verify command does on a page: the bar of an earlier verification
// closes, and a new bar is shown when the text gave a signature. Null when it gave none.
inline VerifyNotification *verifyPage(EditorPage *page, Crypto::GpgContext *ctx, KeyList *keyList)
{
    page->closeNoteByClass("verifyNotification");
    auto *bar = new VerifyNotification(page, ctx, keyList, page->getTextPage());
    if (!bar->refresh()) {
        bar->close();
        return nullptr;
    }
    page->showNotificationWidget(bar, "verifyNotification");
    return bar;
}

// An editor page in a fresh application directory whose keyring holds bob's key pair and
// alice's public key, and a stranger's key made by sq that the keyring does not hold.
inline bool importFixtureKeys(const TestAppDir &dir)
{
    dir.importFixture("bob.sec.asc");
    dir.importFixture("alice.pub.asc");
    return true;
}

struct PageOnKeyring {
    TestAppDir dir;
    bool keysImported = importFixtureKeys(dir);
    Crypto::GpgContext ctx;
    KeyList keyList{&ctx};
    EditorPage page;
    SqKey strangerKey = makeSqKey(dir.path(), "Stranger Example", "stranger@example.org");

    void setText(const QByteArray &text) { page.getTextPage()->setPlainText(QString::fromUtf8(text)); }
};

}  // namespace VerifyTest
