/*
 * Drives the tabbed editor through typing, tab commands, dialogs and files, and checks titles,
 * text, undo history and the bytes on disk. Each test creates its TestAppDir before the editor.
 * Where dialogs are expected, a DialogAnswerer gets its answers in the order in which the dialogs
 * will come, before the call that opens them; one without answers serves to show that no dialog
 * appeared. Tables in the _data() slots feed the slot of the same name, one run per row.
 */
#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include "DialogAnswerer.h"
#include "EditorTestUtil.h"
#include "FullDisk.h"
#include "TestAppDir.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"

// A fresh editor already has one tab, untitled1.txt. Tabs count from 0 and untitled names from 1,
// so after two calls of newTab() index 2 shows untitled3.txt; several tests rely on this.
class TestTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void untitledNumberingNeverGoesBack();
    void modifiedPrefixFollowsTheDocument();
    void openThreeFilesOneUnreadable();
    void loadFileReplacesTheCurrentPage();
    void saveAsProposesTheTitle_data();
    void saveAsProposesTheTitle();
    void quote_data();
    void quote();
    void quoteWrappedParagraph();
    void fillTextIsOneUndoStep();
    void switchTabsWrapAround_data();
    void switchTabsWrapAround();
    void closingChoosesTheNextTab_data();
    void closingChoosesTheNextTab();
    void helpTabCommands();
    void printAsksForAPrinter();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void encodingRoundTrip_data();
    void encodingRoundTrip();
    void latin1FileWithNewCharactersIsWrittenAsUtf8();
    void savedFileHoldsWhatWasTyped();
};

// The number comes from a counter that goes on for the life of the editor, not from the tabs that
// are open: after untitled1.txt is closed the next ones are 2 and 3.
void TestTextEdit::untitledNumberingNeverGoesBack()
{
    TestAppDir dir(false);
    TextEdit edit;
    QCOMPARE(tabTitles(edit), QStringList{"untitled1.txt"});
    edit.closeTab();
    // Having no tab at all is a valid state, and the accessors for the current page then return
    // null.
    QCOMPARE(edit.tabCount(), 0);
    QVERIFY(!edit.curPage());
    QVERIFY(!edit.curTextPage());
    edit.newTab();
    edit.newTab();
    QCOMPARE(tabTitles(edit), (QStringList{"untitled2.txt", "untitled3.txt"}));
    QCOMPARE(edit.tabWidget()->currentIndex(), 1);
    // An empty path marks a page that has not been saved to or loaded from a file.
    QVERIFY(edit.curPage()->getFilePath().isEmpty());
}

void TestTextEdit::modifiedPrefixFollowsTheDocument()
{
    TestAppDir dir(false);
    TextEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    typeText(edit, "abc");
    QCOMPARE(currentTitle(edit), QString("* untitled1.txt"));
    // Letters typed in a row are merged into one undo step, so a single undo removes all of "abc"
    // and brings the document back to its unmodified state.
    edit.curTextPage()->undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), QString());
    QCOMPARE(currentTitle(edit), QString("untitled1.txt"));

    typeText(edit, "hello");
    QCOMPARE(currentTitle(edit), QString("* untitled1.txt"));
    const QString path = dir.file("letter.txt");
    {
        // The block ends this answerer before the next part of the test sets up its own.
        DialogAnswerer answers;
        answers.then(typeFileNames({path}));
        edit.save();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 1);
    }
    QCOMPARE(currentTitle(edit), QString("letter.txt"));
    QCOMPARE(edit.curPage()->getFilePath(), path);
    // The bytes are exactly what was typed; saving adds no line break at the end.
    QCOMPARE(TestAppDir::readFile(path), QByteArray("hello"));

    // After saving, the saved state is the one undo returns to.
    typeText(edit, " world");
    QCOMPARE(currentTitle(edit), QString("* letter.txt"));
    // The text typed after the save is a step of its own: undo takes away " world" and stops at
    // "hello", which is what the file holds.
    edit.curTextPage()->undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("hello"));
    QCOMPARE(currentTitle(edit), QString("letter.txt"));

    // A second save goes to the same file without a dialog.
    typeText(edit, "!");
    // No answer is queued, because the page has a path by now and save() must not ask for one.
    DialogAnswerer none;
    edit.save();
    QCOMPARE(none.seen().size(), 0);
    QCOMPARE(TestAppDir::readFile(path), QByteArray("hello!"));
    QCOMPARE(currentTitle(edit), QString("letter.txt"));
}

