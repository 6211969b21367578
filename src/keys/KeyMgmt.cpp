#include "keys/KeyMgmt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "base/DisplayText.h"
#include "base/OutputTarget.h"
#include "base/SettingsKeys.h"
#include "base/WindowPlacement.h"
#include "gpg/GpgContext.h"
#include "keys/KeyCareDialogs.h"
#include "keys/KeyCertifyActions.h"
#include "keys/KeyDetailsDialog.h"
#include "keys/KeyFileName.h"
#include "keys/KeyFileWriter.h"
#include "keys/KeyGenDialog.h"
#include "keys/KeyImportDetailDialog.h"
#include "keys/KeyList.h"
#include "keys/KeyPartTexts.h"
#include "keys/KeyReports.h"
#include "keys/KeyServerImportDialog.h"
#include "keys/OwnKeyQuestion.h"
#include "keys/RevokeKeyDialog.h"
#include "keys/SubkeyCare.h"
#include "keys/UserIdDialogs.h"

KeyMgmt::KeyMgmt(GpgME::GpgContext *ctx, QWidget *parent) : QMainWindow(parent), mCtx(ctx)
{
    mKeyList = new KeyList(mCtx, this);
    mKeyList->setColumnWidth(2, 250);
    mKeyList->setColumnWidth(3, 250);
    setCentralWidget(mKeyList);
    mKeyList->setColumnsSetting(Settings::keyListHiddenColumnsKeyMgmt);
    // Delete in the table asks as "Delete Selected Keys" does.
    connect(mKeyList, &KeyList::deleteKeyPressed, this, &KeyMgmt::deleteSelectedKeys);
    connect(mKeyList, &KeyList::privateKeyExported, this, &KeyMgmt::reportPrivateKeyExport);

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
        // A place that no screen shows any more (the window above opens centred then) is no
        // place of the user's: the window opens beside the main window instead.
        const QRect stored(Settings::keymgmtPos.read(settings), geometry.size());
        for (const QScreen *screen : QGuiApplication::screens())
            mPositionKnown = mPositionKnown || screen->availableGeometry().intersects(stored);
    } else {
        resize(QSize(800, 400));
    }
    statusBar();  // the reports' place, there from the start

    setWindowTitle(tr("Key Management"));
    mKeyList->addMenuAction(deleteSelectedKeysAct);
    mKeyList->addMenuAction(showKeyDetailsAct);
    for (QAction *care : {changeExpiryAct, changePassphraseAct, setOwnerTrustAct})
        mKeyList->addMenuAction(care);
    connect(mKeyList, &KeyList::selectionChanged, this, &KeyMgmt::updateKeyCareActions);
    updateKeyCareActions();
    for (QAction *action : {addUserIdAct, revokeUserIdAct, setPrimaryUserIdAct, addSubkeyAct})
        mKeyList->addMenuAction(action);
    for (QAction *action : {changeSubkeyExpiryAct, revokeSubkeyAct})
        mKeyList->addMenuAction(action);

    // Certification, revocation, publishing and refreshing. The key manager's checks serve
    // exports and deletion, so a revoked key can be checked here, unlike where keys are picked
    // for encryption.
    mCertifyActions = new KeyCertifyActions(mCtx, mKeyList, this);
    mCertifyActions->addTo(keyMenu, mKeyList);
    connect(mCertifyActions, &KeyCertifyActions::statusBarChanged, this, &KeyMgmt::report);
    mKeyList->setRevokedCheckable(true);
}

