/*
 * Drives a TextEdit through closing tabs and quitting with unsaved documents, and checks which
 * dialogs appear, what reaches the disk and which tabs remain. A test first builds its tabs,
 * mostly with openModified, then queues replies on a DialogAnswerer, and only then makes the
 * closing call, because that call returns its result after the dialogs have been answered.
 * Afterwards it compares the dialogs recorded in seen() with the files and the tab titles, where a
 * leading "* " marks a modified document. A new TextEdit already holds one tab, untitled1.txt at
 * index 0, so the first document opened gets index 1.
 */
#include <QtTest>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "DialogAnswerer.h"
#include "EditorTestUtil.h"
#include "TestAppDir.h"
#include "editor/EditorPage.h"
#include "editor/QuitDialog.h"
#include "editor/TextEdit.h"

class TestUnsaved : public QObject
{
    Q_OBJECT

private slots:
    void closingAnUntouchedTabAsksNothing();
    // Qt Test calls this slot before singleQuestion and then runs that test once for each row
    // added here; the pairing rests on the `_data` suffix, so both names have to change together.
    void singleQuestion_data();
    void singleQuestion();
    void savingAnUntitledTabAsksForAName();
    void quitWithOneUnsavedAsksTheSingleQuestion();
    void quitDialogContents();
    void quitWithThreeUnsaved_data();
    void quitWithThreeUnsaved();
    void failedSaveKeepsTheProgramRunning();
    void helpTabsAreNeverUnsaved();
};

namespace {
// Opens `path` (with content "old\n") in a new tab and changes its text.
EditorPage *openModified(TestAppDir &dir, TextEdit &edit, const QString &name)
{
    const QString path = dir.file(name);
    TestAppDir::writeFile(path, "old\n");
    edit.newTab();
    edit.loadFile(path);
    // The name is part of the new text, so a file written with another tab's content would fail
    // the comparison on disk.
    edit.fillTextEditWithText("new text of " + name);
    return edit.curPage();
}

QTableWidget *tableOf(QWidget *dialog)
{
    return dialog->findChild<QTableWidget *>();
}
}  // namespace

void TestUnsaved::closingAnUntouchedTabAsksNothing()
{
    TestAppDir dir(false);
    TextEdit edit;
    edit.newTab();
    DialogAnswerer answers;
    // Two tabs exist here, the initial one and the one from newTab, so two closes bring the count
    // to 0.
    edit.closeTab();
    edit.closeTab();
    QCOMPARE(answers.seen().size(), 0);
    QCOMPARE(edit.tabCount(), 0);
    // With no tab left there is nothing to ask about, and both checks answer true, meaning that
    // the caller may go on.
    QVERIFY(edit.maybeSaveAnyTab());
    QVERIFY(edit.maybeSaveCurrentTab(true));
}

void TestUnsaved::singleQuestion_data()
{
    QTest::addColumn<int>("button");  // a QMessageBox button, or 0 for the Escape key
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    // Save and Discard both close the tab and differ only on disk: for b.txt, Save leaves "new
    // text of b.txt" and Discard leaves "old\n". Cancel and Escape share one outcome, the tab kept
    // and the file untouched.
    QTest::newRow("save") << int(QMessageBox::Save) << true << QByteArray("new text of b.txt");
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << QByteArray("old\n");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QByteArray("old\n");
    QTest::newRow("escape") << 0 << false << QByteArray("old\n");
}

