// What the key manager tells in its own status bar after a command, on the real engine:
// exports name the file and whose key, deletions count, imports give the report's counts, a
// private key export says where it went and to keep it safe. And the two questions of key
// generation: an empty passphrase asked about once, and a first key's fingerprint with the
// offer of a backup.
#include <QtTest>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "KeyTableAccess.h"
#include "StatusWindow.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "keys/transfer/KeyReports.h"

using Crypto::GpgContext;

namespace {

QString status(KeyMgmt *km) { return km->statusBar()->currentMessage(); }

// The keys of the keyring as gpg lists them: a count taken without an event loop, so that no
// answer of the dialog answerer goes to the key generation dialog that is still open.
int keysInKeyring(const TestAppDir &dir)
{
    int keys = 0;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys"}).split('\n'))
        keys += line.startsWith("pub:");
    return keys;
}

// In the key details: "Export Private Key...", then closing the details.
void exportFromDetails(QWidget *details)
{
    QVERIFY(DialogAnswerer::clickButton(details, "Export Private Key..."));
    qobject_cast<QDialog *>(details)->reject();
}

// The generation dialog's fields, by their order in the grid: name, e-mail, comment,
// passphrase, repeat.
QList<QLineEdit *> fields(KeyGenDialog *dialog)
{
    QList<QLineEdit *> edits;
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edits << edit;
    return edits;
}

void fillIn(KeyGenDialog *dialog, const QString &name, const QString &passphrase)
{
    const QList<QLineEdit *> edits = fields(dialog);
    edits.at(0)->setText(name);
    edits.at(1)->setText("new@example.org");
    edits.at(3)->setText(passphrase);
    edits.at(4)->setText(passphrase);
    dialog->findChild<QSpinBox *>()->setValue(2048);
}

}  // namespace