void TestTextEdit::openThreeFilesOneUnreadable()
{
    TestAppDir dir(false);
    const QString a = dir.file("a.txt"), gone = dir.file("gone.txt"), c = dir.file("c.txt");
    TestAppDir::writeFile(a, "first\n");
    // This file has to exist at first, so that the dialog can take all three names.
    TestAppDir::writeFile(gone, "second\n");
    TestAppDir::writeFile(c, "third\n");

    TextEdit edit;
    DialogAnswerer answers;
    // Root reads any file whatever its mode, so the unreadable one is removed right after the
    // dialog accepted the choice, as when a drive goes away: it cannot be opened any more.
    answers.then(typeFileNames({a, gone, c}, [&] { QFile::remove(gone); }));
    // Second in the queue: the file dialog comes first, then the message about the file that is
    // gone.
    answers.press(QMessageBox::Ok);
    edit.open();

    QCOMPARE(answers.unexpected(), 0);
    // The failure is reported in one message and does not stop the files after it from being
    // opened.
    QCOMPARE(answers.seen().size(), 2);
    QCOMPARE(answers.seen().at(0).title, QString("Open file"));
    QCOMPARE(answers.seen().at(1).title, QString("Application"));
    QCOMPARE(answers.seen().at(1).text,
             QString("Cannot read file %1:\nNo such file or directory.").arg(gone));
    // The empty untitled tab stays; each readable file gets a tab, the last one current.
    QCOMPARE(tabTitles(edit), (QStringList{"untitled1.txt", "a.txt", "c.txt"}));
    QCOMPARE(edit.tabWidget()->currentIndex(), 2);
    QCOMPARE(edit.curPage()->getFilePath(), c);
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("third\n"));
    // Filling a page from a file does not count as a change by the user.
    QVERIFY(!edit.curTextPage()->document()->isModified());
    // From index 2 down to index 1, where a.txt is.
    edit.switchTabDown();
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("first\n"));
    QVERIFY(edit.unsavedDocuments().isEmpty());
}

// loadFile() works inside the current tab, unlike open(), which adds tabs. When the file cannot be
// read, the page keeps its text, title and path.
void TestTextEdit::loadFileReplacesTheCurrentPage()
{
    TestAppDir dir(false);
    const QString path = dir.file("notes.txt");
    TestAppDir::writeFile(path, "line one\nline two\n");
    TextEdit edit;
    edit.fillTextEditWithText("scratch");
    QCOMPARE(currentTitle(edit), QString("* untitled1.txt"));

    edit.loadFile(path);
    // The scratch text is replaced and the number of tabs stays at one.
    QCOMPARE(edit.tabCount(), 1);
    QCOMPARE(currentTitle(edit), QString("notes.txt"));
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("line one\nline two\n"));
    QCOMPARE(edit.curPage()->getFilePath(), path);
    QVERIFY(!edit.curTextPage()->document()->isModified());

    DialogAnswerer answers;
    answers.press(QMessageBox::Ok);
    // The page already shows notes.txt, so a load that cleared the page or set the path before
    // reading would be noticed below.
    edit.loadFile(dir.file("missing.txt"));
    QCOMPARE(answers.titles(), QStringList{"Application"});
    QCOMPARE(currentTitle(edit), QString("notes.txt"));
    QCOMPARE(edit.curPage()->getFilePath(), path);
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("line one\nline two\n"));
}

void TestTextEdit::saveAsProposesTheTitle_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("modified") << true;
    QTest::newRow("unmodified") << false;
}

