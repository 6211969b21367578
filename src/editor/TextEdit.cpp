#include "editor/TextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "base/OutputTarget.h"
#include "base/StagedFile.h"
#include "editor/EditorPage.h"
#include "editor/HelpPage.h"
#include "editor/QuitDialog.h"

namespace {
const QString kModifiedPrefix = QStringLiteral("* ");

// A warning whose text names a file: shown as plain text, so that a file name holding markup
// shows as typed.
void plainWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
}  // namespace

QString TextEdit::documentText(const QTextEdit *edit)
{
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

TextEdit::TextEdit(QWidget *parent) : QWidget(parent), tabs(new QTabWidget(this))
{
    tabs->setMovable(true);
    tabs->setTabsClosable(true);
    tabs->setDocumentMode(true);

    auto *layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs);
    setLayout(layout);
    setAcceptDrops(false);

    connect(tabs, &QTabWidget::tabCloseRequested, this, &TextEdit::removeTab);
    newTab();
}

int TextEdit::tabCount() const
{
    return tabs->count();
}

EditorPage *TextEdit::curPage() const
{
    return qobject_cast<EditorPage *>(tabs->currentWidget());
}

QTextEdit *TextEdit::curTextPage() const
{
    EditorPage *page = curPage();
    return page ? page->getTextPage() : nullptr;
}

QTextBrowser *TextEdit::curHelpPage() const
{
    auto *page = qobject_cast<HelpPage *>(tabs->currentWidget());
    return page ? page->getBrowser() : nullptr;
}

QString TextEdit::strippedName(const QString &fullFileName)
{
    return fullFileName.mid(fullFileName.lastIndexOf(QLatin1Char('/')) + 1);
}

void TextEdit::addPage(EditorPage *page, const QString &title)
{
    tabs->setCurrentIndex(tabs->addTab(page, title));
    page->getTextPage()->setFocus();
    connect(page->getTextPage()->document(), &QTextDocument::modificationChanged, this,
            &TextEdit::showModified);
    emit pageAdded(page);
}

void TextEdit::newTab()
{
    ++untitledCounter;
    const QString title = tr("untitled") + QString::number(untitledCounter) + ".txt";
    addPage(new EditorPage(QString(), this), title);
}

void TextEdit::showModified()
{
    QTextEdit *edit = curTextPage();
    if (!edit)
        return;
    const int index = tabs->currentIndex();
    QString title = tabs->tabText(index);
    const bool marked = title.startsWith(kModifiedPrefix);
    if (edit->document()->isModified()) {
        if (!marked)
            title.prepend(kModifiedPrefix);
    } else if (marked) {
        title.remove(0, kModifiedPrefix.size());
    }
    tabs->setTabText(index, title);
}

bool TextEdit::readTextFile(const QString &fileName, TextFileCodec::Decoded *decoded)
{
    QFile file(fileName);
    QByteArray bytes;
    bool ok = file.open(QFile::ReadOnly | QFile::Text);
    if (ok) {
        WaitCursor wait;
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        plainWarning(this, tr("Application"),
                     tr("Cannot read file %1:\n%2.").arg(fileName, file.errorString()));
        return false;
    }
    *decoded = TextFileCodec::decode(bytes);
    return true;
}

void TextEdit::open()
{
    const QStringList fileNames =
        QFileDialog::getOpenFileNames(this, tr("Open file"), QDir::currentPath());
    for (const QString &fileName : fileNames) {
        if (fileName.isEmpty())
            continue;
        TextFileCodec::Decoded decoded;
        if (!readTextFile(fileName, &decoded))
            continue;
        auto *page = new EditorPage(fileName, this);
        page->getTextPage()->setPlainText(decoded.text);
        page->setFileEncoding(decoded.encoding);
        page->getTextPage()->document()->setModified(false);
        addPage(page, strippedName(fileName));
    }
}

void TextEdit::loadFile(const QString &fileName)
{
    EditorPage *page = curPage();
    if (!page)
        return;
    TextFileCodec::Decoded decoded;
    if (!readTextFile(fileName, &decoded))
        return;
    page->getTextPage()->setPlainText(decoded.text);
    page->getTextPage()->document()->setModified(false);
    page->setFileEncoding(decoded.encoding);
    page->setFilePath(fileName);
    tabs->setTabText(tabs->currentIndex(), strippedName(fileName));
}

