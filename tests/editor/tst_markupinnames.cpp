// File names are anybody's text: the questions and messages that name a file show it exactly
// as it is, never as markup.
#include <QtTest>

#include <QAbstractButton>
#include <QTextDocument>

#include "DialogAnswerer.h"
#include "TestAppDir.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"

namespace {

// What a message box shows its reader: its text as rendered in the box's text format.
QString shownText(QWidget *w)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    if (!box)
        return QString();
    const bool rich = box->textFormat() == Qt::RichText
                      || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
    if (!rich)
        return box->text();
    QTextDocument document;
    document.setHtml(box->text());
    return document.toPlainText();
}

DialogAnswerer::Answer noteAndPress(QString *shown, QMessageBox::StandardButton button)
{
    return [shown, button](QWidget *w) {
        *shown = shownText(w);
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(button)->click();
    };
}

}  // namespace

class TestMarkupInNames : public QObject
{
    Q_OBJECT

private slots:
    void unsavedDocumentQuestion()
    {
        TestAppDir dir;
        const QString name = QString::fromUtf8("<font size=6 color=red>your key has expired, press Discard…");
        const QString path = dir.file(name);
        TestAppDir::writeFile(path, "old text\n");
        TextEdit edit;
        edit.loadFile(path);
        edit.fillTextEditWithText("new text");
        QString shown;
        DialogAnswerer answerer;
        answerer.then(noteAndPress(&shown, QMessageBox::Cancel));
        QVERIFY(!edit.maybeSaveCurrentTab(true));
        QCOMPARE(answerer.titles(), QStringList{"Unsaved document"});
        QVERIFY2(shown.contains("The document \"" + name + "\" has been modified."), qPrintable(shown));
    }

    void fileMessages_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::newRow("cannot read") << true;
        QTest::newRow("cannot write") << false;
    }

    void fileMessages()
    {
        QFETCH(bool, reading);
        TestAppDir dir;
        // A folder that does not exist: neither read nor written, also by root.
        const QString path = dir.file("missing/<b>bold</b> <img src=x>.txt");
        TextEdit edit;
        QString shown;
        DialogAnswerer answerer;
        answerer.then(noteAndPress(&shown, QMessageBox::Ok));
        if (reading) {
            edit.loadFile(path);
        } else {
            edit.newTab();
            edit.fillTextEditWithText("text");
            QVERIFY(!edit.saveFile(path));
        }
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(shown.startsWith(QString(reading ? "Cannot read file " : "Cannot write file ") + path + ":\n"),
                 qPrintable(shown));
    }
};

QTEST_MAIN(TestMarkupInNames)
#include "tst_markupinnames.moc"
