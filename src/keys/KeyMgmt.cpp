#include "keys/KeyMgmt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>

#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/KeyDetailsDialog.h"
#include "keys/KeyFileName.h"
#include "keys/KeyFileWriter.h"
#include "keys/KeyGenDialog.h"
#include "keys/KeyImportDetailDialog.h"
#include "keys/KeyList.h"
#include "keys/KeyServerImportDialog.h"
#include "keys/UserIdDialogs.h"

KeyMgmt::KeyMgmt(GpgME::GpgContext *ctx, QWidget *parent) : QMainWindow(parent), mCtx(ctx)
{
    mKeyList = new KeyList(mCtx, this);
    mKeyList->setColumnWidth(2, 250);
    mKeyList->setColumnWidth(3, 250);
    setCentralWidget(mKeyList);

    createActions();
    createMenus();
    createToolBars();

    QSettings settings;
    settings.sync();
    setIconSize(Settings::toolbarIconSizeReapplied.read(settings));
    setToolButtonStyle(Qt::ToolButtonStyle(Settings::toolbarIconStyle.read(settings)));

    restoreState(Settings::keymgmtWindowState.read(settings));

    if (Settings::windowSave.read(settings)) {
        // The stored geometry may come from another machine or be written by hand.
        const QRect geometry = Settings::windowGeometry(settings, Settings::keymgmtPos, Settings::keymgmtSize);
        resize(geometry.size());
        move(geometry.topLeft());
    } else {
        resize(QSize(800, 400));
    }

    setWindowTitle(tr("Keymanagement"));
    mKeyList->addMenuAction(deleteSelectedKeysAct);
    mKeyList->addMenuAction(showKeyDetailsAct);
    for (QAction *action : {addUserIdAct, revokeUserIdAct, setPrimaryUserIdAct, addSubkeyAct})
        mKeyList->addMenuAction(action);
}

