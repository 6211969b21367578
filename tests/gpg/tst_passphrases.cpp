// Passphrases between the program and the engine: UTF-8 both ways with gpg's own command line,
// line breaks refused, blanks kept, the generation's own passphrase answering the engine, the
// cache cleared on every way out, and no copy left in the process's memory.
#include <QtTest>

#include <QInputDialog>

#include <fcntl.h>
#include <unistd.h>

#include "base/SettingsKeys.h"
#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenParameters.h"
#include "PasswordDialogs.h"
#include "RandomData.h"
#include "ShownFailure.h"
#include "TestAppDir.h"

using Crypto::GpgContext;

namespace {

// A small key pair (ed25519 + cv25519) made through the context; empty passphrase: unprotected.
QString generateThroughContext(GpgContext &ctx, const QString &email, const QString &passphrase)
{
    QString block = "<GnupgKeyParms format=\"internal\">\n"
                    "Key-Type: EDDSA\nKey-Curve: ed25519\nKey-Usage: sign\n"
                    "Subkey-Type: ECDH\nSubkey-Curve: cv25519\nSubkey-Usage: encrypt\n"
                    "Name-Real: Passphrase Test\nName-Email: "
                    + email + "\nExpire-Date: 0\n";
    if (!passphrase.isEmpty())
        block += "Passphrase: " + passphrase + "\n";
    block += "</GnupgKeyParms>";
    if (!ctx.generateKey(&block))
        return QString();
    for (const GpgKey &key : ctx.listKeys())
        if (key.email == email)
            return key.id;
    return QString();
}

// Whether gpg's command line unlocks the key with this passphrase (sent as UTF-8).
bool cliUnlocks(const TestAppDir &dir, const QString &id, const QString &passphrase)
{
    const QString text = dir.file("to-sign.txt");
    TestAppDir::writeFile(text, "text\n");
    int code = -1;
    const QByteArray out = dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--output", "-",
                                    "-u", id, "--clearsign", text},
                                   passphrase.toUtf8() + "\n", &code);
    return code == 0 && out.contains("-----BEGIN PGP SIGNATURE-----");
}

// Counts the places in this process's readable memory that hold the bytes whose values,
// each XOR 0x5A, are `masked`. The bytes searched for are never held in the clear here.
int countInMemory(const QByteArray &masked)
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const qsizetype len = masked.size();
    constexpr qsizetype chunk = 1 << 20;
    std::vector<unsigned char> buffer(size_t(chunk + len));
    int found = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].startsWith('r') || line.contains("[vvar]")
            || line.contains("[vsyscall]"))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const quint64 start = range.value(0).toULongLong(nullptr, 16);
        const quint64 end = range.value(1).toULongLong(nullptr, 16);
        for (quint64 at = start; at < end; at += quint64(chunk)) {
            const size_t want = size_t(qMin<quint64>(end - at, quint64(chunk + len - 1)));
            const ssize_t n = ::pread(fd, buffer.data(), want, off_t(at));
            if (n <= 0)
                break;
            const unsigned char first = uchar(masked[0]) ^ 0x5A;
            for (ssize_t i = 0; i + len <= n; ++i) {
                if (buffer[size_t(i)] != first)
                    continue;
                qsizetype j = 1;
                while (j < len && (buffer[size_t(i + j)] ^ 0x5A) == uchar(masked[j]))
                    ++j;
                found += j == len;
            }
        }
    }
    ::close(fd);
    return found;
}

}  // namespace

class TestPassphrases : public QObject
{
    Q_OBJECT

private slots:
    void init() { setRememberPassword(false); }

