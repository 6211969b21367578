// Files dropped on the main window or its editor, on the real engine: each is opened by what it
// holds, not by its name (a key file is imported after the key table's question unless the user
// turned it off, a message decrypted, a detached signature verified, anything else encrypted,
// a text with a key block further down too), several one after the other; a drop on a key
// table still imports there.
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTextEdit>

#include <memory>

#include "app/FileDrops.h"
#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "TestAppDir.h"

namespace {

std::unique_ptr<QMimeData> filesData(const QStringList &paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Drags the files onto `target` and drops them there, as the window system would; true when
// the target took the drop.
bool dropOn(QWidget *target, const QMimeData *mime)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Until every answer is used and no dialog is open any more.
bool settled(const DialogAnswerer &answers)
{
    return answers.pending() == 0 && !QApplication::activeModalWidget();
}

QString inputOf(QWidget *dialog) { return dialog->findChild<QLineEdit *>("inputPathEdit")->text(); }

// Records the dialog's title and input, then closes it.
DialogAnswerer::Answer recordAndClose(QStringList *inputs)
{
    return [inputs](QWidget *w) {
        if (w->findChild<QLineEdit *>("inputPathEdit"))
            *inputs << inputOf(w);
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::Ok)->click();
        else
            qobject_cast<QDialog *>(w)->reject();
    };
}

}  // namespace

class TestFileDrops : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> mDir;
    std::unique_ptr<MainWindow> mWindow;

    void openWindow()
    {
        mDir = std::make_unique<TestAppDir>();
        mDir->importFixture("bob.sec.asc");
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        mWindow = std::make_unique<MainWindow>();
    }
    QWidget *editorView() const { return mWindow->editor()->curTextPage()->viewport(); }