bool TextEdit::saveFile(const QString &fileName)
{
    EditorPage *page = curPage();
    if (fileName.isEmpty() || !page)
        return false;

    // The page's own file is saved over without a question; anything else at the name (a file
    // chosen in the save dialog, a link, the page's file replaced by a link) only after one.
    const OutputTarget target = OutputTarget::judge(fileName);
    const bool ownFile = target.kind() == OutputTarget::Kind::File && fileName == page->getFilePath();
    if (!ownFile && !target.confirm(this, tr("File")))
        return false;

    // The text goes to a temporary file beside the target, which replaces the target only once
    // everything is written: a failure half way (full disk, removed drive) leaves the old file
    // as it was.
    TextFileCodec::Encoding encoding = page->fileEncoding();
    QString reason;
    bool ok = false;
    {
        WaitCursor wait;
        const QByteArray bytes =
            TextFileCodec::encode(documentText(page->getTextPage()), page->fileEncoding(), &encoding);
        ok = StagedFile::writeFile(fileName, StagedFile::Access::Shared, bytes, &reason);
    }
    if (!ok) {
        plainWarning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(fileName, reason));
        return false;
    }

    page->getTextPage()->document()->setModified(false);
    tabs->setTabText(tabs->currentIndex(), strippedName(fileName));
    page->setFilePath(fileName);
    page->setFileEncoding(encoding);
    return true;
}

void TextEdit::save()
{
    EditorPage *page = curPage();
    if (!page)
        return;
    if (page->getFilePath().isEmpty())
        saveAs();
    else
        saveFile(page->getFilePath());
}

bool TextEdit::saveAs()
{
    EditorPage *page = curPage();
    if (!page)
        return true;
    QString proposal = page->getFilePath();
    if (proposal.isEmpty()) {
        proposal = tabs->tabText(tabs->currentIndex());
        if (proposal.startsWith(kModifiedPrefix))
            proposal.remove(0, kModifiedPrefix.size());
    }
    // saveFile() asks before replacing anything, a link too.
    return saveFile(QFileDialog::getSaveFileName(this, tr("Save file"), proposal, QString(), nullptr,
                                                 QFileDialog::DontConfirmOverwrite));
}

void TextEdit::print()
{
    if (tabs->count() == 0)
        return;
    QTextDocument *document = nullptr;
    if (QTextEdit *edit = curTextPage())
        document = edit->document();
    else if (QTextBrowser *browser = curHelpPage())
        document = browser->document();
    if (!document)
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        document->print(&printer);
}

void TextEdit::quote()
{
    QTextEdit *edit = curTextPage();
    if (!edit)
        return;
    // Every line as the editor shows it gets "> ", also each displayed line of a wrapped
    // paragraph, inserted where that line begins; a final empty line after a trailing line
    // break gets none, an empty document becomes "> ". The line starts are all taken from the
    // layout before the first insertion (an insertion rewraps its paragraph, and a prefix
    // placed by a layout that changes underway can slip to the end of the line above); they
    // are then filled in from the back, as one undo step.
    QTextDocument *doc = edit->document();
    QAbstractTextDocumentLayout *docLayout = doc->documentLayout();
    const int end = doc->characterCount() - 1;
    QList<int> lineStarts;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        docLayout->blockBoundingRect(block);  // lays the paragraph out if it is not yet
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            lineStarts << block.position();
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i)
            lineStarts << block.position() + layout->lineAt(i).textStart();
    }

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (auto it = lineStarts.crbegin(); it != lineStarts.crend(); ++it) {
        if (*it != 0 && *it >= end)
            continue;
        cursor.setPosition(*it);
        cursor.insertText(QStringLiteral("> "));
    }
    if (lineStarts.isEmpty() || lineStarts.first() != 0) {
        cursor.setPosition(0);
        cursor.insertText(QStringLiteral("> "));
    }
    cursor.endEditBlock();
}

void TextEdit::fillTextEditWithText(QString text)
{
    QTextEdit *edit = curTextPage();
    if (!edit)
        return;
    // Replacing the text of a laid-out document makes the layout redo the whole changed range
    // at once, which grows faster than the number of lines (500,000 short lines 7 s, a million
    // more than 4 minutes). Without a page size the document is not laid out while it changes;
    // giving the size back lays it out anew the way a freshly set text is, the visible part
    // first and the rest in steps (a million lines in 11 s). The edit stays one undoable step.
    QTextDocument *document = edit->document();
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    document->setPageSize(pageSize);
}

