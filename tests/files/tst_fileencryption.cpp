// The file encryption dialog on the real engine: its three modes, the proposed output names,
// the overwrite question, failures that leave the target alone, a cancel in the middle of a
// large file, files exchanged with Sequoia's sq, the modes of the files it writes, what a
// program killed in the middle leaves behind and how the next operation clears it, signed
// files verified on decryption, whole outputs when gpg ends before the job took them, empty
// input, and inputs that are compressed already.
#include <QtTest>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/time.h>

#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "files/FileCryptJob.h"
#include "files/FileEncryptionDialog.h"
#include "files/PipeLoop.h"
#include "base/StagedFile.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "HkpTestServer.h"
#include "OtherKeyring.h"
#include "RandomData.h"
#include "ScreenPixels.h"
#include "keys/table/KeyList.h"
#include "TestAppDir.h"
#include "verify/VerifyVerdict.h"
#include "../verify/VerifyTestUtil.h"

using Crypto::GpgContext;
using Dialog = FileEncryptionDialog;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QLineEdit *inputEdit(QWidget *dialog) { return dialog->findChild<QLineEdit *>("inputPathEdit"); }
QLineEdit *outputEdit(QWidget *dialog) { return dialog->findChild<QLineEdit *>("outputPathEdit"); }
// Calls `then` once `ready` holds, looking every 10 ms.
void when(const std::function<bool()> &ready, const std::function<void()> &then)
{
    if (ready()) {
        then();
        return;
    }
    QTimer::singleShot(10, [ready, then] { when(ready, then); });
}

// The first answer: fill the dialog's fields and press OK.
DialogAnswerer::Answer fillAndRun(const QString &input, const QString &output, QPointer<QWidget> *seen = nullptr)
{
    return [input, output, seen](QWidget *w) {
        if (seen)
            *seen = w;
        inputEdit(w)->setText(input);
        outputEdit(w)->setText(output);
        DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
    };
}

// Presses OK in a message box, and closes the file dialog once it is idle again; for failures,
// after which the file dialog stays open.
DialogAnswerer::Answer okThenClose(QPointer<QWidget> *fileDialog, std::function<void()> whileOpen = {})
{
    return [fileDialog, whileOpen](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::Ok)->click();
        else if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        QPointer<QWidget> target = *fileDialog;
        when([target] { return !target || DialogAnswerer::boxButton(target, QDialogButtonBox::Ok)->isEnabled(); },
             [target, whileOpen] {
                 if (!target)
                     return;
                 if (whileOpen)
                     whileOpen();
                 qobject_cast<QDialog *>(target.data())->reject();
             });
    };
}

// Encrypts a file for Bob with gpg, without compression, so that the output is as large as the
// input.
void encryptForBob(const TestAppDir &dir, const QString &plain, const QString &cipher)
{
    dir.gpg({"--trust-model", "always", "--compress-algo", "none", "-o", cipher, "-r", Fixtures::bobId,
             "--encrypt", plain});
}

// True when BYTES are binary OpenPGP, as gpg writes it without --armor: a packet header at the
// first byte (its top bit set), no armour line.
bool isBinaryOpenPgp(const QByteArray &bytes) { return !bytes.isEmpty() && (uchar(bytes.at(0)) & 0x80); }

// True when BYTES are written as chosen: in armour under LABEL ("MESSAGE", "SIGNATURE"), or binary.
bool writtenAs(const QByteArray &bytes, bool armor, const QByteArray &label)
{
    return armor ? bytes.startsWith("-----BEGIN PGP " + label + "-----\n") : isBinaryOpenPgp(bytes);
}

// The packets gpg reads in a file (gpg --list-packets), the judge from outside of what was
// written; an encrypted message stays encrypted (no passphrase is given).
QByteArray packetsOf(const TestAppDir &dir, const QString &path)
{
    return dir.gpg({"--pinentry-mode", "cancel", "--list-packets", path});
}

// One job of the file dialog's worker, opened, run and committed as the dialog does it: empty
// when its output is in place, what went wrong otherwise.
QString runJob(FileCryptJob::Direction direction, const QString &input, const QString &output,
               const QStringList &keyIds = QStringList())
{
    FileCryptJob job(direction, input, output, keyIds);
    FileCryptJob::Result result = job.open();
    if (result.status == FileCryptJob::Status::Done)
        result = job.run();
    if (result.status != FileCryptJob::Status::Done)
        return "not done: " + result.title + " " + result.text;
    QString error;
    return job.commit(&error) ? QString() : "not committed: " + error;
}

// The permission bits of a file, 0 when it is missing.
int modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return int(info.st_mode & 07777);
}

// Sets a file's (or a link's own) times `seconds` into the past.
void age(const QString &path, int seconds)
{
    timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    QVERIFY(::lutimes(QFile::encodeName(path).constData(), times) == 0);
}

// The process's umask while it lives; programs started meanwhile inherit it.
class Umask
{
public:
    explicit Umask(mode_t mask) : mSaved(::umask(mask)) {}
    ~Umask() { ::umask(mSaved); }

private:
    mode_t mSaved;
};

// The file job in a program of its own (tests/files/FileJobChild.cpp), optionally on a file
// system without unnamed temporary files.
class JobChild
{
public:
    JobChild(const TestAppDir &dir, const QStringList &args, bool unnamedTemporaries)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!unnamedTemporaries)
            env.insert("LD_PRELOAD", SEALPAD_NO_UNNAMED_TEMP_SHIM);
        mProcess.setProcessEnvironment(env);
        QStringList all = args;
        all.insert(3, dir.path());
        mProcess.start(SEALPAD_FILEJOB_CHILD, all);
    }
    ~JobChild()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            mProcess.waitForFinished();
        }
    }
    // Waits for the child's first line of output, or its end.
    QByteArray firstLine()
    {
        while (!mProcess.canReadLine() && mProcess.waitForReadyRead(120000)) {
        }
        return mProcess.readLine().trimmed();
    }
    // Waits for the end; true when the job was done and its output committed.
    bool finish()
    {
        mProcess.waitForFinished(120000);
        mOutput += mProcess.readAll();
        return mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0;
    }
    void kill()
    {
        mProcess.kill();
        mProcess.waitForFinished();
    }
    QByteArray output() const { return mOutput; }

private:
    QProcess mProcess;
    QByteArray mOutput;
};

// The name the program gives its temporary output for `target`, where the file system has no
// unnamed temporary files.
const QString partialPattern = "^\\.%1\\.sealpad-partial-[A-Za-z0-9]{6}$";

}  // namespace