void KeyMgmt::createActions()
{
    closeAct = new QAction(tr("&Close Key Management"), this);
    closeAct->setObjectName("closeAct");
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

    importKeyFromFileAct = new QAction(tr("&File..."), this);
    importKeyFromFileAct->setObjectName("importKeyFromFileAct");
    importKeyFromFileAct->setIcon(QIcon(":import_key_from_file.png"));
    importKeyFromFileAct->setToolTip(tr("Import New Key From File"));
    connect(importKeyFromFileAct, &QAction::triggered, this, &KeyMgmt::importKeyFromFile);

    importKeyFromClipboardAct = new QAction(tr("&Clipboard"), this);
    importKeyFromClipboardAct->setObjectName("importKeyFromClipboardAct");
    importKeyFromClipboardAct->setIcon(QIcon(":import_key_from_clipboard.png"));
    importKeyFromClipboardAct->setToolTip(tr("Import New Key From Clipboard"));
    connect(importKeyFromClipboardAct, &QAction::triggered, this, &KeyMgmt::importKeyFromClipboard);

    importKeyFromKeyServerAct = new QAction(tr("&Keyserver..."), this);
    importKeyFromKeyServerAct->setObjectName("importKeyFromKeyServerAct");
    importKeyFromKeyServerAct->setIcon(QIcon(":import_key_from_server.png"));
    importKeyFromKeyServerAct->setToolTip(tr("Import New Key From Keyserver"));
    connect(importKeyFromKeyServerAct, &QAction::triggered, this, &KeyMgmt::importKeyFromKeyServer);

    exportKeyToClipboardAct = new QAction(tr("Export Checked Keys To &Clipboard"), this);
    exportKeyToClipboardAct->setObjectName("exportKeyToClipboardAct");
    exportKeyToClipboardAct->setIcon(QIcon(":export_key_to_clipboard.png"));
    exportKeyToClipboardAct->setToolTip(tr("Export the checked keys to the clipboard"));
    connect(exportKeyToClipboardAct, &QAction::triggered, this, &KeyMgmt::exportKeyToClipboard);

    exportKeyToFileAct = new QAction(tr("Export Checked Keys To &File..."), this);
    exportKeyToFileAct->setObjectName("exportKeyToFileAct");
    exportKeyToFileAct->setIcon(QIcon(":export_key_to_file.png"));
    exportKeyToFileAct->setToolTip(tr("Export the checked keys to a file"));
    connect(exportKeyToFileAct, &QAction::triggered, this, &KeyMgmt::exportKeyToFile);

    deleteSelectedKeysAct = new QAction(tr("Delete Selected Keys"), this);
    deleteSelectedKeysAct->setObjectName("deleteSelectedKeysAct");
    deleteSelectedKeysAct->setToolTip(tr("Delete the selected keys"));
    connect(deleteSelectedKeysAct, &QAction::triggered, this, &KeyMgmt::deleteSelectedKeys);

    deleteCheckedKeysAct = new QAction(tr("Delete Checked Keys"), this);
    deleteCheckedKeysAct->setObjectName("deleteCheckedKeysAct");
    deleteCheckedKeysAct->setToolTip(tr("Delete the checked keys"));
    deleteCheckedKeysAct->setIcon(QIcon(":button_cancel.png"));
    connect(deleteCheckedKeysAct, &QAction::triggered, this, &KeyMgmt::deleteCheckedKeys);

    generateKeyDialogAct = new QAction(tr("Generate Key..."), this);
    generateKeyDialogAct->setObjectName("generateKeyDialogAct");
    generateKeyDialogAct->setToolTip(tr("Generate New Key"));
    generateKeyDialogAct->setIcon(QIcon(":key_generate.png"));
    connect(generateKeyDialogAct, &QAction::triggered, this, &KeyMgmt::generateKeyDialog);

    showKeyDetailsAct = new QAction(tr("Show Details of Selected Key"), this);
    showKeyDetailsAct->setToolTip(tr("Show the details of the selected key"));
    showKeyDetailsAct->setObjectName("showKeyDetailsAct");
    connect(showKeyDetailsAct, &QAction::triggered, this, &KeyMgmt::showKeyDetails);

    // Care of the selected key.
    changeExpiryAct = new QAction(tr("Change Expiration Date..."), this);
    changeExpiryAct->setObjectName("changeExpiryAct");
    changeExpiryAct->setToolTip(tr("Change when the selected own key expires"));
    connect(changeExpiryAct, &QAction::triggered, this, &KeyMgmt::changeExpiry);
    changePassphraseAct = new QAction(tr("Change Passphrase..."), this);
    changePassphraseAct->setObjectName("changePassphraseAct");
    changePassphraseAct->setToolTip(tr("Change the passphrase of the selected own key"));
    connect(changePassphraseAct, &QAction::triggered, this, &KeyMgmt::changePassphrase);
    setOwnerTrustAct = new QAction(tr("Set Owner Trust..."), this);
    setOwnerTrustAct->setObjectName("setOwnerTrustAct");
    setOwnerTrustAct->setToolTip(tr("Set how far you trust the owner of the selected key to certify keys"));
    connect(setOwnerTrustAct, &QAction::triggered, this, &KeyMgmt::setOwnerTrust);

    // User ids and subkeys of the selected own key.
    addUserIdAct = new QAction(tr("Add User ID..."), this);
    addUserIdAct->setObjectName("addUserIdAct");
    addUserIdAct->setToolTip(tr("Add a name or e-mail address to your selected key"));
    connect(addUserIdAct, &QAction::triggered, this, &KeyMgmt::addUserId);
    revokeUserIdAct = new QAction(tr("Revoke User ID..."), this);
    revokeUserIdAct->setObjectName("revokeUserIdAct");
    revokeUserIdAct->setToolTip(tr("Mark a user ID of your selected key as no longer used"));
    connect(revokeUserIdAct, &QAction::triggered, this, &KeyMgmt::revokeUserId);
    setPrimaryUserIdAct = new QAction(tr("Set as Primary User ID"), this);
    setPrimaryUserIdAct->setObjectName("setPrimaryUserIdAct");
    setPrimaryUserIdAct->setToolTip(tr("Choose the user ID your selected key is shown with"));
    connect(setPrimaryUserIdAct, &QAction::triggered, this, &KeyMgmt::setPrimaryUserId);
    addSubkeyAct = new QAction(tr("Add Subkey..."), this);
    addSubkeyAct->setObjectName("addSubkeyAct");
    addSubkeyAct->setToolTip(tr("Add a key for signing, encryption or authentication to your selected key"));
    connect(addSubkeyAct, &QAction::triggered, this, &KeyMgmt::addSubkey);
    changeSubkeyExpiryAct = new QAction(tr("Change Subkey Expiration Date..."), this);
    changeSubkeyExpiryAct->setObjectName("changeSubkeyExpiryAct");
    changeSubkeyExpiryAct->setToolTip(tr("Change when a subkey of your selected key expires"));
    connect(changeSubkeyExpiryAct, &QAction::triggered, this, &KeyMgmt::changeSubkeyExpiry);
    revokeSubkeyAct = new QAction(tr("Revoke Subkey..."), this);
    revokeSubkeyAct->setObjectName("revokeSubkeyAct");
    revokeSubkeyAct->setToolTip(tr("Revoke a subkey of your selected key, for example one that was compromised"));
    connect(revokeSubkeyAct, &QAction::triggered, this, &KeyMgmt::revokeSubkey);
}

