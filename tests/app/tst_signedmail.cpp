// Signed and encrypted mail in the main window, on the real engine: Decrypt verifies what the
// message carries (signed and encrypted by gpg, by sq and by OpenPGP.js, PGP/MIME signed parts
// inside the encryption) and shows the verification bar; "Sign && Encrypt" in one step, judged by gpg's
// command line; every encryption also for the user's own key while that setting is on.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

#include "../verify/VerifyTestUtil.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "files/FileEncryptionDialog.h"
#include "Fixtures.h"
#include "gpg/GpgConstants.h"
#include "GpgCommandLine.h"
#include "HkpTestServer.h"
#include "KeyTableAccess.h"
#include "PasswordDialogs.h"
#include "ScreenPixels.h"
#include "TestAppDir.h"
#include "verify/VerifyNotification.h"
#include "WindowAccess.h"

using namespace VerifyTest;

namespace {

const QString decryptedBy = "Decrypted text was signed by: ";
const QString green = "#ccffcc", yellow = "#ececba", red = "#ff8080";

void setSetting(const Settings::Key<bool> &key, bool value)
{
    QSettings settings;
    key.write(settings, value);
}

// An application directory with the given fixture keys and no wizard.
struct Keyring {
    explicit Keyring(const QStringList &fixtures)
    {
        for (const QString &name : fixtures)
            dir.importFixture(name);
        QSettings settings;
        Settings::showWizard.write(settings, false);
    }
    TestAppDir dir;
};

QList<VerifyNotification *> bars(MainWindow &w)
{
    return w.editor()->curPage()->findChildren<VerifyNotification *>();
}

QString barText(VerifyNotification *bar) { return bar->findChild<QLabel *>("verifyLabel")->text(); }
// The colour the bar shows, read from its pixels.
QString barColour(VerifyNotification *bar)
{
    return ScreenPixels::commonest(ScreenPixels::of(bar));
}

// A message for bob made by gpg's command line on the keyring (`options` sign, encrypt).
QByteArray gpgMessage(const TestAppDir &dir, const QByteArray &text, const QStringList &options)
{
    int code = -1;
    QByteArray err;
    const QByteArray out = dir.gpg(QStringList{"--armor", "--trust-model", "always", "--recipient",
                                               Fixtures::bobId}
                                       + options,
                                   text, &code, &err);
    if (code != 0)
        qWarning("gpg failed: %s", err.constData());
    return out;
}

// A message for bob signed by `signerKey` and encrypted by sq.
QByteArray sqSignedMessage(const TestAppDir &dir, const QByteArray &text, const QString &signerKey)
{
    const QString textFile = dir.file("plain.txt");
    TestAppDir::writeFile(textFile, text);
    const SqRun run = sq({"encrypt", "--recipient-cert", TestAppDir::fixturePath("bob.pub.asc"),
                          "--signer-key", signerKey, textFile});
    if (run.exitCode != 0)
        qWarning("sq encrypt failed: %s", run.err.constData());
    return run.out;
}

// `text` for bob encrypted by OpenPGP.js with a detached `signature` inside the encryption; a
// signature over another text becomes a bad signature of this one.
QByteArray openPgpJsWithSignature(const TestAppDir &dir, const QByteArray &text, const QByteArray &signature)
{
    TestAppDir::writeFile(dir.file("text.txt"), text);
    TestAppDir::writeFile(dir.file("text.sig"), signature);
    int code = -1;
    QByteArray err;
    runProgram("node",
               {SEALPAD_SOURCE_DIR "/tests/interop/openpgpjs.mjs", SEALPAD_NODE_DIR, "encrypt-signed",
                TestAppDir::fixturePath("bob.pub.asc"), dir.file("text.sig"), dir.file("text.txt"),
                dir.file("text.asc")},
               QByteArray(), &code, &err);
    if (code != 0)
        qWarning("OpenPGP.js failed: %s", err.constData());
    QFile file(dir.file("text.asc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PGP/MIME signed mail (RFC 3156) with a quoted-printable text part, its detached signature
// made by bob with gpg over the part in CRLF form; line ends `eol` in the whole entity.
// `tamperedText` replaces the text after signing.
QByteArray signedMimeEntity(const TestAppDir &dir, const QByteArray &eol, const QByteArray &tamperedText = {})
{
    const QByteArray text = "Gr=C3=BC=C3=9Fe from a signed mail";
    const QByteArray part = "Content-Type: text/plain; charset=utf-8\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                            + text + "\r\n";
    int code = -1;
    const QByteArray signature =
        dir.gpg({"--armor", "--local-user", Fixtures::bobId, "--detach-sign"}, part, &code);
    if (code != 0)
        qWarning("gpg --detach-sign failed");
    QByteArray entity = "Content-Type: multipart/signed; micalg=pgp-sha256;\r\n"
                        " protocol=\"application/pgp-signature\"; boundary=\"sig-b\"\r\n\r\n"
                        "This is an OpenPGP/MIME signed message (RFC 4880 and 3156)\r\n"
                        "--sig-b\r\n"
                        + part + "\r\n--sig-b\r\n"
                        + "Content-Type: application/pgp-signature; name=\"signature.asc\"\r\n"
                          "Content-Description: OpenPGP digital signature\r\n\r\n"
                        + QByteArray(signature).replace("\n", "\r\n") + "\r\n--sig-b--\r\n";
    if (!tamperedText.isEmpty())
        entity.replace(text, tamperedText);
    return entity.replace("\r\n", eol);
}

// What gpg's command line makes of a message on the keyring: its exit code, plaintext and
// status lines.
struct GpgJudgement {
    int code = -1;
    QByteArray plain;
    QByteArray status;
};

GpgJudgement gpgDecrypt(const TestAppDir &dir, const QString &message, const QString &passphrase,
                        const QStringList &more = {})
{
    GpgJudgement judgement;
    judgement.plain = dir.gpg(QStringList{"--pinentry-mode", "loopback", "--passphrase", passphrase,
                                          "--status-fd", "2"}
                                  + more + QStringList{"--decrypt"},
                              message.toLatin1(), &judgement.code, &judgement.status);
    return judgement;
}

KeyTableAccess::Cell checkItem(MainWindow &w, const QString &id)
{
    return KeyTableAccess::cell(w.keyList(), KeyTableAccess::rowOf(w.keyList(), id), 0);
}

}  // namespace

class TestSignedMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Startup::registerResources();
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
        if (!QFileInfo::exists(SEALPAD_NODE_DIR "/node_modules/openpgp/package.json"))
            QFAIL("OpenPGP.js is not installed in " SEALPAD_NODE_DIR ": run scripts/setup.sh");
    }

    // Decrypt on a message signed inside its encryption, by gpg and by sq, or carrying a
    // PGP/MIME signed part: the bar of the verify command with the decrypt prefix; none for a
    // message without signature.
    void decryptShowsTheSignatures_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        const QString mimeText = QString::fromUtf8("Grüße from a signed mail\n");
        QTest::newRow("gpg signed and encrypted")
            << "gpg sign" << "Pay Carol 10 EUR\n" << decryptedBy + VerifyTest::bob << green;
        QTest::newRow("sq signed and encrypted")
            << "sq known" << "Pay Carol 10 EUR\n" << decryptedBy + "Stranger Example <stranger@example.org>" + notCertified
            << green;
        QTest::newRow("sq, signer unknown")
            << "sq unknown" << "Pay Carol 10 EUR\n" << decryptedBy + notPresent + "%S" << yellow;
        QTest::newRow("not signed") << "gpg plain" << "Pay Carol 10 EUR\n" << QString() << QString();
        // Bob's signature over another text, inside the encryption (by OpenPGP.js).
        QTest::newRow("bad signature inside") << "bad inside" << "Pay Carol 99 EUR\n" << error + VerifyTest::bob << red;
        QTest::newRow("PGP/MIME signed, CRLF")
            << "mime crlf" << mimeText << decryptedBy + VerifyTest::bob << green;
        // Mail programs that write LF: the signature covers the CRLF form all the same.
        QTest::newRow("PGP/MIME signed, LF") << "mime lf" << mimeText << decryptedBy + VerifyTest::bob << green;
        QTest::newRow("PGP/MIME signed, tampered")
            << "mime tampered" << QString::fromUtf8("Grüße from a forged mail\n") << error + VerifyTest::bob
            << red;
    }