// The proposed name is the tab title without the "* " of a modified document. Cancelling the
// dialog must leave the title, the modified state and the empty path as they were.
void TestTextEdit::saveAsProposesTheTitle()
{
    QFETCH(bool, modified);
    TestAppDir dir(false);
    TextEdit edit;
    edit.newTab();
    edit.newTab();
    if (modified)
        edit.fillTextEditWithText("draft");
    const QString titleBefore = currentTitle(edit);

    QString proposed;
    DialogAnswerer answers;
    // A failed check in here leaves only this lambda, not the test function, so the proposed name
    // is kept in a variable and compared after saveAs() has returned.
    answers.then([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Save file"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // selectedFiles() gives full paths; only the last part is the proposal.
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->reject();
    });
    // A cancelled dialog counts as not saved.
    QVERIFY(!edit.saveAs());
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(proposed, QString("untitled3.txt"));
    QCOMPARE(currentTitle(edit), titleBefore);
    QCOMPARE(edit.curTextPage()->document()->isModified(), modified);
    QVERIFY(edit.curPage()->getFilePath().isEmpty());
    // Proposing a name must not create a file in the working directory.
    QVERIFY(!QFile::exists(QDir::current().filePath("untitled3.txt")));
}

// Every line gets "> ", except the empty one after a final break. "one\ntwo\n" therefore gets two
// prefixes and "\n" gets one. An empty document has no break before its only line, so it still
// becomes "> ".
void TestTextEdit::quote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("two lines and a final break") << "one\ntwo\n" << "> one\n> two\n";
    QTest::newRow("no final break") << "one\ntwo" << "> one\n> two";
    QTest::newRow("empty line in the middle") << "one\n\ntwo" << "> one\n> \n> two";
    QTest::newRow("empty document") << "" << "> ";
    QTest::newRow("only a break") << "\n" << "> \n";
}

void TestTextEdit::quote()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    TestAppDir dir(false);
    TextEdit edit;
    // Wide enough that none of the short samples wraps; a wrapped line would get further prefixes.
    edit.resize(600, 400);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // setPlainText() clears the undo history, so whatever can be undone later comes from quote().
    edit.curTextPage()->setPlainText(text);
    QTextDocument *doc = edit.curTextPage()->document();
    // Starting unmodified makes the star in the title the effect of quote(), and lets undo take it
    // away again.
    doc->setModified(false);

    edit.quote();
    QCOMPARE(edit.curTextPage()->toPlainText(), quoted);
    QCOMPARE(currentTitle(edit), QString("* untitled1.txt"));
    doc->undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), text);
    // Nothing is left after one undo, so all prefixes went in as a single step.
    QVERIFY(!doc->isUndoAvailable());
    QCOMPARE(currentTitle(edit), QString("untitled1.txt"));
}

// quote() works on lines as displayed, not on paragraphs. The test reads the line starts from the
// layout beforehand, builds the expected text from them and compares.
void TestTextEdit::quoteWrappedParagraph()
{
    TestAppDir dir(false);
    TextEdit edit;
    // Narrow on purpose of the test: thirty words do not fit on one line of this width.
    edit.resize(260, 400);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    QString paragraph;
    for (int i = 0; i < 30; ++i)
        paragraph += QString("word%1 ").arg(i);
    // This makes three blocks: "short", the long paragraph, and an empty one after the final
    // break. trimmed() removes the blank after the last word.
    const QString text = "short\n" + paragraph.trimmed() + "\n";
    QTextEdit *page = edit.curTextPage();
    page->setPlainText(text);
    QTextDocument *doc = page->document();
    QTextBlock wrapped = doc->findBlockByNumber(1);
    // The layout is computed lazily; asking for the block's rectangle forces it, and the line
    // count can be relied on only after that.
    doc->documentLayout()->blockBoundingRect(wrapped);
    QVERIFY2(wrapped.layout()->lineCount() >= 3, "the paragraph must wrap in this width");

    // Where each displayed line begins before the quote: "> " goes in at exactly these
    // places (the final empty line after the break excepted).
    QList<int> lineStarts;
    // The loop ends before the last block, the empty one that gets no prefix.
    for (QTextBlock block = doc->begin(); block.next().isValid(); block = block.next()) {
        doc->documentLayout()->blockBoundingRect(block);
        // textStart() counts from the start of the block, so the block's position is added. The
        // long paragraph starts at 6, after "short" and its break, and its first line therefore
        // begins at 6 in the text.
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            lineStarts << block.position() + block.layout()->lineAt(i).textStart();
    }
    // One line for "short" and at least three for the paragraph.
    QVERIFY(lineStarts.size() >= 4);
    QString expected = text;
    // Inserting from the end keeps the earlier positions valid. With starts 0 and 6, inserting at
    // 0 first would move the second line to 8 and put its prefix two characters too early.
    for (int i = lineStarts.size() - 1; i >= 0; --i)
        expected.insert(lineStarts.at(i), "> ");

    edit.quote();
    QCOMPARE(page->toPlainText(), expected);
    // Each wrapped line's prefix stands after the blank the line was wrapped at.
    QVERIFY(expected.contains(" > word"));
    doc->undo();
    QCOMPARE(page->toPlainText(), text);
    QVERIFY(!doc->isUndoAvailable());
}

