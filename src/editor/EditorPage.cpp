#include "editor/EditorPage.h"

#include <QTextEdit>
#include <QVariant>
#include <QVBoxLayout>

EditorPage::EditorPage(const QString &filePath, QWidget *parent)
    : QWidget(parent), textPage(new QTextEdit(this)), pageLayout(new QVBoxLayout()),
      filePath(filePath)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Pasted or dropped content always arrives as plain text.
    textPage->setAcceptRichText(false);

    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(textPage);
    setLayout(pageLayout);

    textPage->setFocus();
}

void EditorPage::setFilePath(const QString &path)
{
    // Changes the stored path alone; tab title and encoding are set separately.
    filePath = path;
}

void EditorPage::showNotificationWidget(QWidget *widget, const char *className)
{
    widget->setProperty(className, true);
    pageLayout->addWidget(widget);
    // Shown at once, not with the next turn of the event loop (which the operation that made
    // the note may already have run).
    widget->show();
}

void EditorPage::closeNoteByClass(const char *className)
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QVariant key = widget->property(className);
        // The type test keeps out a property of the same name holding, say, a non-empty string,
        // which toBool could turn into true.
        if (key.typeId() == QMetaType::Bool && key.toBool())
            widget->close();
    }
}
