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
#include "keys/KeyCertifyActions.h"
#include "keys/KeyDetailsDialog.h"
#include "keys/KeyFileName.h"
#include "keys/KeyFileWriter.h"
#include "keys/KeyGenDialog.h"
#include "keys/KeyImportDetailDialog.h"
#include "keys/KeyList.h"
#include "keys/KeyServerImportDialog.h"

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

    // Certification, revocation, publishing and refreshing. The key manager's checks serve
    // exports and deletion, so a revoked key can be checked here, unlike where keys are picked
    // for encryption.
    mCertifyActions = new KeyCertifyActions(mCtx, mKeyList, this);
    mCertifyActions->addTo(keyMenu, mKeyList);
    connect(mCertifyActions, &KeyCertifyActions::statusBarChanged, this, &KeyMgmt::statusBarChanged);
    mKeyList->setRevokedCheckable(true);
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