void KeyMgmt::createActions()
{
    closeAct = new QAction(tr("&Close Key Management"), this);
    closeAct->setShortcut(QKeySequence(tr("Ctrl+W")));
    closeAct->setIcon(QIcon(":exit.png"));
    closeAct->setToolTip(tr("Close Key Management"));
    connect(closeAct, &QAction::triggered, this, &QWidget::close);

    // The program's quit key works here as in the main window: every window is asked to close,
    // and a main window that keeps an unsaved document open stops the quitting.
    quitAct = new QAction(this);
    quitAct->setShortcut(QKeySequence(tr("Ctrl+Q")));
    connect(quitAct, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    addAction(quitAct);

    importKeyFromFileAct = new QAction(tr("&File"), this);
    importKeyFromFileAct->setIcon(QIcon(":import_key_from_file.png"));
    importKeyFromFileAct->setToolTip(tr("Import New Key From File"));
    connect(importKeyFromFileAct, &QAction::triggered, this, &KeyMgmt::importKeyFromFile);

    importKeyFromClipboardAct = new QAction(tr("&Clipboard"), this);
    importKeyFromClipboardAct->setIcon(QIcon(":import_key_from_clipboard.png"));
    importKeyFromClipboardAct->setToolTip(tr("Import New Key From Clipboard"));
    connect(importKeyFromClipboardAct, &QAction::triggered, this, &KeyMgmt::importKeyFromClipboard);

    importKeyFromKeyServerAct = new QAction(tr("&Keyserver"), this);
    importKeyFromKeyServerAct->setIcon(QIcon(":import_key_from_server.png"));
    importKeyFromKeyServerAct->setToolTip(tr("Import New Key From Keyserver"));
    connect(importKeyFromKeyServerAct, &QAction::triggered, this, &KeyMgmt::importKeyFromKeyServer);

    exportKeyToClipboardAct = new QAction(tr("Export To &Clipboard"), this);
    exportKeyToClipboardAct->setIcon(QIcon(":export_key_to_clipboard.png"));
    exportKeyToClipboardAct->setToolTip(tr("Export Selected Key(s) To Clipboard"));
    connect(exportKeyToClipboardAct, &QAction::triggered, this, &KeyMgmt::exportKeyToClipboard);

    exportKeyToFileAct = new QAction(tr("Export To &File"), this);
    exportKeyToFileAct->setIcon(QIcon(":export_key_to_file.png"));
    exportKeyToFileAct->setToolTip(tr("Export Selected Key(s) To File"));
    connect(exportKeyToFileAct, &QAction::triggered, this, &KeyMgmt::exportKeyToFile);

    deleteSelectedKeysAct = new QAction(tr("Delete Selected Key(s)"), this);
    deleteSelectedKeysAct->setToolTip(tr("Delete the Selected keys"));
    connect(deleteSelectedKeysAct, &QAction::triggered, this, &KeyMgmt::deleteSelectedKeys);

    deleteCheckedKeysAct = new QAction(tr("Delete Checked Key(s)"), this);
    deleteCheckedKeysAct->setToolTip(tr("Delete the Checked keys"));
    deleteCheckedKeysAct->setIcon(QIcon(":button_cancel.png"));
    connect(deleteCheckedKeysAct, &QAction::triggered, this, &KeyMgmt::deleteCheckedKeys);

    generateKeyDialogAct = new QAction(tr("Generate Key"), this);
    generateKeyDialogAct->setToolTip(tr("Generate New Key"));
    generateKeyDialogAct->setIcon(QIcon(":key_generate.png"));
    connect(generateKeyDialogAct, &QAction::triggered, this, &KeyMgmt::generateKeyDialog);

    showKeyDetailsAct = new QAction(tr("Show Keydetails"), this);
    showKeyDetailsAct->setToolTip(tr("Show Details for this Key"));
    connect(showKeyDetailsAct, &QAction::triggered, this, &KeyMgmt::showKeyDetails);

    addUserIdAct = new QAction(tr("Add User ID..."), this);
    addUserIdAct->setToolTip(tr("Add a name or e-mail address to your selected key"));
    connect(addUserIdAct, &QAction::triggered, this, &KeyMgmt::addUserId);
    revokeUserIdAct = new QAction(tr("Revoke User ID..."), this);
    revokeUserIdAct->setToolTip(tr("Mark a user ID of your selected key as no longer used"));
    connect(revokeUserIdAct, &QAction::triggered, this, &KeyMgmt::revokeUserId);
    setPrimaryUserIdAct = new QAction(tr("Set as Primary User ID"), this);
    setPrimaryUserIdAct->setToolTip(tr("Choose the user ID your selected key is shown with"));
    connect(setPrimaryUserIdAct, &QAction::triggered, this, &KeyMgmt::setPrimaryUserId);
    addSubkeyAct = new QAction(tr("Add Subkey..."), this);
    addSubkeyAct->setToolTip(tr("Add a key for signing, encryption or authentication to your selected key"));
    connect(addSubkeyAct, &QAction::triggered, this, &KeyMgmt::addSubkey);
}

void KeyMgmt::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(closeAct);

    keyMenu = menuBar()->addMenu(tr("&Key"));
    importKeyMenu = keyMenu->addMenu(tr("&Import Key From..."));
    importKeyMenu->addAction(importKeyFromFileAct);
    importKeyMenu->addAction(importKeyFromClipboardAct);
    importKeyMenu->addAction(importKeyFromKeyServerAct);

    keyMenu->addAction(exportKeyToFileAct);
    keyMenu->addAction(exportKeyToClipboardAct);
    keyMenu->addSeparator();
    keyMenu->addAction(deleteCheckedKeysAct);
    keyMenu->addAction(generateKeyDialogAct);

    keyMenu->addSeparator();
    for (QAction *action : {addUserIdAct, revokeUserIdAct, setPrimaryUserIdAct, addSubkeyAct})
        keyMenu->addAction(action);
}

void KeyMgmt::createToolBars()
{
    keyToolBar = addToolBar(tr("Key"));
    keyToolBar->setObjectName("keytoolbar");

    auto *toolButton = new QToolButton(this);
    toolButton->setMenu(importKeyMenu);
    toolButton->setPopupMode(QToolButton::InstantPopup);
    toolButton->setIcon(QIcon(":key_import.png"));
    toolButton->setText(tr("Import key from"));
    toolButton->setToolTip(tr("Import key"));
    toolButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    keyToolBar->addWidget(toolButton);

    keyToolBar->addSeparator();
    keyToolBar->addAction(deleteCheckedKeysAct);
    keyToolBar->addSeparator();
    keyToolBar->addAction(exportKeyToFileAct);
    keyToolBar->addAction(exportKeyToClipboardAct);
}

