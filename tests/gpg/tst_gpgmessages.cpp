// Encrypt, decrypt, sign and verify through the crypto context on the real engine, with the
// passphrase dialog and its cache.
#include <QtTest>

#include "base/SettingsKeys.h"
#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "PacketData.h"
#include "PasswordDialogs.h"
#include "RandomData.h"
#include "ShownFailure.h"
#include "TestAppDir.h"

using Crypto::GpgContext;

// Every test but preventNoDataErr makes its own TestAppDir, imports fixture keys and then creates
// a GpgContext, so a test or data row must not count on keys from another. Where a dialog is
// expected, its answer is queued in a DialogAnswerer before the call that raises it, because that
// call does not return until the dialog is closed. Afterwards the tests check both the returned
// result and the dialogs that were recorded.
class TestGpgMessages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the test of the same name once per row, and the column names and types must
    // match its QFETCH lines. The large row is 266668 characters long: 200000 bytes make 66667
    // started groups of three, and base64 writes four characters for each.
    void encryptDecryptRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("text") << QByteArray("Hello Bob\nsecond line\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("non-ascii") << QString::fromUtf8("Grüße, Ærø — 日本").toUtf8();
        // More than one read chunk of the output reader.
        QTest::newRow("large") << randomBytes(200000).toBase64();
    }
    void encryptDecryptRoundTrip()
    {
        QFETCH(QByteArray, plain);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;

        const QByteArray cipher = encryptedFor(ctx, Fixtures::bobId, plain);
        QVERIFY(!cipher.isEmpty());
        // The output has to open with the marker itself; text or a blank line before it fails
        // here.
        QVERIFY(cipher.startsWith(GpgConstants::PGP_CRYPT_BEGIN.toLatin1()));

        QByteArray back;
        QVERIFY(ctx.decrypt(cipher, &back, nullptr, ShownFailure()));
        QCOMPARE(back, plain);
        QCOMPARE(answerer.seen().size(), 0);  // unprotected key: no passphrase asked
    }

    void encryptRefusals()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        // The buffer starts with content so that the isEmpty() check after the first refusal
        // proves that a failed encryption clears it. A call that merely left it alone would keep
        // "stale".
        QByteArray out = "stale";

        DialogAnswerer answerer;
        // Two answers for the two refusals that follow. The third is queued only just before the
        // call that needs it.
        answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
        QStringList none;
        QVERIFY(!ctx.encrypt(&none, "x", &out, ShownFailure()));
        QVERIFY(out.isEmpty());

        // An id that matches no key refuses the whole message instead of leaving out a recipient.
        QStringList mixed{Fixtures::bobId, "0123456789ABCDEF"};
        QVERIFY(!ctx.encrypt(&mixed, "x", &out, ShownFailure()));
        QVERIFY(out.isEmpty());

        // A key deleted since the last encryption for it is not used any more.
        QStringList bob{Fixtures::bobId};
        // This encryption has to succeed before the key is deleted, otherwise nothing could be
        // left over from it for the next call to use wrongly. It also fills the buffer again, so
        // the last isEmpty() check has something to prove.
        QVERIFY(ctx.encrypt(&bob, "x", &out, ShownFailure()));
        ctx.deleteKeys(&bob);
        answerer.press(QMessageBox::Ok);
        QVERIFY(!ctx.encrypt(&bob, "x", &out, ShownFailure()));
        QVERIFY(out.isEmpty());

        // One dialog for each of the three refused encryptions, and none for the successful one or
        // for the deletion. QCOMPARE leaves the test on a mismatch, so the indexes 0 to 2 below
        // are valid.
        QCOMPARE(answerer.seen().size(), 3);
        QVERIFY(answerer.seen()[2].text.contains(Fixtures::bobId));
        QCOMPARE(answerer.seen()[0].title, QString("No Key Selected"));
        QCOMPARE(answerer.seen()[0].text, QString("No Key Selected"));
        QVERIFY(answerer.seen()[1].text.contains("0123456789ABCDEF"));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Only carol's public key is imported, which is enough to encrypt for her but not to decrypt.
    void decryptWithoutSecretKeyNamesTheKey()
    {
        TestAppDir dir;
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        const QByteArray cipher = encryptedFor(ctx, Fixtures::carolId, "for carol");
        QVERIFY(!cipher.isEmpty());
        QByteArray out;

        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QVERIFY(!ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, QString("Error decrypting:"));
        const QString text = answerer.seen()[0].text;
        QVERIFY2(text.contains("whose secret key is not in your keyring."), qPrintable(text));
        // The message names the recipient's (encryption subkey's) id.
        const QByteArray listing = dir.gpg({"--list-keys", "--with-colons", Fixtures::carolId});
        QString subkeyId;
        // In gpg's colon listing a subkey line starts with "sub:" and its fifth field, index 4
        // after the split, is the long key id. value(4) gives an empty array for a shorter line
        // instead of reading past the end. With several subkeys the last one would win.
        for (const QByteArray &line : listing.split('\n'))
            if (line.startsWith("sub:"))
                subkeyId = QString::fromLatin1(line.split(':').value(4));
        // An empty id has to be ruled out first, because contains() is true for an empty string
        // and the next check would then pass on any text.
        QVERIFY(!subkeyId.isEmpty());
        QVERIFY2(text.contains(subkeyId), qPrintable(text));
        QVERIFY(out.isEmpty());
    }

    // A message for a key whose secret key is missing names that key once, by its user id when
    // the keyring holds its public key, and does not say "No secret key" over and over.
    void decryptWithoutSecretKeyNamesTheUserId_data()
    {
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<QString>("expected");
        // bob's secret key is in both rows, so the keyring holds a secret key that does not fit.
        // The rows differ only in alice's public key. The whole text is compared, so the angle
        // brackets of the user id are expected in their HTML-escaped form.
        QTest::newRow("public key known")
            << QStringList{"bob.sec.asc", "alice.pub.asc"}
            << QString("Encrypted for Alice Example &lt;alice@example.org&gt; (0x%1), whose secret key is "
                       "not in your keyring.")
                   .arg(Fixtures::aliceSubId);
        QTest::newRow("key unknown")
            << QStringList{"bob.sec.asc"}
            << QString("Encrypted for the key 0x%1, whose secret key is not in your keyring.")
                   .arg(Fixtures::aliceSubId);
    }
    void decryptWithoutSecretKeyNamesTheUserId()
    {
        QFETCH(QStringList, fixtures);
        QFETCH(QString, expected);
        TestAppDir dir;
        for (const QString &fixture : fixtures)
            dir.importFixture(fixture);
        GpgContext ctx;
        QByteArray out;
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        // The message comes from a stored fixture because in the second row the keyring has no key
        // of alice's to encrypt for.
        QVERIFY(!ctx.decrypt(TestAppDir::fixture("alice-encrypted.asc"), &out, nullptr, ShownFailure()));
        QCOMPARE(answerer.titles(), QStringList{"Error decrypting:"});
        const QString text = answerer.seen()[0].text;
        QCOMPARE(text, expected);
        QVERIFY(out.isEmpty());
    }

    void badInputGetsAClearAnswer_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a message at all");
        // Both armour lines are there with nothing but a blank line between them, so the marker is
        // found but no packet follows.
        QTest::newRow("armour without data")
            << QByteArray("-----BEGIN PGP MESSAGE-----\n\n-----END PGP MESSAGE-----\n");
        QTest::newRow("random 10 MiB") << randomBytes(10 * 1024 * 1024);
    }
    void badInputGetsAClearAnswer()
    {
        QFETCH(QByteArray, input);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        // Taken before the input is handled, to compare with the listing after both decrypt and
        // verify have seen it.
        const QByteArray keyringBefore = dir.gpg({"--list-keys", "--with-colons"});

        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QByteArray out;
        QVERIFY(!ctx.decrypt(input, &out, nullptr, ShownFailure()));
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, QString("Error decrypting:"));
        QVERIFY(!answerer.seen()[0].text.isEmpty());

        // Unlike decrypt, verify reports unreadable input through an empty list.
        QVERIFY(ctx.verify(input).isEmpty());
        QCOMPARE(dir.gpg({"--list-keys", "--with-colons"}), keyringBefore);
    }

    void truncatedMessage()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray cipher = encryptedFor(ctx, Fixtures::bobId, QByteArray(5000, 'a'));
        QVERIFY(!cipher.isEmpty());
        QByteArray out;
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        // Half of the armoured text is gone, and with it the closing line and the end of the
        // encrypted data, where the integrity check sits.
        QVERIFY(!ctx.decrypt(cipher.left(cipher.size() / 2), &out, nullptr, ShownFailure()));
        QCOMPARE(answerer.titles(), QStringList{"Error decrypting:"});
    }

    void passphraseCache_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<int>("dialogs");
        // Two decryptions and a signature.
        QTest::newRow("forget after each use") << false << 3;
        QTest::newRow("remember") << true << 1;
    }
    void passphraseCache()
    {
        QFETCH(bool, remember);
        QFETCH(int, dialogs);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        // Set before the context is created, so the test does not depend on when the context reads
        // the setting.
        setRememberPassword(remember);
        GpgContext ctx;
        QStringList ids{Fixtures::aliceId};
        QByteArray cipher, out;
        // Encrypting uses only the public key, so no passphrase is due here and no answer is
        // queued yet.
        QVERIFY(ctx.encrypt(&ids, "twice", &cipher, ShownFailure()));

        DialogAnswerer answerer;
        // Exactly as many answers as expected questions: three when nothing is remembered, one
        // when the first answer serves all three operations.
        for (int i = 0; i < dialogs; ++i)
            answerer.enterText(Fixtures::alicePassphrase);
        QVERIFY(ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("twice"));
        QVERIFY(ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("twice"));
        // Signing uses the same cache.
        QByteArray signedText;
        QVERIFY(ctx.sign(&ids, "signed", &signedText, ShownFailure()));
        QCOMPARE(countPasswordDialogs(answerer), dialogs);
        QCOMPARE(answerer.unexpected(), 0);

        // Clearing the cache makes the next operation ask again.
        ctx.clearPasswordCache();
        // A new answerer starts with an empty record, so the count of 1 below belongs to this
        // decryption alone. The "remember" row is the one that proves the clearing; in the other
        // row the question would come anyway.
        DialogAnswerer again;
        again.enterText(Fixtures::alicePassphrase);
        QVERIFY(ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(countPasswordDialogs(again), 1);
    }

    void wrongThenRightPassphrase()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        const QByteArray cipher = encryptedFor(ctx, Fixtures::aliceId, "hello");
        QVERIFY(!cipher.isEmpty());
        QByteArray out;

        DialogAnswerer answerer;
        // Both answers are used up by one decrypt call: the question is repeated inside it after
        // the wrong passphrase.
        answerer.enterText("wrong").enterText(Fixtures::alicePassphrase);
        QVERIFY(ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("hello"));
        QCOMPARE(answerer.seen().size(), 2);
        // The first question must not complain yet, as nothing has been entered.
        QVERIFY(!answerer.seen()[0].text.contains("Wrong password"));
        QVERIFY(answerer.seen()[0].text.contains("Alice Example"));
        QVERIFY(answerer.seen()[1].text.contains("Wrong password"));
        // The warning has to stand before the key's name. indexOf gives -1 for missing text: a
        // missing warning is caught by the check above, and a missing name makes this comparison
        // fail.
        QVERIFY(answerer.seen()[1].text.indexOf("Wrong password")
                < answerer.seen()[1].text.indexOf("Alice Example"));
    }

    void cancelledPassphraseIsSilent()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        QStringList ids{Fixtures::aliceId};
        QByteArray cipher, out;
        QVERIFY(ctx.encrypt(&ids, "hello", &cipher, ShownFailure()));

        DialogAnswerer answerer;
        // One cancel for the decryption and one for the signature.
        answerer.cancelInput().cancelInput();
        QVERIFY(!ctx.decrypt(cipher, &out, nullptr, ShownFailure()));
        QVERIFY(out.isEmpty());
        QVERIFY(!ctx.sign(&ids, "text", &out, ShownFailure()));
        // The exact list shows that a cancelled question is not repeated and that no error dialog
        // follows it.
        QCOMPARE(answerer.titles(), (QStringList{"Enter Password", "Enter Password"}));
    }

    void signAndVerify()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("dsa.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);

        QStringList none;
        QByteArray out;
        QVERIFY(!ctx.sign(&none, "x", &out, ShownFailure()));
        QStringList unknown{"0123456789ABCDEF"};
        QVERIFY(!ctx.sign(&unknown, "x", &out, ShownFailure()));
        // value() gives a default entry when fewer dialogs were seen, so a missing dialog fails
        // the comparison instead of indexing past the end.
        QCOMPARE(answerer.seen().value(0).title, QString("Key Selection"));
        QCOMPARE(answerer.seen().value(0).text, QString("No Private Key Selected"));
        QVERIFY(answerer.seen().value(1).text.contains("0123456789ABCDEF"));

        // A key without its secret part cannot sign: the engine's reason is shown.
        dir.importFixture("carol.pub.asc");
        // Its own answerer, so that the title list checked below holds this dialog alone.
        DialogAnswerer signError;
        signError.press(QMessageBox::Ok);
        QStringList publicOnly{Fixtures::carolId};
        QVERIFY(!ctx.sign(&publicOnly, "x", &out, ShownFailure()));
        QCOMPARE(signError.titles(), QStringList{"Error signing:"});
        QVERIFY(!signError.seen()[0].text.isEmpty());

        QStringList two{Fixtures::bobId, Fixtures::dsaId};
        QByteArray signedText;
        QVERIFY(ctx.sign(&two, "Signed by two\n", &signedText, ShownFailure()));
        QVERIFY(isWholeClearSignedText(signedText));
        const QList<SignatureCheck> both = ctx.verify(signedText);
        // One result per signer, in a single message.
        QCOMPARE(both.size(), 2);
        for (const SignatureCheck &sig : both)
            QCOMPARE(gpg_err_code(sig.status), GPG_ERR_NO_ERROR);

        QByteArray tampered = signedText;
        // Only the signed text changes. The phrase contains spaces, so it cannot occur in the
        // base64 lines of the signature, which stays readable and is reported as bad rather than
        // as damaged data.
        tampered.replace("Signed by two", "Signed by one");
        const QList<SignatureCheck> bad = ctx.verify(tampered);
        QVERIFY(!bad.isEmpty());
        QCOMPARE(gpg_err_code(bad.first().status), GPG_ERR_BAD_SIGNATURE);

        // No signature at all gives an empty list, whereas a bad one gives an entry with an error
        // status.
        QVERIFY(ctx.verify("no signature here").isEmpty());
    }

    // A verification checks signatures and never decrypts: encrypted data is refused without a
    // passphrase question, also inside compressed data and whether the key has a passphrase or
    // not (the signature inside would be found only by decrypting). Signed messages verify,
    // compressed once or twice.
    void verifyNeverDecrypts_data()
    {
        QTest::addColumn<QString>("recipient");  // empty: signed only
        QTest::addColumn<QString>("algorithm");  // gpg's compression
        QTest::addColumn<bool>("wrapped");       // in one more compressed data packet (ZLIB)
        const QString bob = Fixtures::bobId, alice = Fixtures::aliceId;
        QTest::newRow("signed, compressed") << QString() << "zlib" << false;
        QTest::newRow("signed, compressed twice") << QString() << "zip" << true;
        QTest::newRow("encrypted for a key without passphrase") << bob << "zlib" << false;
        QTest::newRow("encrypted for a key without passphrase, compressed") << bob << "zip" << true;
        QTest::newRow("encrypted for a protected key") << alice << "zip" << false;
        QTest::newRow("encrypted for a protected key, compressed") << alice << "zlib" << true;
    }

    void verifyNeverDecrypts()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, algorithm);
        QFETCH(bool, wrapped);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        // The trust model "always" keeps gpg from refusing or questioning the imported recipient
        // keys, whose ownership nobody has certified. bob signs in every row because his key has
        // no passphrase.
        QStringList options{"--trust-model", "always", "--compress-algo", algorithm, "--local-user", Fixtures::bobId};
        // Together with --sign this gives one message with the signature inside the encryption,
        // where it cannot be seen without decrypting.
        if (!recipient.isEmpty())
            options << "--recipient" << recipient << "--encrypt";
        // Without --armor gpg writes raw packets, which can be wrapped once more before the armour
        // is added.
        QByteArray packets = dir.gpg(options << "--sign", "Pay Carol 10 EUR\n");
        if (wrapped)
            packets = PacketData::compressedPacket(packets);
        const QByteArray message = PacketData::armouredMessage(dir, packets);

        DialogAnswerer answerer;  // a question would be answered as a failure
        const QList<SignatureCheck> signatures = ctx.verify(message);
        QCOMPARE(answerer.titles(), QStringList());
        // The signed-only rows are the counterpart: they show that an empty result for encrypted
        // data does not come from the compression.
        if (recipient.isEmpty()) {
            QCOMPARE(signatures.size(), 1);
            QCOMPARE(gpg_err_code(signatures.first().status), GPG_ERR_NO_ERROR);
        } else {
            QCOMPARE(signatures.size(), 0);
        }

        // gpg reads the message, and decrypting it shows bob's good signature.
        QByteArray status;
        // The passphrase is given for alice's rows, with loopback mode so that gpg takes it
        // without a pinentry window. File descriptor 2 puts the status lines on standard error,
        // which is captured in `status`.
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase, "--status-fd", "2",
                 "--decrypt"},
                message, nullptr, &status);
        QVERIFY2(status.contains(QByteArray("GOODSIG ") + Fixtures::bobId), status.constData());
        // The two sides must agree: decryption is reported for the rows with a recipient and not
        // for the signed-only ones.
        QCOMPARE(status.contains("DECRYPTION_OKAY"), !recipient.isEmpty());
    }

    void preventNoDataErr_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        const QByteArray msg = "-----BEGIN PGP MESSAGE-----";
        const QByteArray sig = "-----BEGIN PGP SIGNED MESSAGE-----";
        QTest::newRow("at start") << msg + "\nx" << msg + "\nx";
        // The line feed goes directly before the marker and nothing is removed, so the space after
        // "Hi" stays.
        QTest::newRow("after text on one line") << "Hi " + msg << "Hi \n" + msg;
        QTest::newRow("after line feed") << "Hi\n" + msg << "Hi\n" + msg;
        QTest::newRow("only first occurrence") << "a" + msg + "b" + msg << "a\n" + msg + "b" + msg;
        QTest::newRow("signed") << "x" + sig << "x\n" + sig;
        // The two kinds of marker are handled independently, so each gets its own line feed.
        QTest::newRow("both") << "a" + msg + " b" + sig << "a\n" + msg + " b\n" + sig;
    }
    void preventNoDataErr()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        // Called on the class without a context. It changes the array in place, so `in` holds the
        // result.
        GpgContext::preventNoDataErr(&in);
        QCOMPARE(in, out);
    }

    void decryptAfterRepair()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray cipher = encryptedFor(ctx, Fixtures::bobId, "pasted");
        QVERIFY(!cipher.isEmpty());
        QByteArray out;
        // As pasted, the marker stands in the middle of a line, where it does not count as the
        // start of armour. The repair turns this into "Here it comes: ", a line feed and then the
        // marker; the leading text stays and decrypt has to skip it.
        QByteArray pasted = "Here it comes: " + cipher;
        GpgContext::preventNoDataErr(&pasted);
        QVERIFY(ctx.decrypt(pasted, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("pasted"));
    }
};

// The tests raise message boxes, so they need the application object that this main() creates. The
// .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object code would be missing at link time.
QTEST_MAIN(TestGpgMessages)
#include "tst_gpgmessages.moc"
