#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include "editor/TextFileCodec.h"

class EditorPage;
class QTabWidget;
class QTextBrowser;
class QTextEdit;

// The tabbed editor, the main window's central widget. Its tabs hold text documents
// (EditorPage) and read-only help pages (HelpPage). Untitled documents are numbered
// untitled1.txt, untitled2.txt, ... and the number never goes back; a tab's title carries the
// prefix "* " exactly while its document has unsaved changes.
class TextEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TextEdit(QWidget *parent = nullptr);

    int tabCount() const;
    // The tab widget itself (the main window follows its currentChanged(int)).
    QTabWidget *tabWidget() const { return tabs; }

    // The text editor of the current editor page; null when the current tab is a help page or
    // there is no tab.
    QTextEdit *curTextPage() const;
    // The browser of the current help page; null otherwise.
    QTextBrowser *curHelpPage() const;

    // Loads a file into the current editor page, replacing its text.
    void loadFile(const QString &fileName);
    // Writes the current editor page to `fileName` (atomically: the old file stays as it was
    // if anything goes wrong). False for an empty name or a failure.
    bool saveFile(const QString &fileName);
    // The text of a page as it is saved, encrypted, signed and verified. The document's
    // plain-text view turns non-breaking spaces into ordinary ones; the raw text keeps every
    // character, with the separators between paragraphs and the line breaks typed with
    // Shift+Return written as line breaks.
    static QString documentText(const QTextEdit *edit);
    // The file-name part of a path.
    static QString strippedName(const QString &fullFileName);

    // The tabs whose documents have unsaved changes: tab index -> document name. Help tabs are
    // never in it.
    QHash<int, QString> unsavedDocuments() const;
    // True when the current tab may be closed: nothing to save, saved, or discarded. With
    // `ask`, the user is asked first; without, the document is saved.
    bool maybeSaveCurrentTab(bool ask);
    // True when the program may close: every unsaved document was saved or discarded.
    bool maybeSaveAnyTab();

public slots:
    void newTab();
    void open();
    void save();
    bool saveAs();
    void print();
    void quote();
    void fillTextEditWithText(QString text);
    void showModified();
    void closeTab();
    void switchTabUp();
    void switchTabDown();
    EditorPage *curPage() const;
    void newHelpTab(QString title, QString path);
    // Clipboard, undo, zoom and selection of the current tab (help tabs take copy, zoom and
    // select all only).
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    void zoomIn();
    void zoomOut();
    void selectAll();

signals:
    // A document tab was added (a new one, or one for a file opened).
    void pageAdded(EditorPage *page);

private slots:
    void removeTab(int index);

private:
    // Reads a whole text file; shows the read-failure warning and returns false on failure.
    bool readTextFile(const QString &fileName, TextFileCodec::Decoded *decoded);
    void addPage(EditorPage *page, const QString &title);
    QTextEdit *curZoomTarget() const;

    QTabWidget *tabs;
    int untitledCounter = 0;
};