    void decryptShowsTheSignatures()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, text);
        Keyring keyring({"bob.sec.asc", "alice.pub.asc"});
        const TestAppDir &dir = keyring.dir;
        const SqKey stranger = makeSqKey(dir.path(), "Stranger Example", "stranger@example.org");
        QVERIFY(!stranger.keyFile.isEmpty());
        if (recipe == "sq known")
            dir.gpg({"--import"}, stranger.cert);

        const QByteArray pay = "Pay Carol 10 EUR\n";
        QByteArray message;
        if (recipe == "gpg sign")
            message = gpgMessage(dir, pay, {"--local-user", Fixtures::bobId, "--sign", "--encrypt"});
        else if (recipe == "gpg plain")
            message = gpgMessage(dir, pay, {"--encrypt"});
        else if (recipe.startsWith("sq"))
            message = sqSignedMessage(dir, pay, stranger.keyFile);
        else if (recipe == "bad inside")
            message = openPgpJsWithSignature(dir, "Pay Carol 99 EUR\n",
                                             dir.gpg({"--armor", "--local-user", Fixtures::bobId, "--detach-sign"}, pay));
        else
            message = gpgMessage(dir,
                                 signedMimeEntity(dir, recipe == "mime lf" ? "\n" : "\r\n",
                                                  recipe == "mime tampered" ? "Gr=C3=BC=C3=9Fe from a forged mail"
                                                                            : QByteArray()),
                                 {"--encrypt"});
        QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));

        MainWindow w;
        setPage(w, QString::fromLatin1(message));
        DialogAnswerer answers;
        action(w, "decryptAct")->trigger();
        QCOMPARE(answers.seen().size(), 0);
        QTEST(page(w), "shown");
        // The signature of a PGP/MIME mail is no attachment.
        QCOMPARE(w.findChild<QDockWidget *>("AttachmentDock")->isVisible(), false);

        if (text.isEmpty()) {
            QVERIFY(bars(w).isEmpty());
            return;
        }
        QCOMPARE(bars(w).size(), 1);
        VerifyNotification *bar = bars(w).first();
        QCOMPARE(barText(bar), QString(text).replace("%S", grouped(stranger.signingFpr)));
        QTEST(barColour(bar), "colour");
        QCOMPARE(menuEntries(bar).size(), recipe == "sq unknown" ? 2 : 1);
        QTRY_VERIFY(bar->isVisibleTo(w.editor()->curPage()));
    }

    // The signer's key fetched through the bar: the bar turns green without decrypting again,
    // and the details dialog shows the signer.
    void missingSignerImportedFromTheBar()
    {
        Keyring keyring({"bob.sec.asc"});
        const TestAppDir &dir = keyring.dir;
        const SqKey stranger = makeSqKey(dir.path(), "Stranger Example", "stranger@example.org");
        HkpTestServer server;
        server.addKey(stranger.cert);
        useKeyServer(server.url());

        MainWindow w;
        setPage(w, QString::fromLatin1(sqSignedMessage(dir, "Pay Carol 10 EUR\n", stranger.keyFile)));
        action(w, "decryptAct")->trigger();
        QCOMPARE(bars(w).size(), 1);
        VerifyNotification *bar = bars(w).first();
        QCOMPARE(barColour(bar), yellow);

        QStringList imported;
        DialogAnswerer answers;
        answers.then(recordImportReport(&imported));
        bar->findChild<QAction *>("importAction")->trigger();
        QTRY_COMPARE(imported, QStringList{stranger.fpr});
        QTRY_COMPARE(barText(bar), decryptedBy + "Stranger Example <stranger@example.org>" + notCertified);
        QCOMPARE(barColour(bar), green);
        QCOMPARE(menuEntries(bar), QStringList{"Show detailed verify information"});

        QStringList boxes;
        answers.then([&boxes](QWidget *dialog) {
            for (QGroupBox *box : dialog->findChildren<QGroupBox *>())
                boxes << box->title();
            static_cast<QDialog *>(dialog)->reject();
        });
        bar->findChild<QAction *>("detailsAction")->trigger();
        QCOMPARE(boxes, QStringList{"Stranger Example"});
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(page(w), QString("Pay Carol 10 EUR\n"));
    }

    // One engine run, one passphrase question (none more while it is remembered); gpg's command
    // line finds the message for the checked keys with a good signature of the own key.
    void signAndEncrypt()
    {
        Keyring keyring({"alice.sec.asc", "carol.pub.asc"});
        setSetting(Settings::encryptToSelf, false);
        setRememberPassword(true);
        MainWindow w;
        QCOMPARE(action(w, "signEncryptAct")->text(), QString("Si&gn && Encrypt"));
        QCOMPARE(QKeySequence::listToString(action(w, "signEncryptAct")->shortcuts()), QString("Ctrl+Shift+E"));
        KeyTableAccess::check(w.keyList(), {Fixtures::aliceId, Fixtures::carolId});
        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase);
        for (const QString &text : {QString("First letter\n"), QString::fromUtf8("Zweiter Brief, 5 \u20ac\n")}) {
            setPage(w, text);
            action(w, "signEncryptAct")->trigger();
            const QString message = page(w);
            QVERIFY(message.startsWith(GpgConstants::PGP_CRYPT_BEGIN));
            const GpgJudgement judged = gpgDecrypt(keyring.dir, message, Fixtures::alicePassphrase);
            QCOMPARE(judged.code, 0);
            QCOMPARE(judged.plain, text.toUtf8());
            QVERIFY(judged.status.contains(QByteArray("[GNUPG:] GOODSIG ") + Fixtures::aliceId));
            QCOMPARE(encryptionKeyIds(keyring.dir, message.toLatin1()).size(), 2);
        }
        QCOMPARE(countPasswordDialogs(answers), 1);
        QCOMPARE(answers.unexpected(), 0);

        // The page decrypts with the bar of alice's signature.
        answers.enterText(Fixtures::alicePassphrase);
        action(w, "decryptAct")->trigger();
        QCOMPARE(page(w), QString::fromUtf8("Zweiter Brief, 5 \u20ac\n"));
        QCOMPARE(bars(w).size(), 1);
        QCOMPARE(barText(bars(w).first()), decryptedBy + VerifyTest::alice);
    }

    // Without a checked key of one's own nothing is signed nor encrypted.
    void signAndEncryptRefusals_data()
    {
        QTest::addColumn<QStringList>("fixtures");
        QTest::addColumn<bool>("encryptToSelf");
        QTest::newRow("own key not checked") << QStringList{"alice.sec.asc", "carol.pub.asc"} << false;
        QTest::newRow("no own key at all") << QStringList{"carol.pub.asc"} << true;
    }

    void signAndEncryptRefusals()
    {
        QFETCH(QStringList, fixtures);
        QFETCH(bool, encryptToSelf);
        Keyring keyring(fixtures);
        setSetting(Settings::encryptToSelf, encryptToSelf);
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::carolId});
        setPage(w, "text");
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, "signEncryptAct")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QString("Key Selection"));
        QCOMPARE(answers.seen().first().text, QString("No Private Key Selected"));
        QCOMPARE(page(w), QString("text"));
    }

    // "Also encrypt for my own key" (on unless turned off): the dock shows the own key checked
    // and greyed, and the user's own secret key reads the message; off, only the recipient's.
    void encryptForMyselfToo_data()
    {
        QTest::addColumn<bool>("stored");  // whether the setting is stored at all
        QTest::addColumn<bool>("on");
        QTest::newRow("default") << false << true;
        QTest::newRow("on") << true << true;
        QTest::newRow("off") << true << false;
    }

    void encryptForMyselfToo()
    {
        QFETCH(bool, stored);
        QFETCH(bool, on);
        Keyring keyring({"alice.sec.asc", "carol.pub.asc"});
        if (stored)
            setSetting(Settings::encryptToSelf, on);
        MainWindow w;
        const KeyTableAccess::Cell own = checkItem(w, Fixtures::aliceId);
        QCOMPARE(own.checkState(), on ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(bool(own.flags() & Qt::ItemIsEnabled), !on);
        QCOMPARE(bool(own.flags() & Qt::ItemIsUserCheckable), !on);
        QCOMPARE(w.keyList()->getChecked(), on ? QStringList{Fixtures::aliceId} : QStringList());

        KeyTableAccess::check(w.keyList(), {Fixtures::carolId});
        setPage(w, "For Carol\n");
        action(w, "encryptAct")->trigger();
        const QString message = page(w);
        QVERIFY(message.startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        const GpgJudgement judged = gpgDecrypt(keyring.dir, message, Fixtures::alicePassphrase);
        QCOMPARE(judged.code == 0, on);
        QCOMPARE(judged.plain, on ? QByteArray("For Carol\n") : QByteArray());
        QCOMPARE(encryptionKeyIds(keyring.dir, message.toLatin1()).size(), on ? 2 : 1);
    }

    // The file dialog encrypts for the same keys as the text commands.
    void fileEncryptionForMyselfToo_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void fileEncryptionForMyselfToo()
    {
        QFETCH(bool, on);
        Keyring keyring({"alice.sec.asc", "carol.pub.asc"});
        setSetting(Settings::encryptToSelf, on);
        Crypto::GpgContext ctx;
        const QString plain = keyring.dir.file("letter.txt"), cipher = keyring.dir.file("letter.txt.asc");
        TestAppDir::writeFile(plain, "For Carol\n");
        DialogAnswerer answers;
        answers
            .then([&](QWidget *dialog) {
                dialog->findChild<QLineEdit *>("inputPathEdit")->setText(plain);
                dialog->findChild<QLineEdit *>("outputPathEdit")->setText(cipher);
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            })
            .press(QMessageBox::Ok);
        FileEncryptionDialog dialog(&ctx, {Fixtures::carolId}, nullptr, FileEncryptionDialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "Done"}));
        QFile file(cipher);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString message = QString::fromLatin1(file.readAll());
        QCOMPARE(encryptionKeyIds(keyring.dir, message.toLatin1()).size(), on ? 2 : 1);
        QCOMPARE(gpgDecrypt(keyring.dir, message, Fixtures::alicePassphrase).code == 0, on);
    }

    // With more than one own key the settings say which; the dock follows the choice, and so
    // does every encryption. Turned off in the dialog, no key is locked.
    void chooseTheOwnKey()
    {
        Keyring keyring({"alice.sec.asc", "bob.sec.asc", "carol.pub.asc"});
        MainWindow w;
        const QString first = w.keyList()->lockedChecked();
        QVERIFY(first == Fixtures::aliceId || first == Fixtures::bobId);
        const QString other = first == Fixtures::aliceId ? Fixtures::bobId : Fixtures::aliceId;
        const QString otherSub = first == Fixtures::aliceId ? Fixtures::bobSubId : Fixtures::aliceSubId;

        DialogAnswerer answers;
        answers.then([&other](QWidget *dialog) {
            auto *box = dialog->findChild<QComboBox *>("ownKeyBox");
            QVERIFY(box && box->isVisibleTo(dialog) && box->count() == 2);
            box->setCurrentIndex(box->findData(other));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        action(w, "openSettingsAct")->trigger();
        QCOMPARE(w.keyList()->lockedChecked(), other);
        QCOMPARE(checkItem(w, first).checkState(), Qt::Unchecked);
        QVERIFY(checkItem(w, first).flags() & Qt::ItemIsEnabled);

        KeyTableAccess::check(w.keyList(), {Fixtures::carolId});
        setPage(w, "For Carol\n");
        action(w, "encryptAct")->trigger();
        const QStringList ids = encryptionKeyIds(keyring.dir, page(w).toLatin1());
        QCOMPARE(ids.size(), 2);
        QVERIFY(ids.contains(otherSub));

        answers.then([](QWidget *dialog) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                if (box->text() == "Also encrypt for my own key")
                    box->setChecked(false);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        action(w, "openSettingsAct")->trigger();
        QCOMPARE(w.keyList()->lockedChecked(), QString());
        QCOMPARE(w.keyList()->getChecked(), QStringList{Fixtures::carolId});
        QCOMPARE(answers.unexpected(), 0);
    }
};

QTEST_MAIN(TestSignedMail)
#include "tst_signedmail.moc"