class TestFileEncryption : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Small files finish long before this; only the cancel test wants the progress dialog.
        Dialog::setProgressDelay(60 * 1000);
        PipeLoop::setWakePauseForTesting(0);  // a test that failed half way may have left one
    }

    void proposals_data()
    {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("armor");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("proposal");
        const int encrypt = int(Dialog::Work::Encrypt), decrypt = int(Dialog::Work::Decrypt);
        const int sign = int(Dialog::Work::Sign);
        QTest::newRow("encrypt") << encrypt << false << "/d/report.pdf" << "/d/report.pdf.gpg";
        QTest::newRow("encrypt, armoured") << encrypt << true << "/d/report.pdf" << "/d/report.pdf.asc";
        QTest::newRow("encrypt .asc") << encrypt << true << "/d/x.asc" << "/d/x.asc.asc";
        QTest::newRow("sign") << sign << false << "/d/report.pdf" << "/d/report.pdf.sig";
        QTest::newRow("sign, armoured") << sign << true << "/d/report.pdf" << "/d/report.pdf.asc";
        QTest::newRow("decrypt upper-case .ASC") << decrypt << false << "/d/letter.txt.ASC" << "/d/letter.txt";
        QTest::newRow("decrypt .asc") << decrypt << false << "/d/letter.asc" << "/d/letter";
        QTest::newRow("decrypt .gpg") << decrypt << false << "/d/frombob.txt.gpg" << "/d/frombob.txt";
        QTest::newRow("decrypt .pgp") << decrypt << false << "/d/frombob.txt.pgp" << "/d/frombob.txt";
        QTest::newRow("decrypt .GPG") << decrypt << false << "/d/Data.GPG" << "/d/Data";
        QTest::newRow("decrypt other") << decrypt << false << "/d/data.bin" << "/d/data.bin.out";
        QTest::newRow("decrypt .sig") << decrypt << false << "/d/data.sig" << "/d/data.sig.out";
        QTest::newRow("decrypt bare .asc") << decrypt << false << "/d/.asc" << "/d/.asc.out";
        QTest::newRow("decrypt bare .gpg") << decrypt << false << "/d/.gpg" << "/d/.gpg.out";
        QTest::newRow("decrypt .gpg folder") << decrypt << false << "/d.gpg/data" << "/d.gpg/data.out";
    }
    void proposals()
    {
        QFETCH(int, work);
        QFETCH(bool, armor);
        QFETCH(QString, input);
        QFETCH(QString, proposal);
        QCOMPARE(Dialog::proposedOutputPath(input, Dialog::Work(work), armor), proposal);
    }

    // Each mode: its title, whether the direction can be chosen, and the key table's visibility.
    void modes_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("keysShown");
        QTest::newRow("encrypt") << int(Dialog::ActionEncrypt) << "Encrypt File" << true;
        QTest::newRow("decrypt") << int(Dialog::ActionDecrypt) << "Decrypt File" << false;
        QTest::newRow("choose") << int(Dialog::ActionChoose) << "Encrypt / Decrypt File" << false;
    }
    void modes()
    {
        QFETCH(int, action);
        QFETCH(QString, title);
        QFETCH(bool, keysShown);
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        DialogAnswerer answers;
        QString seenTitle;
        bool keysVisible = false, encryptVisible = false, startsDecrypting = false;
        bool shownByEncrypt = false, hiddenByDecrypt = false;
        QStringList checked;
        int groups = 0;
        answers.then([&](QWidget *w) {
            seenTitle = w->windowTitle();
            auto *keys = w->findChild<KeyList *>("keyTable");
            auto *encrypt = w->findChild<QRadioButton *>("encryptRadio");
            auto *decrypt = w->findChild<QRadioButton *>("decryptRadio");
            keysVisible = keys->isVisible();
            checked = keys->getChecked();
            encryptVisible = encrypt->isVisible();
            groups = w->findChildren<QGroupBox *>().size();
            startsDecrypting = decrypt->isChecked();
            if (encryptVisible) {
                encrypt->click();
                shownByEncrypt = keys->isVisible();
                decrypt->click();
                hiddenByDecrypt = !keys->isVisible();
            }
            qobject_cast<QDialog *>(w)->reject();
        });
        Dialog dialog(&ctx, {Fixtures::bobId, "0123456789ABCDEF"}, nullptr, Dialog::DialogAction(action));
        dialog.exec();
        QCOMPARE(seenTitle, title);
        QCOMPARE(keysVisible, keysShown);
        // The main window's checked keys start checked here; an unknown id does no harm.
        QCOMPARE(checked, QStringList{Fixtures::bobId});
        const bool choose = action == Dialog::ActionChoose;
        QCOMPARE(encryptVisible, choose);
        // "File" and "Format" (hidden while decrypting), and "Action" where it is chosen.
        QCOMPARE(groups, choose ? 3 : 2);
        QVERIFY(startsDecrypting);
        QCOMPARE(shownByEncrypt, choose);
        QCOMPARE(hiddenByDecrypt, choose);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(answers.unexpected(), 0);
    }

    // Choosing an input with "..." proposes the output for the direction, and never replaces
    // an output that is already there.
    void inputChoice_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("chooseEncrypt");  // in the combined mode
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("prepared");
        QTest::addColumn<QString>("output");
        QTest::newRow("encrypt") << int(Dialog::ActionEncrypt) << false << "report.pdf" << ""
                                 << "report.pdf.gpg";
        QTest::newRow("decrypt .ASC") << int(Dialog::ActionDecrypt) << false << "letter.txt.ASC" << ""
                                      << "letter.txt";
        QTest::newRow("decrypt .gpg") << int(Dialog::ActionDecrypt) << false << "frombob.txt.gpg" << ""
                                      << "frombob.txt";
        QTest::newRow("decrypt other") << int(Dialog::ActionDecrypt) << false << "data.bin" << ""
                                       << "data.bin.out";
        QTest::newRow("choose, decrypt") << int(Dialog::ActionChoose) << false << "data.pgp" << ""
                                         << "data";
        QTest::newRow("choose, encrypt") << int(Dialog::ActionChoose) << true << "report.pdf" << ""
                                         << "report.pdf.gpg";
        QTest::newRow("prepared output kept") << int(Dialog::ActionEncrypt) << false << "report.pdf"
                                              << "/somewhere/else.asc" << "/somewhere/else.asc";
    }
    void inputChoice()
    {
        QFETCH(int, action);
        QFETCH(bool, chooseEncrypt);
        QFETCH(QString, input);
        QFETCH(QString, prepared);
        QFETCH(QString, output);
        TestAppDir dir;
        GpgContext ctx;
        const QString inputPath = dir.file(input);
        TestAppDir::writeFile(inputPath, "content");
        const QString expected = output.startsWith('/') ? output : dir.file(output);

        DialogAnswerer answers;
        QString proposed, chosen, openTitle;
        answers.then([&](QWidget *w) {
            if (chooseEncrypt)
                w->findChild<QRadioButton *>("encryptRadio")->click();
            outputEdit(w)->setText(prepared);
            w->findChild<QPushButton *>("inputButton")->click();  // the file dialog runs inside
            chosen = inputEdit(w)->text();
            proposed = outputEdit(w)->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        answers.then([&](QWidget *w) {
            openTitle = w->windowTitle();
            DialogAnswerer::chooseInFileDialog(w, {inputPath});
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::DialogAction(action));
        dialog.exec();
        QCOMPARE(openTitle, QString("Open File"));
        QCOMPARE(chosen, inputPath);
        QCOMPARE(proposed, expected);
        QCOMPARE(answers.unexpected(), 0);
    }

    // A cancelled file chooser empties its field.
    void cancelledChooserEmptiesField()
    {
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer answers;
        QString input = "x", output = "x";
        answers.then([&](QWidget *w) {
            inputEdit(w)->setText(dir.file("a"));
            outputEdit(w)->setText(dir.file("b"));
            w->findChild<QPushButton *>("inputButton")->click();
            w->findChild<QPushButton *>("outputButton")->click();
            input = inputEdit(w)->text();
            output = outputEdit(w)->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        answers.cancelFile().cancelFile();
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(input, QString());
        QCOMPARE(output, QString());
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Open File", "Save File"}));
    }

    // Encrypted for a protected key, decrypted again with its passphrase asked for on the way;
    // the "Done" box names the output and whom it is for, and the dialog closes.
    void encryptThenDecrypt()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(200 * 1024);
        const QString plainPath = dir.file("photo.jpg");
        TestAppDir::writeFile(plainPath, plain);
        const QString cipherPath = dir.file("photo.jpg.gpg");
        const QString backPath = dir.file("back.jpg");

        {
            DialogAnswerer answers;
            answers.then(fillAndRun(plainPath, cipherPath)).press(QMessageBox::Ok);
            Dialog dialog(&ctx, {Fixtures::aliceId}, nullptr, Dialog::ActionEncrypt);
            dialog.exec();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "Done"}));
            QCOMPARE(answers.seen().last().text, "Output saved to " + cipherPath + "\n\nEncrypted for your own key.");
            QCOMPARE(dialog.encryptedFor(), QString("Encrypted for your own key."));
        }
        QVERIFY(isBinaryOpenPgp(TestAppDir::readFile(cipherPath)));

        DialogAnswerer answers;
        answers.then(fillAndRun(cipherPath, backPath))
            .enterText(Fixtures::alicePassphrase)
            .press(QMessageBox::Ok);
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Enter Password", "Done"}));
        QVERIFY(answers.seen().at(1).text.contains("Alice Example"));
        QCOMPARE(TestAppDir::readFile(backPath), plain);
        QCOMPARE(filesIn(dir.path()), (QStringList{"back.jpg", "photo.jpg", "photo.jpg.gpg"}));
    }

    // A file for a key whose secret key is missing: the box names the key by its user id, once.
    // "Passphrase" in the encrypt mode: the passphrase is asked for twice after OK, and then it
    // decrypts the file (gpg on a keyring of its own judges), and so does the key when one is
    // checked too. The dialog decrypts it again, its question asking for the file's passphrase.
    void encryptWithPassphrase_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("passphrase alone") << QStringList();
        QTest::newRow("with a recipient") << QStringList{Fixtures::bobId};
    }
    void encryptWithPassphrase()
    {
        QFETCH(QStringList, checked);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(100 * 1024);
        const QString plainPath = dir.file("plan.pdf");
        TestAppDir::writeFile(plainPath, plain);
        const QString cipherPath = dir.file("plan.pdf.gpg");
        const QString passphrase = QString::fromUtf8("lange Passphrase für Bob");
        {
            bool offered = false;
            DialogAnswerer answers;
            answers
                .then([&](QWidget *w) {
                    auto *box = w->findChild<QCheckBox *>("passphraseBox");
                    offered = box && !box->isHidden() && !box->isChecked();
                    if (box)
                        box->setChecked(true);
                    fillAndRun(plainPath, cipherPath)(w);
                })
                .fill({{"passphraseEdit", passphrase}, {"repeatEdit", passphrase}})
                .press(QMessageBox::Ok);
            Dialog dialog(&ctx, checked, nullptr, Dialog::ActionEncrypt);
            dialog.exec();
            QVERIFY(offered);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "Encrypt with Passphrase", "Done"}));
        }
        const QByteArray cipher = TestAppDir::readFile(cipherPath);
        QVERIFY(!cipher.isEmpty() && !cipher.startsWith("-----BEGIN"));  // binary, the default
        OtherKeyring other(dir, "o");
        QCOMPARE(other.gpg({"--decrypt"}, cipher, passphrase), plain);
        QCOMPARE(other.gpg({"--decrypt"}, cipher, "wrong"), QByteArray());
        if (!checked.isEmpty())
            QCOMPARE(dir.gpg({"--decrypt"}, cipher), plain);

        const QString backPath = dir.file("back.pdf");
        bool hidden = false;
        DialogAnswerer answers;
        answers
            .then([&](QWidget *w) {
                auto *box = w->findChild<QCheckBox *>("passphraseBox");
                hidden = box && box->isHidden();
                fillAndRun(cipherPath, backPath)(w);
            });
        if (checked.isEmpty())
            answers.enterText(passphrase);
        answers.press(QMessageBox::Ok);
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QVERIFY(hidden);
        if (checked.isEmpty()) {
            QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Enter Passphrase", "Done"}));
            QVERIFY(answers.seen().at(1).text.contains("Enter the passphrase this message was encrypted with"));
        } else {
            QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Done"}));  // bob's key has none
        }
        QCOMPARE(TestAppDir::readFile(backPath), plain);
    }

    void decryptWithoutSecretKeyNamesTheUserId()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("alice.pub.asc");
        GpgContext ctx;
        const QString input = dir.file("for-alice.asc");
        TestAppDir::writeFile(input, TestAppDir::fixture("alice-encrypted.asc"));

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        answers.then(fillAndRun(input, dir.file("for-alice.txt"), &fileDialog)).then(okThenClose(&fileDialog));
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Error decrypting:"}));
        QCOMPARE(answers.seen().at(1).text,
                 QString("Encrypted for Alice Example &lt;alice@example.org&gt; (0x%1), whose secret key is "
                         "not in your keyring.")
                     .arg(Fixtures::aliceSubId));
        QCOMPARE(filesIn(dir.path()), QStringList{"for-alice.asc"});
    }

    // Sizes at the edges of how the data moves: nothing, less than and just past the first
    // piece GPGME passes on itself, and just past a whole piece of the program's own loop. The
    // job encrypts and decrypts on its own, as the dialog's worker runs it.
    void roundTripSizes_data()
    {
        QTest::addColumn<qsizetype>("size");
        for (qsizetype size : {0, 1, 4095, 4096, 4097, 1024 * 1024 + 1, 3 * 1024 * 1024 + 17})
            QTest::addRow("%lld bytes", qlonglong(size)) << size;
    }
    void roundTripSizes()
    {
        QFETCH(qsizetype, size);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QByteArray plain = randomBytes(size);
        TestAppDir::writeFile(dir.file("plain"), plain);

        QCOMPARE(runJob(FileCryptJob::Direction::Encrypt, dir.file("plain"), dir.file("cipher"), {Fixtures::bobId}),
                 QString());
        QVERIFY(TestAppDir::readFile(dir.file("cipher")).startsWith("-----BEGIN PGP MESSAGE-----"));
        QCOMPARE(runJob(FileCryptJob::Direction::Decrypt, dir.file("cipher"), dir.file("back")), QString());
        QCOMPARE(TestAppDir::readFile(dir.file("back")), plain);
    }

    // A named pipe as the input: read piece by piece and written into gpg's pipe, as a plain file
    // is not (that goes by splice).
    void namedPipeInput()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QByteArray plain = randomBytes(3 * 1024 * 1024 + 17);
        const QString fifo = dir.file("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        std::thread writer([&] {
            QFile end(fifo);
            if (end.open(QIODevice::WriteOnly))
                end.write(plain);
        });
        const QString result = runJob(FileCryptJob::Direction::Encrypt, fifo, dir.file("cipher"), {Fixtures::bobId});
        writer.join();
        QCOMPARE(result, QString());
        QCOMPARE(dir.gpg({"--decrypt", dir.file("cipher")}), plain);
    }

    // A file that is compressed already (an archive, an image) is encrypted without compressing
    // it again, as gpg does with a file it reads itself; other files are compressed. Judged by
    // the packets gpg finds in the message, and by the round trip through the job.
    void compressedInputNotCompressedAgain_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("gzip") << QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) << false;
        QTest::newRow("zip") << QByteArray("PK\x03\x04\x14\x00", 6) << false;
        QTest::newRow("xz") << QByteArray("\xfd" "7zXZ\x00\x00", 7) << false;
        QTest::newRow("zstd") << QByteArray("\x28\xb5\x2f\xfd", 4) << false;
        QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << false;
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false;
        QTest::newRow("MP4") << QByteArray("\x00\x00\x00\x20" "ftypisom", 12) << false;
        QTest::newRow("text") << QByteArray("Dear Bob,\n") << true;
        QTest::newRow("gzip magic later") << QByteArray("x\x1f\x8b\x08", 4) << true;
    }
    void compressedInputNotCompressedAgain()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, compressed);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QByteArray plain = head + QByteArray("some text to compress ").repeated(4000);
        TestAppDir::writeFile(dir.file("plain"), plain);

        QCOMPARE(runJob(FileCryptJob::Direction::Encrypt, dir.file("plain"), dir.file("cipher"), {Fixtures::bobId}),
                 QString());
        const QByteArray packets = dir.gpg({"--list-packets", dir.file("cipher")});
        QVERIFY2(packets.contains(":literal data packet:"), packets.constData());
        QCOMPARE(packets.contains(":compressed packet:"), compressed);
        QCOMPARE(dir.gpg({"--decrypt", dir.file("cipher")}), plain);
        QCOMPARE(runJob(FileCryptJob::Direction::Decrypt, dir.file("cipher"), dir.file("back")), QString());
        QCOMPARE(TestAppDir::readFile(dir.file("back")), plain);
    }

    // A wrong passphrase is asked again with "Wrong password" on top; a cancelled question
    // ends quietly with nothing written.
    void passphraseAgainAndCancelled()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        const QString cipherPath = dir.file("m.asc");
        const QByteArray plain = "for Alice\n";
        TestAppDir::writeFile(dir.file("m"), plain);
        dir.gpg({"--trust-model", "always", "--armor", "-o", cipherPath, "-r", Fixtures::aliceId,
                 "--encrypt", dir.file("m")});
        const QString backPath = dir.file("back");

        {
            DialogAnswerer answers;
            answers.then(fillAndRun(cipherPath, backPath))
                .enterText("wrong")
                .enterText(Fixtures::alicePassphrase)
                .press(QMessageBox::Ok);
            Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
            dialog.exec();
            QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Enter Password", "Enter Password", "Done"}));
            QVERIFY(!answers.seen().at(1).text.contains("Wrong password"));
            QVERIFY(answers.seen().at(2).text.contains("Wrong password"));
            QCOMPARE(TestAppDir::readFile(backPath), plain);
        }
        QFile::remove(backPath);

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        bool stayedOpen = false;
        answers.then(fillAndRun(cipherPath, backPath, &fileDialog))
            .then(okThenClose(&fileDialog, [&] { stayedOpen = fileDialog && fileDialog->isVisible(); }));
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QVERIFY(stayedOpen);
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Enter Password"}));
        QCOMPARE(filesIn(dir.path()), (QStringList{"m", "m.asc"}));
    }

    // The passphrase cache of the program's context serves files as it serves text: with
    // "General/rememberPassword" on, two decryptions, or two signings, ask once; with it off,
    // each asks.
    void rememberPassword_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("signing");
        QTest::newRow("decrypt, remembered") << true << false;
        QTest::newRow("decrypt, forgotten") << false << false;
        QTest::newRow("sign, remembered") << true << true;
        QTest::newRow("sign, forgotten") << false << true;
    }
    void rememberPassword()
    {
        QFETCH(bool, remember);
        QFETCH(bool, signing);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        {
            QSettings settings;
            Settings::rememberPassword.write(settings, remember);
        }
        GpgContext ctx;
        const QString cipherPath = dir.file("m.asc");
        TestAppDir::writeFile(dir.file("m"), "for Alice\n");
        dir.gpg({"--trust-model", "always", "--armor", "-o", cipherPath, "-r", Fixtures::aliceId,
                 "--encrypt", dir.file("m")});

        int questions = 0;
        for (const QString out : {"one", "two"}) {
            const QString input = signing ? dir.file(out) : cipherPath;
            const QString output = signing ? input + ".sig" : dir.file(out);
            if (signing)
                TestAppDir::writeFile(input, out.toUtf8());
            DialogAnswerer answers;
            answers.then(fillAndRun(input, output));
            if (!remember || out == "one")
                answers.enterText(Fixtures::alicePassphrase);
            answers.press(QMessageBox::Ok);
            Dialog dialog(&ctx, {Fixtures::aliceId}, nullptr, signing ? Dialog::ActionSign : Dialog::ActionDecrypt);
            dialog.exec();
            QCOMPARE(answers.titles().last(), QString("Done"));
            QCOMPARE(answers.unexpected(), 0);
            questions += answers.titles().count("Enter Password");
            if (signing) {
                int exitCode = -1;
                dir.gpg({"--verify", output, input}, {}, &exitCode);
                QCOMPARE(exitCode, 0);
            }
        }
        QCOMPARE(questions, remember ? 1 : 2);
        if (!signing)
            QCOMPARE(TestAppDir::readFile(dir.file("two")), QByteArray("for Alice\n"));
    }

    // The question comes once the output is ready: OK replaces the target, Cancel keeps it
    // and leaves the dialog open; neither leaves a temporary file.
    void overwriteQuestion_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void overwriteQuestion()
    {
        QFETCH(bool, overwrite);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QString input = dir.file("notes.txt");
        const QString target = dir.file("notes.txt.asc");
        TestAppDir::writeFile(input, "new notes\n");
        TestAppDir::writeFile(target, "old content");

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        QString questionText;
        answers.then(fillAndRun(input, target, &fileDialog));
        if (overwrite) {
            answers.then([&](QWidget *w) {
                questionText = DialogAnswerer::describe(w).text;
                qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
            });
            answers.press(QMessageBox::Ok);  // "Done"
        } else {
            answers.then([&](QWidget *w) {
                questionText = DialogAnswerer::describe(w).text;
                qobject_cast<QMessageBox *>(w)->button(QMessageBox::Cancel)->click();
                QPointer<QWidget> target = fileDialog;
                QTimer::singleShot(50, [target] {
                    if (target && target->isVisible())
                        qobject_cast<QDialog *>(target.data())->reject();
                });
            });
        }
        Dialog dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(questionText, QString("%1 already exists.\nDo you want to replace it?").arg(target));
        QCOMPARE(answers.titles().mid(0, 2), (QStringList{"Encrypt File", "File"}));
        QCOMPARE(dialog.result(), int(overwrite ? QDialog::Accepted : QDialog::Rejected));
        if (overwrite) {
            QCOMPARE(answers.titles().last(), QString("Done"));
            QVERIFY(isBinaryOpenPgp(TestAppDir::readFile(target)));
        } else {
            QCOMPARE(answers.titles().size(), 2);
            QCOMPARE(TestAppDir::readFile(target), QByteArray("old content"));
        }
        QCOMPARE(filesIn(dir.path()), (QStringList{"notes.txt", "notes.txt.asc"}));
        QCOMPARE(answers.unexpected(), 0);
    }

    // An input that cannot be read is told with its path and the reason; the dialog stays open
    // and nothing is written.
    void unreadableInput_data()
    {
        QTest::addColumn<QString>("input");  // relative to the test's folder; empty: the field is empty
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty field") << "" << "No file name given";
        QTest::newRow("missing") << "missing.txt" << "No such file or directory";
        QTest::newRow("folder") << "conf" << "Is a directory";
    }
    void unreadableInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, reason);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const QString inputPath = input.isEmpty() ? QString() : dir.file(input);
        const QString output = dir.file("out.asc");

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        QString fieldsAfter;
        answers.then(fillAndRun(inputPath, output, &fileDialog))
            .then(okThenClose(&fileDialog, [&] {
                fieldsAfter = inputEdit(fileDialog)->text() + "|" + outputEdit(fileDialog)->text();
            }));
        QTest::ignoreMessage(QtDebugMsg, qPrintable("\"Couldn't open file: " + inputPath + "\""));
        Dialog dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "File"}));
        QCOMPARE(answers.seen().last().text, QString("Cannot read file %1:\n%2.").arg(inputPath, reason));
        QCOMPARE(fieldsAfter, inputPath + "|" + output);
        QVERIFY(!QFile::exists(output));
    }

    // An output that cannot be written, encryption with no key checked, and signing with no
    // own key checked (only a key without its secret part).
    void refusedBeforeWork_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signing");
        QTest::newRow("missing folder") << "nowhere/out.asc" << true << "File"
                                        << "Cannot write file %1:\n" << false;
        QTest::newRow("empty output") << "" << true << "File" << "Cannot write file :\nNo file name given."
                                      << false;
        QTest::newRow("no key") << "out.asc" << false << "No Key Selected" << "No Key Selected" << false;
        QTest::newRow("sign, no own key") << "in.txt.sig" << true << "Key Selection" << "No Private Key Selected"
                                          << true;
    }
    void refusedBeforeWork()
    {
        QFETCH(QString, output);
        QFETCH(bool, withKey);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, signing);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const QString input = dir.file("in.txt");
        TestAppDir::writeFile(input, "text");
        const QString outputPath = output.isEmpty() ? QString() : dir.file(output);

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        answers.then(fillAndRun(input, outputPath, &fileDialog)).then(okThenClose(&fileDialog));
        Dialog dialog(&ctx, withKey ? QStringList{Fixtures::bobId} : QStringList(), nullptr,
                      signing ? Dialog::ActionSign : Dialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{signing ? "Sign File" : "Encrypt File", title}));
        QVERIFY2(answers.seen().last().text.startsWith(QString(text).replace("%1", outputPath)),
                 qPrintable(answers.seen().last().text));
        QCOMPARE(filesIn(dir.path()), QStringList{"in.txt"});
    }

    // The engine refuses an expired recipient: the reason is told and nothing is written.
    void engineRefusal()
    {
        TestAppDir dir;
        dir.importFixture("expired.pub.asc");
        GpgContext ctx;
        const QString input = dir.file("in.txt");
        TestAppDir::writeFile(input, "text");

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        answers.then(fillAndRun(input, input + ".asc", &fileDialog)).then(okThenClose(&fileDialog));
        Dialog dialog(&ctx, {Fixtures::expiredId}, nullptr, Dialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "Error encrypting:"}));
        QVERIFY(!answers.seen().last().text.isEmpty());
        QCOMPARE(filesIn(dir.path()), QStringList{"in.txt"});
    }

    // Closing the dialog while it works stops the operation first; the dialog then closes,
    // and the target stays as it was.
    void closedWhileWorking()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const QString input = dir.file("big.bin");
        TestAppDir::writeFile(input, randomBytes(64 * 1024 * 1024));
        const QString target = dir.file("target");
        TestAppDir::writeFile(target, "old content");

        DialogAnswerer answers;
        bool wasWorking = false;
        answers.then([&](QWidget *w) {
            fillAndRun(input, target)(w);  // the question to replace the target comes inside
            wasWorking = !DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->isEnabled();
            w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        answers.press(QMessageBox::Ok);
        Dialog dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionEncrypt);
        dialog.exec();
        QVERIFY(wasWorking);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "File"}));
        QCOMPARE(TestAppDir::readFile(target), QByteArray("old content"));
        QCOMPARE(filesIn(dir.path()), (QStringList{"big.bin", "target"}));
    }

    // A message from sq changed in its middle: gpg has written much of the plaintext before
    // the integrity check fails. The failure is told, the existing target is untouched, and
    // no plaintext is left anywhere in the folder.
    void tamperedFile_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("new target") << false;
        QTest::newRow("existing target") << true;
    }
    void tamperedFile()
    {
        QFETCH(bool, targetExists);
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(512 * 1024);
        TestAppDir::writeFile(dir.file("plain.bin"), plain);
        int exitCode = -1;
        QByteArray cipher = runProgram("sq", {"encrypt", "--binary", "--compression", "none", "--recipient-cert",
                                              TestAppDir::fixturePath("bob.pub.asc"), dir.file("plain.bin")},
                                       QByteArray(), &exitCode);
        QCOMPARE(exitCode, 0);
        QFile::remove(dir.file("plain.bin"));
        cipher[cipher.size() / 2] = char(cipher[cipher.size() / 2] ^ 0x55);
        const QString input = dir.file("tampered.gpg");
        const QString target = dir.file("tampered.gpg.out");
        TestAppDir::writeFile(input, cipher);
        if (targetExists)
            TestAppDir::writeFile(target, "old content");

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        // Even when the user agreed to replace the target, a failure leaves it as it was.
        answers.then(fillAndRun(input, target, &fileDialog));
        if (targetExists)
            answers.press(QMessageBox::Ok);
        answers.then(okThenClose(&fileDialog));
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), targetExists ? (QStringList{"Decrypt File", "File", "Error decrypting:"})
                                                : (QStringList{"Decrypt File", "Error decrypting:"}));
        QCOMPARE(answers.seen().last().text,
                 QString("The file %1 is damaged or was changed; nothing was decrypted.").arg(input));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        if (targetExists) {
            QCOMPARE(TestAppDir::readFile(target), QByteArray("old content"));
            QCOMPARE(filesIn(dir.path()), (QStringList{"tampered.gpg", "tampered.gpg.out"}));
        } else {
            QCOMPARE(filesIn(dir.path()), QStringList{"tampered.gpg"});
        }
    }

    // A large file with its progress shown at once: Cancel in the middle stops gpg, leaves the
    // existing target as it was, no temporary file, and the dialog open.
    void cancelInTheMiddle_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }
    void cancelInTheMiddle()
    {
        QFETCH(bool, encrypt);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QString plainPath = dir.file("big.bin");
        TestAppDir::writeFile(plainPath, randomBytes(96 * 1024 * 1024));
        QString input = plainPath;
        if (!encrypt) {
            input = dir.file("big.bin.gpg");
            dir.gpg({"--trust-model", "always", "--compress-algo", "none", "-o", input, "-r",
                     Fixtures::bobId, "--encrypt", plainPath});
            QFile::remove(plainPath);
            QVERIFY(QFileInfo(input).size() > 90 * 1024 * 1024);
        }
        const QString target = dir.file("target");
        TestAppDir::writeFile(target, "old content");
        const QStringList before = filesIn(dir.path());
        Dialog::setProgressDelay(0);

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        int valueAtCancel = -1, maximum = -1;
        bool stayedOpen = false;
        answers.then(fillAndRun(input, target, &fileDialog)).press(QMessageBox::Ok);  // replace the target
        answers.then([&](QWidget *w) {
            auto *bar = w->findChild<QProgressBar *>();
            QPointer<QWidget> progress = w;
            when([progress, bar] { return !progress || bar->value() > 0; },
                 [&, progress, bar] {
                     if (!progress)
                         return;
                     valueAtCancel = bar->value();
                     maximum = bar->maximum();
                     progress->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
                     QPointer<QWidget> files = fileDialog;
                     when([files] { return !files || DialogAnswerer::boxButton(files, QDialogButtonBox::Ok)->isEnabled(); }, [&, files] {
                         stayedOpen = files && files->isVisible();
                         if (files)
                             qobject_cast<QDialog *>(files.data())->reject();
                     });
                 });
        });
        Dialog dialog(&ctx, {Fixtures::bobId}, nullptr, encrypt ? Dialog::ActionEncrypt : Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{encrypt ? "Encrypt File" : "Decrypt File", "File",
                                                encrypt ? "Encrypting File" : "Decrypting File"}));
        QVERIFY2(valueAtCancel > 0 && valueAtCancel < maximum, qPrintable(QString::number(valueAtCancel)));
        QVERIFY(stayedOpen);
        QCOMPARE(TestAppDir::readFile(target), QByteArray("old content"));
        QCOMPARE(filesIn(dir.path()), before);
    }

    // A file that sq encrypted, armoured or binary, decrypts byte for byte.
    void sqEncryptsDialogDecrypts_data()
    {
        QTest::addColumn<QStringList>("sqOptions");
        QTest::newRow("armoured") << QStringList{"--compression", "none"};
        QTest::newRow("binary") << QStringList{"--binary", "--compression", "none"};
    }
    void sqEncryptsDialogDecrypts()
    {
        QFETCH(QStringList, sqOptions);
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(300 * 1024);
        TestAppDir::writeFile(dir.file("plain.bin"), plain);
        const QString input = dir.file("from-sq.asc");
        int exitCode = -1;
        QByteArray err;
        runProgram("sq", QStringList{"encrypt", "--recipient-cert", TestAppDir::fixturePath("bob.pub.asc"),
                                     "--output", input, dir.file("plain.bin")} + sqOptions,
                   QByteArray(), &exitCode, &err);
        QVERIFY2(exitCode == 0, err.constData());

        DialogAnswerer answers;
        answers.then(fillAndRun(input, dir.file("back.bin"))).press(QMessageBox::Ok);
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Done"}));
        QCOMPARE(TestAppDir::readFile(dir.file("back.bin")), plain);
    }

    // The main window's file commands open the dialog in their mode, over the window,
    // with the keys checked in its "Encrypt for:" dock; encrypting from there writes the file.
    void mainWindowCommands_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("title");
        QTest::newRow("file encryption") << "fileEncryptionAct" << "Encrypt / Decrypt File";
        QTest::newRow("encrypt file") << "fileEncryptAct" << "Encrypt File";
        QTest::newRow("decrypt file") << "fileDecryptAct" << "Decrypt File";
        QTest::newRow("sign file") << "fileSignAct" << "Sign File";
        QTest::newRow("verify file") << "fileVerifyAct" << "Verify File";
    }
    void mainWindowCommands()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, title);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("carol.pub.asc");
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        MainWindow w;
        w.keyList()->setChecked(QStringList{Fixtures::bobId});
        const QString input = dir.file("report.pdf");
        TestAppDir::writeFile(input, "%PDF-1.4 report\n");

        DialogAnswerer answers;
        QString seenTitle;
        QStringList checked;
        QWidget *parent = nullptr;
        answers.then([&](QWidget *d) {
            seenTitle = d->windowTitle();
            checked = d->findChild<KeyList *>("keyTable")->getChecked();
            parent = d->parentWidget();
            if (actionName == "fileEncryptAct")
                fillAndRun(input, input + ".asc")(d);
            else
                qobject_cast<QDialog *>(d)->reject();
        });
        if (actionName == "fileEncryptAct")
            answers.press(QMessageBox::Ok);
        w.findChild<QAction *>(actionName)->trigger();
        QCOMPARE(seenTitle, title);
        QCOMPARE(checked, QStringList{Fixtures::bobId});
        QCOMPARE(parent, &w);
        QCOMPARE(answers.unexpected(), 0);
        if (actionName == "fileEncryptAct") {
            QCOMPARE(answers.titles().last(), QString("Done"));
            QVERIFY(isBinaryOpenPgp(TestAppDir::readFile(input + ".asc")));
        }
    }

    // What the dialog encrypts, sq decrypts byte for byte.
    void dialogEncryptsSqDecrypts()
    {
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(300 * 1024);
        const QString input = dir.file("plain.bin");
        TestAppDir::writeFile(input, plain);

        DialogAnswerer answers;
        answers.then(fillAndRun(input, input + ".asc")).press(QMessageBox::Ok);
        Dialog dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "Done"}));

        int exitCode = -1;
        QByteArray err;
        const QByteArray out = runProgram(
            "sq", {"decrypt", "--recipient-key", TestAppDir::fixturePath("bob.sec.asc"), input + ".asc"},
            QByteArray(), &exitCode, &err);
        QVERIFY2(exitCode == 0, err.constData());
        QCOMPARE(out, plain);
    }
    // A decrypted file is the owner's alone, whatever the umask and whatever the mode of the
    // file it replaces; an encrypted file gets the mode a new file gets, or keeps the mode of
    // the file it replaces. The same holds where the file system has no unnamed temporary
    // files, and no temporary file stays behind.
    void outputModes_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existingMode");  // of the target before; 0: no target yet
        QTest::addColumn<bool>("unnamedTemporaries");
        QTest::addColumn<int>("mode");
        for (bool unnamed : {true, false}) {
            const char *fs = unnamed ? "" : ", no unnamed temporaries";
            QTest::addRow("decrypted, umask 022%s", fs) << true << 022 << 0 << unnamed << 0600;
            QTest::addRow("decrypted, umask 000%s", fs) << true << 0 << 0 << unnamed << 0600;
            QTest::addRow("decrypted, umask 277%s", fs) << true << 0277 << 0 << unnamed << 0600;
            QTest::addRow("decrypted over a 0644 file%s", fs) << true << 022 << 0644 << unnamed << 0600;
            QTest::addRow("encrypted, umask 022%s", fs) << false << 022 << 0 << unnamed << 0644;
            QTest::addRow("encrypted, umask 000%s", fs) << false << 0 << 0 << unnamed << 0666;
            QTest::addRow("encrypted over a 0640 file%s", fs) << false << 022 << 0640 << unnamed << 0640;
        }
    }
    void outputModes()
    {
        QFETCH(bool, decrypt);
        QFETCH(int, mask);
        QFETCH(int, existingMode);
        QFETCH(bool, unnamedTemporaries);
        QFETCH(int, mode);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QByteArray plain = "private words\n";
        TestAppDir::writeFile(dir.file("plain"), plain);
        QString input = dir.file("plain");
        if (decrypt) {
            input = dir.file("cipher.gpg");
            encryptForBob(dir, dir.file("plain"), input);
        }
        const QString target = dir.file("target");
        if (existingMode) {
            TestAppDir::writeFile(target, "old content");
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(existingMode)) == 0);
        }
        QStringList expected = filesIn(dir.path());
        if (!existingMode)
            expected << "target";
        expected.sort();

        const Umask maskWhileWorking{mode_t(mask)};
        const auto direction = decrypt ? FileCryptJob::Direction::Decrypt : FileCryptJob::Direction::Encrypt;
        const QStringList keys = decrypt ? QStringList() : QStringList{Fixtures::bobId};
        if (unnamedTemporaries) {
            QCOMPARE(runJob(direction, input, target, keys), QString());
        } else {
            JobChild child(dir, QStringList{decrypt ? "decrypt" : "encrypt", input, target} + keys, false);
            QVERIFY2(child.finish(), child.output().constData());
        }
        QCOMPARE(QString::number(modeOf(target), 8), QString::number(mode, 8));
        if (decrypt)
            QCOMPARE(TestAppDir::readFile(target), plain);
        QCOMPARE(filesIn(dir.path()), expected);
    }

    // Where the file system has no unnamed temporary files, a decryption killed half way
    // leaves its partial output under a name that says what it is, readable by its owner
    // only; the next operation into the folder an hour later removes it.
    void killedDecryptionLeavesPrivatePartial()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QByteArray plain = randomBytes(24 * 1024 * 1024);
        TestAppDir::writeFile(dir.file("big.bin"), plain);
        const QString input = dir.file("big.bin.gpg");
        encryptForBob(dir, dir.file("big.bin"), input);
        QFile::remove(dir.file("big.bin"));

        JobChild child(dir, {"decrypt", input, dir.file("big.bin"), "--stall"}, false);
        QCOMPARE(child.firstLine(), QByteArray("stalled"));
        child.kill();

        QStringList left = filesIn(dir.path());
        left.removeAll("big.bin.gpg");
        QCOMPARE(left.size(), 1);
        const QString partial = left.first();
        QVERIFY2(QRegularExpression(partialPattern.arg("big\\.bin")).match(partial).hasMatch(), qPrintable(partial));
        QCOMPARE(QString::number(modeOf(dir.file(partial)), 8), QString("600"));
        const QByteArray written = TestAppDir::readFile(dir.file(partial));
        QVERIFY(!written.isEmpty());
        QVERIFY(plain.startsWith(written));

        // An hour later, the next operation into the folder clears it away.
        age(dir.file(partial), 3600);
        TestAppDir::writeFile(dir.file("notes"), "notes\n");
        FileCryptJob next(FileCryptJob::Direction::Encrypt, dir.file("notes"), dir.file("notes.asc"),
                          {Fixtures::bobId});
        QCOMPARE(next.open().status, FileCryptJob::Status::Done);
        QCOMPARE(filesIn(dir.path()), (QStringList{"big.bin.gpg", "notes"}));
    }

    // The next operation into a folder removes this program's partial outputs there that are
    // older than an hour; younger ones (an operation may still be writing them), other files
    // and other folders stay.
    void oldPartialsRemoved_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::newRow("encrypting into the folder") << false;
        QTest::newRow("decrypting into the folder") << true;
    }
    void oldPartialsRemoved()
    {
        QFETCH(bool, decrypt);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        QDir(dir.path()).mkpath("out/.d.sealpad-partial-qqqqqq");
        QDir(dir.path()).mkpath("elsewhere");
        const QString out = dir.file("out/");
        const QStringList old{".report.pdf.sealpad-partial-a1B2c3", ".x.sealpad-partial-999999"};
        const QStringList kept{".young.sealpad-partial-Zz9Zz9", ".x.sealpad-partial-abc",
                               ".x.sealpad-partial-abcdefg", "report.pdf.a1B2c3", "notes.txt",
                               ".link.sealpad-partial-w1e2r3", ".d.sealpad-partial-qqqqqq"};
        for (const QString &name : old + kept)
            if (!name.startsWith(".link") && !name.startsWith(".d."))
                TestAppDir::writeFile(out + name, "left over");
        QVERIFY(QFile::link(dir.file("elsewhere/.e.sealpad-partial-t5t5t5"), out + ".link.sealpad-partial-w1e2r3"));
        TestAppDir::writeFile(dir.file("elsewhere/.e.sealpad-partial-t5t5t5"), "left over");
        for (const QString &name : old + kept)
            if (!name.startsWith(".young"))
                age(out + name, 2 * 3600);
        age(out + ".young.sealpad-partial-Zz9Zz9", 50 * 60);
        age(dir.file("elsewhere/.e.sealpad-partial-t5t5t5"), 2 * 3600);

        TestAppDir::writeFile(dir.file("plain"), "words\n");
        QString input = dir.file("plain");
        if (decrypt) {
            input = dir.file("cipher.gpg");
            encryptForBob(dir, dir.file("plain"), input);
        }
        FileCryptJob job(decrypt ? FileCryptJob::Direction::Decrypt : FileCryptJob::Direction::Encrypt, input,
                         out + "result", decrypt ? QStringList() : QStringList{Fixtures::bobId});
        QCOMPARE(job.open().status, FileCryptJob::Status::Done);
        QStringList expected = kept;
        expected.removeAll(".d.sealpad-partial-qqqqqq");  // a folder
        std::sort(expected.begin(), expected.end());
        QCOMPARE(filesIn(out), expected);
        QVERIFY(QFile::exists(dir.file("elsewhere/.e.sealpad-partial-t5t5t5")));
        QVERIFY(QFileInfo(out + ".d.sealpad-partial-qqqqqq").isDir());
    }

    // Where the file system has no unnamed temporary files, a failed decryption leaves no
    // temporary file either.
    void failureLeavesNoPartialWithoutUnnamedTemporaries()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        TestAppDir::writeFile(dir.file("plain"), randomBytes(2 * 1024 * 1024));
        const QString input = dir.file("cut.gpg");
        encryptForBob(dir, dir.file("plain"), input);
        QFile::remove(dir.file("plain"));
        QFile::resize(input, QFileInfo(input).size() / 2);

        JobChild child(dir, {"decrypt", input, dir.file("cut")}, false);
        QVERIFY(!child.finish());
        QVERIFY2(child.output().startsWith("failed: Error decrypting:"), child.output().constData());
        QCOMPARE(filesIn(dir.path()), QStringList{"cut.gpg"});
    }

    // Decrypting a file that is only signed verifies it: the signed content becomes the output
    // and the "Done" box tells who signed it, in the words of the verification bar.
    void signedOnlyInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("icon");
        const QString bob = "Bob Example <bob@example.org>" + VerifyTest::notCertified;
        QTest::newRow("clear-signed") << "clearsign" << "File was signed by: " + bob
                                      << int(QMessageBox::Information);
        QTest::newRow("signed, binary") << "sign" << "File was signed by: " + bob
                                        << int(QMessageBox::Information);
        // More than gpg's pipes hold: gpg waits for the job to take its output, many times.
        QTest::newRow("signed, binary, several MiB") << "sign-large" << "File was signed by: " + bob
                                                     << int(QMessageBox::Information);
        QTest::newRow("signed, armoured") << "sign-armor" << "File was signed by: " + bob
                                          << int(QMessageBox::Information);
        QTest::newRow("signer's key missing")
            << "alice" << "File was signed by: " + VerifyTest::notPresent + VerifyTest::grouped(Fixtures::aliceFpr)
            << int(QMessageBox::Warning);
        QTest::newRow("changed after signing") << "tampered" << "Error validating signature by: " + bob
                                               << int(QMessageBox::Critical);
    }
    void signedOnlyInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, verdict);
        QFETCH(int, icon);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        QByteArray content = kind == "sign"         ? randomBytes(64 * 1024)
                             : kind == "sign-large" ? randomBytes(5 * 1024 * 1024)
                                                    : QByteArray("Signed words\n");
        const QString input = dir.file("signed.asc");
        if (kind == "alice") {
            QFile::copy(TestAppDir::fixturePath("alice-signed.txt"), input);
            content = "Hello from Alice\n";
        } else {
            TestAppDir::writeFile(dir.file("content"), content);
            QStringList how{kind.startsWith("sign") ? "--sign" : "--clearsign"};
            if (kind == "sign-armor")
                how << "--armor";
            dir.gpg(QStringList{"-u", Fixtures::bobId, "-o", input} + how + QStringList{dir.file("content")});
            QFile::remove(dir.file("content"));
            if (kind == "tampered") {
                QByteArray signedText = TestAppDir::readFile(input);
                signedText.replace("Signed words", "Signed wordz");
                TestAppDir::writeFile(input, signedText);
                content = "Signed wordz\n";
            }
        }
        const QString output = dir.file("content.out");

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        int shownIcon = -1;
        QString doneText;
        answers.then(fillAndRun(input, output, &fileDialog)).then([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            shownIcon = box ? int(box->icon()) : -1;
            doneText = DialogAnswerer::describe(w).text;
            okThenClose(&fileDialog)(w);
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Done"}));
        QCOMPARE(doneText, "Output saved to " + output + "\n\n" + verdict);
        QCOMPARE(shownIcon, icon);
        const QByteArray written = TestAppDir::readFile(output);
        QCOMPARE(written.size(), content.size());
        QVERIFY(written == content);  // not shown: megabytes of random bytes
        QCOMPARE(modeOf(output), 0600);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The worker may come late to gpg's pipes (a loaded system): gpg then writes all its
    // output and its last status, and ends, before the job took more than a first piece of the
    // output. Every operation still gives its whole output. For an input that is only signed
    // the engine ends with an error of its own ("No data"), on which GPGME closes every pipe at
    // once; what the output pipe still held was lost there. The content fits into the output
    // pipe, so that gpg can end without waiting for the job, and compresses well, so that gpg
    // has all of a compressed input at once.
    void gpgAheadOfTheJob_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("signed, binary") << "sign";
        QTest::newRow("clear-signed") << "clearsign";
        QTest::newRow("encrypted") << "decrypt";
        QTest::newRow("encryption") << "encrypt";
    }
    void gpgAheadOfTheJob()
    {
        QFETCH(QString, kind);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        QByteArray content;
        for (int line = 0; content.size() < 40 * 1024; ++line)
            content += "Line " + QByteArray::number(line) + "\n";
        const QString plain = dir.file("content");
        TestAppDir::writeFile(plain, content);
        const QString input = kind == "encrypt" ? plain : dir.file("input");
        if (kind == "decrypt")
            dir.gpg({"--trust-model", "always", "-o", input, "-r", Fixtures::bobId, "--encrypt", plain});
        else if (kind != "encrypt")
            dir.gpg({"-u", Fixtures::bobId, "-o", input, "--" + kind, plain});
        const QString output = dir.file("output");

        PipeLoop::setWakePauseForTesting(100);
        FileCryptJob job(kind == "encrypt" ? FileCryptJob::Direction::Encrypt : FileCryptJob::Direction::Decrypt,
                         input, output, kind == "encrypt" ? QStringList{Fixtures::bobId} : QStringList());
        QCOMPARE(job.open().status, FileCryptJob::Status::Done);
        const FileCryptJob::Result result = job.run();
        PipeLoop::setWakePauseForTesting(0);
        QCOMPARE(result.status, FileCryptJob::Status::Done);
        QCOMPARE(result.signedOnly, kind == "sign" || kind == "clearsign");
        QString error;
        QVERIFY2(job.commit(&error), qPrintable(error));
        QByteArray written = TestAppDir::readFile(output);
        if (kind == "encrypt")
            written = dir.gpg({"--decrypt", output});
        QCOMPARE(written.size(), content.size());
        QVERIFY(written == content);
    }

    // An empty file is not given to the engine: the user is told that it is empty, and the
    // dialog stays open.
    void emptyInput()
    {
        TestAppDir dir;
        GpgContext ctx;
        const QString input = dir.file("empty.asc");
        TestAppDir::writeFile(input, QByteArray());

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        bool stayedOpen = false;
        answers.then(fillAndRun(input, dir.file("empty"), &fileDialog))
            .then(okThenClose(&fileDialog, [&] { stayedOpen = fileDialog && fileDialog->isVisible(); }));
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "File"}));
        QCOMPARE(answers.seen().last().text,
                 QString("The file %1 is empty; there is nothing to decrypt.").arg(input));
        QVERIFY(stayedOpen);
        QCOMPARE(filesIn(dir.path()), QStringList{"empty.asc"});
    }
    // A partial file's name fits the system's limit of 255 bytes whatever the target's name,
    // without cutting a character in two.
    void partialNames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");  // empty: only its limits are checked
        QTest::newRow("short") << "report.pdf" << ".report.pdf.sealpad-partial-a1B2c3";
        QTest::newRow("255 letters") << QString(255, 'a') << "";
        QTest::newRow("two-byte letters") << QString(200, QChar(0x00E4)) << "";
        QTest::newRow("four-byte letters") << QString::fromUcs4(std::u32string(100, U'\U0001F600').c_str()) << "";
    }
    void partialNames()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        const QString partial = StagedFile::partialName(target, "a1B2c3");
        if (!name.isEmpty())
            QCOMPARE(partial, name);
        const QByteArray bytes = QFile::encodeName(partial);
        QVERIFY(bytes.size() <= 255);
        QCOMPARE(QFile::decodeName(bytes), partial);
        QVERIFY(partial.startsWith("." + target.left(10)));
        QVERIFY(partial.endsWith(".sealpad-partial-a1B2c3"));
    }

    // A target that is a link: the link itself is replaced by the decrypted file, private, and
    // the file it pointed to stays as it was.
    void linkedTarget()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        QDir(dir.path()).mkpath("real");
        TestAppDir::writeFile(dir.file("plain"), "linked words\n");
        const QString input = dir.file("cipher.gpg");
        encryptForBob(dir, dir.file("plain"), input);
        TestAppDir::writeFile(dir.file("real/file"), "old content");
        QVERIFY(QFile::link(dir.file("real/file"), dir.file("link")));

        FileCryptJob job(FileCryptJob::Direction::Decrypt, input, dir.file("link"));
        QCOMPARE(job.open().status, FileCryptJob::Status::Done);
        QCOMPARE(job.run().status, FileCryptJob::Status::Done);
        QString error;
        QVERIFY2(job.commit(&error), qPrintable(error));
        QVERIFY(!QFileInfo(dir.file("link")).isSymLink());
        QCOMPARE(TestAppDir::readFile(dir.file("link")), QByteArray("linked words\n"));
        QCOMPARE(modeOf(dir.file("link")), 0600);
        QCOMPARE(TestAppDir::readFile(dir.file("real/file")), QByteArray("old content"));
        QCOMPARE(filesIn(dir.file("real")), QStringList{"file"});
    }

    // A file given to the dialog as it opens (a dropped file) is chosen as through "...": the
    // output is proposed for the mode, and verifying finds the signature by name.
    void initialInput_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("present");  // files that exist beside it
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("secondLabel");
        QTest::newRow("encrypt") << int(Dialog::ActionEncrypt) << "r.pdf" << QStringList() << "r.pdf"
                                 << "r.pdf.gpg" << "Output";
        QTest::newRow("decrypt") << int(Dialog::ActionDecrypt) << "r.pdf.asc" << QStringList() << "r.pdf.asc"
                                 << "r.pdf" << "Output";
        QTest::newRow("sign") << int(Dialog::ActionSign) << "r.pdf" << QStringList() << "r.pdf" << "r.pdf.sig"
                              << "Output";
        QTest::newRow("verify, .sig beside") << int(Dialog::ActionVerify) << "r.pdf" << QStringList{"r.pdf.sig"}
                                             << "r.pdf" << "r.pdf.sig" << "Signature";
        QTest::newRow("verify, .asc beside") << int(Dialog::ActionVerify) << "r.pdf" << QStringList{"r.pdf.asc"}
                                             << "r.pdf" << "r.pdf.asc" << "Signature";
        QTest::newRow("verify, signature given") << int(Dialog::ActionVerify) << "r.pdf.SIG" << QStringList{"r.pdf"}
                                                 << "r.pdf" << "r.pdf.SIG" << "Signature";
        QTest::newRow("verify, .asc given") << int(Dialog::ActionVerify) << "r.pdf.asc" << QStringList()
                                            << "r.pdf" << "r.pdf.asc" << "Signature";
        // A signed file whose own name ends in .asc: its signature beside it wins.
        QTest::newRow("verify, .asc with its .sig") << int(Dialog::ActionVerify) << "k.asc"
                                                    << QStringList{"k.asc.sig", "k"} << "k.asc" << "k.asc.sig"
                                                    << "Signature";
        QTest::newRow("verify, no signature") << int(Dialog::ActionVerify) << "r.pdf" << QStringList() << "r.pdf"
                                              << "r.pdf.sig" << "Signature";
        QTest::newRow("verify, bare .sig") << int(Dialog::ActionVerify) << ".sig" << QStringList() << ".sig"
                                           << ".sig.sig" << "Signature";
    }
    void initialInput()
    {
        QFETCH(int, action);
        QFETCH(QString, given);
        QFETCH(QStringList, present);
        QFETCH(QString, input);
        QFETCH(QString, second);
        QFETCH(QString, secondLabel);
        TestAppDir dir;
        GpgContext ctx;
        TestAppDir::writeFile(dir.file(given), "content");
        for (const QString &name : present)
            TestAppDir::writeFile(dir.file(name), "content");
        DialogAnswerer answers;
        QString seenInput, seenSecond, seenLabel;
        answers.then([&](QWidget *w) {
            seenInput = inputEdit(w)->text();
            seenSecond = outputEdit(w)->text();
            seenLabel = w->findChild<QLabel *>("outputLabel")->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::DialogAction(action), dir.file(given));
        dialog.exec();
        QCOMPARE(seenInput, dir.file(input));
        QCOMPARE(seenSecond, dir.file(second));
        QCOMPARE(seenLabel, secondLabel);
    }

    // The combined mode chooses among all four: signing shows the key table, verifying hides it
    // and names the second field "Signature".
    void chooseSignAndVerify()
    {
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer answers;
        bool keysForSign = false, keysForVerify = true;
        QString labelForSign, labelForVerify;
        answers.then([&](QWidget *w) {
            auto *keys = w->findChild<KeyList *>("keyTable");
            auto *label = w->findChild<QLabel *>("outputLabel");
            w->findChild<QRadioButton *>("signRadio")->click();
            keysForSign = keys->isVisible();
            labelForSign = label->text();
            w->findChild<QRadioButton *>("verifyRadio")->click();
            keysForVerify = keys->isVisible();
            labelForVerify = label->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionChoose);
        dialog.exec();
        QVERIFY(keysForSign);
        QCOMPARE(labelForSign, QString("Output"));
        QVERIFY(!keysForVerify);
        QCOMPARE(labelForVerify, QString("Signature"));
    }

    // Signing writes a detached signature beside the file with the checked own key, binary as
    // "FILE.sig" unless armour is chosen ("FILE.asc"), streamed from a file larger than the
    // program's pieces; gpg's command line reads one signature packet in it and accepts it.
    void signedFileGpgVerifies_data()
    {
        QTest::addColumn<bool>("armor");
        QTest::addColumn<QString>("extension");
        QTest::newRow("binary") << false << ".sig";
        QTest::newRow("armoured") << true << ".asc";
    }
    void signedFileGpgVerifies()
    {
        QFETCH(bool, armor);
        QFETCH(QString, extension);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        const QString input = dir.file("report.bin");
        const QString signature = input + extension;
        TestAppDir::writeFile(input, randomBytes(3 * 1024 * 1024 + 5));

        DialogAnswerer answers;
        QString proposed;
        answers
            .then([&](QWidget *w) {
                if (armor)
                    w->findChild<QRadioButton *>("armorRadio")->click();
                proposed = outputEdit(w)->text();
                DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
            })
            .press(QMessageBox::Ok);
        // Carol, checked too, has no secret key here: she does not sign.
        Dialog dialog(&ctx, {Fixtures::bobId, Fixtures::carolId}, nullptr, Dialog::ActionSign, input);
        dialog.exec();
        QCOMPARE(proposed, signature);
        QCOMPARE(answers.titles(), (QStringList{"Sign File", "Done"}));
        QCOMPARE(answers.seen().last().text, "Output saved to " + signature);
        const QByteArray written = TestAppDir::readFile(signature);
        QVERIFY(writtenAs(written, armor, "SIGNATURE"));
        QCOMPARE(packetsOf(dir, signature).count(":signature packet:"), 1);
        int exitCode = -1;
        QByteArray diagnostics;
        dir.gpg({"--status-fd", "2", "--verify", signature, input}, {}, &exitCode, &diagnostics);
        QCOMPARE(exitCode, 0);
        QVERIFY2(diagnostics.contains("[GNUPG:] GOODSIG " + QByteArray(Fixtures::bobId)), diagnostics.constData());
        QCOMPARE(filesIn(dir.path()).filter("report"), (QStringList{"report.bin", "report.bin" + extension}));
    }

    // Verifying a file against its detached signature shows the verdict in the words and the
    // colour of the verification bar; the dialog closes after it.
    void verifyFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chosen");  // relative to the folder
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<int>("level");
        const QString bob = "Bob Example <bob@example.org>" + VerifyTest::notCertified;
        QTest::newRow("armoured .sig beside") << "armour" << "data.bin"
                                              << "File was signed by: " + bob << int(LABEL_GOOD);
        QTest::newRow("binary .sig chosen") << "binary" << "data.bin.sig"
                                            << "File was signed by: " + bob << int(LABEL_GOOD);
        QTest::newRow("changed after signing") << "tampered" << "data.bin"
                                               << "Error validating signature by: " + bob << int(LABEL_BAD);
        QTest::newRow("signer's key unknown")
            << "unknown" << "data.bin" << "File was signed by: " + VerifyTest::notPresent + VerifyTest::grouped(Fixtures::bobFpr)
            << int(LABEL_WARNING);
    }
    void verifyFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, chosen);
        QFETCH(QString, verdict);
        QFETCH(int, level);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString data = dir.file("data.bin");
        const QString signature = data + ".sig";
        TestAppDir::writeFile(data, randomBytes(2 * 1024 * 1024) + "last words");
        QStringList how{"-u", Fixtures::bobId, "-o", signature, "--detach-sign"};
        if (kind != "binary")
            how << "--armor";
        dir.gpg(how + QStringList{data});
        if (kind == "tampered")
            TestAppDir::writeFile(data, randomBytes(2 * 1024 * 1024) + "last wordz");
        if (kind == "unknown")
            dir.gpg({"--yes", "--delete-secret-and-public-key", Fixtures::bobFpr});
        GpgContext ctx;

        DialogAnswerer answers;
        QString shown, colour;
        int shownLevel = -1, icon = -1;
        answers.then([&](QWidget *w) {
            auto *edit = inputEdit(w);
            edit->setText(dir.file(chosen));
            // As chosen through "...": the fields are filled by name.
            outputEdit(w)->clear();
            DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
        });
        answers.then([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            shown = box->text();
            icon = int(box->icon());
            shownLevel = box->property("verifyLevel").toInt();
            colour = ScreenPixels::commonest(ScreenPixels::of(box->findChild<QLabel *>("qt_msgbox_label")));
            box->button(QMessageBox::Ok)->click();
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionVerify);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Verify File", "Verification Result"}));
        QCOMPARE(shown, QString("File: %1\nSignature: %2\n\n%3").arg(data, signature, verdict));
        QCOMPARE(shownLevel, level);
        QCOMPARE(colour, verifyLabelColor(verify_label_status(level)));
        QCOMPARE(icon, int(level == LABEL_GOOD      ? QMessageBox::Information
                           : level == LABEL_WARNING ? QMessageBox::Warning
                                                    : QMessageBox::Critical));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A signer's key that is missing can be fetched from the keyserver from the result box; its
    // import report follows, and the next verification finds the key.
    void verifyFetchesMissingKey()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString data = dir.file("data.txt");
        TestAppDir::writeFile(data, "words\n");
        dir.gpg({"-u", Fixtures::bobId, "--armor", "--detach-sign", data});
        dir.gpg({"--yes", "--delete-secret-and-public-key", Fixtures::bobFpr});
        HkpTestServer server;
        server.addKey(TestAppDir::fixture("bob.pub.asc"));
        {
            QSettings settings;
            Settings::keyServerList.write(settings, QStringList{server.url()});
            Settings::defaultKeyServer.write(settings, server.url());
        }
        GpgContext ctx;
        QWidget window;  // the file dialog's owner, which outlives it as the main window does

        DialogAnswerer answers;
        answers.then(fillAndRun(data, data + ".asc")).then([](QWidget *w) {
            for (QAbstractButton *button : qobject_cast<QMessageBox *>(w)->buttons())
                if (button->text() == "Import missing key from Keyserver")
                    button->click();
        });
        answers.accept();  // the import report
        Dialog dialog(&ctx, {}, &window, Dialog::ActionVerify);
        dialog.exec();
        QTRY_VERIFY_WITH_TIMEOUT(answers.pending() == 0 && !QApplication::activeModalWidget(), 30000);
        QCOMPARE(answers.titles(), (QStringList{"Verify File", "Verification Result", "Key import details"}));
        QVERIFY(!ctx.getKeyById(Fixtures::bobId).id.isEmpty());
        QCOMPARE(HkpTestServer::queryOf(server.requests().first()).queryItemValue("search"),
                 "0x" + QString(Fixtures::bobFpr));
    }

    // A missing signature file, and one that holds no signature, are told with its name; the
    // dialog stays open.
    void verifyWithoutSignature_data()
    {
        QTest::addColumn<QByteArray>("signature");  // empty: no file
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << QByteArray() << "File" << "Cannot read file %1:\nNo such file or directory.";
        QTest::newRow("no signature in it") << QByteArray("just words\n") << "Error verifying:"
                                            << "The file %1 holds no signature.";
        QTest::newRow("a key, not a signature") << TestAppDir::fixture("bob.pub.asc") << "Error verifying:"
                                                << "The file %1 holds no signature.";
    }
    void verifyWithoutSignature()
    {
        QFETCH(QByteArray, signature);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const QString data = dir.file("data.txt");
        TestAppDir::writeFile(data, "words\n");
        if (!signature.isEmpty())
            TestAppDir::writeFile(data + ".sig", signature);
        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        bool stayedOpen = false;
        answers.then(fillAndRun(data, QString(), &fileDialog))
            .then(okThenClose(&fileDialog, [&] { stayedOpen = fileDialog && fileDialog->isVisible(); }));
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionVerify);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Verify File", title}));
        QCOMPARE(answers.seen().last().text, text.arg(data + ".sig"));
        QVERIFY(stayedOpen);
    }

    // Encrypting writes binary OpenPGP as "FILE.gpg" unless armour is chosen ("FILE.asc");
    // "Also sign" signs with the checked own keys (Alice's, protected, asks her passphrase;
    // Carol is only a recipient). gpg reads the packets and decrypts the file, with Alice's
    // good signature where it was signed.
    void encryptFormats_data()
    {
        QTest::addColumn<bool>("armor");
        QTest::addColumn<bool>("alsoSign");
        QTest::addColumn<QString>("extension");
        QTest::newRow("binary") << false << false << ".gpg";
        QTest::newRow("armoured") << true << false << ".asc";
        QTest::newRow("binary, signed") << false << true << ".gpg";
        QTest::newRow("armoured, signed") << true << true << ".asc";
    }
    void encryptFormats()
    {
        QFETCH(bool, armor);
        QFETCH(bool, alsoSign);
        QFETCH(QString, extension);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(100 * 1024);
        const QString input = dir.file("photo.jpg");
        const QString output = input + extension;
        TestAppDir::writeFile(input, plain);

        DialogAnswerer answers;
        QString proposed;
        bool formatShown = false, signShown = false;
        answers.then([&](QWidget *w) {
            formatShown = w->findChild<QWidget *>("formatBox")->isVisible();
            signShown = w->findChild<QCheckBox *>("alsoSignCheck")->isVisible();
            if (armor)
                w->findChild<QRadioButton *>("armorRadio")->click();
            w->findChild<QCheckBox *>("alsoSignCheck")->setChecked(alsoSign);
            proposed = outputEdit(w)->text();
            DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
        });
        if (alsoSign)
            answers.enterText(Fixtures::alicePassphrase);
        answers.press(QMessageBox::Ok);
        Dialog dialog(&ctx, {Fixtures::aliceId, Fixtures::carolId}, nullptr, Dialog::ActionEncrypt, input);
        dialog.exec();
        QVERIFY(formatShown);
        QVERIFY(signShown);
        QCOMPARE(proposed, output);
        QCOMPARE(answers.titles(), alsoSign ? (QStringList{"Encrypt File", "Enter Password", "Done"})
                                            : (QStringList{"Encrypt File", "Done"}));
        QCOMPARE(answers.seen().last().text,
                 "Output saved to " + output + "\n\nEncrypted for Carol Example (not certified) and your own key.");
        const QByteArray written = TestAppDir::readFile(output);
        QVERIFY(writtenAs(written, armor, "MESSAGE"));
        // For both recipients: the session key twice.
        QCOMPARE(packetsOf(dir, output).count(":pubkey enc packet:"), 2);

        int exitCode = -1;
        QByteArray diagnostics;
        const QByteArray back = dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase,
                                         "--status-fd", "2", "--decrypt", output},
                                        {}, &exitCode, &diagnostics);
        QCOMPARE(exitCode, 0);
        QCOMPARE(back, plain);
        QCOMPARE(diagnostics.contains("[GNUPG:] GOODSIG " + QByteArray(Fixtures::aliceId)), alsoSign);
    }

    // "Also sign" without an own key checked says so before anything is asked or written.
    void alsoSignWithoutOwnKey()
    {
        TestAppDir dir;
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        const QString input = dir.file("notes.txt");
        TestAppDir::writeFile(input, "notes\n");
        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        answers
            .then([&](QWidget *w) {
                fileDialog = w;
                w->findChild<QCheckBox *>("alsoSignCheck")->setChecked(true);
                DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
            })
            .then(okThenClose(&fileDialog));
        Dialog dialog(&ctx, {Fixtures::carolId}, nullptr, Dialog::ActionEncrypt, input);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Encrypt File", "Key Selection"}));
        QCOMPARE(answers.seen().last().text, QString("No Private Key Selected"));
        QCOMPARE(filesIn(dir.path()), QStringList{"notes.txt"});
    }

    // The proposed output follows the format and the direction as long as the user left it
    // as proposed, also for a second input; an output the user typed stays.
    void proposalFollowsTheChoices()
    {
        TestAppDir dir;
        GpgContext ctx;
        const QString first = dir.file("a.pdf"), second = dir.file("b.txt");
        DialogAnswerer answers;
        QStringList seen;
        answers.then([&](QWidget *w) {
            auto *edit = outputEdit(w);
            auto click = [w](const char *name) { w->findChild<QRadioButton *>(name)->click(); };
            seen << edit->text();
            click("encryptRadio");
            seen << edit->text();
            click("armorRadio");
            seen << edit->text();
            click("signRadio");
            seen << edit->text();
            click("binaryRadio");
            seen << edit->text();
            edit->setText(dir.file("mine.sig"));
            click("encryptRadio");
            seen << edit->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionChoose, first);
        dialog.exec();
        QCOMPARE(seen, (QStringList{first + ".out", first + ".gpg", first + ".asc", first + ".asc", first + ".sig",
                                    dir.file("mine.sig")}));

        // A second input replaces a proposal made for the first.
        DialogAnswerer again;
        QString forSecond;
        again.then([&](QWidget *w) {
            w->findChild<QPushButton *>("inputButton")->click();
            forSecond = outputEdit(w)->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        again.chooseFiles({second});
        TestAppDir::writeFile(first, "a");
        TestAppDir::writeFile(second, "b");
        Dialog encrypting(&ctx, {}, nullptr, Dialog::ActionEncrypt, first);
        encrypting.exec();
        QCOMPARE(forSecond, second + ".gpg");
    }

    // The question about an existing output names it and comes before the passphrase: Cancel
    // asks for no passphrase and writes nothing; OK goes on to the passphrase and replaces the
    // file. Should something else appear at the name while the work runs, the question comes
    // once more.
    void overwriteBeforePassphrase_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("appears");  // a file appears at the name during the work
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("replaced") << true << true << false
                                  << QStringList{"Decrypt File", "File", "Enter Password", "Done"};
        QTest::newRow("kept") << true << false << false << QStringList{"Decrypt File", "File"};
        QTest::newRow("appears meanwhile") << false << true << true
                                           << QStringList{"Decrypt File", "Enter Password", "File", "Done"};
    }
    void overwriteBeforePassphrase()
    {
        QFETCH(bool, exists);
        QFETCH(bool, overwrite);
        QFETCH(bool, appears);
        QFETCH(QStringList, titles);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        const QString input = dir.file("letter.txt.gpg");
        const QString target = dir.file("letter.txt");
        TestAppDir::writeFile(input, dir.gpg({"--trust-model", "always", "-r", Fixtures::aliceId, "--encrypt"},
                                             "dear Bob\n"));
        if (exists)
            TestAppDir::writeFile(target, "old letter");

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        QString question;
        answers.then([&](QWidget *w) {
            fileDialog = w;
            DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
        });
        auto answerQuestion = [&](QWidget *w) {
            question = DialogAnswerer::describe(w).text;
            qobject_cast<QMessageBox *>(w)->button(overwrite ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            if (!overwrite)
                QTimer::singleShot(50, [&fileDialog] {
                    if (fileDialog)
                        qobject_cast<QDialog *>(fileDialog.data())->reject();
                });
        };
        if (exists)
            answers.then(answerQuestion);
        if (overwrite) {
            answers.then([&](QWidget *w) {
                if (appears)
                    TestAppDir::writeFile(target, "arrived meanwhile");
                auto *input = qobject_cast<QInputDialog *>(w);
                input->setTextValue(Fixtures::alicePassphrase);
                input->accept();
            });
            if (appears)
                answers.then(answerQuestion);
            answers.press(QMessageBox::Ok);
        }
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt, input);
        dialog.exec();
        QCOMPARE(answers.titles(), titles);
        QCOMPARE(question, QString("%1 already exists.\nDo you want to replace it?").arg(target));
        QCOMPARE(TestAppDir::readFile(target), overwrite ? QByteArray("dear Bob\n") : QByteArray("old letter"));
        QCOMPARE(filesIn(dir.path()), (QStringList{"letter.txt", "letter.txt.gpg"}));
        QCOMPARE(answers.unexpected(), 0);
    }

    // A file that is damaged (cut short, its armour or its encrypted data changed) or that
    // holds no OpenPGP message says so with its name, instead of the engine's "No data" or
    // "Decryption failed"; nothing is written.
    void damagedFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");
        const QString damaged = "The file %1 is damaged or was changed; nothing was decrypted.";
        QTest::newRow("changed in the middle") << "flip" << damaged;
        QTest::newRow("cut short") << "cut" << damaged;
        QTest::newRow("armour changed") << "armour" << damaged;
        QTest::newRow("armour cut short") << "armour cut" << damaged;
        QTest::newRow("no OpenPGP at all") << "text" << "The file %1 holds no encrypted message; nothing was decrypted.";
    }
    void damagedFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray plain = randomBytes(64 * 1024);
        const bool armour = damage.startsWith("armour");
        QByteArray cipher = dir.gpg(QStringList{"--trust-model", "always", "--compress-algo", "none", "-r",
                                                Fixtures::bobId}
                                        + (armour ? QStringList{"--armor"} : QStringList())
                                        + QStringList{"--encrypt"},
                                    plain);
        if (damage == "flip")
            cipher[cipher.size() / 2] = char(cipher[cipher.size() / 2] ^ 0x55);
        else if (damage == "cut" || damage == "armour cut")
            cipher.truncate(cipher.size() / 2);
        else if (damage == "armour") {
            const qsizetype at = cipher.indexOf("\n\n") + 500;  // a letter of the base64 lines
            cipher[at] = cipher[at] == 'A' ? 'B' : 'A';
        } else if (damage == "text")
            cipher = "Dear Bob,\nthis is no encrypted message.\n";
        const QString input = dir.file("letter.gpg");
        TestAppDir::writeFile(input, cipher);

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        answers.then(fillAndRun(input, dir.file("letter"), &fileDialog)).then(okThenClose(&fileDialog));
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Error decrypting:"}));
        QCOMPARE(answers.seen().last().text, text.arg(input));
        QCOMPARE(filesIn(dir.path()), QStringList{"letter.gpg"});
    }

    // A file encrypted and signed: the "Done" box tells who signed it.
    void encryptedAndSignedInput()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        TestAppDir::writeFile(dir.file("plain"), "signed and sealed\n");
        const QString input = dir.file("m.gpg");
        dir.gpg({"--trust-model", "always", "-u", Fixtures::bobId, "-r", Fixtures::bobId, "-o", input, "--sign",
                 "--encrypt", dir.file("plain")});
        DialogAnswerer answers;
        int icon = -1;
        answers.then(fillAndRun(input, dir.file("back"))).then([&](QWidget *w) {
            icon = int(qobject_cast<QMessageBox *>(w)->icon());
            qobject_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt);
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Done"}));
        QCOMPARE(answers.seen().last().text, "Output saved to " + dir.file("back")
                                                 + "\n\nFile was signed by: Bob Example <bob@example.org>" + VerifyTest::notCertified);
        QCOMPARE(icon, int(QMessageBox::Information));
        QCOMPARE(TestAppDir::readFile(dir.file("back")), QByteArray("signed and sealed\n"));
    }
};

QTEST_MAIN(TestFileEncryption)
#include "tst_fileencryption.moc"