// The text is replaced as an ordinary edit, so the user can undo it, which setPlainText() would
// not allow. Markup in the new text stays literal: "<b>x</b>" arrives with its tags.
void TestTextEdit::fillTextIsOneUndoStep()
{
    TestAppDir dir(false);
    TextEdit edit;
    edit.curTextPage()->setPlainText("line one\nline two");
    QTextDocument *doc = edit.curTextPage()->document();
    doc->setModified(false);

    edit.fillTextEditWithText("-----BEGIN PGP MESSAGE-----\n<b>x</b>\n");
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("-----BEGIN PGP MESSAGE-----\n<b>x</b>\n"));
    QCOMPARE(currentTitle(edit), QString("* untitled1.txt"));
    doc->undo();
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("line one\nline two"));
    // Removing the old text and inserting the new one together make one step, with no empty
    // document in between.
    QVERIFY(!doc->isUndoAvailable());
    QCOMPARE(currentTitle(edit), QString("untitled1.txt"));
    doc->redo();
    QCOMPARE(edit.curTextPage()->toPlainText(), QString("-----BEGIN PGP MESSAGE-----\n<b>x</b>\n"));
}

// Up means the next higher index and down the next lower, both going round: with three tabs, up
// from 2 gives 0 and down from 0 gives 2. A single tab stays at 0 either way.
void TestTextEdit::switchTabsWrapAround_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    QTest::newRow("up from the last") << 3 << 2 << true << 0;
    QTest::newRow("up in the middle") << 3 << 1 << true << 2;
    QTest::newRow("down from the first") << 3 << 0 << false << 2;
    QTest::newRow("down in the middle") << 3 << 1 << false << 0;
    QTest::newRow("up with one tab") << 1 << 0 << true << 0;
    QTest::newRow("down with one tab") << 1 << 0 << false << 0;
}

void TestTextEdit::switchTabsWrapAround()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(bool, up);
    QFETCH(int, expected);
    TestAppDir dir(false);
    TextEdit edit;
    // The editor starts with one tab, so a row with count 1 adds none.
    while (edit.tabCount() < count)
        edit.newTab();
    edit.tabWidget()->setCurrentIndex(current);
    if (up)
        edit.switchTabUp();
    else
        edit.switchTabDown();
    QCOMPARE(edit.tabWidget()->currentIndex(), expected);

    // With no tab at all both do nothing.
    while (edit.tabCount() > 0)
        edit.closeTab();
    // Stepping round by the number of tabs has no meaning when that number is zero, so this case
    // needs its own check.
    edit.switchTabUp();
    edit.switchTabDown();
    QCOMPARE(edit.tabWidget()->currentIndex(), -1);
}

void TestTextEdit::closingChoosesTheNextTab_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("closed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("before the current") << 2 << 0 << "untitled3.txt";
    QTest::newRow("after the current") << 1 << 3 << "untitled2.txt";
    QTest::newRow("the current") << 1 << 1 << "untitled3.txt";
    QTest::newRow("the current, last") << 3 << 3 << "untitled3.txt";
    QTest::newRow("the first, current") << 0 << 0 << "untitled2.txt";
}

