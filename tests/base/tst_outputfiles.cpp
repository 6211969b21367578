// Every file the program writes to a name the user chose or accepted, where a real symbolic
// link stands at that name: dangling, to an existing file, and another user's link in a folder
// that everyone may write to (mode 1777, as /tmp). The link is never followed: the user is
// asked first, with the file named, and the link itself is replaced; another user's link in
// such a folder is refused. Judged from outside with lstat. The writers: decrypted and
// encrypted files and signatures (through the file dialog, the output name as it proposes it),
// exported public and private keys, saved attachments and saved pages, also a page opened
// through a link and saved again.
#include <QtTest>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "files/FileEncryptionDialog.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "KeyTableAccess.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/KeyMgmt.h"
#include "mime/Attachments.h"
#include "TestAppDir.h"

using Crypto::GpgContext;
using Dialog = FileEncryptionDialog;

namespace {

// What stands at PATH, seen with lstat: "absent", "link to TARGET, uid N", "file 0MODE".
QString whatIsAt(const QString &path)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("absent");
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        return QStringLiteral("link to %1, uid %2")
            .arg(QFile::decodeName(QByteArray(target, int(std::max<ssize_t>(n, 0)))))
            .arg(info.st_uid);
    }
    if (S_ISREG(info.st_mode))
        return QStringLiteral("file 0%1").arg(info.st_mode & 0777, 0, 8);
    return QStringLiteral("other");
}

QString fileWithMode(int mode) { return QStringLiteral("file 0%1").arg(mode, 0, 8); }

int newFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~int(mask);
}

// One run of a writer: what its dialogs are answered with, and what they showed.
struct Run {
    QString input;     // chosen in an open-file dialog
    QString target;    // typed into a save dialog
    bool replace = true;  // the answer to a question before replacing
    QStringList questions;  // texts of the boxes that asked (with Cancel or No)
    QStringList boxes;      // texts of the other boxes
    QTimer idle;  // closes the file dialog once it waits again after a refusal or a Cancel

    // Answers whatever comes up, as the user of this run would.
    void answer(QWidget *w)
    {
        if (auto *files = qobject_cast<QFileDialog *>(w)) {
            const bool open = files->acceptMode() == QFileDialog::AcceptOpen;
            DialogAnswerer::chooseInFileDialog(files, {open ? input : target});
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            QAbstractButton *no = box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)
                                                                    : box->button(QMessageBox::No);
            QAbstractButton *yes = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)
                                                                 : box->button(QMessageBox::Yes);
            if (no) {
                questions << box->text();
                (replace ? yes : no)->click();
            } else {
                boxes << box->text();
                box->buttons().first()->click();
            }
        } else if (qobject_cast<Dialog *>(w)) {
            // The input through "...", so that the output is the name the dialog proposes.
            w->findChild<QPushButton *>("inputButton")->click();
            QPointer<QWidget> dialog = w;
            idle.setInterval(20);
            QObject::connect(&idle, &QTimer::timeout, [dialog] {
                if (dialog && QApplication::activeModalWidget() == dialog && DialogAnswerer::boxButton(dialog, QDialogButtonBox::Ok)->isEnabled())
                    qobject_cast<QDialog *>(dialog.data())->reject();
            });
            DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
            idle.start();
        } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->accept();
        }
    }
};

// Where the test works: a folder everyone may write to, and a folder elsewhere, a victim's
// ~/.ssh, into which a link points.
struct Place {
    TestAppDir dir;
    QString shared = dir.file("shared");
    QString victimFile = dir.file("victim/.ssh/authorized_keys");
    Place()
    {
        QDir().mkpath(shared);
        QDir().mkpath(QFileInfo(victimFile).path());
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        dir.importFixture("bob.sec.asc");
    }
};