void KeyMgmt::importKeyFromFile()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open Key"), QString(),
        tr("Key Files") + " (*.asc *.txt);;" + tr("Keyring files") + " (*.gpg);;All Files (*)");
    if (fileName.isNull())
        return;
    QByteArray inBuffer;
    if (!readKeyFile(fileName, &inBuffer, this))
        return;
    importKeys(inBuffer);
}

void KeyMgmt::importKeyFromClipboard()
{
    QClipboard *cb = QApplication::clipboard();
    importKeys(cb->text(QClipboard::Clipboard).toLatin1());
}

void KeyMgmt::importKeyFromKeyServer()
{
    // Modal, shown from here; a new one for each command.
    importDialog = new KeyServerImportDialog(mCtx, mKeyList, this);
    importDialog->show();
}

void KeyMgmt::importKeys(QByteArray inBuffer)
{
    GpgImportInformation result = mCtx->importKey(std::move(inBuffer));
    KeyImportDetailDialog report(mCtx, result, this);
}

void KeyMgmt::exportKeyToClipboard()
{
    QByteArray keyArray;
    QStringList checked = mKeyList->getChecked();
    if (!mCtx->exportKeys(&checked, &keyArray))
        return;
    QClipboard *cb = QApplication::clipboard();
    cb->setText(QString::fromLatin1(keyArray.constData()));
}

