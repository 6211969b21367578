// Messages encrypted with a passphrase: the question that asks for it (told from a key's by
// GPGME's passphrase_info), and encryption with a passphrase through the engine, judged by gpg's
// command line on a keyring of its own.
#include <QtTest>

#include <QLabel>
#include <QLineEdit>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "OtherKeyring.h"
#include "PasswordDialogs.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "base/SecretBytes.h"
#include "engine/shared/EngineFields.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenParameters.h"
#include "keys/generate/NewPassphraseDialog.h"
#include "keys/generate/PassphraseStrengthMeter.h"

using Crypto::GpgContext;

namespace {

const QString messageTitle = "Enter Passphrase";
const QString keyTitle = "Enter Password";
const QString messagePrompt = "Enter the passphrase this message was encrypted with";
const QString messageWrong = "Wrong passphrase: it does not decrypt this message.";
const QString passphrase = "correct horse battery";

// PLAIN encrypted by gpg's command line with PASSPHRASE, and for RECIPIENT too when given.
QByteArray encryptedByGpg(const TestAppDir &dir, const QByteArray &plain, const QString &recipient = QString())
{
    QStringList args{"--pinentry-mode", "loopback", "--passphrase", passphrase, "--trust-model", "always",
                     "--armor", "--symmetric"};
    if (!recipient.isEmpty())
        args << "--encrypt" << "--recipient" << recipient;
    return dir.gpg(args, plain);
}

// How many packets of gpg's listing of MESSAGE start with WHAT (":symkey enc packet:").
int packets(const OtherKeyring &other, const QByteArray &message, const QByteArray &what)
{
    int n = 0;
    for (const QByteArray &line : other.gpg({"--list-packets"}, message).split('\n'))
        n += line.startsWith(what);
    return n;
}

}  // namespace

class TestSymmetric : public QObject
{
    Q_OBJECT

private slots:
    // GPGME's passphrase_info: "CIPHER S2K HASH" for a message, "KEYID MAINKEYID ALGO 0" for a key.
    void questionKinds_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("forMessage");
        QTest::newRow("AES-256, iterated and salted, SHA-1") << "9 3 2" << true;
        QTest::newRow("AES-128, SHA-256") << "7 3 8" << true;
        QTest::newRow("a key") << "AE3473D5E725A504 A394A23E4665A190 1 0" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void questionKinds()
    {
        QFETCH(QString, info);
        QFETCH(bool, forMessage);
        QCOMPARE(Engine::asksForMessagePassphrase(info), forMessage);
    }