void KeyMgmt::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(closeAct);

    keyMenu = menuBar()->addMenu(tr("&Key"));
    importKeyMenu = keyMenu->addMenu(tr("&Import Key From"));
    importKeyMenu->addAction(importKeyFromFileAct);
    importKeyMenu->addAction(importKeyFromClipboardAct);
    importKeyMenu->addAction(importKeyFromKeyServerAct);

    keyMenu->addAction(exportKeyToFileAct);
    keyMenu->addAction(exportKeyToClipboardAct);
    keyMenu->addSeparator();
    keyMenu->addAction(deleteCheckedKeysAct);
    keyMenu->addAction(generateKeyDialogAct);
    keyMenu->addAction(mKeyList->refreshAction());
    keyMenu->addSeparator();
    keyMenu->addActions({changeExpiryAct, changePassphraseAct, setOwnerTrustAct});
    keyMenu->addSeparator();
    keyMenu->addActions({addUserIdAct, revokeUserIdAct, setPrimaryUserIdAct, addSubkeyAct});
    keyMenu->addActions({changeSubkeyExpiryAct, revokeSubkeyAct});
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
    KeyImportDetailDialog details(mCtx, result, this);
    report(KeyReports::importDone(result));
    OwnKeyQuestion::ask(mCtx, result, this);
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

    const QString proposed = proposedKeysFileName(mCtx, checked, "_pub.asc");
    // The question before replacing a file comes after the dialog, for links too.
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Export Key To File"), proposed,
                                     tr("Key Files") + " (*.asc *.txt);;All Files (*)", nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (fileName.isEmpty() || !OutputTarget::judge(fileName).confirm(this, tr("Export Key To File")))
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
    report(KeyReports::publicKeysWritten(KeyReports::owner(mCtx->getKeyById(checked.first()), checked.first()),
                                         int(checked.size()), fileName));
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

