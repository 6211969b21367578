/*
 * Checks the help pages in the source tree and the way the program finds and shows them. The
 * completeness tests parse those pages with factsOf() and compare anchors and links, without an
 * editor. The other tests fill the help folder of a TestAppDir first and then look at the path
 * that AppPaths resolves or at the help tab that opens. A DialogAnswerer placed before the step
 * under test records whether a dialog came up.
 */
#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QRegularExpression>
#include <QDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "DialogAnswerer.h"
#include "app/MainWindow.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "EditorTestUtil.h"
#include "TestAppDir.h"
#include "editor/HelpPage.h"
#include "editor/TextEdit.h"

class TestHelpPages : public QObject
{
    Q_OBJECT

private slots:
    void helpFilesAreComplete_data();
    void helpFilesAreComplete();
    void germanPagesAreComplete_data();
    void germanPagesAreComplete();
    void pageInTheInterfaceLanguage_data();
    void pageInTheInterfaceLanguage();
    void helpOpensInGerman();
    void helpTabsOpenAndCloseWithoutQuestions();
    void fragmentScrollsToTheAnchor();
    void missingPageLeavesTheTabEmpty();
};

namespace {
// The macro has to expand to a string literal, because it is joined with "/help" at compile time.
const QString helpSource = QStringLiteral(SEALPAD_SOURCE_DIR "/help");

// Both lists are in document order; anchors may hold repeats, links do not.
struct PageFacts {
    QStringList anchors;
    QStringList links;  // every href, as written
};

// Lets QTextBrowser parse the page and walks the text fragments of each block, so a test sees the
// anchors and links as Qt understands them, not as a text search would. Callers check that the
// file exists first: a page that cannot be loaded would just give empty lists.
PageFacts factsOf(const QString &path)
{
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(path));
    PageFacts facts;
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            facts.anchors << format.anchorNames();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                facts.links << format.anchorHref();
        }
    }
    // A link whose text changes its format half way is split into several fragments with the same
    // href.
    facts.links.removeDuplicates();
    return facts;
}
}  // namespace

// contentAnchor tells whether the page must have an anchor named "content"; the concepts page need
// not.
void TestHelpPages::helpFilesAreComplete_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("contentAnchor");
    QTest::newRow("docu.html") << "docu.html" << true;
    QTest::newRow("docu_concepts.html") << "docu_concepts.html" << false;
    QTest::newRow("docu_keygen.html") << "docu_keygen.html" << true;
}

void TestHelpPages::helpFilesAreComplete()
{
    QFETCH(QString, page);
    QFETCH(bool, contentAnchor);
    const QString path = helpSource + "/" + page;
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const PageFacts facts = factsOf(path);
    if (contentAnchor)
        QVERIFY2(facts.anchors.contains("content"), qPrintable(facts.anchors.join(' ')));

    // Every link inside the help leads to a page that exists and, with a fragment, to an
    // anchor of that page; each page links to the other two.
    QSet<QString> linkedPages;
    for (const QString &href : facts.links) {
        // Links with another scheme, such as https, lead out of the help and are not followed. A
        // relative link has no scheme and is checked.
        const QUrl url(href);
        if (!url.scheme().isEmpty() && url.scheme() != "file")
            continue;
        // A bare "#content" has an empty path and means the page itself; "docu.html#content" gives
        // the path "docu.html" below the help folder and the fragment "content".
        const QString target = url.path().isEmpty() ? path : helpSource + "/" + url.path();
        QVERIFY2(QFile::exists(target), qPrintable(page + ": " + href));
        // A link of the page to itself gets in here too, but the loop at the end skips the page's
        // own name.
        linkedPages.insert(QFileInfo(target).fileName());
        if (!url.fragment().isEmpty())
            QVERIFY2(factsOf(target).anchors.contains(url.fragment()),
                     qPrintable(page + ": " + href));
    }
    for (const char *other : {"docu.html", "docu_concepts.html", "docu_keygen.html"})
        if (page != other)
            QVERIFY2(linkedPages.contains(other), qPrintable(page + " -> " + other));
}

void TestHelpPages::germanPagesAreComplete_data()
{
    QTest::addColumn<QString>("page");
    // The listing does not descend into subfolders, so it yields the English pages and leaves out
    // help/de. A new English page gets its row without a change here.
    for (const QString &page : QDir(helpSource).entryList({"*.html"}, QDir::Files))
        QTest::newRow(qPrintable(page)) << page;
}

