// The attachments folder at the end: quitting while unencrypted attachments lie there asks
// whether to delete them (Delete removes them, Keep leaves them), and the removal touches
// nothing but the files directly in that folder.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTextEdit>

#include "DialogAnswerer.h"
#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "editor/TextEdit.h"
#include "mime/AttachmentFolder.h"

namespace {

// Lists hidden and system entries as well, so that a leftover cannot go unnoticed. Sorting by name
// makes the result comparable with a fixed list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// The first two tests call AttachmentFolder directly; the others close a real MainWindow and
// answer its dialogs through DialogAnswerer.
class TestAttachmentFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    // Files, hidden ones and links among them, go; a sub-folder with its content, and what a
    // link points to outside, stay.
    void removesOnlyTheFilesInside()
    {
        TestAppDir dir;
        // The path ends with a slash, so file names are appended to it directly below.
        const QString folder = AppPaths::attachmentsDir();
        QVERIFY(QDir().mkpath(folder + "sub"));
        TestAppDir::writeFile(folder + "letter.pdf", "pdf");
        TestAppDir::writeFile(folder + ".sealpad-1234.part", "part");
        TestAppDir::writeFile(folder + "sub/kept.txt", "kept");
        const QString outside = dir.file("outside.txt");
        TestAppDir::writeFile(outside, "outside");
        QVERIFY(QFile::link(outside, folder + "link.txt"));
        // A link to a folder counts as a file here: the link itself has to go, and the folder it
        // leads to must not be entered or removed.
        QVERIFY(QFile::link(dir.file("conf"), folder + "folder-link"));

        QCOMPARE(AttachmentFolder::files(folder),
                 (QStringList{".sealpad-1234.part", "folder-link", "letter.pdf", "link.txt"}));
        // The result lists the failures. The sub-folder that stays behind is not one of them.
        QCOMPARE(AttachmentFolder::removeFiles(folder).size(), 0);
        QCOMPARE(entries(folder), QStringList{"sub"});
        QCOMPARE(entries(folder + "sub"), QStringList{"kept.txt"});
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFileInfo(dir.file("conf")).isDir());
        QVERIFY(AttachmentFolder::files(folder).isEmpty());
    }

    // A folder that is a link is refused whole, in words; a missing one is nothing to do.
    void linkedOrMissingFolder()
    {
        TestAppDir dir;
        const QString elsewhere = dir.file("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        TestAppDir::writeFile(elsewhere + "/precious.txt", "precious");
        const QString folder = dir.file("attachments");
        QVERIFY(QFile::link(elsewhere, folder));
        // Listing follows the linked folder while removing refuses it, so a name returned by
        // files() is no promise that removeFiles() will delete it.
        QCOMPARE(AttachmentFolder::files(folder), QStringList{"precious.txt"});
        const QList<AttachmentFolder::Failure> failures = AttachmentFolder::removeFiles(folder);
        // One failure stands for the whole folder, with the folder's path and not that of the file
        // inside.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().path, folder);
        QVERIFY(failures.first().reason.contains("symbolic link"));
        QVERIFY(QFile::exists(elsewhere + "/precious.txt"));

        QVERIFY(AttachmentFolder::files(dir.file("none")).isEmpty());
        QVERIFY(AttachmentFolder::removeFiles(dir.file("none")).isEmpty());
    }

    // With an empty text the test skips the wording, the parent and the buttons. The Escape row
    // needs this, since its handler records neither parent nor buttons.
    void quitQuestion_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("answer");  // empty: no question
        QTest::addColumn<QString>("text");    // %1: the folder
        QTest::newRow("one file, Delete")
            << QStringList{"invoice.pdf"} << "Delete"
            << "The attachment invoice.pdf lies unencrypted in the folder %1. Delete it before quitting?";
        QTest::newRow("two files, Keep")
            << QStringList{"a.txt", "b.png"} << "Keep"
            << "2 attachments lie unencrypted in the folder %1. Delete them before quitting?";
        QTest::newRow("two files, Delete")
            << QStringList{"a.txt", "b.png"} << "Delete"
            << "2 attachments lie unencrypted in the folder %1. Delete them before quitting?";
        QTest::newRow("two files, Escape keeps") << QStringList{"a.txt", "b.png"} << "Escape" << "";
        QTest::newRow("none, no question") << QStringList() << "" << "";
    }
    void quitQuestion()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        TestAppDir dir;
        {
            // The inner scope destroys the QSettings object, which writes the value out before the
            // window is made.
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        const QString folder = AppPaths::attachmentsDir();
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : files)
            TestAppDir::writeFile(folder + name, "unencrypted");

        MainWindow w;
        QWidget *parent = nullptr;
        QMessageBox::StandardButtons standard;
        // Answers are planned before close(), because close() returns only after the question has
        // been answered.
        DialogAnswerer answers;
        if (answer == "Escape") {
            answers.then([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
        } else if (!answer.isEmpty()) {
            // Parent and buttons are noted inside the handler, while the box is known to exist.
            answers.then([&, answer](QWidget *box) {
                parent = box->parentWidget();
                standard = qobject_cast<QMessageBox *>(box)->standardButtons();
                QVERIFY(DialogAnswerer::clickButton(box, answer));
            });
        }
        // Holds in each row: Keep and Escape spare the files but do not stop the quitting.
        QVERIFY(w.close());
        // No dialog came that was not planned for, and no planned answer was left over.
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        if (answer.isEmpty()) {
            QVERIFY(answers.seen().isEmpty());
            return;
        }
        QCOMPARE(answers.titles(), QStringList{"Unencrypted attachments"});
        if (!text.isEmpty()) {
            // The message names the folder without its trailing slash, which cleanPath() removes
            // here.
            QCOMPARE(answers.seen().first().text, text.arg(QDir::cleanPath(folder)));
            QCOMPARE(parent, &w);
            // Buttons added with their own text are not standard buttons, so the set is empty.
            QCOMPARE(standard, QMessageBox::StandardButtons());  // "Delete" and "Keep" only
        }
        // The rows name their files in alphabetical order, as entries() returns them.
        QCOMPARE(entries(folder), answer == "Delete" ? QStringList() : files);
    }

    // A document kept open stops the quitting before anything is asked about the attachments.
    void unsavedDocumentKeptFirst()
    {
        TestAppDir dir;
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        QVERIFY(QDir().mkpath(AppPaths::attachmentsDir()));
        TestAppDir::writeFile(AppPaths::attachmentsDir() + "a.txt", "unencrypted");
        MainWindow w;
        // Text typed into the page makes the document unsaved, which brings up the first question
        // on closing.
        w.editor()->curTextPage()->insertPlainText("unsaved");
        DialogAnswerer answers;
        // Cancel is the single planned answer. The title list below then shows that the question
        // about attachments did not follow.
        answers.press(QMessageBox::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(answers.titles(), QStringList{"Unsaved document"});
        QCOMPARE(entries(AppPaths::attachmentsDir()), QStringList{"a.txt"});
    }
};

// Makes a QApplication, which the windows and dialogs in these tests need.
QTEST_MAIN(TestAttachmentFolder)
#include "tst_attachmentfolder.moc"