void TestUnsaved::singleQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    TestAppDir dir(false);
    TextEdit edit;
    EditorPage *page = openModified(dir, edit, "b.txt");
    // Tab 0 is made current so that the close button clicked below belongs to a background tab.
    // After a cancel, curPage() can then equal `page` only if asking the question switched to that
    // tab.
    edit.tabWidget()->setCurrentIndex(0);

    DialogAnswerer answers;
    // The value 0 is no real button, so this row sends the key to the message box itself instead
    // of pressing one of its buttons.
    if (button)
        answers.press(QMessageBox::StandardButton(button));
    else
        answers.then([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    clickTabClose(edit, 1);

    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.seen().size(), 1);
    QCOMPARE(answers.seen().at(0).className, QString("QMessageBox"));
    QCOMPARE(answers.seen().at(0).title, QString("Unsaved document"));
    QCOMPARE(answers.seen().at(0).text,
             QString("<h3>The document \"b.txt\" has been modified.<br/>Do you want to save your "
                     "changes?</h3><b>Note:</b> If you don't save this file, all changes are "
                     "lost.<br/>"));
    QCOMPARE(TestAppDir::readFile(dir.file("b.txt")), onDisk);
    if (closed) {
        // Closing tab 1 leaves the initial tab alone at index 0.
        QCOMPARE(tabTitles(edit), QStringList{"untitled1.txt"});
        QCOMPARE(edit.tabWidget()->currentIndex(), 0);
    } else {
        // The tab asked about stays, and stays current.
        QCOMPARE(tabTitles(edit), (QStringList{"untitled1.txt", "* b.txt"}));
        QCOMPARE(edit.curPage(), page);
    }
}

void TestUnsaved::savingAnUntitledTabAsksForAName()
{
    TestAppDir dir(false);
    TextEdit edit;
    edit.fillTextEditWithText("draft");
    const QString path = dir.file("draft.txt");

    {
        // The inner scope ends this answerer before the next one is created, so the second attempt
        // starts with its own queue and its own list of seen dialogs.
        DialogAnswerer answers;
        // Save on a document without a file leads to a second dialog for the name. Cancelling that
        // one cancels the whole close: the tab stays and keeps its "* " mark.
        answers.press(QMessageBox::Save).cancelFile();
        edit.closeTab();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QString("Save file"));
        QCOMPARE(tabTitles(edit), QStringList{"* untitled1.txt"});
    }
    DialogAnswerer answers;
    answers.press(QMessageBox::Save).then(typeFileNames({path}));
    edit.closeTab();
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(edit.tabCount(), 0);
    QCOMPARE(TestAppDir::readFile(path), QByteArray("draft"));
}

void TestUnsaved::quitWithOneUnsavedAsksTheSingleQuestion()
{
    TestAppDir dir(false);
    TextEdit edit;
    openModified(dir, edit, "one.txt");
    edit.newTab();
    edit.newTab();
    // The hash is keyed by tab index: untitled1.txt is 0, one.txt is 1, and the two untouched tabs
    // behind it do not appear. One entry is what selects the plain message box over the table of
    // files.
    QCOMPARE(edit.unsavedDocuments(), (QHash<int, QString>{{1, "one.txt"}}));

    {
        DialogAnswerer answers;
        answers.press(QMessageBox::Cancel);
        QVERIFY(!edit.maybeSaveAnyTab());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).className, QString("QMessageBox"));
        QVERIFY(answers.seen().at(0).text.contains("\"one.txt\""));
        // The tab asked about is made current.
        QCOMPARE(edit.tabWidget()->currentIndex(), 1);
    }
    DialogAnswerer answers;
    answers.press(QMessageBox::Save);
    // Quitting saves without closing, so success shows in the file's content and in an empty
    // unsavedDocuments(), not in a smaller tab count.
    QVERIFY(edit.maybeSaveAnyTab());
    QCOMPARE(TestAppDir::readFile(dir.file("one.txt")), QByteArray("new text of one.txt"));
    QVERIFY(edit.unsavedDocuments().isEmpty());
}