// Every English page has its German translation in help/de, with the same anchors (the program
// opens pages at them), and a German page links only to German pages: its links stay in
// help/de and reach pages and anchors that are there.
void TestHelpPages::germanPagesAreComplete()
{
    QFETCH(QString, page);
    const QString german = helpSource + "/de/" + page;
    QVERIFY2(QFile::exists(german), qPrintable(german));
    const PageFacts english = factsOf(helpSource + "/" + page);
    const PageFacts facts = factsOf(german);
    // Compared in one direction: a German page may have anchors of its own beyond the English
    // ones.
    for (const QString &anchor : english.anchors)
        QVERIFY2(facts.anchors.contains(anchor), qPrintable(page + ": #" + anchor));

    QSet<QString> linkedPages;
    for (const QString &href : facts.links) {
        const QUrl url(href);
        if (!url.scheme().isEmpty() && url.scheme() != "file")
            continue;
        // A link such as "../docu.html" would reach an existing English page and pass the check
        // for existence, so any slash in the path is refused first.
        QVERIFY2(!url.path().contains('/'), qPrintable(page + " leaves the German pages: " + href));
        const QString target = url.path().isEmpty() ? german : helpSource + "/de/" + url.path();
        QVERIFY2(QFile::exists(target), qPrintable(page + ": " + href));
        linkedPages.insert(QFileInfo(target).fileName());
        if (!url.fragment().isEmpty())
            QVERIFY2(factsOf(target).anchors.contains(url.fragment()), qPrintable(page + ": " + href));
    }
    for (const QString &other : QDir(helpSource).entryList({"*.html"}, QDir::Files))
        if (page != other)
            QVERIFY2(linkedPages.contains(other), qPrintable(page + " -> " + other));

    // German through and through, with the program's German words.
    QFile file(german);
    // The words are looked up in the raw HTML, because the html tag and its lang attribute are no
    // part of the text factsOf() walks through.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains("<html lang=\"de\">"));
    QVERIFY(html.contains("Schlüssel"));
    // Without word boundaries this also finds the words inside compounds and plurals, for example
    // "Passwörter".
    QVERIFY(!html.contains(QRegularExpression("passw[oö]rt|kennw[oö]rt", QRegularExpression::CaseInsensitiveOption)));
    // Whole words only, so the "and" in "Handbuch" does not count.
    QVERIFY(!html.contains(QRegularExpression("\\b(the|and|your)\\b")));
}

// A country variant falls back to its language, a language without a help folder to English, and a
// single page missing in German to the English one. The fragment is carried over in each case.
void TestHelpPages::pageInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("opened");  // below APPDIR/help
    QTest::newRow("German") << "de" << "docu.html" << "de/docu.html";
    QTest::newRow("German of Austria") << "de_AT" << "docu.html#content" << "de/docu.html#content";
    QTest::newRow("English") << "en" << "docu.html" << "docu.html";
    QTest::newRow("no help of its own") << "fr_FR" << "docu_keygen.html#content" << "docu_keygen.html#content";
    QTest::newRow("German page missing") << "de" << "docu_concepts.html" << "docu_concepts.html";
}

void TestHelpPages::pageInTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, page);
    QFETCH(QString, opened);
    TestAppDir dir(false);
    TestAppDir::writeFile(dir.file("help/docu.html"), "<p>Help</p>");
    TestAppDir::writeFile(dir.file("help/docu_concepts.html"), "<p>Concepts</p>");
    TestAppDir::writeFile(dir.file("help/docu_keygen.html"), "<p>Keys</p>");
    // The German folder gets docu.html alone; the row "German page missing" depends on
    // docu_concepts.html not being there.
    QDir().mkpath(dir.file("help/de"));
    TestAppDir::writeFile(dir.file("help/de/docu.html"), "<p>Hilfe</p>");
    // A fragment is no part of the file name: "docu.html#content" in de_AT is found as
    // de/docu.html and comes back with "#content" attached.
    QCOMPARE(AppPaths::helpPage(page, language), dir.file("help/" + opened));
}

// The program in German opens its help in German.
void TestHelpPages::helpOpensInGerman()
{
    TestAppDir dir;
    for (const QString &page : QDir(helpSource).entryList({"*.html"}, QDir::Files)) {
        QVERIFY(QFile::copy(helpSource + "/" + page, dir.file("help/" + page)));
        // mkpath() also succeeds when the folder is there already, so it may run for each page.
        QDir().mkpath(dir.file("help/de"));
        QVERIFY(QFile::copy(helpSource + "/de/" + page, dir.file("help/de/" + page)));
    }
    QSettings settings;
    // Both settings are written before the window is built, so that it starts with them.
    Settings::showWizard.write(settings, false);
    Settings::lang.write(settings, "de");
    MainWindow w;
    w.findChild<QAction *>("openHelpAct")->trigger();
    QVERIFY(w.editor()->curHelpPage());
    QCOMPARE(w.editor()->curHelpPage()->source(), QUrl("file:" + dir.file("help/de/docu.html")));
    QVERIFY(w.editor()->curHelpPage()->toPlainText().contains("Willkommen bei sealpad!"));
    // The language changes while the window is open, and the next trigger has to follow the new
    // setting although a German help tab is already there.
    Settings::lang.write(settings, "en");
    w.findChild<QAction *>("openHelpAct")->trigger();
    QVERIFY(w.editor()->curHelpPage()->toPlainText().contains("Welcome to sealpad!"));
}