void TestTextEdit::closingChoosesTheNextTab()
{
    QFETCH(int, current);
    QFETCH(int, closed);
    QFETCH(QString, expected);
    TestAppDir dir(false);
    TextEdit edit;
    edit.newTab();
    edit.newTab();
    edit.newTab();
    edit.tabWidget()->setCurrentIndex(current);

    DialogAnswerer answers;
    // The close button can hit a tab that is not the current one, which closeTab() cannot.
    clickTabClose(edit, closed);
    // The pages are untouched, so no question about saving is due.
    QCOMPARE(answers.seen().size(), 0);
    QCOMPARE(edit.tabCount(), 3);
    // Index n held untitled(n+1).txt before the click.
    QVERIFY(!tabTitles(edit).contains(QString("untitled%1.txt").arg(closed + 1)));
    QCOMPARE(currentTitle(edit), expected);
}

// Goes through the same commands in three states: a help tab in front, an editor tab in front, and
// no tab. The commands for changing or saving text must find no page to act on in the first and
// last state, while copy and zoom also serve the help page.
void TestTextEdit::helpTabCommands()
{
    TestAppDir dir(false);
    TestAppDir::writeFile(dir.file("help/page.html"),
                          "<html><body><h1>Help</h1><p>Some help text.</p></body></html>");
    TextEdit edit;
    // setPlainText() leaves no undo history and the insertion below adds one step, so " two" is
    // what a stray undo would remove.
    edit.curTextPage()->setPlainText("one");
    edit.curTextPage()->moveCursor(QTextCursor::End);
    edit.curTextPage()->insertPlainText(" two");
    QTextDocument *doc = edit.curTextPage()->document();
    EditorPage *page = edit.curPage();
    // A known content shows later whether cut touched the clipboard.
    QApplication::clipboard()->setText("clip");

    edit.newHelpTab("help", "file:" + dir.file("help/page.html"));
    QCOMPARE(edit.tabCount(), 2);
    QCOMPARE(currentTitle(edit), QString("help"));
    QVERIFY(!edit.curPage());
    QVERIFY(!edit.curTextPage());
    QTextBrowser *browser = edit.curHelpPage();
    QVERIFY(browser);
    QVERIFY(browser->toPlainText().contains("Some help text."));

    // Commands on the text leave both the help page and the editor page alone.
    DialogAnswerer answers;
    // The slots are called by name through the meta-object; invokeMethod() returns false when
    // there is no slot of that name, so a renamed one is noticed here.
    for (const char *slot : {"cut", "paste", "undo", "redo", "selectAll"})
        QVERIFY(QMetaObject::invokeMethod(&edit, slot));
    edit.quote();
    edit.fillTextEditWithText("replaced");
    edit.save();
    // With no text page in front there is nothing to save, and that counts as success, unlike a
    // cancelled dialog.
    QVERIFY(edit.saveAs());
    edit.showModified();
    QCOMPARE(answers.seen().size(), 0);
    QCOMPARE(doc->toPlainText(), QString("one two"));
    // The undo step of the editor page is still there, so the undo above did not reach it from the
    // help tab.
    QVERIFY(doc->isUndoAvailable());
    QCOMPARE(QApplication::clipboard()->text(), QString("clip"));
    QVERIFY(browser->toPlainText().contains("Some help text."));
    QCOMPARE(currentTitle(edit), QString("help"));
    // The keys are tab indexes, and the modified page at 0 is reported although the help tab is
    // current.
    QCOMPARE(edit.unsavedDocuments().keys(), QList<int>{0});

    // Copy and zoom act on the help text.
    browser->selectAll();
    QVERIFY(QMetaObject::invokeMethod(&edit, "copy"));
    QVERIFY(QApplication::clipboard()->text().contains("Some help text."));
    const qreal size = browser->font().pointSizeF();
    QVERIFY(QMetaObject::invokeMethod(&edit, "zoomIn"));
    QCOMPARE(browser->font().pointSizeF(), size + 1);
    QVERIFY(QMetaObject::invokeMethod(&edit, "zoomOut"));
    QVERIFY(QMetaObject::invokeMethod(&edit, "zoomOut"));
    // One step in and two out end one point below the starting size.
    QCOMPARE(browser->font().pointSizeF(), size - 1);

    // Back on the editor page the same commands act on its text.
    edit.switchTabUp();
    // With two tabs, up from index 1 goes round to 0.
    QCOMPARE(edit.curPage(), page);
    QVERIFY(QMetaObject::invokeMethod(&edit, "undo"));
    QCOMPARE(doc->toPlainText(), QString("one"));
    QVERIFY(QMetaObject::invokeMethod(&edit, "redo"));
    QVERIFY(QMetaObject::invokeMethod(&edit, "selectAll"));
    QVERIFY(QMetaObject::invokeMethod(&edit, "copy"));
    // The help text copied before is replaced, so this copy came from the editor page.
    QCOMPARE(QApplication::clipboard()->text(), QString("one two"));
    QVERIFY(QMetaObject::invokeMethod(&edit, "cut"));
    QCOMPARE(doc->toPlainText(), QString());
    QVERIFY(QMetaObject::invokeMethod(&edit, "paste"));
    QVERIFY(QMetaObject::invokeMethod(&edit, "paste"));
    // Cut left the document empty and the text on the clipboard; pasting twice joins the two
    // copies without a break.
    QCOMPARE(doc->toPlainText(), QString("one twoone two"));
    const qreal editSize = edit.curTextPage()->font().pointSizeF();
    QVERIFY(QMetaObject::invokeMethod(&edit, "zoomIn"));
    QCOMPARE(edit.curTextPage()->font().pointSizeF(), editSize + 1);
    // Each page has its own font size; zooming the editor leaves the help page alone.
    QCOMPARE(browser->font().pointSizeF(), size - 1);

    // With no tab nothing happens at all.
    while (edit.tabCount() > 0) {
        // A new answerer for each tab, since the modified editor page asks before closing and the
        // help tab does not.
        DialogAnswerer discard;
        discard.press(QMessageBox::Discard);
        edit.closeTab();
    }
    // Each slot has to cope with the null page that an empty editor returns.
    for (const char *slot : {"cut", "copy", "paste", "undo", "redo", "selectAll", "zoomIn",
                             "zoomOut"})
        QVERIFY(QMetaObject::invokeMethod(&edit, slot));
    edit.quote();
    edit.save();
    QVERIFY(edit.saveAs());
    QCOMPARE(edit.tabCount(), 0);
}

