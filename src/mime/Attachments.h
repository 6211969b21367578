#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QWidget>

#include "mime/Mime.h"

class AttachmentTableModel;
class QAction;
class QContextMenuEvent;
class QModelIndex;
class QTableView;

// The attachments of a decrypted PGP/MIME message, listed with name and type. Through the
// context menu the user saves one anywhere ("Save File...") or writes it into the application's
// attachments folder and opens it with the desktop's default application ("Open"). A
// double-click opens it too; the first time, a question says what opening does, and its answer
// "Open" is kept ("mime/openAttachment"), so that later double-clicks open at once.
//
// Opening never writes outside the attachments folder: the file is named by the last component
// of the attachment's name without control characters and leading dots ("attachment" when
// nothing usable is left). The folder is kept private (mode 0700) and its files are written with
// mode 0600; a folder that is a symbolic link is refused, and a link at the file's name is
// replaced, never followed (AttachmentFile::writeIntoFolder). A saved attachment is plaintext
// as a decrypted file is: mode 0600, and the user is asked before anything at the chosen name
// is replaced, a link there replaced itself, never followed (OutputTarget, StagedFile). Every
// file, saved or opened, is written through a temporary file that replaces the target only
// when complete. Opened files stay unencrypted; the main window reminds the user of them.
class Attachments : public QWidget
{
    Q_OBJECT

public:
    explicit Attachments(QWidget *parent = nullptr);

    void addMimePart(MimePart *part);
    // Lists exactly `parts` (none: an empty list).
    void setMimeParts(const QList<MimePart> &parts);
    // Asks where to save `data`, proposing `fileName`, and writes it there.
    void saveByteArrayToFile(QByteArray data, QString fileName);

    AttachmentTableModel *model() const { return mModel; }
    QTableView *view() const { return mView; }
    QAction *saveFileAction() const { return mSaveFileAction; }
    QAction *openFileAction() const { return mOpenFileAction; }

public slots:
    void saveFile();
    void openFile();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void openOnDoubleClick(const QModelIndex &index);

private:
    // The row of the first selected index, or -1.
    int selectedRow() const;
    // "Cannot write file PATH:\nREASON." in a warning box.
    void tellWriteFailure(const QString &path, const QString &reason);

    QAction *mSaveFileAction;
    QAction *mOpenFileAction;
    AttachmentTableModel *mModel;
    QTableView *mView;
    QSettings mSettings;
};