void TextEdit::switchTabUp()
{
    const int count = tabs->count();
    if (count < 2)
        return;
    tabs->setCurrentIndex((tabs->currentIndex() + 1) % count);
}

void TextEdit::switchTabDown()
{
    const int count = tabs->count();
    if (count < 2)
        return;
    tabs->setCurrentIndex((tabs->currentIndex() + count - 1) % count);
}

void TextEdit::removeTab(int index)
{
    if (tabs->count() == 0)
        return;
    const int last = tabs->currentIndex();
    tabs->setCurrentIndex(index);
    if (!maybeSaveCurrentTab(true))
        return;
    QWidget *page = tabs->widget(index);
    tabs->removeTab(index);
    if (page)
        page->deleteLater();
    if (index < last)
        tabs->setCurrentIndex(last - 1);
    else
        tabs->setCurrentIndex(last);
}

void TextEdit::closeTab()
{
    removeTab(tabs->currentIndex());
    if (QTextEdit *edit = curTextPage())
        edit->setFocus();
}

void TextEdit::newHelpTab(QString title, QString path)
{
    auto *page = new HelpPage(path, this);
    tabs->setCurrentIndex(tabs->addTab(page, title));
}

void TextEdit::cut()
{
    if (QTextEdit *edit = curTextPage())
        edit->cut();
}

void TextEdit::copy()
{
    if (QTextEdit *edit = curTextPage())
        edit->copy();
    else if (QTextBrowser *browser = curHelpPage())
        browser->copy();
}

void TextEdit::paste()
{
    if (QTextEdit *edit = curTextPage())
        edit->paste();
}

void TextEdit::undo()
{
    if (QTextEdit *edit = curTextPage())
        edit->undo();
}

void TextEdit::redo()
{
    if (QTextEdit *edit = curTextPage())
        edit->redo();
}

void TextEdit::selectAll()
{
    if (QTextEdit *edit = curTextPage())
        edit->selectAll();
}

QTextEdit *TextEdit::curZoomTarget() const
{
    if (QTextEdit *edit = curTextPage())
        return edit;
    return curHelpPage();
}

void TextEdit::zoomIn()
{
    if (QTextEdit *edit = curZoomTarget())
        edit->zoomIn();
}

void TextEdit::zoomOut()
{
    if (QTextEdit *edit = curZoomTarget())
        edit->zoomOut();
}

QHash<int, QString> TextEdit::unsavedDocuments() const
{
    QHash<int, QString> unsaved;
    for (int i = 0; i < tabs->count(); ++i) {
        auto *page = qobject_cast<EditorPage *>(tabs->widget(i));
        if (page && page->getTextPage()->document()->isModified())
            unsaved.insert(i, tabs->tabText(i).mid(kModifiedPrefix.size()));
    }
    return unsaved;
}

bool TextEdit::maybeSaveCurrentTab(bool ask)
{
    EditorPage *page = curPage();
    if (!page || !page->getTextPage()->document()->isModified())
        return true;
    const QString name = tabs->tabText(tabs->currentIndex()).mid(kModifiedPrefix.size());
    const QString path = page->getFilePath();
    if (ask) {
        const QMessageBox::StandardButton answer = QMessageBox::warning(
            this, tr("Unsaved document"),
            // A file name is anybody's text: it is shown as typed, not read as markup.
            tr("<h3>The document \"%1\" has been modified.<br/>Do you want to save your "
               "changes?</h3>")
                    .arg(name.toHtmlEscaped())
                + tr("<b>Note:</b> If you don't save this file, all changes are lost.<br/>"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Discard)
            return true;
        if (answer != QMessageBox::Save)
            return false;
    }
    if (path.isEmpty())
        return saveAs();
    return saveFile(path);
}

bool TextEdit::maybeSaveAnyTab()
{
    const QHash<int, QString> unsaved = unsavedDocuments();
    if (unsaved.isEmpty())
        return true;
    if (unsaved.size() == 1) {
        tabs->setCurrentIndex(unsaved.constBegin().key());
        return maybeSaveCurrentTab(true);
    }
    QuitDialog dialog(this, unsaved);
    if (dialog.exec() == QDialog::Accepted) {
        bool allSaved = true;
        const QList<int> ids = dialog.getTabIdsToSave();
        for (int index : ids) {
            tabs->setCurrentIndex(index);
            if (!maybeSaveCurrentTab(false))
                allSaved = false;
        }
        return allSaved;
    }
    return dialog.isDiscarded();
}