// The dialog is cancelled each time, so nothing is printed; its class name shows that print() got
// as far as asking, for a text page and a help page alike.
void TestTextEdit::printAsksForAPrinter()
{
    TestAppDir dir(false);
    TestAppDir::writeFile(dir.file("help/page.html"), "<p>Printable help.</p>");
    TextEdit edit;
    edit.fillTextEditWithText("Printable text");
    {
        DialogAnswerer answers;
        answers.reject();
        edit.print();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).className, QString("QPrintDialog"));
    }
    edit.newHelpTab("help", "file:" + dir.file("help/page.html"));
    {
        DialogAnswerer answers;
        answers.reject();
        edit.print();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).className, QString("QPrintDialog"));
    }
    {
        DialogAnswerer discard;
        discard.press(QMessageBox::Discard);
        // The help tab is current and closes without a question; the one queued answer is for the
        // modified text page closed after it.
        edit.closeTab();
        edit.closeTab();
    }
    QCOMPARE(edit.tabCount(), 0);
    DialogAnswerer none;
    edit.print();
    QCOMPARE(none.seen().size(), 0);
}

void TestTextEdit::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target");  // "OLD" stands for the file the page came from
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("asked");  // whether to replace the file there: it is not the page's
    // Root writes into any directory whatever its mode; /proc is one where nobody can create
    // a file, so the temporary file beside /proc/version cannot be made.
    QTest::newRow("directory that cannot be written") << "/proc/version" << false << true;
    // No file is there to be replaced, so no question comes before the error.
    QTest::newRow("directory that does not exist") << "DIR/missing/letter.txt" << false << false;
    // The file-size limit makes the writing stop half way, as a full disk does; the old file
    // must survive that.
    QTest::newRow("disk full half way") << "OLD" << true << false;
}

