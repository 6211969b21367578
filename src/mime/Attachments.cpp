/*
 * Lists the attachments of a decrypted message in a table and lets the user save or open the
 * selected one. Both actions start from the selected row and do nothing without one. Saving writes
 * to a path chosen in a dialog; opening first writes the decrypted content into the attachments
 * folder and then hands that file to the desktop. A name taken from the message passes through
 * AttachmentFile::safeName() before it is proposed or written.
 */
#include "mime/Attachments.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "base/AppPaths.h"
#include "base/OutputTarget.h"
#include "base/SettingsKeys.h"
#include "base/StagedFile.h"
#include "mime/AttachmentFile.h"
#include "mime/AttachmentTableModel.h"
#include "mime/MimeContent.h"

Attachments::Attachments(QWidget *parent)
    : QWidget(parent),
      mSaveFileAction(new QAction(QIcon(":filesave.png"), tr("Save File..."), this)),
      mOpenFileAction(new QAction(QIcon(":fileopen.png"), tr("Open"), this)),
      mModel(new AttachmentTableModel(this)),
      mView(new QTableView(this))
{
    mSaveFileAction->setToolTip(tr("Save this file"));
    mOpenFileAction->setToolTip(tr("Open this file"));
    connect(mSaveFileAction, &QAction::triggered, this, &Attachments::saveFile);
    connect(mOpenFileAction, &QAction::triggered, this, &Attachments::openFile);

    mView->setModel(mModel);
    mView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mView->setSelectionMode(QAbstractItemView::SingleSelection);
    mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mView->setFocusPolicy(Qt::NoFocus);
    mView->setAlternatingRowColors(true);
    mView->verticalHeader()->hide();
    mView->setShowGrid(false);
    mView->setColumnWidth(0, 300);
    mView->horizontalHeader()->setStretchLastSection(true);
    connect(mView, &QAbstractItemView::doubleClicked, this, &Attachments::openOnDoubleClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mView);
}

void Attachments::addMimePart(MimePart *part)
{
    // A null PART adds no row. PART is not deleted here, so it stays the caller's.
    if (part)
        mModel->add(*part);
}

void Attachments::setMimeParts(const QList<MimePart> &parts)
{
    mModel->setMimeParts(parts);
}

// The menu borrows the two actions, which belong to this widget and outlive it. It also opens when
// no row is selected; saveFile() and openFile() then return at once.
void Attachments::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(mSaveFileAction);
    menu.addAction(mOpenFileAction);
    menu.exec(event->globalPos());
}

void Attachments::openOnDoubleClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // openFile() takes no index but reads the selection, so the clicked row must be the selected
    // one before it is called.
    mView->selectRow(index.row());
    if (!Settings::openAttachment.read(mSettings)) {
        // A double-click is quickly made: the first one says what opening does.
        const QString name = AttachmentFile::fileName(mModel->getMimePart(index.row()));
        QMessageBox box(QMessageBox::Question, tr("Open Attachment"),
                        tr("Open %1 with the application for its file type?\n\nTo open it, sealpad "
                           "writes the decrypted attachment unencrypted into the attachments folder "
                           "%2. It stays there until it is deleted; sealpad reminds you of it and "
                           "offers to delete it when you quit.\n\nYou are asked this only once; "
                           "\"Open\" in the attachment's context menu opens it without asking.")
                            .arg(name.isEmpty() ? tr("the attachment") : AttachmentFile::safeName(name),
                                 QDir::toNativeSeparators(QDir::cleanPath(AppPaths::attachmentsDir()))),
                        QMessageBox::Cancel, this);
        box.setTextFormat(Qt::PlainText);
        QPushButton *open = box.addButton(tr("Open"), QMessageBox::AcceptRole);
        box.setDefaultButton(open);
        box.exec();
        // Cancel and Escape both end here, before the setting is written, so the next double-click
        // asks again. Only a press on Open stores the consent.
        if (box.clickedButton() != open)
            return;
        Settings::openAttachment.write(mSettings, true);
    }
    openFile();
}

// The row that the actions work on, or -1 when nothing is selected. The view selects whole rows
// and one at a time, so all selected indexes share a row and the first one is enough.
int Attachments::selectedRow() const
{
    const QModelIndexList selected = mView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void Attachments::saveFile()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // getMimePart() returns by value, so what is saved stays the chosen attachment even if
    // setMimeParts() replaces the rows while the dialog is open.
    const MimePart part = mModel->getMimePart(row);
    const QString name = AttachmentFile::fileName(part);
    // The proposal is a bare name, so a name with folders in it cannot point the dialog
    // somewhere the user did not choose.
    saveByteArrayToFile(MimeContent::attachmentData(part),
                        name.isEmpty() ? QString() : AttachmentFile::safeName(name));
}

void Attachments::saveByteArrayToFile(QByteArray data, QString fileName)
{
    // The dialog's own question about overwriting is switched off because OutputTarget::confirm()
    // asks below; the two belong together, or the user would be asked twice or not at all. An
    // empty path means that the dialog was cancelled, and it returns before the path is judged.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save File"), fileName, QString(), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty() || !OutputTarget::judge(path).confirm(this, tr("File")))
        return;
    // An attachment is decrypted plaintext: its owner's alone, as a decrypted file.
    QString reason;
    if (!StagedFile::writeFile(path, StagedFile::Access::Private, data, &reason))
        tellWriteFailure(path, reason);
}

void Attachments::openFile()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const MimePart part = mModel->getMimePart(row);
    const QString name = AttachmentFile::fileName(part);
    // Tested before safeName(), which would turn an empty name into "attachment" and hide that the
    // message gave none. Saving still works for such a part, as the user chooses the name there.
    if (name.isEmpty()) {
        QMessageBox::warning(this, tr("File"),
                             tr("This attachment has no file name, so it cannot be opened. "
                                "Use \"Save File\" to save it under a name of your choice."));
        return;
    }
    // The folder is made or set to its mode by this call, so nothing has to prepare it. Opening an
    // attachment again replaces the file of that name from the time before.
    const AttachmentFile::FolderWrite written = AttachmentFile::writeIntoFolder(
        AppPaths::attachmentsDir(), AttachmentFile::safeName(name), MimeContent::attachmentData(part));
    // Only Written leaves the switch and goes on; the other two tell the user and return, so the
    // desktop is never handed a file whose writing failed.
    switch (written.status) {
    case AttachmentFile::FolderWrite::FolderIsLink:
        QMessageBox::warning(this, tr("File"),
                             tr("The attachments folder %1 is a symbolic link. Attachments are "
                                "written only into a real folder, so that none can land elsewhere "
                                "through the link; nothing was written.\nRemove the link; the "
                                "folder is then created anew.")
                                 .arg(written.path));
        return;
    case AttachmentFile::FolderWrite::Failed:
        tellWriteFailure(written.path, written.reason);
        return;
    case AttachmentFile::FolderWrite::Written:
        break;
    }
    // fromLocalFile() keeps characters such as "#" or "%" in the name as part of the path, where
    // parsing the string as a URL would give them a meaning. When no application starts, the file
    // still stays in the attachments folder.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(written.path)))
        QMessageBox::warning(this, tr("File"),
                             tr("No application could be started to open %1.").arg(written.path));
}

// Shared by saving and opening, so that a failed write reads the same in both.
void Attachments::tellWriteFailure(const QString &path, const QString &reason)
{
    QMessageBox::warning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(path, reason));
}