// A writer of files: `prepare` makes what it needs in the shared folder, names its input and
// returns the name it writes to; `write` makes it write through its dialogs.
struct Writer {
    bool privateFile;    // written for its owner alone (0600)
    QByteArray content;  // what the written file begins with
    std::function<QString(Place &, Run &)> prepare;
    std::function<void(GpgContext &)> write;
};

const QByteArray kPlain = "quarterly report\n";

QString plainInput(Place &p, Run &run)
{
    run.input = p.shared + "/report.txt";
    TestAppDir::writeFile(run.input, kPlain);
    return run.input;
}

QMap<QString, Writer> writers()
{
    QMap<QString, Writer> all;
    all["decrypted file"] = {true, kPlain,
                             [](Place &p, Run &run) {
                                 run.input = p.shared + "/report.txt.asc";
                                 p.dir.gpg({"--trust-model", "always", "-r", Fixtures::bobId, "--armor", "-o",
                                            run.input, "--encrypt"},
                                           kPlain);
                                 return p.shared + "/report.txt";
                             },
                             [](GpgContext &ctx) { Dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt).exec(); }};
    // Binary, as the dialog writes them by default: gpg begins Bob's RSA encryption with an
    // old-format public-key session key packet of a two-byte length, and his signature with a
    // signature packet of the same kind.
    all["encrypted file"] = {false, "\x85",
                             [](Place &p, Run &run) { return plainInput(p, run) + ".gpg"; },
                             [](GpgContext &ctx) { Dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionEncrypt).exec(); }};
    all["signature"] = {false, "\x89",
                        [](Place &p, Run &run) { return plainInput(p, run) + ".sig"; },
                        [](GpgContext &ctx) { Dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionSign).exec(); }};
    all["public key"] = {false, "-----BEGIN PGP PUBLIC KEY BLOCK-----",
                         [](Place &p, Run &run) { return run.target = p.shared + "/bob.asc"; },
                         [](GpgContext &ctx) {
                             KeyMgmt keyMgmt(&ctx, nullptr);
                             KeyTableAccess::check(keyMgmt.keyList(), {Fixtures::bobId});
                             keyMgmt.exportKeyToFile();
                         }};
    all["private key"] = {true, "-----BEGIN PGP PRIVATE KEY BLOCK-----",
                          [](Place &p, Run &run) { return run.target = p.shared + "/bob-secret.asc"; },
                          [](GpgContext &ctx) {
                              KeyDetailsDialog::exportPrivateKeyToFile(&ctx, Fixtures::bobId, nullptr);
                          }};
    all["attachment"] = {true, "%PDF-1.4 scan",
                         [](Place &p, Run &run) { return run.target = p.shared + "/scan.pdf"; },
                         [](GpgContext &) { Attachments().saveByteArrayToFile("%PDF-1.4 scan", "scan.pdf"); }};
    all["page"] = {false, "minutes of the meeting\n",
                   [](Place &p, Run &run) { return run.target = p.shared + "/notes.txt"; },
                   [](GpgContext &) {
                       TextEdit edit;
                       edit.fillTextEditWithText("minutes of the meeting\n");
                       edit.saveAs();
                   }};
    return all;
}

}  // namespace