    // A message of gpg --symmetric: the question says what it asks for, and after a wrong
    // answer why it asks again.
    void messageQuestion()
    {
        TestAppDir dir;
        GpgContext ctx;
        const QByteArray message = encryptedByGpg(dir, "only a passphrase\n");
        QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));

        DialogAnswerer answers;
        answers.enterText("wrong").enterText(passphrase);
        QByteArray out;
        QVERIFY(ctx.decrypt(message, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("only a passphrase\n"));
        QCOMPARE(answers.titles(), (QStringList{messageTitle, messageTitle}));
        QVERIFY(answers.seen()[0].text.contains(messagePrompt));
        QVERIFY(!answers.seen()[0].text.contains("Wrong"));
        QVERIFY(answers.seen()[1].text.contains(messageWrong));
        QVERIFY(answers.seen()[1].text.contains("Caps Lock"));
        QVERIFY(answers.seen()[1].text.indexOf(messageWrong) < answers.seen()[1].text.indexOf(messagePrompt));
        QCOMPARE(answers.unexpected(), 0);
    }

    // A key's question stays the key's: its user id, no word of a message's passphrase.
    void keyQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        QStringList ids{Fixtures::aliceId};
        QByteArray message, out;
        QVERIFY(ctx.encrypt(&ids, "for alice\n", &message, ShownFailure()));

        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase);
        QVERIFY(ctx.decrypt(message, &out, nullptr, ShownFailure()));
        QCOMPARE(answers.titles(), QStringList{keyTitle});
        QVERIFY(answers.seen()[0].text.contains("Alice Example"));
        QVERIFY(!answers.seen()[0].text.contains(messagePrompt));
    }

    // A message for a key and a passphrase asks for the key's first; after a wrong one gpg asks
    // for the message's with the key's hint still set: the question is the message's all the
    // same, and the wrong key passphrase does not answer it. Both wrong, the next try says so
    // for each.
    void keyThenMessagePassphrase_data()
    {
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("key wrong, passphrase right")
            << QStringList{"wrong", passphrase} << QStringList{keyTitle, messageTitle};
        QTest::newRow("both wrong, then the passphrase")
            << QStringList{"wrong", "wrong too", "wrong again", passphrase}
            << QStringList{keyTitle, messageTitle, keyTitle, messageTitle};
    }
    void keyThenMessagePassphrase()
    {
        QFETCH(QStringList, entered);
        QFETCH(QStringList, titles);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        const QByteArray message = encryptedByGpg(dir, "for alice or the passphrase\n", Fixtures::aliceId);
        QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));

        DialogAnswerer answers;
        for (const QString &text : entered)
            answers.enterText(text);
        QByteArray out;
        QVERIFY(ctx.decrypt(message, &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("for alice or the passphrase\n"));
        QCOMPARE(answers.titles(), titles);
        for (int i = 0; i < titles.size(); ++i) {
            const QString &text = answers.seen()[i].text;
            const bool forMessage = titles[i] == messageTitle;
            QCOMPARE(text.contains(messagePrompt), forMessage);
            QCOMPARE(text.contains("Alice Example"), !forMessage);
            // The second try follows a try in which both were wrong.
            QCOMPARE(text.contains(messageWrong), forMessage && i >= 2);
            QCOMPARE(text.contains("Wrong password"), !forMessage && i >= 2);
        }
    }

    // A key's passphrase kept for the session is not offered to a message's question.
    void rememberedKeyPassphraseDoesNotAnswerMessage()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(true);
        GpgContext ctx;
        QStringList ids{Fixtures::aliceId};
        QByteArray out;
        {
            DialogAnswerer answers;
            answers.enterText(Fixtures::alicePassphrase);
            QVERIFY(ctx.sign(&ids, "signed\n", &out, ShownFailure()));
        }
        DialogAnswerer answers;
        answers.enterText(passphrase);
        QVERIFY(ctx.decrypt(encryptedByGpg(dir, "symmetric\n"), &out, nullptr, ShownFailure()));
        QCOMPARE(out, QByteArray("symmetric\n"));
        QCOMPARE(answers.titles(), QStringList{messageTitle});
        QVERIFY(!answers.seen()[0].text.contains("Wrong"));
    }

    // Encrypted through the engine with a passphrase (and for a key too): gpg on a keyring of
    // its own decrypts it with the passphrase and refuses a wrong one; the key's owner decrypts
    // it with the key. The program asks nothing: the passphrase was asked for before.
    void encryptWithPassphrase_data()
    {
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("entered");
        QTest::newRow("passphrase alone") << QStringList() << passphrase;
        QTest::newRow("beyond ASCII") << QStringList() << QString::fromUtf8("Grüße, 世界 ✓");
        QTest::newRow("with a recipient") << QStringList{Fixtures::bobId} << passphrase;
    }
    void encryptWithPassphrase()
    {
        QFETCH(QStringList, recipients);
        QFETCH(QString, entered);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        SecretBytes secret;
        secret.setUtf8(entered);
        const QByteArray plain = "Meet me at noon.\n";
        QByteArray message;
        DialogAnswerer answers;
        QVERIFY(ctx.encryptWithPassphrase(recipients, secret, plain, &message, ShownFailure()));
        QCOMPARE(answers.seen().size(), 0);
        QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));

        OtherKeyring other(dir, "o");
        QCOMPARE(packets(other, message, ":symkey enc packet:"), 1);
        QCOMPARE(packets(other, message, ":pubkey enc packet:"), int(recipients.size()));
        QCOMPARE(other.gpg({"--decrypt"}, message, entered), plain);
        QCOMPARE(other.gpg({"--decrypt"}, message, "not it"), QByteArray());
        if (!recipients.isEmpty())
            QCOMPARE(dir.gpg({"--decrypt"}, message), plain);

        // And the program decrypts it again with the passphrase alone.
        if (recipients.isEmpty()) {
            answers.enterText(entered);
            QByteArray out;
            QVERIFY(ctx.decrypt(message, &out, nullptr, ShownFailure()));
            QCOMPARE(out, plain);
            QCOMPARE(answers.titles(), QStringList{messageTitle});
        }
    }

    void newPassphraseEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("error");
        QTest::newRow("the same twice") << "one two three" << "one two three" << "";
        QTest::newRow("blanks kept") << " spaced " << " spaced " << "";
        QTest::newRow("empty") << "" << "" << "Enter a passphrase.";
        QTest::newRow("different") << "one two three" << "one two thre" << "The two entries differ: enter the same passphrase twice.";
        QTest::newRow("line break") << "one\ntwo" << "one\ntwo" << "A passphrase cannot contain a line break.";
    }
    void newPassphraseEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, repeat);
        QFETCH(QString, error);
        QCOMPARE(NewPassphraseDialog::entryError(entry, repeat), error);
    }

    // The dialog takes the passphrase only when both entries agree, shows key generation's
    // strength meter following the first, and leaves no text in its fields.
    void newPassphraseDialog()
    {
        NewPassphraseDialog dialog(NewPassphraseDialog::Protects::File, nullptr);
        auto *meter = dialog.findChild<PassphraseStrengthMeter *>();
        QVERIFY(meter);
        auto *entry = dialog.findChild<QLineEdit *>("passphraseEdit");
        auto *repeat = dialog.findChild<QLineEdit *>("repeatEdit");
        auto *error = dialog.findChild<QLabel *>("errorLabel");
        QVERIFY(entry && repeat && error);
        QCOMPARE(entry->echoMode(), QLineEdit::Password);
        QCOMPARE(repeat->echoMode(), QLineEdit::Password);
        entry->setText("Tr0ub4dor&3x");
        QCOMPARE(meter->value(), KeyGenParameters::passwordStrength("Tr0ub4dor&3x"));
        QCOMPARE(meter->value(), 6);
        repeat->setText("Tr0ub4dor&3");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(error->text().contains("differ"));
        repeat->setText("Tr0ub4dor&3x");
        QVERIFY(error->text().isEmpty());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QByteArray(dialog.passphrase().data(), qsizetype(dialog.passphrase().size())),
                 QByteArray("Tr0ub4dor&3x"));
        QVERIFY(entry->text().isEmpty() && repeat->text().isEmpty());
    }
};

QTEST_MAIN(TestSymmetric)
#include "tst_symmetric.moc"
