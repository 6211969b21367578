// A small document saved onto a disk that fills up: the save fails with the system's reason
// and the old file stays as it was (a short write must not hide in the file's buffer).
#include <QtTest>

#include "DialogAnswerer.h"
#include "FullDisk.h"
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
        bool saved = true;
        {
            FullDisk full(1000);
            saved = edit.saveFile(path);
        }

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
