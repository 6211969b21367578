#pragma once

#include <QString>
#include <QWidget>

#include "editor/TextFileCodec.h"

class QTextEdit;
class QVBoxLayout;

// The widget of one editor tab: a plain-text editor, the path of the file its text belongs to
// (empty for an untitled document) and, below the editor, the notification bars other parts of
// the program show about the text. A bar is known by its class key, a dynamic property set to
// true on the bar, so that a new bar of one kind can replace an older one of the same kind.
class EditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit EditorPage(const QString &filePath = QString(), QWidget *parent = nullptr);

    const QString &getFilePath() const { return filePath; }
    QTextEdit *getTextPage() { return textPage; }
    void setFilePath(const QString &filePath);

    // The encoding the file was read in; saving keeps it when the text allows.
    TextFileCodec::Encoding fileEncoding() const { return encoding; }
    void setFileEncoding(TextFileCodec::Encoding fileEncoding) { encoding = fileEncoding; }

    // Marks `widget` with the key `className` and shows it below the text and below every bar
    // shown before it. The page becomes the widget's parent.
    void showNotificationWidget(QWidget *widget, const char *className);
    // Closes every widget in the page, at any depth, that carries the key `className`.
    void closeNoteByClass(const char *className);

private:
    QTextEdit *textPage;
    QVBoxLayout *pageLayout;
    QString filePath;
    TextFileCodec::Encoding encoding = TextFileCodec::Encoding::Utf8;
};
