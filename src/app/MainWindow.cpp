/*
 * Builds the main window and runs the commands of its menus, tool bars and docks. The constructor
 * makes the engine context, the editor, the key list and the key manager, then the actions, and
 * last the menus, bars and docks that take them up. Commands that have the engine replace the
 * page's text share one path: pageText() reads the page, the context does the work,
 * showOperationFailure() gets the failure, and pageAfterCall() brings the page back before its
 * text changes. Attachments are kept by page in mPageAttachments, and the dock shows those of the
 * current page.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDateTime>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/DecryptVerification.h"
#include "app/DecryptView.h"
#include "app/FileDrops.h"
#include "app/FirstPaintReport.h"
#include "app/MessageText.h"
#include "app/ProjectLinks.h"
#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/DisplayDate.h"
#include "base/Restart.h"
#include "base/SettingsKeys.h"
#include "cryptoui/FailureBox.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "files/FileEncryptionDialog.h"
#include "gpg/GpgContext.h"
#include "keys/transfer/AutocryptNote.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/table/KeyList.h"
#include "keys/care/KeyExpiryHint.h"
#include "keys/KeyMgmt.h"
#include "keys/generate/NewPassphraseDialog.h"
#include "keys/transfer/KeyReports.h"
#include "keys/table/Recipients.h"
#include "mime/AttachmentFolder.h"
#include "mime/Attachments.h"
#include "settings/SettingsDialog.h"
#include "verify/VerifyNotification.h"
#include "verify/VerifyVerdict.h"
#include "wizard/Wizard.h"

// One action of the window: where it is kept, its texts, icon and shortcuts, what it triggers
// and whether it only makes sense while a tab is open.
struct MainWindow::ActionEntry {
    // A pointer to a member rather than to an action: the table is shared and constant, while
    // createActions() stores the new action in the window at hand through it.
    QAction *MainWindow::*member;
    const char *objectName;
    const char *text;  // translated in the context "MainWindow"
    const char *icon;
    // Goes before the key sequences below: createActions() reads those only when this is
    // UnknownKey.
    QKeySequence::StandardKey standardKey;
    const char *keys;  // portable key sequences, separated by ';', when there is no standard key
    const char *toolTip;
    void (*trigger)(MainWindow *);  // null: connected by the dialog that serves it
    bool needsTab;
};

// Yields the member pointer and its name as a string, so the object name of an action is the
// identifier of its member, such as "encryptAct".
#define SEALPAD_ACTION(member) &MainWindow::member, #member
using Key = QKeySequence;

// createActions() makes the actions from this table, and disableTabActions() walks it again for
// the entries that need a tab. The menus and tool bars use the members it fills, so a new action
// needs its entry here before it is added to one of them. The triggers capture nothing, which is
// what lets them be stored as plain function pointers.
const MainWindow::ActionEntry MainWindow::kActions[] = {
    {SEALPAD_ACTION(newTabAct), QT_TR_NOOP("&New"), ":misc_doc.png", Key::UnknownKey, "Ctrl+N;Ctrl+T",
     QT_TR_NOOP("Open a new file"), [](MainWindow *w) { w->edit->newTab(); }, false},
    {SEALPAD_ACTION(switchTabUpAct), nullptr, nullptr, Key::NextChild, nullptr, nullptr,
     [](MainWindow *w) { w->edit->switchTabUp(); }, false},
    {SEALPAD_ACTION(switchTabDownAct), nullptr, nullptr, Key::PreviousChild, nullptr, nullptr,
     [](MainWindow *w) { w->edit->switchTabDown(); }, false},
    {SEALPAD_ACTION(openAct), QT_TR_NOOP("&Open..."), ":fileopen.png", Key::Open, nullptr,
     QT_TR_NOOP("Open an existing file"), [](MainWindow *w) { w->edit->open(); }, false},
    {SEALPAD_ACTION(saveAct), QT_TR_NOOP("&Save"), ":filesave.png", Key::Save, nullptr,
     QT_TR_NOOP("Save the current File"), [](MainWindow *w) { w->edit->save(); }, true},
    {SEALPAD_ACTION(saveAsAct), QT_TR_NOOP("Save &As"), ":filesaveas.png", Key::SaveAs, nullptr,
     QT_TR_NOOP("Save the current File as..."), [](MainWindow *w) { w->edit->saveAs(); }, true},
    {SEALPAD_ACTION(printAct), QT_TR_NOOP("&Print..."), ":fileprint.png", Key::Print, nullptr,
     QT_TR_NOOP("Print Document"), [](MainWindow *w) { w->edit->print(); }, true},
    {SEALPAD_ACTION(closeTabAct), QT_TR_NOOP("&Close"), nullptr, Key::Close, nullptr,
     QT_TR_NOOP("Close file"), [](MainWindow *w) { w->edit->closeTab(); }, true},
    {SEALPAD_ACTION(quitAct), QT_TR_NOOP("&Quit"), ":exit.png", Key::Quit, nullptr,
     QT_TR_NOOP("Quit Program"), [](MainWindow *w) { w->close(); }, false},
    {SEALPAD_ACTION(encryptAct), QT_TR_NOOP("&Encrypt"), ":encrypted.png", Key::UnknownKey, "Ctrl+E",
     QT_TR_NOOP("Encrypt Message"), [](MainWindow *w) { w->encrypt(); }, true},
    {SEALPAD_ACTION(decryptAct), QT_TR_NOOP("&Decrypt"), ":decrypted.png", Key::UnknownKey, "Ctrl+D",
     QT_TR_NOOP("Decrypt Message"), [](MainWindow *w) { w->decrypt(); }, true},
    {SEALPAD_ACTION(signAct), QT_TR_NOOP("&Sign"), ":signature.png", Key::UnknownKey, "Ctrl+Shift+I",
     QT_TR_NOOP("Sign Message"), [](MainWindow *w) { w->sign(); }, true},
    {SEALPAD_ACTION(verifyAct), QT_TR_NOOP("&Verify"), ":verify.png", Key::UnknownKey, "Ctrl+Shift+V",
     QT_TR_NOOP("Verify Message"), [](MainWindow *w) { w->verify(); }, true},
    {SEALPAD_ACTION(importKeyFromEditAct), QT_TR_NOOP("&Editor"), ":txt.png", Key::UnknownKey, nullptr,
     QT_TR_NOOP("Import New Key From Editor"), [](MainWindow *w) { w->importKeyFromEdit(); }, true},
    {SEALPAD_ACTION(cleanDoubleLinebreaksAct), QT_TR_NOOP("Remove &spacing"),
     ":format-line-spacing-triple.png", Key::UnknownKey, nullptr,
     QT_TR_NOOP("Remove double line breaks, e.g. in text pasted from a webmailer"),
     [](MainWindow *w) { w->cleanDoubleLinebreaks(); }, true},
    {SEALPAD_ACTION(appendSelectedKeysAct), QT_TR_NOOP("Append Selected Keys To Text"), nullptr,
     Key::UnknownKey, nullptr, QT_TR_NOOP("Append the selected keys to the text in the editor"),
     [](MainWindow *w) { w->appendSelectedKeys(); }, true},
    {SEALPAD_ACTION(copyMailAddressToClipboardAct), QT_TR_NOOP("Copy Email Address of Selected Key"),
     nullptr, Key::UnknownKey, nullptr, QT_TR_NOOP("Copy the selected key's email address to the clipboard"),
     [](MainWindow *w) { w->copyMailAddressToClipboard(); }, false},
    {SEALPAD_ACTION(openKeyManagementAct), QT_TR_NOOP("Manage &keys"), ":keymgmt.png", Key::UnknownKey,
     nullptr, QT_TR_NOOP("Open Key Management"), [](MainWindow *w) { w->openKeyManagement(); }, false},
    {SEALPAD_ACTION(copyAct), QT_TR_NOOP("&Copy"), ":button_copy.png", Key::Copy, nullptr,
     QT_TR_NOOP("Copy the current selection's contents to the clipboard"),
     [](MainWindow *w) { w->edit->copy(); }, true},
    {SEALPAD_ACTION(quoteAct), QT_TR_NOOP("&Quote"), ":quote.png", Key::UnknownKey, nullptr,
     QT_TR_NOOP("Quote whole text"), [](MainWindow *w) { w->edit->quote(); }, true},
    {SEALPAD_ACTION(cutAct), QT_TR_NOOP("Cu&t"), ":button_cut.png", Key::Cut, nullptr,
     QT_TR_NOOP("Cut the current selection's contents to the clipboard"),
     [](MainWindow *w) { w->edit->cut(); }, true},
    {SEALPAD_ACTION(pasteAct), QT_TR_NOOP("&Paste"), ":button_paste.png", Key::Paste, nullptr,
     QT_TR_NOOP("Paste Text From Clipboard"), [](MainWindow *w) { w->edit->paste(); }, true},
    {SEALPAD_ACTION(selectallAct), QT_TR_NOOP("Select &All"), ":edit.png", Key::SelectAll, nullptr,
     QT_TR_NOOP("Select the whole text"), [](MainWindow *w) { w->edit->selectAll(); }, true},
    {SEALPAD_ACTION(undoAct), QT_TR_NOOP("&Undo"), nullptr, Key::Undo, nullptr,
     QT_TR_NOOP("Undo Last Edit Action"), [](MainWindow *w) { w->edit->undo(); }, true},
    {SEALPAD_ACTION(redoAct), QT_TR_NOOP("&Redo"), nullptr, Key::Redo, nullptr,
     QT_TR_NOOP("Redo Last Edit Action"), [](MainWindow *w) { w->edit->redo(); }, true},
    {SEALPAD_ACTION(zoomInAct), QT_TR_NOOP("Zoom In"), nullptr, Key::ZoomIn, nullptr, nullptr,
     [](MainWindow *w) { w->edit->zoomIn(); }, true},
    {SEALPAD_ACTION(zoomOutAct), QT_TR_NOOP("Zoom Out"), nullptr, Key::ZoomOut, nullptr, nullptr,
     [](MainWindow *w) { w->edit->zoomOut(); }, true},
    {SEALPAD_ACTION(aboutAct), QT_TR_NOOP("&About"), ":help.png", Key::UnknownKey, nullptr,
     QT_TR_NOOP("Show the application's About box"), [](MainWindow *w) { w->about(); }, false},
    {SEALPAD_ACTION(fileEncryptionAct), QT_TR_NOOP("&File Encryption..."), nullptr, Key::UnknownKey,
     nullptr, QT_TR_NOOP("Encrypt/Decrypt File"), [](MainWindow *w) { w->fileEncryption(); }, false},
    {SEALPAD_ACTION(fileEncryptAct), QT_TR_NOOP("Encrypt &File..."), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Encrypt File"), [](MainWindow *w) { w->fileEncrypt(); }, false},
    {SEALPAD_ACTION(fileDecryptAct), QT_TR_NOOP("Decrypt F&ile..."), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Decrypt File"), [](MainWindow *w) { w->fileDecrypt(); }, false},
    {SEALPAD_ACTION(fileEncryptFolderAct), QT_TR_NOOP("Encrypt F&older..."), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Encrypt a whole folder into one file"),
     [](MainWindow *w) { w->openFileDialog(FileEncryptionDialog::ActionEncryptFolder); }, false},
    {SEALPAD_ACTION(fileSignAct), QT_TR_NOOP("Sign Fi&le..."), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Sign a file with a detached signature"),
     [](MainWindow *w) { w->openFileDialog(FileEncryptionDialog::ActionSign); }, false},
    {SEALPAD_ACTION(fileVerifyAct), QT_TR_NOOP("Ve&rify File..."), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Verify a file against its detached signature"),
     [](MainWindow *w) { w->openFileDialog(FileEncryptionDialog::ActionVerify); }, false},
    {SEALPAD_ACTION(openSettingsAct), QT_TR_NOOP("S&ettings..."), nullptr, Key::Preferences, nullptr,
     QT_TR_NOOP("Open settings dialog"), [](MainWindow *w) { w->openSettingsDialog(); }, false},
    {SEALPAD_ACTION(openTranslateAct), QT_TR_NOOP("Translate sealpad"), nullptr, Key::UnknownKey,
     nullptr, QT_TR_NOOP("Translate sealpad yourself"), [](MainWindow *w) { w->openTranslate(); },
     false},
    {SEALPAD_ACTION(openTutorialAct), QT_TR_NOOP("Online &Tutorials"), nullptr, Key::UnknownKey,
     nullptr, QT_TR_NOOP("Open Online Tutorials"), [](MainWindow *w) { w->openTutorial(); }, false},
    {SEALPAD_ACTION(openHelpAct), QT_TR_NOOP("Integrated Help"), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Open integrated Help"), [](MainWindow *w) { w->openHelp(); }, false},
    {SEALPAD_ACTION(showKeyDetailsAct), QT_TR_NOOP("Show Details of Selected Key"), nullptr,
     Key::UnknownKey, nullptr, QT_TR_NOOP("Show the details of the selected key"),
     [](MainWindow *w) { w->showKeyDetails(); }, false},
    {SEALPAD_ACTION(startWizardAct), QT_TR_NOOP("Open &Wizard..."), nullptr, Key::UnknownKey, nullptr,
     QT_TR_NOOP("Open the wizard"), [](MainWindow *w) { w->startWizard(); }, false},
    {SEALPAD_ACTION(cutPgpHeaderAct), QT_TR_NOOP("Remove PGP Header"), nullptr, Key::UnknownKey,
     nullptr, nullptr, [](MainWindow *w) { w->cutPgpHeader(); }, true},
    {SEALPAD_ACTION(addPgpHeaderAct), QT_TR_NOOP("Add PGP Header"), nullptr, Key::UnknownKey,
     nullptr, nullptr, [](MainWindow *w) { w->addPgpHeader(); }, true},
    // Signed and encrypted messages.
    {SEALPAD_ACTION(signEncryptAct), QT_TR_NOOP("Si&gn && Encrypt"), ":signencrypted.png",
     Key::UnknownKey, "Ctrl+Shift+E", QT_TR_NOOP("Sign and encrypt the message in one step"),
     [](MainWindow *w) { w->signEncrypt(); }, true},
    {SEALPAD_ACTION(encryptWithPassphraseAct), QT_TR_NOOP("Encrypt with &Passphrase..."), nullptr,
     Key::UnknownKey, nullptr, QT_TR_NOOP("Encrypt the message with a passphrase instead of a key"),
     [](MainWindow *w) { w->encryptWithPassphrase(); }, true},
};

#undef SEALPAD_ACTION

// The order of the steps is binding. The key manager has to exist before createMenus() asks it for
// its import actions. createMenus() makes the View menu and the import menu that the tool bars and
// docks use after it. restoreSettings() comes after all of these, because it lays out bars and
// docks that must be there already.
MainWindow::MainWindow(Crypto::GpgContext::FirstListing firstListing)
    : QMainWindow(nullptr), mCtx(new Crypto::GpgContext(firstListing))
{
    // Dates follow the interface's language, which start-up has just chosen its translations
    // by; every window made from here on formats them with it.
    DisplayDate::setDisplayLanguage(Startup::language());

    // Side docks reach down to the window's lower edge.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    edit = new TextEdit(this);
    setCentralWidget(edit);
    // A page whose mail header carries its sender's key in an Autocrypt field offers it.
    connect(edit, &TextEdit::pageAdded, this, [this](EditorPage *page) { AutocryptNote::watch(page, mCtx); });
    // Pages the editor holds by now were added before the connection above, so they are taken up
    // one by one. A tab that is no EditorPage fails the cast and is passed over.
    for (int index = 0; index < edit->tabWidget()->count(); ++index)
        if (auto *page = qobject_cast<EditorPage *>(edit->tabWidget()->widget(index)))
            AutocryptNote::watch(page, mCtx);

    mKeyList = new KeyList(mCtx, this);
    connect(mKeyList, &KeyList::privateKeyExported, this, [this](const QString &keyId, const QString &path) {
        setStatusBarText(KeyReports::privateKeyWritten(mCtx->getKeyById(keyId), keyId, path));
    });
    // findChild() gives null when the list has no table view, and watch() then does nothing.
    FirstPaintReport::watch(this, mKeyList->findChild<QTableView *>());
    // Must be false before createDockWindows(), which may call createAttachmentDock(): that
    // function returns at once when the flag is set.
    attachmentDockCreated = false;

    // Made at start although it stays hidden, since the main window's Keys menu offers its import
    // actions. openKeyManagement() later shows this same window.
    keyMgmt = new KeyMgmt(mCtx, this);
    keyMgmt->hide();
    connect(keyMgmt, &KeyMgmt::statusBarChanged, this, &MainWindow::setStatusBarText);

    // The attachments folder is looked at every 5000 ms, so the first look comes five seconds
    // after the start and not at once.
    auto *attachmentTimer = new QTimer(this);
    connect(attachmentTimer, &QTimer::timeout, this, &MainWindow::checkAttachmentFolder);
    attachmentTimer->start(5000);

    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    createDockWindows();
    // This comes after createStatusBar(), so the loading text replaces the message shown there.
    if (mCtx->loadingKeys()) {
        const QString loading = tr("Loading keys...");
        statusBar()->showMessage(loading);
        connect(mCtx, &Crypto::GpgContext::keysLoaded, this, [this, loading]() {
            // Another message may have taken the bar while the keys were listed; it is left alone
            // then, and the expiry hint is not shown over it.
            if (statusBar()->currentMessage() != loading)
                return;
            const QString expiring = expiryHint();
            if (expiring.isEmpty())
                statusBar()->clearMessage();
            else
                statusBar()->showMessage(expiring);
        });
    }

    connect(mCtx, &Crypto::GpgContext::busyChanged, this, &MainWindow::showEngineBusy);
    connect(edit->tabWidget(), &QTabWidget::currentChanged, this, &MainWindow::disableTabActions);
    connect(edit->tabWidget(), &QTabWidget::currentChanged, this, &MainWindow::showPageAttachments);

    // Files dropped on the window or on the page in view are opened by what they hold.
    auto *drops = new FileDropFilter(this);
    setAcceptDrops(true);
    installEventFilter(drops);
    // Runs again whenever the current tab changes, so a page opened later is watched once it comes
    // into view. Coming back to a page does no harm: Qt keeps a filter installed twice on one
    // object only once. The viewport is watched because a scroll area's drag and drop events
    // arrive there.
    const auto watchPage = [this, drops] {
        if (QTextEdit *text = edit->curTextPage())
            text->viewport()->installEventFilter(drops);
        else if (QTextBrowser *help = edit->curHelpPage())
            help->viewport()->installEventFilter(drops);
    };
    connect(edit->tabWidget(), &QTabWidget::currentChanged, this, watchPage);
    // The page that is current already sends no change signal, so it is taken up by hand.
    watchPage();
    connect(drops, &FileDropFilter::filesDropped, this, &MainWindow::openDroppedFiles);

    mKeyList->addMenuAction(appendSelectedKeysAct);
    mKeyList->addMenuAction(copyMailAddressToClipboardAct);
    mKeyList->addMenuAction(showKeyDetailsAct);

    // Comes after the docks and tool bars are made and before the window is shown, so the window
    // first appears with its stored place and layout.
    restoreSettings();
    // The own key that every encryption adds shows checked in the dock while the setting is on,
    // also after the keyring changed (after the dock has refreshed its rows).
    showSelfKey();
    connect(mCtx, &Crypto::GpgContext::keyDBChanged, this, &MainWindow::showSelfKey);

    const QString file = commandLineFile(QCoreApplication::arguments());
    if (!file.isEmpty())
        edit->loadFile(file);

    if (QTextEdit *text = edit->curTextPage())
        text->setFocus();

    setWindowTitle(QCoreApplication::applicationName());
    show();

    // A restart from inside the wizard leaves the page to come back to.
    if (Settings::showWizard.read(settings) || Settings::wizardNextPage.present(settings))
        startWizard();
}

MainWindow::~MainWindow()
{
    // The editor's tabs go after this window's members: neither a tab that becomes current nor
    // a page that goes may reach the attachments kept here any more.
    disconnect(edit->tabWidget(), &QTabWidget::currentChanged, this, &MainWindow::showPageAttachments);
    // setPageAttachments() connected the destruction of these pages to a lambda that removes them
    // from the map. The map is gone by the time the editor deletes its pages, so the connections
    // are cut here.
    for (auto it = mPageAttachments.cbegin(); it != mPageAttachments.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    // Cut before the context is deleted, so that a busy signal sent while it goes cannot reach
    // this window.
    disconnect(mCtx, &Crypto::GpgContext::busyChanged, this, &MainWindow::showEngineBusy);
    // An override cursor belongs to the application and not to the window, so one that is still
    // set would outlast it.
    if (mBusyCursor)
        QGuiApplication::restoreOverrideCursor();
    // The context stops the keyring's gpg-agent when it goes.
    delete mCtx;
}

// Looks at the first argument after the program's name and at no other. "sealpad notes.txt" gives
// notes.txt if that file exists. No argument, one that starts with "-", or a path that does not
// exist gives an empty string, and the constructor then loads nothing.
QString MainWindow::commandLineFile(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.at(1).startsWith('-') || !QFileInfo::exists(arguments.at(1)))
        return QString();
    return arguments.at(1);
}

// Has to run before the menus, tool bars and the key list's own menu take their actions from the
// members set here.
void MainWindow::createActions()
{
    for (const ActionEntry &entry : kActions) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(entry.objectName));
        // The table only marks its texts for translation; tr() looks them up here, in the language
        // in force when the window is made.
        if (entry.text)
            action->setText(tr(entry.text));
        if (entry.icon)
            action->setIcon(QIcon(QLatin1String(entry.icon)));
        if (entry.standardKey != QKeySequence::UnknownKey) {
            // A standard key can stand for several key sequences on a platform, and this sets them
            // all.
            action->setShortcuts(entry.standardKey);
        } else if (entry.keys) {
            // "Ctrl+N;Ctrl+T" becomes two sequences, and either one triggers the action.
            QList<QKeySequence> shortcuts;
            for (const QString &keys : QString::fromLatin1(entry.keys).split(';'))
                shortcuts << QKeySequence(keys);
            action->setShortcuts(shortcuts);
        }
        if (entry.toolTip)
            action->setToolTip(tr(entry.toolTip));
        if (entry.trigger)
            connect(action, &QAction::triggered, this, [this, trigger = entry.trigger]() { trigger(this); });
        this->*entry.member = action;
    }
    // The dots are added after the translation, so translators see "Save &As" while the menu shows
    // "Save &As...".
    saveAsAct->setText(saveAsAct->text() + QLatin1String("..."));
    // A tool bar label of its own, where a language's menu text is too long to leave room for
    // every action in the tool bars of the first window.
    openKeyManagementAct->setIconText(tr("Manage keys", "tool bar"));

    // The tab switches work wherever the focus is in the window.
    addAction(switchTabUpAct);
    addAction(switchTabDownAct);
}

// Uses the actions made by createActions() and the import actions of the key manager, so both must
// exist by now.
void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addActions({newTabAct, openAct});
    fileMenu->addSeparator();
    fileMenu->addActions({saveAct, saveAsAct});
    fileMenu->addSeparator();
    fileMenu->addAction(printAct);
    fileMenu->addSeparator();
    fileMenu->addActions({closeTabAct, quitAct});

    editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->addActions({undoAct, redoAct});
    editMenu->addSeparator();
    editMenu->addActions({zoomInAct, zoomOutAct});
    editMenu->addSeparator();
    editMenu->addActions({copyAct, cutAct, pasteAct, selectallAct, quoteAct, cleanDoubleLinebreaksAct});
    editMenu->addSeparator();
    editMenu->addAction(openSettingsAct);

    cryptMenu = menuBar()->addMenu(tr("&Crypt"));
    cryptMenu->addActions({encryptAct, signEncryptAct, encryptWithPassphraseAct, decryptAct});
    cryptMenu->addSeparator();
    cryptMenu->addActions({signAct, verifyAct});
    cryptMenu->addSeparator();
    cryptMenu->addActions({fileEncryptAct, fileDecryptAct, fileEncryptFolderAct, fileSignAct, fileVerifyAct});

    keyMenu = menuBar()->addMenu(tr("&Keys"));
    // Kept in a member because the import button of the key tool bar opens this same menu.
    importKeyMenu = keyMenu->addMenu(tr("&Import Key From"));
    importKeyMenu->setIcon(QIcon(":key_import.png"));
    importKeyMenu->addActions({keyMgmt->importFromFileAction(), importKeyFromEditAct,
                               keyMgmt->importFromClipboardAction(), keyMgmt->importFromKeyServerAction()});
    keyMenu->addAction(openKeyManagementAct);

    steganoMenu = menuBar()->addMenu(tr("&Steganography"));
    steganoMenu->addActions({cutPgpHeaderAct, addPgpHeaderAct});
    // The menu is built in either case and only its entry in the bar is taken out, so
    // openSettingsDialog() can put it back without making it again.
    if (!Settings::steganography.read(settings))
        menuBar()->removeAction(steganoMenu->menuAction());

    // Starts out empty: createToolBars() and the dock functions add a show/hide entry for what
    // they make.
    viewMenu = menuBar()->addMenu(tr("&View"));

    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addActions({openHelpAct, startWizardAct});
    helpMenu->addSeparator();
    helpMenu->addActions({openTutorialAct, openTranslateAct});
    helpMenu->addSeparator();
    helpMenu->addAction(aboutAct);
}

void MainWindow::createToolBars()
{
    // The object name is what saveState() and restoreState() know a tool bar by. Under a changed
    // name, the place stored for the bar would no longer be found.
    const auto addBar = [this](const QString &title, const char *objectName,
                               const QList<QAction *> &actions) {
        QToolBar *bar = addToolBar(title);
        bar->setObjectName(QLatin1String(objectName));
        bar->addActions(actions);
        viewMenu->addAction(bar->toggleViewAction());
        return bar;
    };
    const auto popupButton = [this](QMenu *menu, const char *icon, const QString &toolTip,
                                    const QString &text) {
        auto *button = new QToolButton(this);
        button->setMenu(menu);
        // The button has no action of its own, so a click opens its menu at once.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setIcon(QIcon(QLatin1String(icon)));
        button->setToolTip(toolTip);
        button->setText(text);
        return button;
    };

    fileToolBar = addBar(tr("File"), "fileToolBar", {newTabAct, openAct, saveAct});
    // Hidden at first; restoreSettings() runs later and shows the bar again if the stored layout
    // has it visible.
    fileToolBar->hide();

    cryptToolBar = addBar(tr("Crypt"), "cryptToolBar", {encryptAct, signEncryptAct, decryptAct, signAct, verifyAct});
    // A second menu with the same five actions as the last group of the Crypt menu. The actions
    // are shared, so a change to one of them shows in both places.
    auto *fileEncMenu = new QMenu(this);
    fileEncMenu->addActions({fileEncryptAct, fileDecryptAct, fileEncryptFolderAct, fileSignAct, fileVerifyAct});
    fileEncButton = popupButton(fileEncMenu, ":fileencryption.png", tr("Encrypt or decrypt File"),
                                tr("File"));
    cryptToolBar->addWidget(fileEncButton);

    keyToolBar = addBar(tr("Key"), "keyToolBar", {openKeyManagementAct});
    importButton = popupButton(importKeyMenu, ":key_import.png", tr("Import key from..."), tr("Import key"));
    keyToolBar->addWidget(importButton);

    editToolBar = addBar(tr("Edit"), "editToolBar", {copyAct, pasteAct, selectallAct});
    specialEditToolBar = addBar(tr("Special edit"), "specialEditToolBar", {quoteAct, cleanDoubleLinebreaksAct});
}

void MainWindow::createStatusBar()
{
    statusBarIcon = new QLabel(statusBar());
    // Drawn at the height of the bar's text: the bar sizes itself to its tallest widget, hidden
    // ones too, and the image itself is 48 pixels high.
    const int line = statusBar()->fontMetrics().height();
    statusBarIcon->setPixmap(QIcon(":statusbar_icon.png").pixmap(QSize(line, line)));
    statusBar()->insertPermanentWidget(0, statusBarIcon, 0);
    // Stays hidden until checkAttachmentFolder() finds something in the attachments folder.
    statusBarIcon->hide();
    // An own key that expires soon is told at start, and stays told until another message;
    // while the keyring is still being listed, once its keys are there.
    const QString expiring = expiryHint();
    // The hint has no time limit, while "Ready" goes after two seconds.
    if (!expiring.isEmpty())
        statusBar()->showMessage(expiring);
    else
        statusBar()->showMessage(tr("Ready"), 2000);
}

// The clock is read once and used for both calls, so the key picked and the text about it speak of
// the same moment. The callers take an empty text to mean that there is nothing to tell.
QString MainWindow::expiryHint() const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return KeyExpiryHint::textFor(KeyExpiryHint::firstDue(mCtx->keys(), now), now);
}

void MainWindow::createDockWindows()
{
    keylistDock = new QDockWidget(tr("Encrypt for:"), this);
    // The stored layout finds the dock by this name.
    keylistDock->setObjectName("EncryptDock");
    keylistDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, keylistDock);
    // The dock becomes the list's parent, so the list is deleted together with it.
    keylistDock->setWidget(mKeyList);
    viewMenu->addAction(keylistDock->toggleViewAction());
    mKeyList->setColumnsSetting(Settings::keyListHiddenColumnsDock);
    mKeyList->setGroupsShown(true);
    // Ctrl+F reaches the dock's filter line from anywhere in the window, and brings back a
    // closed dock.
    addAction(mKeyList->findAction());
    addAction(mKeyList->refreshAction());
    // Tab goes from the dock's table to the text of the current page, Shift+Tab back.
    mKeyList->setFocusNeighbour([this]() -> QWidget * { return edit->curPage() ? edit->curTextPage() : nullptr; });

    // With the setting off no dock is made at start. openSettingsDialog() makes one when the
    // setting is switched on, and decrypt() asks for one before it shows attachments.
    if (Settings::parseMime.read(settings))
        createAttachmentDock();
}

// Can be called at any time: a dock that is there already is kept as it is.
void MainWindow::createAttachmentDock()
{
    if (attachmentDockCreated)
        return;
    // Made without a parent; setWidget() below hands it to the dock.
    mAttachments = new Attachments();
    attachmentDock = new QDockWidget(tr("Attached files:"), this);
    attachmentDock->setObjectName("AttachmentDock");
    attachmentDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea
                                    | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, attachmentDock);
    attachmentDock->setWidget(mAttachments);
    viewMenu->addAction(attachmentDock->toggleViewAction());
    attachmentDock->hide();
    // Set before the call below, because showPageAttachments() returns at once while this is
    // false. That call then shows the dock if the current page already has attachments.
    attachmentDockCreated = true;
    showPageAttachments();
}

// Brings the dock in line with the current page after a change of tab, of a page's list or of the
// dock itself.
void MainWindow::showPageAttachments()
{
    if (!attachmentDockCreated)
        return;
    // value() gives an empty list for a page without an entry, which empties the dock and hides it
    // below.
    const QList<MimePart> parts = mPageAttachments.value(edit->curPage());
    mAttachments->setMimeParts(parts);
    attachmentDock->setVisible(!parts.isEmpty());
}

// Stores the list even when it is empty, as decrypt() does to clear an earlier one. A list for a
// page in the background is only kept, and shows when that page becomes the current one.
void MainWindow::setPageAttachments(EditorPage *page, const QList<MimePart> &parts)
{
    if (!page)
        return;
    // Connected with the first list of a page only, so a page has one such connection. Without it
    // the map would keep the address of a deleted page, and a new page at the same address would
    // take over its attachments. By the time destroyed is sent only the QObject part is left,
    // hence the plain pointer.
    if (!mPageAttachments.contains(page))
        connect(page, &QObject::destroyed, this, [this](QObject *gone) { mPageAttachments.remove(gone); });
    mPageAttachments.insert(page, parts);
    if (page == edit->curPage())
        showPageAttachments();
}

// The lists in mPageAttachments are not touched, so a dock made later shows them again.
void MainWindow::closeAttachmentDock()
{
    if (!attachmentDockCreated)
        return;
    attachmentDock->close();
    attachmentDock->deleteLater();  // its widget and its View menu toggle go with it
    // deleteLater() lets the dock live until the event loop runs again, so the pointers and the
    // flag are reset now: nothing may use the old dock, and createAttachmentDock() can make a new
    // one.
    attachmentDock = nullptr;
    mAttachments = nullptr;
    attachmentDockCreated = false;
}

void MainWindow::restoreSettings()
{
    // Returns false when nothing usable is stored, as at a first start. The number is a layout
    // version and has to be the same as in saveSettings(), or the stored layout is turned down.
    const bool layoutStored = restoreState(Settings::windowState.read(settings), 0);
    // A stored layout may show the attachments dock; no page has attachments yet.
    showPageAttachments();

    // A restart for a new language keeps the window where the user had it.
    const bool restarted = Settings::windowKeepOnRestart.read(settings);
    // Removed as soon as it is read, so it holds for this one start.
    Settings::windowKeepOnRestart.remove(settings);
    const bool stored = Settings::windowSize.present(settings);
    // With windowSave off, a stored size is passed over at a normal start but used after a restart
    // for a new language.
    if ((Settings::windowSave.read(settings) && stored) || restarted) {
        // The stored geometry may come from another machine or be written by hand.
        const QRect geometry = Settings::windowGeometry(settings, Settings::windowPos, Settings::windowSize);
        resize(geometry.size());
        move(geometry.topLeft());
    } else {
        const QRect geometry = Settings::firstWindowGeometry();
        resize(geometry.size());
        move(geometry.topLeft());
    }
    // Without a stored layout (the first start) the "Encrypt for:" dock takes a third of the
    // window: wide enough for the names and addresses of the keys beside the text.
    if (!layoutStored)
        resizeDocks({keylistDock}, {width() / 3}, Qt::Horizontal);

    setIconSize(Settings::toolbarIconSize.read(settings));

    // Writing back what was just read leaves both settings in the store, whether they were there
    // before or not.
    Settings::keyServerList.write(settings, Settings::keyServerList.read(settings));
    Settings::defaultKeyServer.write(settings, Settings::defaultKeyServer.read(settings));

    // Needs the tool bars and the two menu buttons, whose members createToolBars() has set.
    applyToolButtonStyle(Qt::ToolButtonStyle(Settings::toolbarIconStyle.read(settings)));

    // Checks the keys that saveSettings() stored when the window was last closed or restarted.
    if (Settings::keySave.read(settings))
        mKeyList->setChecked(Settings::keyList.read(settings));
}

// Called when the window closes and before a restart for a new language, in both cases after the
// user has been asked about unsaved pages.
void MainWindow::saveSettings()
{
    Settings::windowState.write(settings, saveState(0));
    Settings::windowPos.write(settings, pos());
    Settings::windowSize.write(settings, size());

    // The stored keys are removed and not just left, so an old choice does not come back when the
    // setting is switched on again.
    if (!Settings::keySave.read(settings)) {
        Settings::keyList.remove(settings);
        return;
    }
    const QStringList checked = mKeyList->getPrivateChecked();
    // With nothing checked the setting stays present with an empty string, unlike the case above,
    // where it is removed.
    if (checked.isEmpty())
        settings.setValue(Settings::keyList.name, QString());
    else
        Settings::keyList.write(settings, checked);
}

void MainWindow::openSettingsDialog()
{
    // Read before the dialog runs, since OK stores the new language itself and the old one could
    // no longer be told afterwards.
    const QString oldLanguage = Settings::lang.read(settings);
    SettingsDialog dialog(this, Recipients::ownKeys(mCtx->keys()));
    dialog.exec();  // OK has stored everything, Cancel nothing

    // From here on the settings are applied after Cancel too; they are then read back unchanged.
    setIconSize(Settings::toolbarIconSizeReapplied.read(settings));
    applyToolButtonStyle(Qt::ToolButtonStyle(Settings::toolbarIconStyle.read(settings)));

    if (Settings::parseMime.read(settings))
        createAttachmentDock();
    else if (attachmentDockCreated)
        closeAttachmentDock();

    // A new language needs a new window. When a document is kept open instead, the language
    // stays stored for the next start.
    if (Settings::lang.read(settings) != oldLanguage && edit->maybeSaveAnyTab()) {
        // The layout and the flag are both stored before the restart is asked for.
        // restoreSettings() in the new window reads them and keeps the window in its place even
        // when windowSave is off.
        saveSettings();
        Settings::windowKeepOnRestart.write(settings, true);
        Restart::request();
    }

    // Goes in before the View menu, the place createMenus() gave it. If the menu is in the bar
    // already, Qt moves its entry and does not add a second one.
    if (Settings::steganography.read(settings))
        menuBar()->insertMenu(viewMenu->menuAction(), steganoMenu);
    else
        menuBar()->removeAction(steganoMenu->menuAction());

    // The choice of the own key may be another one after the dialog, and so may the row that is
    // locked in the dock.
    showSelfKey();
}

// show() returns at once, so the caller goes on while the wizard is open. Its application-wide
// modality keeps the other windows from taking input meanwhile, and it is deleted after it has
// finished.
void MainWindow::startWizard()
{
    auto *wizard = new Wizard(mCtx, keyMgmt, this);
    // openHelp() exists with and without a parameter; qOverload picks the one that takes the page
    // the wizard asks for.
    connect(wizard, &Wizard::helpRequested, this, qOverload<QString>(&MainWindow::openHelp));
    wizard->setWindowModality(Qt::ApplicationModal);
    connect(wizard, &QDialog::finished, wizard, &QObject::deleteLater);
    wizard->show();
}

// Used at start and after the settings dialog. With text under the icons, for example, the two
// editing bars show icons only and the rest show both; with text only, all of them show text.
void MainWindow::applyToolButtonStyle(Qt::ToolButtonStyle style)
{
    setToolButtonStyle(style);
    // The editing commands are known by their icons, and their tool tips name them: shown
    // without labels, they leave room for every action in the tool bars of the first window,
    // in every language. With "just text" they keep their labels, having no icon then.
    const Qt::ToolButtonStyle editing = style == Qt::ToolButtonTextOnly ? style : Qt::ToolButtonIconOnly;
    editToolBar->setToolButtonStyle(editing);
    specialEditToolBar->setToolButtonStyle(editing);
    // These two buttons were made by createToolBars() and not by a tool bar for an action, so the
    // style is set on them directly.
    importButton->setToolButtonStyle(style);
    fileEncButton->setToolButtonStyle(style);
}

void MainWindow::setStatusBarText(QString text) { statusBar()->showMessage(text, 20000); }

// Switches the actions on as well as off. QTabWidget reports index -1 when no tab is left, which
// disables the entries marked needsTab; an index of 0 or more enables them again.
void MainWindow::disableTabActions(int number)
{
    const bool enabled = number != -1;
    for (const ActionEntry &entry : kActions)
        if (entry.needsTab)
            (this->*entry.member)->setEnabled(enabled);
}

// Nothing is stored and no attachment is offered for removal until maybeSaveAnyTab() has agreed.
// Otherwise the event is ignored and the window stays open.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (edit->maybeSaveAnyTab()) {
        AttachmentFolder::offerRemovalAtQuit(AppPaths::attachmentsDir(), this);
        saveSettings();
        event->accept();
    } else {
        event->ignore();
    }
    // Reached on both paths, so the cache is cleared even when the window stays open.
    mCtx->clearPasswordCache();
}

// The common start of the text commands. Returns false and leaves text alone when there is no tab
// or the current one is no editor page; a page without any text still returns true.
bool MainWindow::pageText(QString *text) const
{
    if (edit->tabCount() == 0 || !edit->curPage())
        return false;
    *text = TextEdit::documentText(edit->curTextPage());
    return true;
}

// Tabs can be switched or closed while the engine works. The QPointer is null once the page is
// deleted, and the user is then told that the result is lost. A page that lives on is made current
// again, because the callers write to the current page: without this, the result could land in a
// tab chosen meanwhile.
EditorPage *MainWindow::pageAfterCall(const QPointer<EditorPage> &page)
{
    if (page) {
        edit->tabWidget()->setCurrentWidget(page);
        return page;
    }
    QMessageBox box(QMessageBox::Warning, tr("Result not shown"),
                    tr("The tab was closed before the operation ended; its result is not shown."),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return nullptr;
}

// Called by the context at the start and at the end of its work, with the text to show meanwhile.
void MainWindow::showEngineBusy(bool busy, const QString &what)
{
    if (busy) {
        // Kept so that the end of the call can tell this message from one that came later.
        mBusyText = what;
        statusBar()->showMessage(what);
        // Qt stacks override cursors, and one set needs one restore. A second busy signal in a row
        // therefore changes the text only.
        if (!mBusyCursor)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        mBusyCursor = true;
        return;
    }
    if (mBusyCursor)
        QGuiApplication::restoreOverrideCursor();
    mBusyCursor = false;
    // A message shown during the call (the key manager's, say) stays.
    if (statusBar()->currentMessage() == mBusyText)
        statusBar()->clearMessage();
}

// The page is replaced only when the engine succeeds and the page is still there; until then it
// keeps its plain text.
void MainWindow::encrypt()
{
    QString text;
    if (!pageText(&text))
        return;
    const Recipients::Choice choice = Recipients::chosen(mKeyList, mCtx->keys(), settings);
    // Asked before the engine is called, so a refusal leaves everything as it was.
    if (!Recipients::confirmHidden(this, choice, mCtx->keys()))
        return;
    // A copy, since encrypt() takes a pointer to a list it may change, while choice is needed
    // unchanged for the status bar text.
    QStringList keys = choice.keyIds;
    QByteArray encrypted;
    // Noted before the call, as the current page may be another one afterwards.
    const QPointer<EditorPage> page = edit->curPage();
    Crypto::OperationFailure failure;
    const bool encryptedOk = mCtx->encrypt(&keys, text.toUtf8(), &encrypted, &failure);
    // Handed over after a success as well; whether the page changes depends on the returned bool
    // alone.
    showOperationFailure(this, failure);
    if (encryptedOk && pageAfterCall(page)) {
        edit->fillTextEditWithText(QString::fromLatin1(encrypted.constData()));
        setStatusBarText(Recipients::encryptedFor(choice, mCtx->keys()));
    }
}

// Works as encrypt() does, but also passes on the signers checked in the dock.
void MainWindow::signEncrypt()
{
    QString text;
    if (!pageText(&text))
        return;
    const Recipients::Choice choice = Recipients::chosen(mKeyList, mCtx->keys(), settings);
    // Without a signer the context refuses at once: nothing to ask then.
    const QStringList signers = mKeyList->getPrivateChecked();
    if (!signers.isEmpty() && !Recipients::confirmHidden(this, choice, mCtx->keys()))
        return;
    QByteArray encrypted;
    const QPointer<EditorPage> page = edit->curPage();
    Crypto::OperationFailure failure;
    // An empty list of signers is passed on too, so the refusal comes back as a failure and is
    // shown like others.
    const bool encryptedOk = mCtx->encryptSign(choice.keyIds, signers, text.toUtf8(), &encrypted, &failure);
    showOperationFailure(this, failure);
    if (encryptedOk && pageAfterCall(page)) {
        edit->fillTextEditWithText(QString::fromLatin1(encrypted.constData()));
        setStatusBarText(Recipients::encryptedFor(choice, mCtx->keys()));
    }
}

// Takes no recipients from the dock: the passphrase typed into the dialog is used instead.
void MainWindow::encryptWithPassphrase()
{
    QString text;
    if (!pageText(&text))
        return;
    NewPassphraseDialog dialog(NewPassphraseDialog::Protects::Message, this);
    // Leaving the dialog without accepting it ends the command before the engine is called.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QByteArray encrypted;
    const QPointer<EditorPage> page = edit->curPage();
    Crypto::OperationFailure failure;
    const bool encryptedOk = mCtx->encryptWithPassphrase({}, dialog.passphrase(), text.toUtf8(), &encrypted, &failure);
    showOperationFailure(this, failure);
    if (encryptedOk && pageAfterCall(page)) {
        edit->fillTextEditWithText(QString::fromLatin1(encrypted.constData()));
        setStatusBarText(tr("Encrypted with a passphrase."));
    }
}

// Runs at start, after the settings dialog and after a change of the keyring, because the answer
// depends on both the keys and the settings.
void MainWindow::showSelfKey()
{
    mKeyList->setLockedChecked(Recipients::selfKey(mCtx->keys(), settings));
}

// The page keeps its text, its MIME note and its attachments until the message is decrypted and
// view() has accepted it. The returns before that point leave these three alone, so a failure
// costs the user nothing on the page.
void MainWindow::decrypt()
{
    QString text;
    if (!pageText(&text))
        return;
    const QPointer<EditorPage> page = edit->curPage();
    const DecryptView::Request request = DecryptView::request(text);
    // When the signatures can be shown, the command ends here with the text unchanged. When they
    // cannot, it goes on to the refusal or to the engine.
    if (request.signedOnly && showVerification())
        return;
    if (!request.refusal.isNull()) {
        showRefusal(request.refusal);
        return;
    }
    QByteArray decrypted;
    Crypto::GpgContext::DecryptedSignatures found;
    Crypto::OperationFailure failure;
    const bool decryptedOk = mCtx->decrypt(request.message, &decrypted, &found, &failure);
    showOperationFailure(this, failure);
    if (!decryptedOk)
        return;
    // A signed message shows the bar of its signatures; a PGP/MIME signed one is shown as its
    // signed part.
    DecryptVerification::Result verified = DecryptVerification::read(mCtx, decrypted, found);
    // QByteArray shares its data, so the plaintext is freed only with its last holder. This one
    // lets go here, and the content in verified is moved into view(), which drops it before it
    // returns.
    decrypted = QByteArray();
    if (!pageAfterCall(page))
        return;
    const DecryptView::Policy policy{Settings::parseMime.read(settings), Settings::parseQP.read(settings)};
    const DecryptView::View view = DecryptView::view(std::move(verified.content), policy);
    if (!view.refusal.isNull()) {
        showRefusal(view.refusal);
        return;
    }
    // The earlier note and attachments go first, so a message that has neither does not stand
    // beside those of the one before it.
    edit->curPage()->closeNoteByClass("mimeNotification");
    setPageAttachments(edit->curPage(), {});
    if (!view.note.isEmpty()) {
        auto *note = new QLabel(view.note);
        note->setWordWrap(true);
        note->setFrameShape(QFrame::StyledPanel);
        note->setMargin(4);
        // Lets closing the note delete it, as closeNoteByClass() above does at the next
        // decryption.
        note->setAttribute(Qt::WA_DeleteOnClose);
        edit->curPage()->showNotificationWidget(note, "mimeNotification");
    }
    if (!view.attachments.isEmpty()) {
        createAttachmentDock();
        setPageAttachments(edit->curPage(), view.attachments);
    }
    // The text is replaced before the signatures are verified below, so the bar comes up over the
    // message it speaks of.
    edit->fillTextEditWithText(view.text);
    // Null for a message without signatures, and no bar is tried then. Passing the source on lets
    // the bar check the signatures kept from the decryption, which the new page text no longer
    // holds.
    if (verified.verification)
        showVerification(verified.verification);
    AutocryptNote::offer(edit->curPage(), mCtx, view.autocrypt);
}

void MainWindow::showRefusal(const DecryptView::Refusal &refusal)
{
    QMessageBox box(QMessageBox::Critical, refusal.title, refusal.text, QMessageBox::Ok, this);
    // Plain text format keeps the box from reading any part of the text as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Signs with the keys checked in the dock and puts the signed text in place of the page's text.
void MainWindow::sign()
{
    QString text;
    if (!pageText(&text))
        return;
    QStringList keys = mKeyList->getPrivateChecked();
    QByteArray signedText;
    const QPointer<EditorPage> page = edit->curPage();
    Crypto::OperationFailure failure;
    // The text goes in as UTF-8 and the result is read as UTF-8 too, unlike the encrypted
    // messages, because signed text can still hold the user's own characters.
    const bool signedOk = mCtx->sign(&keys, text.toUtf8(), &signedText, &failure);
    showOperationFailure(this, failure);
    if (signedOk && pageAfterCall(page))
        edit->fillTextEditWithText(QString::fromUtf8(signedText));
}

// Reads the signatures in the page's text and leaves that text as it is.
void MainWindow::verify()
{
    // A true answer covers both a bar that was shown and a page that was closed during the check,
    // so the note below is left out in either case.
    if (showVerification() || edit->tabCount() == 0 || !edit->curPage())
        return;
    // Nothing signed: said in the bar's place, so that the command never seems to do nothing.
    EditorPage *page = edit->curPage();
    auto *note = new VerifyNotification(this, mCtx, mKeyList, page->getTextPage());
    note->showNoSignature();
    page->showNotificationWidget(note, "verifyNotification");
}

// True means that the matter is settled: the bar is shown, or the page went away and the user has
// been told. False means that there is no page or nothing signed, and decrypt() and verify() go on
// from there in their own ways.
bool MainWindow::showVerification(const VerificationSource &source)
{
    if (edit->tabCount() == 0 || !edit->curPage())
        return false;
    const QPointer<EditorPage> page = edit->curPage();
    // The earlier bar goes before the new check, so a page does not carry two, and an old verdict
    // does not stay when the new check finds nothing.
    page->closeNoteByClass("verifyNotification");
    auto *bar = new VerifyNotification(this, mCtx, mKeyList, page->getTextPage(), source);
    // The check runs before the bar is put on the page, so a text without signatures never shows
    // an empty one.
    const bool signedText = bar->refresh();
    // The verification waited for the engine: a page gone meanwhile has been told, and nothing
    // more is done for it.
    if (!pageAfterCall(page)) {
        // The bar is not on a page yet, so it has to be closed here, as in the case below.
        bar->close();
        return true;
    }
    if (!signedText) {
        bar->close();
        return false;
    }
    page->showNotificationWidget(bar, "verifyNotification");
    return true;
}

// Goes through the key manager, so the import runs as it does from that window. Armoured keys are
// ASCII and pass through Latin-1 unchanged.
void MainWindow::importKeyFromEdit()
{
    QString text;
    if (pageText(&text))
        keyMgmt->importKeys(text.toLatin1());
}

// Works on the rows selected in the dock, not on the checked ones that sign() uses.
void MainWindow::appendSelectedKeys()
{
    QString text;
    if (!pageText(&text))
        return;
    QStringList keys = mKeyList->getSelected();
    QByteArray exported;
    const QPointer<EditorPage> page = edit->curPage();
    // Without a selected key the export tells so; the page stays as it is.
    Crypto::OperationFailure failure;
    const bool exportedOk = mCtx->exportKeys(&keys, &exported, &failure);
    showOperationFailure(this, failure);
    if (!exportedOk || !pageAfterCall(page))
        return;
    // Inserted as plain text in a new last paragraph, never read as markup.
    QTextCursor cursor(edit->curTextPage()->document());
    // A cursor made from a document stands at its start, so it is moved to the end first. It is
    // separate from the cursor the user sees.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(QString::fromLatin1(exported));
}

void MainWindow::cutPgpHeader()
{
    QString text;
    if (!pageText(&text))
        return;
    const QString cut = MessageText::cutPgpHeader(text);
    // A text that comes back the same is not written, so a page with nothing to cut is left alone.
    if (cut != text)
        edit->fillTextEditWithText(cut);
}

void MainWindow::addPgpHeader()
{
    QString text;
    if (pageText(&text))
        edit->fillTextEditWithText(MessageText::addPgpHeader(text));
}

void MainWindow::cleanDoubleLinebreaks()
{
    QString text;
    if (pageText(&text))
        edit->fillTextEditWithText(MessageText::cleanDoubleLinebreaks(text));
}

// Called by the timer the constructor starts, so the icon can lag behind the folder by up to five
// seconds.
void MainWindow::checkAttachmentFolder()
{
    if (!Settings::parseMime.read(settings))
        return;
    // Hidden entries are left out; files and folders count alike.
    const int count = int(QDir(AppPaths::attachmentsDir())
                              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                              .size());
    // An emptied folder takes the icon away again at the next look.
    if (count <= 0) {
        statusBarIcon->hide();
        return;
    }
    // The singular has a text of its own: 1 gives "There is one unencrypted file", 3 gives "There
    // are 3 unencrypted files".
    const QString summary = count == 1
                                ? tr("There is one unencrypted file in the attachments folder.")
                                : tr("There are %1 unencrypted files in the attachments folder.").arg(count);
    // The status tip shows in the status bar while the pointer is on the icon; the tool tip adds
    // where the files lie and how long they stay.
    statusBarIcon->setStatusTip(summary);
    statusBarIcon->setToolTip(summary + QLatin1Char('\n')
                              + tr("Attachments opened from decrypted mail are written unencrypted to "
                                   "%1 and stay there until you delete them.")
                                    .arg(QDir::toNativeSeparators(AppPaths::attachmentsDir())));
    statusBarIcon->show();
}

// Shows the first key when several are selected, and does nothing when none is.
void MainWindow::showKeyDetails()
{
    const QStringList selected = mKeyList->getSelected();
    if (selected.isEmpty())
        return;
    mKeyList->showKeyDetails(selected.first());
}

// The clipboard keeps what it has when no key is selected or the key has no user ID. With several
// keys selected, the first one counts.
void MainWindow::copyMailAddressToClipboard()
{
    const QStringList selected = mKeyList->getSelected();
    if (selected.isEmpty())
        return;
    const GpgKeyDetails key = mCtx->getKeyDetails(selected.first());
    if (const GpgUserIdDetails *uid = key.firstUserId())
        QApplication::clipboard()->setText(uid->email, QClipboard::Clipboard);
}

// The key manager was made with the window, so opening it again brings back the same one.
void MainWindow::openKeyManagement() { keyMgmt->showBeside(this); }

// Leaves the choice of the action to the dialog; the two functions after it open the same dialog
// with the action already set.
void MainWindow::fileEncryption() { openFileDialog(FileEncryptionDialog::ActionChoose); }

void MainWindow::fileEncrypt() { openFileDialog(FileEncryptionDialog::ActionEncrypt); }

void MainWindow::fileDecrypt() { openFileDialog(FileEncryptionDialog::ActionDecrypt); }

// The widgets are children of the dialog or are taken over by its layout, so they go with it when
// the function returns.
void MainWindow::about()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("About ") + QCoreApplication::applicationName());

    auto *logo = new QLabel(&dialog);
    logo->setPixmap(QPixmap(":sealpad-logo.png"));
    logo->setAlignment(Qt::AlignCenter);

    // The paragraph opens the centring that the version line after it closes.
    const QString paragraph =
        tr("<center>sealpad lets you encrypt and decrypt text messages and files, sign texts and "
           "check signatures, and keep the keys of the people you write to, without being an "
           "expert in cryptography. All the cryptography is done by GnuPG.<br><br>"
           "sealpad is free software, published under the GNU General Public License, version 3 "
           "or later.<br><br>"
           "<b>Developer:</b><br>The sealpad developers<br><br>"
           "<b>Translation:</b><br>German (de): the sealpad developers<br><br>"
           "Questions and suggestions are welcome on our <a href=\"%1\">contact page</a> and on "
           "our <a href=\"%2\">mailing list</a>.")
            .arg(QLatin1String(ProjectLinks::contact), QLatin1String(ProjectLinks::mailingList));
    auto *text = new QLabel(&dialog);
    text->setTextFormat(Qt::RichText);
    // Hands a clicked link to the desktop; without it the label would only send a signal.
    text->setOpenExternalLinks(true);
    text->setWordWrap(true);
    // qVersion() names the Qt library the program runs with, which can be another one than it was
    // built with.
    text->setText("<center><h2>" + QCoreApplication::applicationName() + " "
                  + QCoreApplication::applicationVersion() + "</h2></center>" + paragraph
                  + tr("<br><br> Built with Qt ") + QString::fromLatin1(qVersion()) + tr(" and GPGME ")
                  + Crypto::GpgContext::getGpgmeVersion() + "</center>");

    auto *closeButton = new QPushButton(tr("&Close"), &dialog);
    connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::close);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(closeButton);
    buttonRow->addStretch();

    auto *layout = new QGridLayout(&dialog);
    // A column span of -1 reaches to the last column, so the logo, the text and the button row
    // take the full width.
    layout->addWidget(logo, 0, 0, 1, -1, Qt::AlignCenter);
    layout->addWidget(text, 1, 0, 1, -1);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    layout->addLayout(buttonRow, 3, 0, 1, -1);
    dialog.exec();
}

// The help command of the menu always starts at this page; the wizard names its own through the
// function below.
void MainWindow::openHelp() { openHelp(QStringLiteral("docu.html")); }

void MainWindow::openHelp(QString page)
{
    // In the interface's language where the help has the page, else in English.
    edit->newHelpTab(tr("help"), "file:" + AppPaths::helpPage(page, Startup::language()));
}

// Opens in the program the desktop uses for web pages, as openTranslate() does, and not in a help
// tab.
void MainWindow::openTutorial() { QDesktopServices::openUrl(QUrl(QLatin1String(ProjectLinks::tutorial))); }

void MainWindow::openTranslate() { QDesktopServices::openUrl(QUrl(QLatin1String(ProjectLinks::translate))); }