private slots:
    void cleanup()
    {
        mWindow.reset();
        mDir.reset();
    }

    // What a drag carries that the window takes: local files only.
    void localFiles()
    {
        QMimeData mixed;
        mixed.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("https://example.org/x.asc"),
                       QUrl::fromLocalFile("/tmp/c")});
        QCOMPARE(FileDropFilter::localFiles(&mixed), (QStringList{"/tmp/a b.txt", "/tmp/c"}));
        QMimeData text;
        text.setText("-----BEGIN PGP MESSAGE-----");
        QVERIFY(FileDropFilter::localFiles(&text).isEmpty());
        QMimeData web;
        web.setUrls({QUrl("https://example.org/key.asc")});
        QVERIFY(FileDropFilter::localFiles(&web).isEmpty());
        QVERIFY(FileDropFilter::localFiles(nullptr).isEmpty());
    }

    // A dropped file opens the file dialog in the mode its content asks for, with the file
    // chosen, on the editor as anywhere else on the window; the editor's text stays as it was.
    void dropOpensMode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("onEditor");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("input");  // the dialog's input field, relative to the folder
        QTest::newRow("armoured message named .txt") << "armoured" << "letter.txt" << true << "Decrypt File"
                                                     << "letter.txt";
        QTest::newRow("binary message") << "binary" << "data.bin" << false << "Decrypt File" << "data.bin";
        QTest::newRow("binary signed message") << "signed" << "data" << true << "Decrypt File" << "data";
        QTest::newRow("clear-signed text") << "clearsigned" << "note.txt" << false << "Decrypt File"
                                           << "note.txt";
        QTest::newRow("text named .asc") << "text" << "notes.asc" << true << "Encrypt File" << "notes.asc";
        QTest::newRow("empty file") << "empty" << "empty.gpg" << false << "Encrypt File" << "empty.gpg";
        QTest::newRow("detached signature") << "signature" << "report.pdf.sig" << true << "Verify File"
                                            << "report.pdf";
        QTest::newRow("folder") << "folder" << "Photos" << false << "Encrypt Folder" << "Photos";
    }
    void dropOpensMode()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, onEditor);
        QFETCH(QString, title);
        QFETCH(QString, input);
        openWindow();
        const QString path = mDir->file(name);
        const QString content = mDir->file("content");
        TestAppDir::writeFile(content, "Dear Bob,\nsee you on Monday.\n");
        const QStringList bob{"-u", Fixtures::bobId, "-r", Fixtures::bobId, "--trust-model", "always", "-o", path};
        if (kind == "armoured")
            TestAppDir::writeFile(path, TestAppDir::fixture("bob-encrypted.asc"));
        else if (kind == "binary")
            mDir->gpg(bob + QStringList{"--encrypt", content});
        else if (kind == "signed")
            mDir->gpg(bob + QStringList{"--sign", content});
        else if (kind == "clearsigned")
            TestAppDir::writeFile(path, TestAppDir::fixture("alice-signed.txt"));
        else if (kind == "text")
            QFile::copy(content, path);
        else if (kind == "empty")
            TestAppDir::writeFile(path, QByteArray());
        else if (kind == "signature")
            mDir->gpg(bob + QStringList{"--armor", "--detach-sign", content});
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));

        DialogAnswerer answers;
        QStringList inputs;
        answers.then(recordAndClose(&inputs));
        const auto mime = filesData({path});
        QVERIFY(dropOn(onEditor ? editorView() : mWindow.get(), mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(answers), 30000);
        QCOMPARE(answers.titles(), QStringList{title});
        QCOMPARE(inputs, QStringList{mDir->file(input)});
        QCOMPARE(mWindow->editor()->curTextPage()->toPlainText(), QString());
        QCOMPARE(answers.unexpected(), 0);
    }

    // Key files, armoured or binary, whatever their names, go to the key import with its
    // report, after the key table's question naming the file, unless the user turned the
    // question off; Cancel imports nothing, and "Always import without bothering." turns it off.
    void dropKeyFiles_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<bool>("onEditor");
        QTest::addColumn<bool>("confirm");  // "General/confirmImportKeys"
        QTest::addColumn<QString>("answer");  // "OK", "Cancel", "always"
        QTest::newRow("armoured on the editor, OK") << false << true << true << "OK";
        QTest::newRow("binary on the window, OK") << true << false << true << "OK";
        QTest::newRow("armoured on the window, Cancel") << false << false << true << "Cancel";
        QTest::newRow("binary on the editor, Cancel") << true << true << true << "Cancel";
        QTest::newRow("armoured on the editor, always") << false << true << true << "always";
        QTest::newRow("armoured on the editor, not asked") << false << true << false << "";
        QTest::newRow("binary on the window, not asked") << true << false << false << "";
    }
    void dropKeyFiles()
    {
        QFETCH(bool, binary);
        QFETCH(bool, onEditor);
        QFETCH(bool, confirm);
        QFETCH(QString, answer);
        openWindow();
        {
            QSettings settings;
            Settings::confirmImportKeys.write(settings, confirm);
        }
        const QString path = mDir->file(binary ? "stuff.dat" : "key.txt");
        if (binary)
            mDir->gpg({"--dearmor", "-o", path, TestAppDir::fixturePath("carol.pub.asc")});
        else
            TestAppDir::writeFile(path, TestAppDir::fixture("carol.pub.asc"));
        QVERIFY(QFileInfo(path).size() > 0);

        DialogAnswerer answers;
        QString question;
        if (confirm) {
            answers.then([&](QWidget *w) {
                if (auto *label = w->findChild<QLabel *>())
                    question = label->text();
                if (answer == "always")
                    w->findChild<QCheckBox *>()->setChecked(true);
                DialogAnswerer::clickBox(w, answer == "Cancel" ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
            });
        }
        const bool imported = answer != "Cancel";
        if (imported)
            answers.accept();
        const auto mime = filesData({path});
        QVERIFY(dropOn(onEditor ? editorView() : mWindow.get(), mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(answers), 30000);

        QStringList titles;
        if (confirm)
            titles << "Import Keys";
        if (imported)
            titles << "Key import details";
        QCOMPARE(answers.titles(), titles);
        if (confirm)
            QCOMPARE(question, QString("You've dropped the key file %1.\nsealpad will now try to import the keys "
                                       "in it.\n").arg(path));
        QCOMPARE(mDir->gpg({"--with-colons", "--list-keys"}).contains(Fixtures::carolFpr), imported);
        QCOMPARE(Settings::confirmImportKeys.read(QSettings()), confirm && answer != "always");
        QCOMPARE(mWindow->editor()->curTextPage()->toPlainText(), QString());
        QCOMPARE(answers.unexpected(), 0);
    }

    // Minutes with a key block pasted further down, public or secret, dropped on the editor
    // or the window: no key file, so no import and no question about one, even where the user
    // lets dropped keys in without asking; the file dialog offers to encrypt the text.
    void dropTextWithAKeyBlock_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("onEditor");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("public key, on the editor") << "carol.pub.asc" << true << true;
        QTest::newRow("secret key, on the editor") << "carol.sec.asc" << true << true;
        QTest::newRow("secret key, on the window, not asked") << "carol.sec.asc" << false << false;
    }
    void dropTextWithAKeyBlock()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, onEditor);
        QFETCH(bool, confirm);
        openWindow();
        {
            QSettings settings;
            Settings::confirmImportKeys.write(settings, confirm);
        }
        const QString path = mDir->file("meeting-notes.txt");
        TestAppDir::writeFile(path, "Minutes of the meeting, 3 March\n\n1. Budget: agreed.\n2. Keys: Carol's "
                                    "is below.\n\n" + TestAppDir::fixture(fixture) + "\nNext meeting: 10 March.\n");
        DialogAnswerer answers;
        QStringList inputs;
        answers.then(recordAndClose(&inputs));
        const auto mime = filesData({path});
        QVERIFY(dropOn(onEditor ? editorView() : mWindow.get(), mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(answers), 30000);
        QCOMPARE(answers.titles(), QStringList{"Encrypt File"});
        QCOMPARE(inputs, QStringList{path});
        QVERIFY(!mDir->gpg({"--with-colons", "--list-keys"}).contains(Fixtures::carolFpr));
        QVERIFY(!mDir->gpg({"--with-colons", "--list-secret-keys"}).contains(Fixtures::carolFpr));
        QCOMPARE(answers.unexpected(), 0);
    }

    // Several files dropped at once are opened one after the other: each dialog comes when the
    // previous one has closed. One that cannot be read is told, and the others still come.
    void severalFiles()
    {
        openWindow();
        const QString message = mDir->file("m.asc");
        const QString text = mDir->file("t.txt");
        const QString key = mDir->file("k.asc");
        const QString missing = mDir->file("gone.txt");  // removed before the drop came
        TestAppDir::writeFile(message, TestAppDir::fixture("bob-encrypted.asc"));
        TestAppDir::writeFile(text, "plain words\n");
        TestAppDir::writeFile(key, TestAppDir::fixture("carol.pub.asc"));

        DialogAnswerer answers;
        QStringList inputs;
        QPointer<QWidget> first;
        bool firstGoneAtSecond = false;
        answers.then([&](QWidget *w) {
            first = w;
            recordAndClose(&inputs)(w);
        });
        answers.then([&](QWidget *w) {
            firstGoneAtSecond = !first || !first->isVisible();
            recordAndClose(&inputs)(w);
        });
        answers.press(QMessageBox::Ok).pressBox(QDialogButtonBox::Ok).accept();
        const auto mime = filesData({message, text, missing, key});
        QVERIFY(dropOn(mWindow.get(), mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(answers), 30000);
        QCOMPARE(answers.titles(),
                 (QStringList{"Decrypt File", "Encrypt File", "File", "Import Keys", "Key import details"}));
        QCOMPARE(answers.seen().at(2).text, QString("Cannot read file %1:\nNo such file or directory.").arg(missing));
        QCOMPARE(inputs, (QStringList{message, text}));
        QVERIFY(firstGoneAtSecond);
        QVERIFY(!mWindow->context()->getKeyById(Fixtures::carolId).id.isEmpty());
        QCOMPARE(answers.unexpected(), 0);
    }

    // More files than the cap: the user is told, and only the first ones open.
    void tooManyFiles()
    {
        openWindow();
        QStringList paths;
        for (int i = 0; i < 21; ++i) {
            paths << mDir->file(QString("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
            TestAppDir::writeFile(paths.last(), "words\n");
        }
        DialogAnswerer answers;
        QStringList inputs;
        answers.press(QMessageBox::Ok);
        for (int i = 0; i < 20; ++i)
            answers.then(recordAndClose(&inputs));
        const auto mime = filesData(paths);
        QVERIFY(dropOn(mWindow.get(), mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(answers), 60000);
        QCOMPARE(answers.seen().first().text, QString("Only the first 20 of the 21 dropped files are opened."));
        QCOMPARE(inputs, paths.mid(0, 20));
        QCOMPARE(answers.unexpected(), 0);
    }

    // A drop on the "Encrypt for:" key table imports there, as before, with its question.
    void dropOnKeyTableImports()
    {
        openWindow();
        const QString messageNamedKey = mDir->file("k.asc");
        TestAppDir::writeFile(messageNamedKey, TestAppDir::fixture("carol.pub.asc"));
        DialogAnswerer answers;
        answers.pressBox(QDialogButtonBox::Ok).accept();
        const auto mime = filesData({messageNamedKey});
        QVERIFY(dropOn(mWindow->keyList(), mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(answers), 30000);
        QCOMPARE(answers.titles(), (QStringList{"Import Keys", "Key import details"}));
        QVERIFY(!mWindow->context()->getKeyById(Fixtures::carolId).id.isEmpty());
        QCOMPARE(answers.unexpected(), 0);
    }
};

QTEST_MAIN(TestFileDrops)
#include "tst_filedrops.moc"