class TestKeyReports : public QObject
{
    Q_OBJECT

private slots:
    void publicExport_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("report");  // %1: the file
        QTest::newRow("one key") << QStringList{Fixtures::bobId} << "Public key of Bob Example written to %1";
        QTest::newRow("three keys") << QStringList{Fixtures::carolId, Fixtures::aliceId, Fixtures::bobId}
                                    << "3 public keys written to %1";
    }
    void publicExport()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, report);
        TestAppDir dir;
        for (const char *name : {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"})
            dir.importFixture(name);
        GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        KeyTableAccess::check(km->keyList(), ids);
        const QString target = dir.file("keys.asc");
        DialogAnswerer answers;
        answers.chooseFiles({target});
        km->exportKeyToFile();
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(TestAppDir::readFile(target).contains("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        QCOMPARE(status(km), report.arg(target));
        QCOMPARE(window.texts, QStringList{report.arg(target)});  // the main window hears it too
    }

    void deletion_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("report");
        QTest::newRow("one key") << QStringList{Fixtures::aliceId} << "Key of Alice Example deleted";
        QTest::newRow("two keys") << QStringList{Fixtures::aliceId, Fixtures::bobId} << "2 keys deleted";
    }
    void deletion()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, report);
        TestAppDir dir;
        for (const char *name : {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"})
            dir.importFixture(name);
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::check(km.keyList(), ids);
        DialogAnswerer answers;
        answers.press(QMessageBox::No).press(QMessageBox::Yes);
        km.deleteCheckedKeys();  // No: nothing deleted, nothing told
        QCOMPARE(status(&km), QString());
        km.deleteCheckedKeys();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(status(&km), report);
        const QByteArray listed = dir.gpg({"--with-colons", "--list-keys"});
        QCOMPARE(listed.contains(Fixtures::aliceFpr), false);
        QVERIFY(listed.contains(Fixtures::carolFpr));
    }

    // The counts of the import report, in its words; nothing found, and a failure, in words.
    void import_data()
    {
        QTest::addColumn<QStringList>("before");  // fixtures already in the keyring
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("report");
        QTest::newRow("two new keys") << QStringList() << TestAppDir::fixture("two-keys.pub.asc")
                                      << "Key import done. Considered: 2, Imported: 2";
        QTest::newRow("one new, one known") << QStringList{"alice.pub.asc"} << TestAppDir::fixture("two-keys.pub.asc")
                                            << "Key import done. Considered: 2, Public unchanged: 1, Imported: 1";
        QTest::newRow("a key pair") << QStringList() << TestAppDir::fixture("bob.sec.asc")
                                    << "Key import done. Considered: 1, Imported: 1, Private read: 1, Private imported: 1";
        QTest::newRow("no key") << QStringList() << QByteArray("just text\n") << "No keys found to import";
    }
    void import()
    {
        QFETCH(QStringList, before);
        QFETCH(QByteArray, data);
        QFETCH(QString, report);
        TestAppDir dir;
        for (const QString &name : before)
            dir.importFixture(name);
        GpgContext ctx;
        KeyMgmt km(&ctx);
        DialogAnswerer answers;
        answers.accept();
        if (data.contains("PRIVATE KEY BLOCK"))
            answers.press(QMessageBox::No);  // "Is this your own key?"
        km.importKeys(data);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(status(&km), report);
    }

    void importFailure()
    {
        GpgImportInformation failed;
        failed.error = "No space left on device";
        QCOMPARE(KeyReports::importDone(failed), QString("The keys could not be imported: No space left on device"));
    }

    // From the key details opened in the key manager: where the private key went, with the
    // reminder; a cancelled export tells nothing here.
    void privateExport()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::bobId});
        const QString target = dir.file("bob-private.asc");
        DialogAnswerer answers;
        answers
            .then(exportFromDetails)
            .press(QMessageBox::Ok)  // "Exporting private Key"
            .chooseFiles({target})
            .press(QMessageBox::Ok);  // "Backup written"
        km.showKeyDetails();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        QVERIFY(TestAppDir::readFile(target).startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        const QString written = "Private key of Bob Example written to " + target
                                + ". Keep this file safe: anyone who gets it can use your key.";
        QCOMPARE(answers.titles().last(), QString("Backup written"));
        QCOMPARE(answers.seen().last().text, written);
        QCOMPARE(status(&km), written);

        km.statusBar()->clearMessage();
        answers.then(exportFromDetails).press(QMessageBox::Cancel);
        km.showKeyDetails();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(status(&km), QString());
    }

    // Without a passphrase the dialog asks once: No returns to it with everything as typed,
    // Yes makes the key.
    void noPassphraseQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");  // not the first key: no backup offer
        GpgContext ctx;
        KeyGenDialog dialog(&ctx, nullptr);
        fillIn(&dialog, "Nobody Special", "");
        dialog.show();
        DialogAnswerer answers;
        answers.press(QMessageBox::No);
        DialogAnswerer::clickBox(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(answers.titles(), QStringList{"No passphrase"});
        QCOMPARE(answers.seen().first().text,
                 "Create the key without a passphrase? Anyone who gets a copy of your keyring folder "
                     + dir.keydb() + " or a backup of the key can use your key.");
        QVERIFY(dialog.isVisible());
        QCOMPARE(fields(&dialog).at(0)->text(), QString("Nobody Special"));
        QCOMPARE(keysInKeyring(dir), 1);

        answers.press(QMessageBox::Yes).then([](QWidget *) {}).press(QMessageBox::Ok);
        DialogAnswerer::clickBox(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(answers.titles(), (QStringList{"No passphrase", "No passphrase", "Generating Key...", "Success"}));
        QCOMPARE(answers.seen().last().text, QString("New key created"));
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ctx.listKeys().size(), 2);
    }

    // A key with a passphrase is made without the question.
    void passphraseNotQuestioned()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        KeyGenDialog dialog(&ctx, nullptr);
        fillIn(&dialog, "Somebody Careful", "a good passphrase");
        dialog.show();
        DialogAnswerer answers;
        answers.then([](QWidget *) {}).press(QMessageBox::Ok);
        DialogAnswerer::clickBox(&dialog, QDialogButtonBox::Ok);
        QCOMPARE(answers.titles(), (QStringList{"Generating Key...", "Success"}));
        QCOMPARE(answers.unexpected(), 0);
    }

    // The first key pair of a keyring: its fingerprint, grouped, and the offer of a backup,
    // which exports it through the key details' export into the file chosen and says where it
    // went, in the key manager as in the wizard (whose page owns the dialog there).
    void firstKeyBackup_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("wizard");
        QTest::newRow("backup now") << true << false;
        QTest::newRow("later") << false << false;
        QTest::newRow("backup now, in the wizard") << true << true;
    }
    void firstKeyBackup()
    {
        QFETCH(bool, backup);
        QFETCH(bool, wizard);
        TestAppDir dir;
        dir.importFixture("carol.pub.asc");  // a public key is no key pair of one's own
        GpgContext ctx;
        auto *km = new KeyMgmt(&ctx);
        QScopedPointer<KeyMgmt> owner(km);
        QWidget page;
        KeyGenDialog *dialog = nullptr;
        if (wizard) {
            dialog = new KeyGenDialog(&ctx, &page);
        } else {
            km->generateKeyDialog();
            dialog = km->findChild<KeyGenDialog *>();
        }
        QVERIFY(dialog);
        fillIn(dialog, "First Owner", "first-pass");
        const QString target = dir.file("backup.asc");
        DialogAnswerer answers;
        answers.then([](QWidget *) {});  // the progress dialog closes by itself
        if (backup)
            answers.pressText("Export Backup...").enterText("first-pass").chooseFiles({target}).press(QMessageBox::Ok);
        else
            answers.pressText("Later");
        DialogAnswerer::clickBox(dialog, QDialogButtonBox::Ok);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);

        GpgKey created;
        for (const GpgKey &key : ctx.listKeys())
            if (key.privkey)
                created = key;
        QVERIFY(!created.fpr.isEmpty());
        const DialogAnswerer::Seen offer = answers.seen().at(1);
        QCOMPARE(offer.title, QString("Success"));
        QVERIFY2(offer.text.startsWith("New key created. Its fingerprint is:\n"
                                       + GpgContext::beautifyFingerprint(created.fpr) + "\n"),
                 qPrintable(offer.text));
        if (!backup) {
            QCOMPARE(answers.seen().size(), 2);
            QVERIFY(!QFile::exists(target));
            QCOMPARE(status(km), QString());
            return;
        }
        QCOMPARE(answers.titles().mid(2), (QStringList{"Enter Password", "Export Key To File", "Backup written"}));
        const QByteArray content = TestAppDir::readFile(target);
        QVERIFY(content.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        QCOMPARE(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString written = "Private key of First Owner written to " + target
                                + ". Keep this file safe: anyone who gets it can use your key.";
        QCOMPARE(answers.seen().last().text, written);
        QCOMPARE(status(km), wizard ? QString() : written);
        // The backup restores the key pair elsewhere.
        TestAppDir other;
        other.gpg({"--import", target});
        QVERIFY(other.gpg({"--with-colons", "--list-secret-keys"}).contains(created.fpr.toLatin1()));
    }
};

QTEST_MAIN(TestKeyReports)
#include "tst_keyreports.moc"