    // After a wrong passphrase the question comes back where it was, though its text grew.
    void questionStaysInPlace()
    {
        TestAppDir dir;
        GpgContext ctx;
        QVERIFY(ctx.importKey(TestAppDir::fixture("alice.sec.asc")).considered > 0);
        QStringList ids{ctx.listKeys().value(0).id};
        QList<QPoint> places;
        auto enter = [&places](const QString &passphrase) {
            return [&places, passphrase](QWidget *w) {
                places << w->pos();
                auto *dialog = qobject_cast<QInputDialog *>(w);
                dialog->setTextValue(passphrase);
                dialog->accept();
            };
        };
        DialogAnswerer answerer;
        answerer.then(enter("not the passphrase")).then(enter(Fixtures::alicePassphrase));
        QByteArray signedText;
        QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        QCOMPARE(places.size(), 2);
        QCOMPARE(places[1], places[0]);
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Inside a PassphraseSubject the question names that user id and fingerprint, as written,
    // instead of the engine's hint; the engine's hint returns when the scope ends.
    void questionNamesTheSubject()
    {
        TestAppDir dir;
        GpgContext ctx;
        QVERIFY(ctx.importKey(TestAppDir::fixture("alice.sec.asc")).considered > 0);
        const GpgKey alice = ctx.listKeys().value(0);
        QStringList ids{alice.id};
        QByteArray signedText;
        DialogAnswerer answerer;
        answerer.enterText(Fixtures::alicePassphrase).enterText(Fixtures::alicePassphrase);
        {
            const Crypto::Passphrases::Subject subject(&ctx.passphrases(), "Someone <some@example.org>", alice.fpr);
            QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        }
        QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        QCOMPARE(answerer.seen().size(), 2);
        const QString named = answerer.seen()[0].text;
        QVERIFY2(named.contains("Someone &lt;some@example.org&gt;"), qPrintable(named));
        QVERIFY2(named.contains(GpgContext::beautifyFingerprint(alice.fpr)), qPrintable(named));
        QVERIFY(!answerer.seen()[1].text.contains("Someone"));
        QVERIFY(!answerer.seen()[1].text.contains(GpgContext::beautifyFingerprint(alice.fpr)));
    }

    void utf8FromTheCommandLine_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("lookalike");  // same length, same script, another passphrase
        QTest::newRow("Cyrillic") << QString::fromUtf8("пароль") << QString::fromUtf8("абвгде");
        QTest::newRow("Latin-1 letters") << QString::fromUtf8("café-ünï") << QString::fromUtf8("cafè-ûnî");
        QTest::newRow("euro sign") << QString::fromUtf8("€uro") << QString::fromUtf8("₤uro");
    }

