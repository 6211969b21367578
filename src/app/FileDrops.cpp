// Files dropped on the main window: each is opened by what it holds, one after the other.
#include "app/FileDrops.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "app/MainWindow.h"
#include "files/FileContent.h"
#include "files/FileEncryptionDialog.h"
#include "keys/transfer/KeyFileWriter.h"
#include "keys/table/KeyList.h"

FileDropFilter::FileDropFilter(QObject *parent) : QObject(parent) {}

// eventFilter() asks this for drags and for drops, so a drag is accepted by the same test that
// later yields the paths. Null data or data without URLs gives an empty list, and a path named
// twice stays in it twice.
QStringList FileDropFilter::localFiles(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

// Returning true ends the event here, before the watched widget can insert the file's name.
// Returning false leaves the event to that widget.
bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (localFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The paths are captured by value, because the drop event and its data are gone when the
        // timer fires. With this as the context, the call is dropped if the filter goes first.
        QTimer::singleShot(0, this, [this, paths] { emit filesDropped(paths); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void MainWindow::openDroppedFiles(const QStringList &paths)
{
    QStringList taken = paths;
    if (taken.size() > maxDroppedFiles) {
        QMessageBox::information(this, tr("Dropped Files"),
                                 tr("Only the first %1 of the %2 dropped files are opened.")
                                     .arg(maxDroppedFiles)
                                     .arg(paths.size()));
        taken = paths.mid(0, maxDroppedFiles);
    }
    // Each dialog runs modally: the next file comes when the previous one is done with.
    for (const QString &path : qAsConst(taken)) {
        // A folder is sorted out before the read below, since it has no leading bytes to tell its
        // kind by.
        if (QFileInfo(path).isDir()) {
            openFileDialog(FileEncryptionDialog::ActionEncryptFolder, path);
            continue;
        }
        QByteArray head;
        QString reason;
        // An unreadable file is reported and skipped, and the loop goes on with the rest.
        if (!FileContent::readHead(path, &head, &reason)) {
            QMessageBox::warning(this, tr("File"), tr("Cannot read file %1:\n%2.").arg(path, reason));
            continue;
        }
        switch (FileContent::kindOf(head)) {
        case FileContent::Kind::KeyBlock: {
            // Asked as on the key table: a key file, secret keys among them, is not taken in
            // unless the user wants it.
            if (!KeyList::confirmImport(
                    this, tr("You've dropped the key file %1.\nsealpad will now try to import the keys in it.")
                              .arg(path)))
                break;
            // The break after a declined import leaves the switch only, so the next dropped file
            // still gets its turn.
            QByteArray keys;
            if (readKeyFile(path, &keys, this))
                mKeyList->importKeys(keys);
            break;
        }
        case FileContent::Kind::Message:
            openFileDialog(FileEncryptionDialog::ActionDecrypt, path);
            break;
        case FileContent::Kind::Signature:
            openFileDialog(FileEncryptionDialog::ActionVerify, path);
            break;
        case FileContent::Kind::Other:
            openFileDialog(FileEncryptionDialog::ActionEncrypt, path);
            break;
        }
    }
}

// Serves the dropped files as well as the file commands of the menus. exec() returns once the
// dialog is closed, and the status bar then names the recipients if the dialog reports any.
void MainWindow::openFileDialog(FileEncryptionDialog::DialogAction action, const QString &path)
{
    FileEncryptionDialog dialog(mCtx, mKeyList->getChecked(), this, action, path);
    dialog.exec();
    if (!dialog.encryptedFor().isEmpty())
        setStatusBarText(dialog.encryptedFor());
}