bool KeyMgmt::confirmOwnKeyDeletion(const GpgKeyDetails &key)
{
    const GpgUserIdDetails *uid = key.firstUserId();
    QString owner = uid ? displayText(uid->name) : key.keyId();
    if (uid && !uid->email.isEmpty())
        owner += " <" + displayText(uid->email) + ">";
    const QString question =
        tr("%1 is one of YOUR keys: its secret key is in your keyring.\nFingerprint: %2\n\nDeleting it "
           "deletes the secret key too. Without a backup the key is lost for good, and so is everything "
           "encrypted to it: nobody can decrypt those messages and files any more, not even you.\n\n"
           "Export a backup first, or delete the key?")
            .arg(owner, GpgME::GpgContext::beautifyFingerprint(key.fpr));
    QString backupWritten;
    for (;;) {
        QMessageBox box(QMessageBox::Warning, tr("Delete Your Own Key"),
                        backupWritten.isEmpty() ? question
                                                : tr("A backup of the key was written to %1.").arg(backupWritten)
                                                      + "\n\n" + question,
                        QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText);
        QPushButton *backup = box.addButton(tr("Export Backup..."), QMessageBox::ActionRole);
        QPushButton *remove = box.addButton(tr("Delete Key"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == remove)
            return true;
        if (box.clickedButton() != backup)
            return false;
        const QString path = KeyDetailsDialog::exportPrivateKeyToFile(mCtx, key.keyId(), this);
        if (!path.isEmpty()) {
            backupWritten = path;
            reportPrivateKeyExport(key.keyId(), path);
        }
    }
}

bool KeyMgmt::confirmDeletion(const QStringList &ids)
{
    // User ids come from other people's keys: they are shown as typed, never read as markup.
    QString keynames;
    for (const QString &id : ids) {
        const GpgKeyDetails key = mCtx->getKeyDetails(id);
        if (const GpgUserIdDetails *uid = key.firstUserId()) {
            keynames.append(displayHtml(uid->name));
            keynames.append("<i> &lt;");
            keynames.append(displayHtml(uid->email));
            keynames.append("&gt; </i><br/>");
        } else {
            keynames.append(id.toHtmlEscaped() + "<br/>");
        }
    }

    const int ret = QMessageBox::warning(
        this, tr("Deleting Keys"),
        tr("<b>Are you sure that you want to delete the following keys?</b><br/><br/>") + keynames
            + tr("<br/>The action cannot be undone."),
        QMessageBox::No | QMessageBox::Yes);
    return ret == QMessageBox::Yes;
}

void KeyMgmt::deleteKeysWithWarning(QStringList *uidList)
{
    if (uidList->isEmpty())
        return;

    // A key of the user's own gets a question of its own, which offers a backup first; the
    // others are listed in one warning. An answer other than delete deletes nothing.
    QStringList others;
    for (const QString &id : *uidList) {
        const GpgKeyDetails key = mCtx->getKeyDetails(id);
        if (!key.secret)
            others << id;
        else if (!confirmOwnKeyDeletion(key))
            return;
    }
    if (!others.isEmpty() && !confirmDeletion(others))
        return;

    QHash<QString, QString> owners;
    for (const QString &id : *uidList)
        owners.insert(id, KeyReports::owner(mCtx->getKeyById(id), id));
    mCtx->deleteKeys(uidList);
    // Told by what the keyring holds now (the cache is refreshed before this runs again): the
    // engine may have refused a key.
    QStringList deleted, kept;
    for (const QString &id : *uidList)
        (mCtx->getKeyById(id).id.isEmpty() ? deleted : kept) << id;
    QStringList texts;
    if (!deleted.isEmpty())
        texts << KeyReports::keysDeleted(owners.value(deleted.first()), int(deleted.size()));
    if (!kept.isEmpty())
        texts << KeyReports::keysNotDeleted(owners.value(kept.first()), int(kept.size()));
    report(texts.join(QStringLiteral(". ")));
}

void KeyMgmt::generateKeyDialog()
{
    auto *keyGenDialog = new KeyGenDialog(mCtx, this);
    connect(keyGenDialog, &KeyGenDialog::privateKeyExported, this, &KeyMgmt::reportPrivateKeyExport);
    keyGenDialog->show();
}

void KeyMgmt::showKeyDetails()
{
    const QStringList selected = mKeyList->getSelected();
    if (selected.isEmpty())
        return;
    mKeyList->showKeyDetails(selected.first());
}

void KeyMgmt::reportPrivateKeyExport(const QString &keyId, const QString &path)
{
    if (!path.isEmpty())
        report(KeyReports::privateKeyWritten(mCtx->getKeyById(keyId), keyId, path));
}

void KeyMgmt::report(const QString &text)
{
    statusBar()->showMessage(text, 20000);
    emit statusBarChanged(text);
}

void KeyMgmt::showBeside(const QWidget *window)
{
    if (isVisible()) {  // where the user has it now
        raise();
        activateWindow();
        return;
    }
    const QScreen *screen = window ? window->screen() : this->screen();
    // Frames are as wide as the window manager draws them: this window's own once it has been
    // shown, before that those of the window beside which it opens.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull() && window)
        frame = window->frameGeometry().size() - window->size();
    const QRect wanted(pos(), size() + frame);
    const QRect placed = WindowPlacement::besideWindow(
        wanted, mPositionKnown, window ? window->frameGeometry() : QRect(), screen ? screen->availableGeometry() : QRect());
    resize(placed.size() - frame);
    move(placed.topLeft());
    mPositionKnown = true;
    show();
    raise();
    activateWindow();
}

bool KeyMgmt::selectedKey(GpgKey *key) const
{
    const QStringList selected = mKeyList->getSelected();
    if (selected.size() != 1)
        return false;
    *key = mCtx->getKeyById(selected.first());
    return !key->id.isEmpty();
}

void KeyMgmt::updateKeyCareActions()
{
    GpgKey key;
    const bool one = selectedKey(&key);
    // An expired key can be extended; a revoked one stays revoked whatever its date.
    changeExpiryAct->setEnabled(one && key.privkey && !key.revoked);
    changePassphraseAct->setEnabled(one && key.privkey);
    setOwnerTrustAct->setEnabled(one);
    for (QAction *userIds : {addUserIdAct, revokeUserIdAct, setPrimaryUserIdAct, addSubkeyAct})
        userIds->setEnabled(one && key.privkey && !key.revoked);
    for (QAction *subkeys : {changeSubkeyExpiryAct, revokeSubkeyAct})
        subkeys->setEnabled(one && key.privkey && !key.revoked && !key.subkeyIds.isEmpty());
}

namespace {
QString userIdOf(const GpgKey &key)
{
    return key.email.isEmpty() ? key.name : key.name + " <" + key.email + ">";
}
}  // namespace

void KeyMgmt::showKeyCareFailure(const QString &title, const QString &what, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, title, what + "\n\n" + reason, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void KeyMgmt::changeExpiry()
{
    GpgKey key;
    if (!selectedKey(&key) || !key.privkey)
        return;
    ExpiryDialog dialog(userIdOf(key), key.fpr, key.expires, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    if (mCtx->setKeyExpiry(key.fpr, dialog.expiry(), dialog.subkeysToo(), &reason))
        report(tr("The expiration date of %1 was changed.").arg(displayText(userIdOf(key))));
    else if (!reason.isEmpty())
        showKeyCareFailure(tr("Change Expiration Date"),
                           tr("The expiration date of %1 was not changed.").arg(displayText(userIdOf(key))), reason);
}

void KeyMgmt::changePassphrase()
{
    GpgKey key;
    if (!selectedKey(&key) || !key.privkey)
        return;
    PassphraseChangeDialog dialog(userIdOf(key), key.fpr, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    if (mCtx->changePassphrase(key.fpr, dialog.oldPassphrase(), dialog.newPassphrase(), &reason))
        report(tr("The passphrase of %1 was changed.").arg(displayText(userIdOf(key))));
    else
        showKeyCareFailure(tr("Change Passphrase"),
                           tr("The passphrase of %1 was not changed.").arg(displayText(userIdOf(key))), reason);
}

void KeyMgmt::setOwnerTrust()
{
    GpgKey key;
    if (!selectedKey(&key))
        return;
    OwnerTrustDialog dialog(userIdOf(key), key.fpr, GpgME::GpgContext::ownerTrustLevel(key.ownerTrust),
                            key.privkey, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    if (mCtx->setOwnerTrust(key.fpr, GpgME::GpgContext::OwnerTrustLevel(dialog.level()), &reason))
        report(tr("The owner trust of %1 was set.").arg(displayText(userIdOf(key))));
    else
        showKeyCareFailure(tr("Set Owner Trust"),
                           tr("The owner trust of %1 was not changed.").arg(displayText(userIdOf(key))), reason);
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
GpgKeyDetails selectedOwnKey(GpgME::GpgContext *ctx, KeyList *list, QWidget *parent, const QString &title)
{
    const QStringList selected = list->getSelected();
    const GpgKeyDetails key = selected.isEmpty() ? GpgKeyDetails() : ctx->getKeyDetails(selected.first());
    if (!key.found || !key.secret || key.subkeys.isEmpty() || key.uids.isEmpty()) {
        QMessageBox::information(parent, title,
                                 KeyMgmt::tr("Select one of your own keys (a key whose secret part is in "
                                             "your keyring) first."));
        return GpgKeyDetails();
    }
    return key;
}

QString keyShown(const GpgKeyDetails &key) { return KeyPartTexts::keyShown(key); }

// The user ids that are neither revoked nor invalid, as listed and as shown; the primary one
// (listed first) left out when withPrimary is false.
QList<QPair<QByteArray, QString>> validUserIds(const GpgKeyDetails &key, bool withPrimary)
{
    QList<QPair<QByteArray, QString>> list;
    for (qsizetype i = withPrimary ? 0 : 1; i < key.uids.size(); ++i) {
        const GpgUserIdDetails &uid = key.uids.at(i);
        if (!uid.uid.isNull() && !uid.revoked && !uid.invalid)
            list.append({uid.uid, displayText(userIdText(uid.uid))});
    }
    return list;
}

}  // namespace

void KeyMgmt::reportKeyChange(bool done, const QString &title, const QString &reason, const QString &doneText)
{
    if (done)
        report(doneText);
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
    const GpgKeyDetails key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (key.isNull())
        return;
    AddUserIdDialog dialog(keyShown(key), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->addUserId(key.fpr, dialog.userId(),
                                      dialog.makePrimary(), &reason);
    reportKeyChange(done, title, reason, tr("User ID added"));
}

void KeyMgmt::revokeUserId()
{
    const QString title = tr("Revoke User ID");
    const GpgKeyDetails key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (key.isNull())
        return;
    const QList<QPair<QByteArray, QString>> choices = validUserIds(key, true);
    if (choices.size() < 2) {
        reportKeyChange(false, title,
                        tr("%1 has only one valid user ID, which cannot be revoked: a key needs one to "
                           "be used.")
                            .arg(keyShown(key)),
                        QString());
        return;
    }
    RevokePartDialog dialog(RevokePartDialog::UserId,
                            tr("Which user ID of %1 do you no longer use? Others will see it as "
                               "revoked once you publish the key again.")
                                .arg(keyShown(key)),
                            choices, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->revokeUserId(key.fpr, dialog.chosen(),
                                         GpgME::GpgContext::UserIdRevocationReason(dialog.reason()),
                                         dialog.comment(), &reason);
    reportKeyChange(done, title, reason, tr("User ID revoked"));
}

void KeyMgmt::setPrimaryUserId()
{
    const QString title = tr("Set as Primary User ID");
    const GpgKeyDetails key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (key.isNull())
        return;
    const QList<QPair<QByteArray, QString>> choices = validUserIds(key, false);
    if (choices.isEmpty()) {
        reportKeyChange(false, title, tr("%1 has no other valid user ID.").arg(keyShown(key)), QString());
        return;
    }
    UserIdChoiceDialog dialog(title, tr("Which user ID is %1 to be shown with?").arg(keyShown(key)),
                              choices, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->setPrimaryUserId(key.fpr, dialog.chosen(), &reason);
    reportKeyChange(done, title, reason, tr("Primary user ID changed"));
}

void KeyMgmt::addSubkey()
{
    const QString title = tr("Add Subkey");
    const GpgKeyDetails key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (key.isNull())
        return;
    AddSubkeyDialog dialog(keyShown(key), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->addSubkey(key.fpr, dialog.algorithm(),
                                      dialog.usage(), dialog.expires(), &reason);
    reportKeyChange(done, title, reason, tr("Subkey added"));
}

void KeyMgmt::changeSubkeyExpiry()
{
    const QString title = tr("Change Subkey Expiration Date");
    const GpgKeyDetails key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (key.isNull())
        return;
    const QList<QPair<QByteArray, QString>> choices = SubkeyCare::choices(key);
    if (choices.isEmpty()) {
        reportKeyChange(false, title, tr("%1 has no subkey that could be changed.").arg(keyShown(key)), QString());
        return;
    }
    QByteArray chosen = choices.first().first;
    if (choices.size() > 1) {
        UserIdChoiceDialog dialog(title, tr("Which subkey of %1 is to expire on another date?").arg(keyShown(key)),
                                  choices, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        chosen = dialog.chosen();
    }
    const QString done = SubkeyCare::changeExpiry(mCtx, key, QString::fromLatin1(chosen), this);
    if (!done.isEmpty())
        report(done);
}

void KeyMgmt::revokeSubkey()
{
    const QString title = tr("Revoke Subkey");
    const GpgKeyDetails key = selectedOwnKey(mCtx, mKeyList, this, title);
    if (key.isNull())
        return;
    const QList<QPair<QByteArray, QString>> choices = SubkeyCare::choices(key);
    if (choices.isEmpty()) {
        reportKeyChange(false, title, tr("%1 has no subkey that could be revoked.").arg(keyShown(key)), QString());
        return;
    }
    const QString done = SubkeyCare::revoke(mCtx, key, choices, this);
    if (!done.isEmpty())
        report(done);
}