    // A key protected by gpg's command line is unlocked here with the same passphrase, and only
    // with it; its secret part exports with it.
    void utf8FromTheCommandLine()
    {
        QFETCH(QString, passphrase);
        QFETCH(QString, lookalike);
        TestAppDir dir;
        GpgContext ctx;
        int code = -1;
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--quick-gen-key",
                 "Cli Key <cli@example.org>", "ed25519", "sign", "never"},
                passphrase.toUtf8() + "\n", &code);
        QCOMPARE(code, 0);
        const QString id = ctx.listKeys().value(0).id;
        QVERIFY(!id.isEmpty());
        QStringList ids{id};
        QByteArray signedText;

        DialogAnswerer wrong;
        wrong.enterText(lookalike).enterText(lookalike).enterText(lookalike).press(QMessageBox::Ok);
        QVERIFY(!ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        QCOMPARE(wrong.titles().last(), QString("Error signing:"));

        DialogAnswerer right;
        right.enterText(passphrase);
        QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        QCOMPARE(countPasswordDialogs(right), 1);

        DialogAnswerer backup;
        backup.enterText(passphrase);
        QByteArray secret;
        QVERIFY(ctx.exportSecretKey(id, &secret));
        QVERIFY(secret.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        QCOMPARE(countPasswordDialogs(backup), 1);
        QCOMPARE(backup.unexpected(), 0);
    }

    void utf8ToTheCommandLine_data() { utf8FromTheCommandLine_data(); }

    // A key generated here (through the generation dialog's block) is unlocked by gpg's command
    // line with the same passphrase, and not with the lookalike.
    void utf8ToTheCommandLine()
    {
        QFETCH(QString, passphrase);
        QFETCH(QString, lookalike);
        TestAppDir dir;
        GpgContext ctx;
        KeyGenParameters params;
        params.name = "Made Here";
        params.email = "here@example.org";
        params.keySize = 2048;
        params.password = params.repeat = passphrase;
        DialogAnswerer none;
        QString block = params.parameterBlock();
        QVERIFY(ctx.generateKey(&block));
        const QString id = ctx.listKeys().value(0).id;
        QVERIFY(!id.isEmpty());
        QCOMPARE(none.seen().size(), 0);
        QVERIFY(cliUnlocks(dir, id, passphrase));
        QVERIFY(!cliUnlocks(dir, id, lookalike));
    }

    // gpg reads a passphrase up to the end of its line. A line break in the dialog is refused,
    // so "alice-pass\nanything" does not pass for "alice-pass".
    void lineBreakInTheDialogIsRefused()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        const QByteArray cipher = encryptedFor(ctx, Fixtures::aliceId, "hello");
        QVERIFY(!cipher.isEmpty());
        DialogAnswerer answerer;
        answerer.enterText(QString(Fixtures::alicePassphrase) + "\nanything")
            .press(QMessageBox::Ok)
            .enterText(QString(Fixtures::alicePassphrase) + "\r")
            .press(QMessageBox::Ok)
            .cancelInput();
        QByteArray out;
        QVERIFY(!ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.titles(), (QStringList{"Enter Password", "Invalid password", "Enter Password",
                                                 "Invalid password", "Enter Password"}));
        QCOMPARE(answerer.seen()[1].text, QString("A password cannot contain a line break."));
        QCOMPARE(answerer.unexpected(), 0);
    }

    void lineBreakAtGeneration_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("line feed") << "ab\nanything";
        QTest::newRow("carriage return") << "ab\ranything";
        QTest::newRow("trailing line feed") << "ab\n";
    }

    void lineBreakAtGeneration()
    {
        QFETCH(QString, password);
        KeyGenParameters params;
        params.name = "Abcdef";
        params.password = params.repeat = password;
        QCOMPARE(params.errorText(), QString("  Password must not contain line breaks.  "));
    }

    // Blanks around a passphrase are part of it: a key generated with " pw with spaces " is
    // unlocked by exactly that, here and on gpg's command line.
    void blanksAroundAGeneratedPassphrase()
    {
        TestAppDir dir;
        GpgContext ctx;
        const QString passphrase = "  pw with spaces ";
        KeyGenParameters params;
        params.name = "Spaced Out";
        params.email = "spaces@example.org";
        params.keySize = 2048;
        params.password = params.repeat = passphrase;
        QVERIFY(params.errorText().isEmpty());
        QString block = params.parameterBlock();
        QVERIFY(ctx.generateKey(&block));
        const QString id = ctx.listKeys().value(0).id;
        QVERIFY(!id.isEmpty());
        QVERIFY(cliUnlocks(dir, id, passphrase));
        QVERIFY(!cliUnlocks(dir, id, passphrase.trimmed()));

        QStringList ids{id};
        QByteArray signedText;
        DialogAnswerer answerer;
        answerer.enterText(passphrase);
        QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // With the agent's cache off, gpg asks for the new key's passphrase again to sign its
    // revocation certificate. The generation answers it itself in the engine: no dialog, and
    // every key gets a complete certificate.
    void everyGenerationWritesItsRevocationCertificate()
    {
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer none;
        constexpr int keys = 6;
        for (int i = 0; i < keys; ++i) {
            KeyGenParameters params;
            params.name = QString("Protected %1").arg(i);
            params.email = QString("protected%1@example.org").arg(i);
            params.keySize = 2048;
            params.password = params.repeat = QString("secret-%1").arg(i);
            QString block = params.parameterBlock();
            QString reason;
            QVERIFY2(ctx.generateKey(&block, &reason), qPrintable(reason));
            // The key table's refresh after each key, before the next generation, as a user
            // would see it.
            QCoreApplication::processEvents();
        }
        QCOMPARE(none.seen().size(), 0);
        const QDir revocations(dir.keydb() + "/openpgp-revocs.d");
        const QStringList files = revocations.entryList({"*.rev"}, QDir::Files);
        QCOMPARE(files.size(), keys);
        int complete = 0;
        for (const QString &name : files) {
            QFile file(revocations.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            complete += file.readAll().contains("-----END PGP PUBLIC KEY BLOCK-----");
        }
        QCOMPARE(complete, keys);
        // And each key is protected by its own passphrase.
        const GpgKeyList list = ctx.listKeys();
        QCOMPARE(list.size(), keys);
        for (const GpgKey &key : list) {
            const QString n = key.name.section(' ', 1);
            QVERIFY(cliUnlocks(dir, key.id, "secret-" + n));
            QVERIFY(!cliUnlocks(dir, key.id, "secret-x"));
        }
    }

    void cacheClearedAfterAFailure_data()
    {
        QTest::addColumn<bool>("thenExport");
        QTest::newRow("then sign") << false;
        QTest::newRow("then export the secret key") << true;
    }

    // "General/rememberPassword" false: a decryption that fails after the passphrase was given
    // leaves nothing behind; the next operation asks again.
    void cacheClearedAfterAFailure()
    {
        QFETCH(bool, thenExport);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        // Damaged after the encrypted session key: gpg asks for the passphrase, then fails.
        QByteArray cipher = encryptedFor(ctx, Fixtures::aliceId, randomText(20000));
        QVERIFY(!cipher.isEmpty());
        const qsizetype middle = cipher.indexOf('\n', cipher.size() / 2) + 5;
        cipher[middle] = cipher[middle] == 'A' ? 'B' : 'A';
        QByteArray out;
        DialogAnswerer failing;
        failing.enterText(Fixtures::alicePassphrase).press(QMessageBox::Ok);
        QVERIFY(!ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(failing.titles(), (QStringList{"Enter Password", "Error decrypting:"}));

        DialogAnswerer next;
        next.enterText(Fixtures::alicePassphrase);
        if (thenExport) {
            QVERIFY(ctx.exportSecretKey(Fixtures::aliceId, &out));
        } else {
            QStringList ids{Fixtures::aliceId};
            QVERIFY(ctx.sign(&ids, "text\n", &out, ShownFailure()));
        }
        QCOMPARE(countPasswordDialogs(next), 1);
        QCOMPARE(next.pending(), 0);
    }

    // After generating, decrypting, signing and exporting the secret key, the passphrase is
    // nowhere in the process's memory (the dialog's own text is UTF-16 and not looked for).
    void noCopyLeftInMemory()
    {
        // "Zq7-mem-scan-Kx4-pass", spelt backwards, so that the program text holds no copy.
        static const char backwards[] = "ssap-4xK-nacs-mem-7qZ";
        QString passphrase;
        QByteArray masked;
        for (int i = int(sizeof backwards) - 2; i >= 0; --i) {
            passphrase.append(QChar(backwards[i]));
            masked.append(char(backwards[i] ^ 0x5A));
        }
        QCOMPARE(countInMemory(masked), 0);
        {
            // The search finds a copy when there is one.
            QByteArray copy(masked.size(), Qt::Uninitialized);
            for (int i = 0; i < masked.size(); ++i)
                copy[i] = char(masked[i] ^ 0x5A);
            QVERIFY(countInMemory(masked) >= 1);
            copy.fill('\0');
            QCOMPARE(countInMemory(masked), 0);
        }

        TestAppDir dir;
        auto ctx = std::make_unique<GpgContext>();
        const QString id = generateThroughContext(*ctx, "memory@example.org", passphrase);
        QVERIFY(!id.isEmpty());
        QCOMPARE(countInMemory(masked), 0);

        const QByteArray cipher = encryptedFor(*ctx, id, "in memory\n");
        QByteArray out;
        DialogAnswerer answerer;
        answerer.enterText(passphrase);
        QVERIFY(ctx->decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("in memory\n"));
        QCOMPARE(countInMemory(masked), 0);

        answerer.enterText(passphrase);
        QStringList ids{id};
        QVERIFY(ctx->sign(&ids, "text\n", &out, ShownFailure()));
        QCOMPARE(countInMemory(masked), 0);

        answerer.enterText(passphrase);
        QVERIFY(ctx->exportSecretKey(id, &out));
        QVERIFY(out.contains("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        QCOMPARE(countInMemory(masked), 0);
        QCOMPARE(answerer.pending(), 0);

        // Kept in the cache, it is wiped with it.
        setRememberPassword(true);
        answerer.enterText(passphrase);
        QVERIFY(ctx->sign(&ids, "text\n", &out, ShownFailure()));
        QVERIFY(countInMemory(masked) >= 1);
        ctx->clearPasswordCache();
        QCOMPARE(countInMemory(masked), 0);
        answerer.enterText(passphrase);
        QVERIFY(ctx->exportSecretKey(id, &out));
        ctx.reset();
        QCOMPARE(countInMemory(masked), 0);
    }
};

QTEST_MAIN(TestPassphrases)
#include "tst_passphrases.moc"