void TestHelpPages::helpTabsOpenAndCloseWithoutQuestions()
{
    TestAppDir dir(false);
    TestAppDir::writeFile(dir.file("help/docu.html"), "<h1>Help</h1>");
    TextEdit edit;
    const QString path = "file:" + dir.file("help/docu.html");
    edit.newHelpTab("help", path);
    // The same page opened twice gives two tabs; the existing one is not reused.
    edit.newHelpTab("help", path);
    QCOMPARE(tabTitles(edit), (QStringList{"untitled1.txt", "help", "help"}));
    QCOMPARE(edit.tabWidget()->currentIndex(), 2);
    QVERIFY(edit.curHelpPage());
    QVERIFY(edit.curHelpPage()->toPlainText().contains("Help"));
    QVERIFY(edit.curHelpPage()->isReadOnly());
    QVERIFY(!edit.curHelpPage()->openExternalLinks());

    DialogAnswerer answers;
    // This closes the current tab, index 2, which leaves the other help tab at index 1 for the
    // click on its close button.
    edit.closeTab();
    clickTabClose(edit, 1);
    QCOMPARE(answers.seen().size(), 0);
    QCOMPARE(tabTitles(edit), QStringList{"untitled1.txt"});
    QVERIFY(!edit.curHelpPage());
}

void TestHelpPages::fragmentScrollsToTheAnchor()
{
    TestAppDir dir(false);
    QByteArray html = "<html><body>";
    // The 200 paragraphs push the heading far below a view 300 pixels high, so reaching it takes
    // scrolling.
    for (int i = 0; i < 200; ++i)
        html += "<p>Paragraph " + QByteArray::number(i) + "</p>";
    html += "<h2><a name=\"content\"></a>Contents</h2><p>Here.</p>";
    // Text after the heading is needed as well: without it the scroll bar would reach its end
    // before the heading could stand at the top.
    for (int i = 0; i < 50; ++i)
        html += "<p>After " + QByteArray::number(i) + "</p>";
    html += "</body></html>";
    TestAppDir::writeFile(dir.file("help/docu.html"), html);

    TextEdit edit;
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.newHelpTab("help", "file:" + dir.file("help/docu.html"));
    QTextBrowser *plain = edit.curHelpPage();
    edit.newHelpTab("help", "file:" + dir.file("help/docu.html#content"));
    QTextBrowser *anchored = edit.curHelpPage();
    QVERIFY(anchored != plain);
    // The scrolling may happen only once events are processed, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(anchored->verticalScrollBar()->value() > 0);
    // The anchor's heading is at the top of the view.
    const QTextBlock heading = anchored->document()->find("Contents").block();
    // The layout's coordinates and the scroll bar's value both count pixels from the top of the
    // document, so they can be compared directly; 20 pixels are left for margins.
    const qreal top = anchored->document()->documentLayout()->blockBoundingRect(heading).top();
    QVERIFY2(qAbs(anchored->verticalScrollBar()->value() - top) < 20,
             qPrintable(QString("%1 %2").arg(anchored->verticalScrollBar()->value()).arg(top)));
    // From index 2 down to index 1, the tab opened without a fragment.
    edit.switchTabDown();
    // Lets pending events run, so that a late scroll of this page would show in the next check.
    QTest::qWait(0);
    QCOMPARE(plain->verticalScrollBar()->value(), 0);
}

void TestHelpPages::missingPageLeavesTheTabEmpty()
{
    TestAppDir dir(false);
    TextEdit edit;
    DialogAnswerer answers;
    // The tab is opened even though the file is missing, and no message appears: the untitled tab
    // and the empty help tab make two.
    edit.newHelpTab("help", "file:" + dir.file("help/none.html"));
    QCOMPARE(answers.seen().size(), 0);
    QCOMPARE(edit.tabCount(), 2);
    QVERIFY(edit.curHelpPage());
    QVERIFY(edit.curHelpPage()->toPlainText().isEmpty());
}

// QTEST_MAIN supplies the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