void TestUnsaved::quitDialogContents()
{
    TestAppDir dir(false);
    // The tab ids are passed as 4, 0, 2 to show that the dialog orders its rows by id: a.txt (0),
    // untitled3.txt (2), c.txt (4).
    QuitDialog dialog(nullptr, {{4, "c.txt"}, {0, "a.txt"}, {2, "untitled3.txt"}});
    QCOMPARE(dialog.windowTitle(), QString("Unsaved files"));
    QVERIFY(dialog.isModal());
    QTableWidget *table = tableOf(&dialog);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 3);
    QVERIFY(table->isColumnHidden(2));
    QCOMPARE(table->focusPolicy(), Qt::NoFocus);
    // Comparing the whole flag set also rules out selectable and editable cells; the check box is
    // all the user can change.
    QCOMPARE(table->item(0, 0)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QStringList names;
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(table->item(row, 0)->checkState(), Qt::Checked);
        names << table->item(row, 1)->text();
    }
    QCOMPARE(names, (QStringList{"a.txt", "untitled3.txt", "c.txt"}));
    QCOMPARE(dialog.getTabIdsToSave(), (QList<int>{0, 2, 4}));
    // Row 1 is untitled3.txt with id 2, so clearing its box turns {0, 2, 4} into {0, 4}. The ids
    // are tab ids, not row numbers.
    table->item(1, 0)->setCheckState(Qt::Unchecked);
    QCOMPARE(dialog.getTabIdsToSave(), (QList<int>{0, 4}));

    QStringList texts;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains("<h3>3 files contain unsaved information.<br/>Save the changes before "
                           "closing?</h3>"));
    QVERIFY(texts.contains("Check the files you want to save:"));
    // Several files are "these files"; the question about one says "this file".
    QVERIFY(texts.contains("<b>Note:</b> If you don't save these files, all changes are lost.<br/>"));
    // No button has been clicked yet, so the dialog must not report a discard by default.
    QVERIFY(!dialog.isDiscarded());
}

void TestUnsaved::quitWithThreeUnsaved_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("uncheck one, save") << "save" << true;
    QTest::newRow("discard") << "discard" << true;
    QTest::newRow("cancel") << "cancel" << false;
}

void TestUnsaved::quitWithThreeUnsaved()
{
    QFETCH(QString, answer);
    QFETCH(bool, result);
    TestAppDir dir(false);
    TextEdit edit;
    edit.fillTextEditWithText("untitled text");  // tab 0, untitled1.txt
    openModified(dir, edit, "b.txt");               // tab 1
    openModified(dir, edit, "c.txt");               // tab 2
    edit.newTab();                                  // tab 3, untouched
    TestAppDir::writeFile(dir.file("help/page.html"), "<p>help</p>");
    edit.newHelpTab("help", "file:" + dir.file("help/page.html"));  // tab 4
    const QString untitledPath = dir.file("first.txt");

    // These are filled from inside the callback. If the dialog never appeared, rows would still be
    // 0 and the later comparison with 3 would fail.
    int rows = 0;
    QString heading;
    DialogAnswerer answers;
    // Runs while maybeSaveAnyTab() is waiting on the dialog, hence the captures by reference: the
    // locals are still alive, and the results are read after the call returns.
    answers.then([&](QWidget *w) {
        auto *dialog = qobject_cast<QuitDialog *>(w);
        QVERIFY(dialog);
        QTableWidget *table = tableOf(dialog);
        rows = table->rowCount();
        for (int row = 0; row < rows; ++row)
            QCOMPARE(table->item(row, 0)->checkState(), Qt::Checked);
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text().startsWith("<h3>"))
                heading = label->text();
        if (answer == "save") {
            // Leave b.txt unsaved.
            for (int row = 0; row < rows; ++row)
                if (table->item(row, 1)->text() == "b.txt")
                    table->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        const auto button = answer == "save"      ? QDialogButtonBox::Save
                            : answer == "discard" ? QDialogButtonBox::Discard
                                                  : QDialogButtonBox::Cancel;
        // The click ends the dialog, so it comes after the table and the labels have been read and
        // the box for b.txt cleared.
        dialog->findChild<QDialogButtonBox *>()->button(button)->click();
    });
    // Only the save row queues a second answer. With discard or cancel no name is asked for, and
    // pending() being 0 below confirms that every queued answer was used.
    if (answer == "save")
        answers.then(typeFileNames({untitledPath}));  // the untitled document gets the save dialog

    QCOMPARE(edit.maybeSaveAnyTab(), result);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(rows, 3);
    QVERIFY(heading.startsWith("<h3>3 files contain unsaved information."));

    if (answer == "save") {
        QCOMPARE(TestAppDir::readFile(untitledPath), QByteArray("untitled text"));
        QCOMPARE(TestAppDir::readFile(dir.file("b.txt")), QByteArray("old\n"));
        QCOMPARE(TestAppDir::readFile(dir.file("c.txt")), QByteArray("new text of c.txt"));
        // The unchecked b.txt keeps its mark although the call returned true: leaving a file out
        // counts as a decision, not as a failed save. untitled1.txt has taken the name it was
        // saved under.
        QCOMPARE(tabTitles(edit),
                 (QStringList{"first.txt", "* b.txt", "c.txt", "untitled4.txt", "help"}));
        QCOMPARE(edit.tabWidget()->currentIndex(), 2);  // the last one saved
    } else {
        // Discard and cancel leave the same state behind, with files and marks unchanged; only the
        // returned value tells the caller whether to quit.
        QVERIFY(!QFile::exists(untitledPath));
        QCOMPARE(TestAppDir::readFile(dir.file("b.txt")), QByteArray("old\n"));
        QCOMPARE(TestAppDir::readFile(dir.file("c.txt")), QByteArray("old\n"));
        QCOMPARE(tabTitles(edit), (QStringList{"* untitled1.txt", "* b.txt", "* c.txt",
                                               "untitled4.txt", "help"}));
    }
}

