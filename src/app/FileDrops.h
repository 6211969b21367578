#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;

// Takes the drags of local files that reach the widgets it watches (the main window and the
// editor's pages), so that a file dropped there is opened by what it holds instead of being
// inserted as its name into the text. Drags without a local file (text, a web link) pass on to
// the widget as before; a key table, not watched, keeps its own drops.
//
// filesDropped() comes after the drop has ended, from the event loop: the program that
// dragged is not kept waiting while the dialogs for the files run.
class FileDropFilter : public QObject
{
    Q_OBJECT

public:
    explicit FileDropFilter(QObject *parent = nullptr);

    // The local files a drag carries, in its order; empty when it carries none.
    static QStringList localFiles(const QMimeData *mime);

signals:
    void filesDropped(QStringList paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