// After a failed save the target and the page's own file are unchanged, no temporary file is left,
// and the page still belongs to old.txt and is still modified. The placeholders of the table are
// replaced first, since the directory is known only here.
void TestTextEdit::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, diskFull);
    QFETCH(bool, asked);
    TestAppDir dir(false);
    const QString old = dir.file("old.txt");
    TestAppDir::writeFile(old, "old text\n");
    if (target == "OLD")
        target = old;
    target.replace("DIR", dir.path());
    const QByteArray before = TestAppDir::readFile(target);

    TextEdit edit;
    edit.loadFile(old);
    QString big;
    // The lines have 23 to 26 characters each, about 103,000 in all, well past the 16384 given to
    // FullDisk, so the writing breaks off in the middle.
    for (int i = 0; i < 4000; ++i)
        big += QString("new line %1 of the text\n").arg(i);
    edit.fillTextEditWithText(big);

    DialogAnswerer answers;
    // For a file that is not the page's own, the question about replacing it comes first and the
    // error second; both boxes are titled "File".
    if (asked)
        answers.press(QMessageBox::Ok);
    answers.press(QMessageBox::Ok);
    // Starts as true, so that the check below can pass only if saveFile() returned false.
    bool saved = true;
    if (diskFull) {
        // Lives in this block only, so that the limit is over before the files are checked.
        FullDisk full(16384);
        saved = edit.saveFile(target);
    } else {
        saved = edit.saveFile(target);
    }
    QVERIFY(!saved);
    QCOMPARE(answers.unexpected(), 0);
    QCOMPARE(answers.titles(), asked ? (QStringList{"File", "File"}) : QStringList{"File"});
    const QString told = answers.seen().last().text;
    QVERIFY2(told.startsWith(QString("Cannot write file %1:\n").arg(target)), qPrintable(told));
    QVERIFY(told.endsWith('.'));
    // The message has to carry the system's reason, not a placeholder for a missing one.
    QVERIFY2(!told.contains("Unknown error"), qPrintable(told));

    QCOMPARE(TestAppDir::readFile(target), before);
    QCOMPARE(TestAppDir::readFile(old), QByteArray("old text\n"));
    // A temporary file left behind would show up in this listing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
    QVERIFY(edit.curTextPage()->document()->isModified());
    QCOMPARE(currentTitle(edit), QString("* old.txt"));
    // A failed save to another place must not move the page there.
    QCOMPARE(edit.curPage()->getFilePath(), old);
}

// Bytes that are valid UTF-8 are read as such; otherwise the whole file is taken as Latin-1, one
// character per byte. In "caf\xe9 gr" the e9 would need continuation bytes but a blank follows, so
// it is read as an accented e.
void TestTextEdit::encodingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac\n")
                           << QString::fromUtf8("caf\u00e9 \u20ac\n");
    QTest::newRow("latin-1") << QByteArray("caf\xe9 gr\xfc\xdf\n")
                             << QString::fromUtf8("caf\u00e9 gr\u00fc\u00df\n");
    // The mark stays in the text as a character of its own, which is how it finds its way back
    // into the file.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfhello\n")
                                     << QChar(0xfeff) + QString("hello\n");
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one.
    QTest::newRow("non-breaking space, utf-8") << QByteArray("a\xc2\xa0" "b\n")
                                               << QString::fromUtf8("a\u00a0b\n");
    QTest::newRow("non-breaking space, latin-1") << QByteArray("a\xa0" "b\xe9\n")
                                                 << QString::fromUtf8("a\u00a0b\u00e9\n");
    QTest::newRow("broken utf-8 sequence") << QByteArray("ab\xe2\x82\n")
                                           << QString::fromLatin1("ab\xe2\x82\n");
    // The sequence is begun correctly and just lacks its last byte. A decoder that waits for more
    // input would not call this an error, so the end of the data needs a check of its own.
    QTest::newRow("utf-8 cut off at the end") << QByteArray("ab\xe2\x82")
                                              << QString::fromLatin1("ab\xe2\x82");
}

