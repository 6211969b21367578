// A small document saved onto a disk that fills up: the save fails with the system's reason
// and the old file stays as it was (a short write must not hide in the file's buffer).
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "DialogAnswerer.h"
#include "TestAppDir.h"
#include "editor/TextEdit.h"

class TestSaveFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void smallDocumentOntoAFullDisk()
    {
        TestAppDir dir(false);
        const QString path = dir.file("note.txt");
        TestAppDir::writeFile(path, "old text\n");
        TextEdit edit;
        edit.loadFile(path);
        edit.fillTextEditWithText(QString(3000, 'x') + "\n");

        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit limited = previous;
        limited.rlim_cur = 1000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool saved = edit.saveFile(path);
        setrlimit(RLIMIT_FSIZE, &previous);

        QVERIFY(!saved);
        QCOMPARE(answers.titles(), QStringList{"File"});
        QCOMPARE(answers.seen().at(0).text, QString("Cannot write file %1:\nFile too large.").arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old text\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"note.txt"});
    }
};

QTEST_MAIN(TestSaveFullDisk)
#include "tst_savefulldisk.moc"