void KeyMgmt::exportKeyToFile()
{
    QByteArray keyArray;
    QStringList checked = mKeyList->getChecked();
    if (!mCtx->exportKeys(&checked, &keyArray))
        return;

    const QString proposed = proposedKeyFileName(mCtx, checked.first(), "_pub.asc");
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Export Key To File"), proposed, tr("Key Files") + " (*.asc *.txt);;All Files (*)");
    if (fileName.isEmpty())
        return;
    QString reason;
    bool opened = false;
    if (!writeKeyFile(fileName, keyArray, false, &reason, &opened)) {
        QMessageBox box(QMessageBox::Critical, tr("Export Key To File"),
                        (opened ? tr("Cannot write file %1:\n%2.") : tr("Cannot open file %1:\n%2."))
                            .arg(fileName, reason),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    emit statusBarChanged(tr("key(s) exported"));
}

void KeyMgmt::deleteSelectedKeys()
{
    QStringList ids = mKeyList->getSelected();
    deleteKeysWithWarning(&ids);
}

void KeyMgmt::deleteCheckedKeys()
{
    QStringList ids = mKeyList->getChecked();
    deleteKeysWithWarning(&ids);
}

void KeyMgmt::deleteKeysWithWarning(QStringList *uidList)
{
    if (uidList->isEmpty())
        return;

    // User ids come from other people's keys: they are shown as typed, never read as markup.
    QString keynames;
    for (const QString &id : *uidList) {
        GpgME::KeyRef key(mCtx->getKeyDetails(id));
        if (key && key->uids) {
            keynames.append(displayHtml(QString::fromUtf8(key->uids->name)));
            keynames.append("<i> &lt;");
            keynames.append(displayHtml(QString::fromUtf8(key->uids->email)));
            keynames.append("&gt; </i><br/>");
        } else {
            keynames.append(id.toHtmlEscaped() + "<br/>");
        }
    }

    const int ret = QMessageBox::warning(
        this, tr("Deleting Keys"),
        tr("<b>Are you sure that you want to delete the following keys?.</b><br/><br/>") + keynames
            + tr("<br/>The action can not be undone."),
        QMessageBox::No | QMessageBox::Yes);
    if (ret == QMessageBox::Yes)
        mCtx->deleteKeys(uidList);
}

void KeyMgmt::generateKeyDialog()
{
    auto *keyGenDialog = new KeyGenDialog(mCtx, this);
    keyGenDialog->show();
}

void KeyMgmt::showKeyDetails()
{
    const QStringList selected = mKeyList->getSelected();
    if (selected.isEmpty())
        return;
    GpgME::KeyRef key(mCtx->getKeyDetails(selected.first()));
    if (!key)
        return;
    // Runs modally inside its constructor.
    KeyDetailsDialog details(mCtx, key.get(), nullptr);
}

void KeyMgmt::closeEvent(QCloseEvent *event)
{
    QSettings settings;
    Settings::keymgmtWindowState.write(settings, saveState());
    Settings::keymgmtPos.write(settings, pos());
    Settings::keymgmtSize.write(settings, size());
    QMainWindow::closeEvent(event);
}

namespace {

// The first selected key, listed afresh, when it is one of the user's own; else null, after a
// message.
GpgME::KeyRef selectedOwnKey(GpgME::GpgContext *ctx, KeyList *list, QWidget *parent, const QString &title)
{
    const QStringList selected = list->getSelected();
    GpgME::KeyRef key(selected.isEmpty() ? nullptr : ctx->getKeyDetails(selected.first()));
    if (!key || !key->secret || !key->subkeys || !key->uids) {
        QMessageBox::information(parent, title,
                                 KeyMgmt::tr("Select one of your own keys (a key whose secret part is in "
                                             "your keyring) first."));
        return GpgME::KeyRef();
    }
    return key;
}

// The key as a dialog names it: its first user id, cleaned for display, and its id.
QString keyShown(gpgme_key_t key)
{
    return displayText(QString::fromUtf8(key->uids->uid)) + " (" + QString::fromLatin1(key->subkeys->keyid) + ")";
}

// The user ids that are neither revoked nor invalid, as listed and as shown; the primary one
// (listed first) left out when withPrimary is false.
QList<QPair<QByteArray, QString>> validUserIds(gpgme_key_t key, bool withPrimary)
{
    QList<QPair<QByteArray, QString>> list;
    for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next)
        if (uid->uid && !uid->revoked && !uid->invalid && (withPrimary || uid != key->uids))
            list.append({QByteArray(uid->uid), displayText(QString::fromUtf8(uid->uid))});
    return list;
}

}  // namespace

void KeyMgmt::reportKeyChange(bool done, const QString &title, const QString &reason, const QString &doneText)
{
    if (done)
        emit statusBarChanged(doneText);
    if (reason.isEmpty())
        return;
    QMessageBox box(done ? QMessageBox::Warning : QMessageBox::Critical, title,
                    done ? reason : tr("The key was not changed.\n\n%1").arg(reason), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void KeyMgmt::addUserId()
{
    const QString title = tr("Add User ID");
    const GpgME::KeyRef key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (!key)
        return;
    AddUserIdDialog dialog(keyShown(key.get()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->addUserId(QString::fromLatin1(key->subkeys->fpr), dialog.userId(),
                                      dialog.makePrimary(), &reason);
    reportKeyChange(done, title, reason, tr("User ID added"));
}

void KeyMgmt::revokeUserId()
{
    const QString title = tr("Revoke User ID");
    const GpgME::KeyRef key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (!key)
        return;
    const QList<QPair<QByteArray, QString>> choices = validUserIds(key.get(), true);
    if (choices.size() < 2) {
        reportKeyChange(false, title,
                        tr("%1 has only one valid user ID, which cannot be revoked: a key needs one to "
                           "be used.")
                            .arg(keyShown(key.get())),
                        QString());
        return;
    }
    UserIdChoiceDialog dialog(title,
                              tr("Which user ID of %1 do you no longer use? Others will see it as "
                                 "revoked once you publish the key again.")
                                  .arg(keyShown(key.get())),
                              choices, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->revokeUserId(QString::fromLatin1(key->subkeys->fpr), dialog.chosen(), &reason);
    reportKeyChange(done, title, reason, tr("User ID revoked"));
}

void KeyMgmt::setPrimaryUserId()
{
    const QString title = tr("Set as Primary User ID");
    const GpgME::KeyRef key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (!key)
        return;
    const QList<QPair<QByteArray, QString>> choices = validUserIds(key.get(), false);
    if (choices.isEmpty()) {
        reportKeyChange(false, title, tr("%1 has no other valid user ID.").arg(keyShown(key.get())), QString());
        return;
    }
    UserIdChoiceDialog dialog(title, tr("Which user ID is %1 to be shown with?").arg(keyShown(key.get())),
                              choices, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->setPrimaryUserId(QString::fromLatin1(key->subkeys->fpr), dialog.chosen(), &reason);
    reportKeyChange(done, title, reason, tr("Primary user ID changed"));
}

void KeyMgmt::addSubkey()
{
    const QString title = tr("Add Subkey");
    const GpgME::KeyRef key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (!key)
        return;
    AddSubkeyDialog dialog(keyShown(key.get()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->addSubkey(QString::fromLatin1(key->subkeys->fpr), dialog.algorithm(),
                                      dialog.usage(), dialog.expires(), &reason);
    reportKeyChange(done, title, reason, tr("Subkey added"));
}