class TestOutputFiles : public QObject
{
    Q_OBJECT

private slots:
    void linkAtTheName_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("situation");
        for (const QString &writer : writers().keys())
            for (const char *situation : {"nothing there", "a file", "dangling link, replaced", "dangling link, kept",
                                          "link to a file, replaced", "another user's link"})
                QTest::addRow("%s, %s", qPrintable(writer), situation) << writer << QString(situation);
    }
    void linkAtTheName()
    {
        QFETCH(QString, writer);
        QFETCH(QString, situation);
        const Writer w = writers().value(writer);
        Place p;
        GpgContext ctx;
        Run run;
        const QString target = w.prepare(p, run);
        const QByteArray victimContent = "ssh-ed25519 AAAAC3Nza victim@host\n";
        const bool link = situation.contains("link");
        if (situation == "a file")
            TestAppDir::writeFile(target, "old content\n");
        if (situation.startsWith("link to a file"))
            TestAppDir::writeFile(p.victimFile, victimContent);
        if (link)
            QVERIFY(QFile::link(p.victimFile, target));
        const bool foreign = situation == "another user's link";
        uid_t nobody = 65534;
        if (foreign) {
            if (::geteuid() != 0)
                QSKIP("Handing a link to another user needs root.");
            if (const passwd *entry = ::getpwnam("nobody"))
                nobody = entry->pw_uid;
            QVERIFY(::lchown(QFile::encodeName(target).constData(), nobody, gid_t(-1)) == 0);
        }
        const QString linkBefore = whatIsAt(target);
        run.replace = !situation.endsWith("kept");

        DialogAnswerer answers;
        for (int i = 0; i < 8; ++i)
            answers.then([&run](QWidget *dialog) { run.answer(dialog); });
        w.write(ctx);
        QCOMPARE(answers.unexpected(), 0);

        // Nothing is written where the link points, and what was there stays.
        if (situation.startsWith("link to a file")) {
            QCOMPARE(TestAppDir::readFile(p.victimFile), victimContent);
            QCOMPARE(whatIsAt(p.victimFile), fileWithMode(newFileMode()));
        } else {
            QCOMPARE(whatIsAt(p.victimFile), QString("absent"));
        }
        const int mode = w.privateFile ? 0600 : newFileMode();
        if (foreign || !run.replace) {
            QCOMPARE(whatIsAt(target), linkBefore);
        } else {
            QCOMPARE(whatIsAt(target), fileWithMode(mode));
            QVERIFY2(TestAppDir::readFile(target).startsWith(w.content), TestAppDir::readFile(target).left(80).constData());
        }

        if (situation == "nothing there" || foreign) {
            QCOMPARE(run.questions, QStringList());
        } else if (situation == "a file") {
            QCOMPARE(run.questions, QStringList{QString("%1 already exists.\nDo you want to replace it?").arg(target)});
        } else {
            QCOMPARE(run.questions,
                     QStringList{QString("%1 is a symbolic link to %2.\nDo you want to replace the link with the new "
                                         "file? What it points to stays as it is.")
                                     .arg(target, p.victimFile)});
        }
        if (foreign) {
            QVERIFY2(run.boxes.contains(QString("Cannot write file %1:\nIt is a symbolic link of another user in a "
                                                "folder that everyone may write to; it is neither followed nor "
                                                "replaced.")
                                            .arg(target)),
                     qPrintable(run.boxes.join(" | ")));
        }
    }

    // A page opened through a link and saved again: the link is not followed into the file it
    // points to; the user is asked, and OK replaces the link by the page's file. A page's own
    // file is saved over without a question.
    void pageOpenedThroughALink()
    {
        TestAppDir dir(false);
        const QString real = dir.file("real.txt");
        const QString link = dir.file("notes.txt");
        TestAppDir::writeFile(real, "first words\n");
        QVERIFY(QFile::link(real, link));
        TextEdit edit;
        edit.loadFile(link);
        edit.fillTextEditWithText("second words\n");

        Run run;
        DialogAnswerer answers;
        answers.then([&run](QWidget *dialog) { run.answer(dialog); });
        edit.save();
        QCOMPARE(run.questions.size(), 1);
        QVERIFY(run.questions.first().startsWith(link + " is a symbolic link to " + real));
        QCOMPARE(whatIsAt(link), fileWithMode(newFileMode()));
        QCOMPARE(TestAppDir::readFile(link), QByteArray("second words\n"));
        QCOMPARE(TestAppDir::readFile(real), QByteArray("first words\n"));

        edit.fillTextEditWithText("third words\n");
        edit.save();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(TestAppDir::readFile(link), QByteArray("third words\n"));
        QCOMPARE(answers.unexpected(), 0);
    }
};

QTEST_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