void TestUnsaved::failedSaveKeepsTheProgramRunning()
{
    TestAppDir dir(false);
    TextEdit edit;
    openModified(dir, edit, "a.txt");
    openModified(dir, edit, "b.txt");
    // a.txt's folder disappears before the save (a removed drive).
    edit.tabWidget()->setCurrentIndex(1);
    // Only the path changes; the text stays modified. The file name is still a.txt, which is why
    // the document is listed as a.txt at index 1 at the end.
    edit.curPage()->setFilePath(dir.file("gone/a.txt"));

    DialogAnswerer answers;
    // The first answer accepts the table with both files checked, the second dismisses the error
    // box for a.txt.
    answers.pressBox(QDialogButtonBox::Save).press(QMessageBox::Ok);
    QVERIFY(!edit.maybeSaveAnyTab());
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles().value(1), QString("File"));
    // The other document is saved all the same.
    QCOMPARE(TestAppDir::readFile(dir.file("b.txt")), QByteArray("new text of b.txt"));
    QCOMPARE(edit.unsavedDocuments(), (QHash<int, QString>{{1, "a.txt"}}));
}

void TestUnsaved::helpTabsAreNeverUnsaved()
{
    TestAppDir dir(false);
    TestAppDir::writeFile(dir.file("help/page.html"), "<p>help</p>");
    TextEdit edit;
    edit.newHelpTab("help", "file:" + dir.file("help/page.html"));
    edit.newHelpTab("help", "file:" + dir.file("help/page.html"));
    QVERIFY(edit.unsavedDocuments().isEmpty());
    QVERIFY(edit.maybeSaveCurrentTab(true));

    DialogAnswerer answers;
    QVERIFY(edit.maybeSaveAnyTab());
    // The higher index is closed first, because closing tab 1 would move the other help tab from 2
    // to 1.
    clickTabClose(edit, 2);
    clickTabClose(edit, 1);
    QCOMPARE(answers.seen().size(), 0);
    QCOMPARE(tabTitles(edit), QStringList{"untitled1.txt"});
}

// Creates the QApplication that the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUnsaved)
#include "tst_unsaved.moc"