// Takes both ways into the editor, loadFile() and the open dialog, because a page from either must
// be written back in the encoding it was read in.
void TestTextEdit::encodingRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextFileCodec::decode(bytes).text, text);

    TestAppDir dir(false);
    const QString path = dir.file("file.txt");
    TestAppDir::writeFile(path, bytes);
    TextEdit edit;
    edit.loadFile(path);
    // toPlainText() turns non-breaking spaces into ordinary ones, which would hide their loss. The
    // raw text keeps them but separates paragraphs with its own character, hence the replacement.
    QCOMPARE(edit.curTextPage()->document()->toRawText().replace(QChar::ParagraphSeparator, '\n'),
             text);
    QVERIFY(!edit.curTextPage()->toPlainText().contains(QChar::ReplacementCharacter));

    // Saving the unchanged text gives back the very same bytes.
    TestAppDir::writeFile(path, "overwritten");
    QVERIFY(edit.saveFile(path));
    // The file was overwritten just before, so these bytes can only come from the save.
    QCOMPARE(TestAppDir::readFile(path), bytes);

    openThroughDialog(edit, {path});
    // The dialog opened the file in a second tab, which is now current and is the one saved next.
    QCOMPARE(edit.tabCount(), 2);
    QVERIFY(edit.saveFile(path));
    QCOMPARE(TestAppDir::readFile(path), bytes);
}

// A lone a3 is not valid UTF-8, so the file is read as Latin-1. The euro sign does not exist
// there, so the whole file changes to UTF-8 and the pound sign grows from one byte to two, c2 a3.
void TestTextEdit::latin1FileWithNewCharactersIsWrittenAsUtf8()
{
    TestAppDir dir(false);
    const QString path = dir.file("old.txt");
    TestAppDir::writeFile(path, "Preis: 5 \xa3\n");
    TextEdit edit;
    edit.loadFile(path);
    QCOMPARE(edit.curTextPage()->toPlainText(), QString::fromUtf8("Preis: 5 \u00a3\n"));
    edit.curTextPage()->moveCursor(QTextCursor::End);
    edit.curTextPage()->insertPlainText(QString::fromUtf8("oder 6 \u20ac\n"));
    QVERIFY(edit.saveFile(path));
    QCOMPARE(TestAppDir::readFile(path), QByteArray("Preis: 5 \xc2\xa3\noder 6 \xe2\x82\xac\n"));

    // Read again in a new tab, the file must now be recognised as UTF-8.
    edit.newTab();
    edit.loadFile(path);
    QCOMPARE(edit.curTextPage()->toPlainText(),
             QString::fromUtf8("Preis: 5 \u00a3\noder 6 \u20ac\n"));
}

void TestTextEdit::savedFileHoldsWhatWasTyped()
{
    TestAppDir dir(false);
    const QString path = dir.file("private.txt");
    TestAppDir::writeFile(path, "old\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    TextEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.loadFile(path);
    QTextEdit *page = edit.curTextPage();
    // With everything selected, the first key typed replaces the old text.
    page->selectAll();
    QTest::keyClicks(page, "one");
    QTest::keyClick(page, Qt::Key_Return);
    QTest::keyClicks(page, "two");
    // Shift and Return break the line inside the paragraph, where Return alone starts a new one;
    // in the file both are a plain line feed.
    QTest::keyClick(page, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(page, "three");
    page->insertPlainText(QString::fromUtf8("\u00a0four \u00e9"));  // not on the test keyboard
    QVERIFY(edit.saveFile(path));
    // The non-breaking space must arrive as c2 a0 and not as a blank.
    QCOMPARE(TestAppDir::readFile(path), QByteArray("one\ntwo\nthree\xc2\xa0" "four \xc3\xa9"));
    // The file replaced on saving keeps its permissions: a private file stays private.
    const QFile::Permissions ownerGroupOther(0x7077);
    // Qt also reports the rights of the current user in separate bits; the mask drops these and
    // compares owner, group and others.
    QCOMPARE(QFile::permissions(path) & ownerGroupOther, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_MAIN(TestTextEdit)
#include "tst_textedit.moc"
