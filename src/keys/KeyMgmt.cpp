/*
 * Runs the key management window: a key table with menus, tool bar and status bar around it, all
 * fed from one static table of actions. A triggered action goes to run(), which collects the key
 * ids it works on, lists a single key afresh where one is needed, and either tells what is lacking
 * or calls the command. Commands that change a key or group ask in a dialog first, hand the change
 * to the GnuPG context or the stored groups, and tell the outcome through report(). Imports can
 * also be started while the window is hidden, so they pick the owner of their dialogs at run time.
 * In the constructor, actions must exist before menus, and menus before the tool bar.
 */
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
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "base/DialogOwner.h"
#include "base/DisplayText.h"
#include "base/OutputTarget.h"
#include "base/SettingsKeys.h"
#include "base/WindowPlacement.h"
#include "cryptoui/FailureBox.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyCareDialogs.h"
#include "keys/care/KeyCertifyActions.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/transfer/KeyFileName.h"
#include "keys/transfer/KeyFileWriter.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/transfer/KeyImportDetailDialog.h"
#include "keys/table/KeyList.h"
#include "keys/KeyTexts.h"
#include "keys/transfer/KeyReports.h"
#include "keys/server/KeyServerImportDialog.h"
#include "keys/care/OwnKeyQuestion.h"
#include "keys/table/RecipientGroupDialog.h"
#include "keys/table/RecipientGroups.h"
#include "keys/care/RevokeKeyDialog.h"
#include "keys/care/SubkeyCare.h"
#include "keys/care/UserIdDialogs.h"

// One action of the window: where it is kept, its texts, icon and shortcut, the keys it works
// on and what it needs of them, and its command.
struct KeyMgmt::ActionEntry {
    // A pointer to member, since the table is static while the actions belong to one window.
    // createActions() stores the new action through it; entryOf() and updateActions() read it back
    // with this->*entry.member.
    QAction *KeyMgmt::*member;
    const char *objectName;
    // May be null, as for quitAct: the action then gets no text, and without a title either, run()
    // leaves the title empty.
    const char *text;   // translated in the context "KeyMgmt", as are the others
    const char *title;  // of the command's boxes; null: the text
    const char *icon;
    const char *shortcut;
    const char *toolTip;
    // Tells run() where to take Target::ids from: the selected rows, the checked rows, or nowhere.
    // With None the ids stay empty, and a command that works on something else, such as a group,
    // looks it up itself.
    Keys keys;
    // A bit mask read by lacking(). run() lists the key and checks the needs when the OneKey bit
    // is set, so a need that relies on target.key has to include that bit.
    unsigned need;
    // A plain function pointer, which a lambda converts to as long as it captures nothing. The
    // window therefore comes in as the first argument.
    void (*command)(KeyMgmt *, const Target &);
};

// Fills the first two fields from one name, so that pointer and object name cannot drift apart:
// SEALPAD_ACTION(closeAct) gives &KeyMgmt::closeAct and "closeAct".
#define SEALPAD_ACTION(member) &KeyMgmt::member, #member

// QT_TR_NOOP only marks the texts for translation; tr() looks them up later, in createActions()
// and run(). The order of the entries with Keys::Selected is their order in the table's pop-up
// menu. The array must outlive the windows, because the slots connected in createActions() hold
// references to its entries.
const KeyMgmt::ActionEntry KeyMgmt::kActions[] = {
    {SEALPAD_ACTION(closeAct), QT_TR_NOOP("&Close Key Management"), nullptr, ":exit.png", QT_TR_NOOP("Ctrl+W"),
     QT_TR_NOOP("Close Key Management"), Keys::None, Anything, [](KeyMgmt *m, const Target &) { m->close(); }},
    // The program's quit key works here as in the main window: every window is asked to close,
    // and a main window that keeps an unsaved document open stops the quitting.
    {SEALPAD_ACTION(quitAct), nullptr, nullptr, nullptr, QT_TR_NOOP("Ctrl+Q"), nullptr, Keys::None, Anything,
     [](KeyMgmt *, const Target &) { QApplication::closeAllWindows(); }},
    {SEALPAD_ACTION(importKeyFromFileAct), QT_TR_NOOP("&File..."), nullptr, ":import_key_from_file.png", nullptr,
     QT_TR_NOOP("Import New Key From File"), Keys::None, Anything,
     [](KeyMgmt *m, const Target &) { m->importKeyFromFile(); }},
    {SEALPAD_ACTION(importKeyFromClipboardAct), QT_TR_NOOP("&Clipboard"), nullptr, ":import_key_from_clipboard.png",
     nullptr, QT_TR_NOOP("Import New Key From Clipboard"), Keys::None, Anything,
     [](KeyMgmt *m, const Target &) { m->importKeyFromClipboard(); }},
    {SEALPAD_ACTION(importKeyFromKeyServerAct), QT_TR_NOOP("&Keyserver..."), nullptr, ":import_key_from_server.png",
     nullptr, QT_TR_NOOP("Import New Key From Keyserver"), Keys::None, Anything,
     [](KeyMgmt *m, const Target &) { m->importKeyFromKeyServer(); }},
    {SEALPAD_ACTION(exportKeyToClipboardAct), QT_TR_NOOP("Export Checked Keys To &Clipboard"), nullptr,
     ":export_key_to_clipboard.png", nullptr, QT_TR_NOOP("Export the checked keys to the clipboard"), Keys::Checked,
     Anything, [](KeyMgmt *m, const Target &t) { m->exportKeys(t, false); }},
    {SEALPAD_ACTION(exportKeyToFileAct), QT_TR_NOOP("Export Checked Keys To &File..."),
     QT_TR_NOOP("Export Key To File"), ":export_key_to_file.png", nullptr, QT_TR_NOOP("Export the checked keys to a file"), Keys::Checked, Anything,
     [](KeyMgmt *m, const Target &t) { m->exportKeys(t, true); }},
    {SEALPAD_ACTION(deleteSelectedKeysAct), QT_TR_NOOP("Delete Selected Keys"), nullptr, nullptr, nullptr,
     QT_TR_NOOP("Delete the selected keys"), Keys::Selected, Anything,
     [](KeyMgmt *m, const Target &t) { m->deleteKeys(t); }},
    {SEALPAD_ACTION(deleteCheckedKeysAct), QT_TR_NOOP("Delete Checked Keys"), nullptr, ":button_cancel.png", nullptr,
     QT_TR_NOOP("Delete the checked keys"), Keys::Checked, Anything,
     [](KeyMgmt *m, const Target &t) { m->deleteKeys(t); }},
    {SEALPAD_ACTION(generateKeyDialogAct), QT_TR_NOOP("Generate Key..."), nullptr, ":key_generate.png", nullptr,
     QT_TR_NOOP("Generate New Key"), Keys::None, Anything, [](KeyMgmt *m, const Target &) { m->generateKeyDialog(); }},
    {SEALPAD_ACTION(showKeyDetailsAct), QT_TR_NOOP("Show Details of Selected Key"), nullptr, nullptr, nullptr,
     QT_TR_NOOP("Show the details of the selected key"), Keys::Selected, Anything,
     [](KeyMgmt *m, const Target &t) {
         // This entry needs Anything, so run() calls it with an empty selection too, and first()
         // on an empty list is not allowed. With several keys selected, the details of the first
         // are shown.
         if (!t.ids.isEmpty())
             m->mKeyList->showKeyDetails(t.ids.first());
     }},
    // Care of the selected key. An expired key can be extended; a revoked one stays revoked
    // whatever its date.
    {SEALPAD_ACTION(changeExpiryAct), QT_TR_NOOP("Change Expiration Date..."), QT_TR_NOOP("Change Expiration Date"),
     nullptr, nullptr, QT_TR_NOOP("Change when the selected own key expires"), Keys::Selected, OwnKey | NotRevoked,
     [](KeyMgmt *m, const Target &t) { m->changeExpiry(t); }},
    {SEALPAD_ACTION(changePassphraseAct), QT_TR_NOOP("Change Passphrase..."), QT_TR_NOOP("Change Passphrase"), nullptr,
     nullptr, QT_TR_NOOP("Change the passphrase of the selected own key"), Keys::Selected, OwnKey,
     [](KeyMgmt *m, const Target &t) { m->changePassphrase(t); }},
    {SEALPAD_ACTION(setOwnerTrustAct), QT_TR_NOOP("Set Owner Trust..."), QT_TR_NOOP("Set Owner Trust"), nullptr,
     nullptr, QT_TR_NOOP("Set how far you trust the owner of the selected key to certify keys"), Keys::Selected,
     OneKey, [](KeyMgmt *m, const Target &t) { m->setOwnerTrust(t); }},
    // User ids and subkeys of the selected own key.
    {SEALPAD_ACTION(addUserIdAct), QT_TR_NOOP("Add User ID..."), QT_TR_NOOP("Add User ID"), nullptr, nullptr,
     QT_TR_NOOP("Add a name or e-mail address to your selected key"), Keys::Selected, OwnKey | NotRevoked,
     [](KeyMgmt *m, const Target &t) { m->addUserId(t); }},
    {SEALPAD_ACTION(revokeUserIdAct), QT_TR_NOOP("Revoke User ID..."), QT_TR_NOOP("Revoke User ID"), nullptr, nullptr,
     QT_TR_NOOP("Mark a user ID of your selected key as no longer used"), Keys::Selected, OwnKey | NotRevoked,
     [](KeyMgmt *m, const Target &t) { m->revokeUserId(t); }},
    {SEALPAD_ACTION(setPrimaryUserIdAct), QT_TR_NOOP("Set as Primary User ID"), nullptr, nullptr, nullptr,
     QT_TR_NOOP("Choose the user ID your selected key is shown with"), Keys::Selected, OwnKey | NotRevoked,
     [](KeyMgmt *m, const Target &t) { m->setPrimaryUserId(t); }},
    {SEALPAD_ACTION(addSubkeyAct), QT_TR_NOOP("Add Subkey..."), QT_TR_NOOP("Add Subkey"), nullptr, nullptr,
     QT_TR_NOOP("Add a key for signing, encryption or authentication to your selected key"), Keys::Selected,
     OwnKey | NotRevoked, [](KeyMgmt *m, const Target &t) { m->addSubkey(t); }},
    {SEALPAD_ACTION(changeSubkeyExpiryAct), QT_TR_NOOP("Change Subkey Expiration Date..."),
     QT_TR_NOOP("Change Subkey Expiration Date"), nullptr, nullptr,
     QT_TR_NOOP("Change when a subkey of your selected key expires"), Keys::Selected,
     OwnKey | NotRevoked | WithSubkey, [](KeyMgmt *m, const Target &t) { m->changeSubkeyExpiry(t); }},
    {SEALPAD_ACTION(revokeSubkeyAct), QT_TR_NOOP("Revoke Subkey..."), QT_TR_NOOP("Revoke Subkey"), nullptr, nullptr,
     QT_TR_NOOP("Revoke a subkey of your selected key, for example one that was compromised"), Keys::Selected,
     OwnKey | NotRevoked | WithSubkey, [](KeyMgmt *m, const Target &t) { m->revokeSubkey(t); }},
    // Recipient groups: made from the checked keys; the others work on the current group row.
    {SEALPAD_ACTION(newGroupAct), QT_TR_NOOP("New Group from Checked Keys..."), QT_TR_NOOP("New Group"), nullptr,
     nullptr, QT_TR_NOOP("Make a recipient group of the checked keys"), Keys::Checked, Anything,
     [](KeyMgmt *m, const Target &t) { m->newGroup(t); }},
    {SEALPAD_ACTION(renameGroupAct), QT_TR_NOOP("Rename Group..."), QT_TR_NOOP("Rename Group"), nullptr, nullptr,
     QT_TR_NOOP("Rename the selected recipient group"), Keys::None, Anything,
     [](KeyMgmt *m, const Target &t) { m->renameGroup(t); }},
    {SEALPAD_ACTION(changeGroupAct), QT_TR_NOOP("Change Group..."), QT_TR_NOOP("Change Group"), nullptr, nullptr,
     QT_TR_NOOP("Change the name and the members of the selected recipient group"), Keys::None, Anything,
     [](KeyMgmt *m, const Target &t) { m->changeGroup(t); }},
    {SEALPAD_ACTION(deleteGroupAct), QT_TR_NOOP("Delete Group"), nullptr, nullptr, nullptr,
     QT_TR_NOOP("Delete the selected recipient group; its keys stay in the keyring"), Keys::None, Anything,
     [](KeyMgmt *m, const Target &t) { m->deleteGroup(t); }},
};

#undef SEALPAD_ACTION

// Builds the table first, because the menus take its refresh action and add entries to its group
// menu. The certify actions come late, since they are added to the Key menu that createMenus()
// makes.
KeyMgmt::KeyMgmt(Crypto::GpgContext *ctx, QWidget *parent) : QMainWindow(parent), mCtx(ctx)
{
    mKeyList = new KeyList(mCtx, this);
    mKeyList->setColumnWidth(2, 250);
    mKeyList->setColumnWidth(3, 250);
    setCentralWidget(mKeyList);
    mKeyList->setColumnsSetting(Settings::keyListHiddenColumnsKeyMgmt);
    mKeyList->setGroupsShown(true);
    // Delete in the table asks as "Delete Selected Keys" does.
    connect(mKeyList, &KeyList::deleteKeyPressed, this, [this] { run(deleteSelectedKeysAct); });
    // A secret key exported from the table is reported in the same way as one exported by the
    // backup question or the key generation dialog.
    connect(mKeyList, &KeyList::privateKeyExported, this, &KeyMgmt::reportPrivateKeyExport);

    // The order is fixed: createMenus() adds the action pointers that createActions() sets, and
    // createToolBars() hangs importKeyMenu, made by createMenus(), on its import button.
    createActions();
    createMenus();
    createToolBars();

    QSettings settings;
    // Writes out pending changes and rereads what other programs or instances have stored, so that
    // the values below are current.
    settings.sync();
    setIconSize(Settings::toolbarIconSizeReapplied.read(settings));
    setToolButtonStyle(Qt::ToolButtonStyle(Settings::toolbarIconStyle.read(settings)));

    // Has to come after createToolBars(): restoreState() can only place tool bars that already
    // exist.
    restoreState(Settings::keymgmtWindowState.read(settings));

    if (Settings::windowSave.read(settings)) {
        // The stored geometry may come from another machine or be written by hand.
        const QRect geometry = Settings::windowGeometry(settings, Settings::keymgmtPos, Settings::keymgmtSize);
        resize(geometry.size());
        move(geometry.topLeft());
        // A place that no screen shows any more (the window above opens centred then) is no
        // place of the user's: the window opens beside the main window instead.
        const QRect stored(Settings::keymgmtPos.read(settings), geometry.size());
        // Any overlap with one screen is enough. Example: a window stored at x = 3000, 800 wide,
        // shares nothing with a single screen that spans x = 0 to 1919, so mPositionKnown is not
        // set here and showBeside() is told that no position is known.
        for (const QScreen *screen : QGuiApplication::screens())
            mPositionKnown = mPositionKnown || screen->availableGeometry().intersects(stored);
    } else {
        // Without stored geometry there is a default size but no position; mPositionKnown is not
        // touched, so showBeside() chooses the place.
        resize(QSize(800, 400));
    }
    statusBar();  // the reports' place, there from the start

    setWindowTitle(tr("Key Management"));
    // The table's pop-up menu offers what works on the selected keys, in the table's order.
    for (const ActionEntry &entry : kActions)
        if (entry.keys == Keys::Selected)
            mKeyList->addMenuAction(this->*entry.member);
    // Keeps the enabled state in step with the selection; the needs in the action table concern
    // the selected key, not the checked ones.
    connect(mKeyList, &KeyList::selectionChanged, this, &KeyMgmt::updateActions);
    // Called once by hand, because a new QAction is enabled and no selection change has been
    // signalled yet. Without it, the key care actions would look usable with nothing selected.
    updateActions();

    // Certification, revocation, publishing and refreshing. The key manager's checks serve
    // exports and deletion, so a revoked key can be checked here, unlike where keys are picked
    // for encryption.
    mCertifyActions = new KeyCertifyActions(mCtx, mKeyList, this);
    // Uses keyMenu, so it has to stay below createMenus().
    mCertifyActions->addTo(keyMenu, mKeyList);
    // Results of these actions take the same way as the window's own: status bar first, then this
    // window's statusBarChanged.
    connect(mCertifyActions, &KeyCertifyActions::statusBarChanged, this, &KeyMgmt::report);
    mKeyList->setRevokedCheckable(true);
}

// Makes one QAction for each entry and stores it in the member the entry points to. A null text,
// icon, shortcut or tool tip leaves that property at its default. The window is the parent of the
// actions and deletes them with itself.
void KeyMgmt::createActions()
{
    for (const ActionEntry &entry : kActions) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(entry.objectName));
        if (entry.text)
            action->setText(tr(entry.text));
        if (entry.icon)
            action->setIcon(QIcon(QLatin1String(entry.icon)));
        // The shortcut goes through tr() as well, so a translation can assign another key.
        if (entry.shortcut)
            action->setShortcut(QKeySequence(tr(entry.shortcut)));
        if (entry.toolTip)
            action->setToolTip(tr(entry.toolTip));
        // Capturing entry by reference is sound after the loop has ended: it refers to an element
        // of the static kActions, not to a copy made for this turn of the loop.
        connect(action, &QAction::triggered, this, [this, &entry] { run(entry); });
        this->*entry.member = action;
    }
    // A shortcut works only when its action belongs to a widget. quitAct is in no menu or tool bar
    // of this window, so Ctrl+Q would do nothing without this line.
    addAction(quitAct);
}

// Searches the table backwards from an action to its entry, comparing this window's pointers. Null
// for an action that did not come from the table, such as the key table's refresh action.
const KeyMgmt::ActionEntry *KeyMgmt::entryOf(const QAction *action) const
{
    for (const ActionEntry &entry : kActions)
        if (this->*entry.member == action)
            return &entry;
    return nullptr;
}

// The way in for signals of the key table, which know an action but not its entry. It does not
// look at the action's enabled state; the overload it calls checks the needs itself. An action
// without an entry is ignored.
void KeyMgmt::run(QAction *action)
{
    if (const ActionEntry *entry = entryOf(action))
        run(*entry);
}

// Returns the message for the first unmet need, or an empty string when nothing is lacking. Both
// run() and updateActions() decide by it, so the greyed-out actions and the messages follow one
// set of rules. The order of the tests picks the message: for OwnKey | NotRevoked and somebody
// else's revoked key, the user is asked for an own key and the revocation is not mentioned.
QString KeyMgmt::lacking(unsigned need, const KeyFacts &facts)
{
    // Compared with the whole mask, because a need may consist of several bits; a plain test for
    // non-zero would also hold when just one shared bit is set.
    if ((need & OwnKey) == OwnKey && (!facts.found || !facts.own))
        return tr("Select one of your own keys (a key whose secret part is in your keyring) first.");
    if ((need & OneKey) && !facts.found)
        return tr("Select one key in the table first.");
    if ((need & NotRevoked) == NotRevoked && facts.revoked)
        return tr("The selected key is revoked: it can no longer be changed.");
    if ((need & WithSubkey) == WithSubkey && !facts.withSubkey)
        return tr("The selected key has no subkey.");
    return QString();
}

void KeyMgmt::run(const ActionEntry &entry)
{
    Target target;
    // The title serves the message boxes and dialogs of the command; where an entry has none, the
    // menu text stands in. The test keeps a null pointer away from tr().
    if (entry.title || entry.text)
        target.title = tr(entry.title ? entry.title : entry.text);
    if (entry.keys == Keys::Selected)
        target.ids = mKeyList->getSelected();
    else if (entry.keys == Keys::Checked)
        target.ids = mKeyList->getChecked();
    // With no row or several rows selected, target.key stays null, found becomes false, and
    // lacking() produces the message. Commands behind this check can count on exactly one key.
    if (entry.need & OneKey) {
        // Listed afresh: the table may not show a change made meanwhile.
        if (target.ids.size() == 1)
            target.key = mCtx->getKeyDetails(target.ids.first());
        const GpgKeyDetails &key = target.key;
        // The primary key and a first user id are required here because commands use them without
        // asking again: changeExpiry() dereferences key.primary() directly.
        const bool found = !key.isNull() && key.primary() && key.firstUserId();
        // The detailed listing counts the primary key among the subkeys: a primary key with one
        // encryption subkey has size 2 and passes, a primary key alone has size 1 and does not.
        const QString lacks = lacking(entry.need, {found, key.secret, key.revoked, key.subkeys.size() > 1});
        if (!lacks.isEmpty()) {
            tell(QMessageBox::Information, target.title, lacks);
            return;
        }
    }
    entry.command(this, target);
}

// Greys out actions whose needs the selected key does not meet. This is a convenience for the
// user, based on possibly older data; run() checks again with a fresh listing before a command
// starts.
void KeyMgmt::updateActions()
{
    // From the key cache, which the table shows.
    const QStringList selected = mKeyList->getSelected();
    // No selection or several rows give a default GpgKey, whose empty id makes found false below.
    // Every action with a need is then disabled.
    const GpgKey key = selected.size() == 1 ? mCtx->getKeyById(selected.first()) : GpgKey();
    const KeyFacts facts{!key.id.isEmpty(), key.privkey, key.revoked, !key.subkeyIds.isEmpty()};
    // Entries with Anything are skipped and stay enabled; their commands deal with an empty list
    // of ids or a missing group themselves.
    for (const ActionEntry &entry : kActions)
        if (entry.need != Anything)
            (this->*entry.member)->setEnabled(lacking(entry.need, facts).isEmpty());
}

void KeyMgmt::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(closeAct);

    keyMenu = menuBar()->addMenu(tr("&Key"));
    // Kept in a member because the tool bar's import button opens this same menu.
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

    groupMenu = menuBar()->addMenu(tr("&Groups"));
    groupMenu->addActions({newGroupAct, renameGroupAct, changeGroupAct, deleteGroupAct});
    // The group row's own menu gets the actions that work on an existing group. newGroupAct is
    // left out, since it starts from the checked keys.
    for (QAction *action : {renameGroupAct, changeGroupAct, deleteGroupAct})
        mKeyList->addGroupMenuAction(action);
    // Activating a group row opens the change dialog, through run() so that the title is set as
    // from the menu.
    connect(mKeyList, &KeyList::groupActivated, this, [this] { run(changeGroupAct); });
}

void KeyMgmt::createToolBars()
{
    keyToolBar = addToolBar(tr("Key"));
    // saveState() and restoreState() recognise a tool bar by its object name. With another name,
    // the stored position of this bar would no longer be applied.
    keyToolBar->setObjectName("keytoolbar");

    auto *toolButton = new QToolButton(this);
    toolButton->setMenu(importKeyMenu);
    // A click opens the menu at once; the button has no default action that a click could trigger.
    toolButton->setPopupMode(QToolButton::InstantPopup);
    toolButton->setIcon(QIcon(":key_import.png"));
    toolButton->setText(tr("Import key from", "tool bar"));
    toolButton->setToolTip(tr("Import key"));
    // Set here because a tool button added with addWidget() does not follow the tool button style
    // of the tool bar, which the constructor sets from the settings.
    toolButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    keyToolBar->addWidget(toolButton);

    // The tool bar's own labels, which a language may say shorter than the menu entries, so
    // that every button shows at the window's first size.
    deleteCheckedKeysAct->setIconText(tr("Delete Checked Keys", "tool bar"));
    exportKeyToFileAct->setIconText(tr("Export Checked Keys To File", "tool bar"));
    exportKeyToClipboardAct->setIconText(tr("Export Checked Keys To Clipboard", "tool bar"));
    keyToolBar->addSeparator();
    keyToolBar->addAction(deleteCheckedKeysAct);
    keyToolBar->addSeparator();
    keyToolBar->addAction(exportKeyToFileAct);
    keyToolBar->addAction(exportKeyToClipboardAct);
}

void KeyMgmt::importKeyFromFile()
{
    // The main window's menu runs this too, while this window is hidden.
    QWidget *owner = dialogOwner(this);
    const QString fileName = QFileDialog::getOpenFileName(
        owner, tr("Open Key"), QString(),
        tr("Key Files") + " (*.asc *.txt);;" + tr("Keyring files") + " (*.gpg);;All Files (*)");
    // A null name means the dialog was cancelled.
    if (fileName.isNull())
        return;
    QByteArray inBuffer;
    if (!readKeyFile(fileName, &inBuffer, owner))
        return;
    importKeys(inBuffer);
}

void KeyMgmt::importKeyFromClipboard()
{
    QClipboard *cb = QApplication::clipboard();
    // Armored key blocks consist of ASCII characters, so the conversion to Latin-1 keeps them
    // intact. The text is not examined here: an empty clipboard goes to importKeys() as an empty
    // buffer, and the import result tells what came of it.
    importKeys(cb->text(QClipboard::Clipboard).toLatin1());
}

void KeyMgmt::importKeyFromKeyServer()
{
    // Modal, shown from here; a new one for each command.
    importDialog = new KeyServerImportDialog(mCtx, mKeyList, dialogOwner(this));
    importDialog->show();
}

// The common end of the imports from file and clipboard. The details dialog runs first and blocks;
// the status message follows once it is closed, so that its display time is not used up behind the
// dialog. The question about own keys comes last and works on the same result.
void KeyMgmt::importKeys(QByteArray inBuffer)
{
    GpgImportInformation result = mCtx->importKey(std::move(inBuffer));
    // Over the window the import came from: the main window and the wizard import through
    // this hidden window.
    QWidget *owner = dialogOwner(this);
    KeyImportDetailDialog details(mCtx, result, owner);
    details.exec();
    report(KeyReports::importDone(result));
    OwnKeyQuestion::ask(mCtx, result, owner);
}

// Exports the checked public keys to the clipboard or to a file the user names. The keys are
// exported before a file name is asked for, so a failing export does not bother the user with the
// file dialog.
void KeyMgmt::exportKeys(const Target &target, bool toFile)
{
    QByteArray keyArray;
    // A copy, because the context takes a pointer to a list it could change, while the target is
    // const.
    QStringList ids = target.ids;
    Crypto::OperationFailure failure;
    const bool exported = mCtx->exportKeys(&ids, &keyArray, &failure);
    // Called before the result is looked at, so a failure noted alongside a successful export is
    // passed on as well.
    showOperationFailure(this, failure);
    if (!exported)
        return;
    if (!toFile) {
        QApplication::clipboard()->setText(QString::fromLatin1(keyArray.constData()));
        return;
    }
    const QString proposed = proposedKeysFileName(mCtx, ids, "_pub.asc");
    // The question before replacing a file comes after the dialog, for links too.
    const QString fileName =
        QFileDialog::getSaveFileName(this, target.title, proposed, tr("Key Files") + " (*.asc *.txt);;All Files (*)",
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty name is a cancelled dialog. It is tested first, so that judge() is not asked about
    // an empty path.
    if (fileName.isEmpty() || !OutputTarget::judge(fileName).confirm(this, target.title))
        return;
    QString reason;
    bool opened = false;
    // The opened flag separates two failures that need different messages: the file could not be
    // opened at all, or it was opened and writing it failed.
    if (!writeKeyFile(fileName, keyArray, false, &reason, &opened)) {
        tell(QMessageBox::Critical, target.title,
             (opened ? tr("Cannot write file %1:\n%2.") : tr("Cannot open file %1:\n%2.")).arg(fileName, reason));
        return;
    }
    // The message names the owner of the first key and the number of keys; the id is passed along
    // as the fallback for the owner's name.
    report(KeyReports::publicKeysWritten(KeyReports::owner(mCtx->getKeyById(ids.first()), ids.first()),
                                         int(ids.size()), fileName));
}

// Asks about one own key and returns true only for the Delete Key button. Exporting a backup is
// not an answer: the question comes back afterwards, now naming the file, and the user still has
// to decide.
bool KeyMgmt::confirmOwnKeyDeletion(const GpgKeyDetails &key)
{
    const QString owner = KeyTexts::owner(key, key.keyId());
    const QString question =
        tr("%1 is one of YOUR keys: its secret key is in your keyring.\nFingerprint: %2\n\nDeleting it "
           "deletes the secret key too. Without a backup the key is lost for good, and so is everything "
           "encrypted to it: nobody can decrypt those messages and files any more, not even you.\n\n"
           "Export a backup first, or delete the key?")
            .arg(owner, Crypto::GpgContext::beautifyFingerprint(key.fpr));
    // The path of the last backup written during this question. When a further export is
    // cancelled, the returned path is empty and the earlier one stays in the text.
    QString backupWritten;
    for (;;) {
        QMessageBox box(QMessageBox::Warning, tr("Delete Your Own Key"),
                        backupWritten.isEmpty() ? question
                                                : tr("A backup of the key was written to %1.").arg(backupWritten)
                                                      + "\n\n" + question,
                        QMessageBox::NoButton, this);
        // The owner's name comes from the key's user id. As plain text, a name that contains tags
        // is shown literally instead of being formatted.
        box.setTextFormat(Qt::PlainText);
        QPushButton *backup = box.addButton(tr("Export Backup..."), QMessageBox::ActionRole);
        QPushButton *remove = box.addButton(tr("Delete Key"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        // Cancel is both the default and the escape button, so pressing Enter or Escape by habit
        // does not delete the key.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == remove)
            return true;
        // Cancel, Escape and closing the box all arrive here and count as a refusal.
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
        // A key without a listed user id, for instance one that could not be listed, appears with
        // its id instead, so the list has an entry for each key that is about to be deleted.
        if (const GpgUserIdDetails *uid = key.firstUserId()) {
            keynames.append(displayHtml(uid->name));
            keynames.append("<i> &lt;");
            keynames.append(displayHtml(uid->email));
            keynames.append("&gt; </i><br/>");
        } else {
            keynames.append(id.toHtmlEscaped() + "<br/>");
        }
    }

    // QMessageBox detects the tags in the text and shows it as rich text. That is why the names
    // and ids inserted above had to be escaped first.
    const int ret = QMessageBox::warning(
        this, tr("Deleting Keys"),
        tr("<b>Are you sure that you want to delete the following keys?</b><br/><br/>") + keynames
            + tr("<br/>The action cannot be undone."),
        QMessageBox::No | QMessageBox::Yes);
    return ret == QMessageBox::Yes;
}

// Asks all questions before the first key is deleted. Example: of four keys, two are the user's
// own. Each of these gets its own question, then one warning lists the other two. Cancelling the
// second question ends the command, and the first key stays as well, although its deletion was
// already agreed to.
void KeyMgmt::deleteKeys(const Target &target)
{
    QStringList ids = target.ids;
    if (ids.isEmpty())
        return;

    // A key of the user's own gets a question of its own, which offers a backup first; the
    // others are listed in one warning. An answer other than delete deletes nothing.
    QStringList others;
    for (const QString &id : ids) {
        const GpgKeyDetails key = mCtx->getKeyDetails(id);
        if (!key.secret)
            others << id;
        else if (!confirmOwnKeyDeletion(key))
            return;
    }
    // When all the keys are the user's own, each has been confirmed already and no empty warning
    // is shown.
    if (!others.isEmpty() && !confirmDeletion(others))
        return;

    // The owners' names are collected before the deletion, because a deleted key can no longer be
    // looked up for the report.
    QHash<QString, QString> owners;
    for (const QString &id : ids)
        owners.insert(id, KeyReports::owner(mCtx->getKeyById(id), id));
    mCtx->deleteKeys(&ids);
    // Told by what the keyring holds now (the cache is refreshed before this runs again): the
    // engine may have refused a key.
    QStringList deleted, kept;
    // An id that is no longer found was deleted; one that still has a key was kept. Example: of
    // three keys the engine refuses one, so deleted holds two ids, kept holds one, and the report
    // joins both sentences with ". ".
    for (const QString &id : ids)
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
    // The dialog is shown without waiting for it, so an export of the new secret key reaches the
    // status bar through this signal.
    connect(keyGenDialog, &KeyGenDialog::privateKeyExported, this, &KeyMgmt::reportPrivateKeyExport);
    keyGenDialog->show();
}

void KeyMgmt::reportPrivateKeyExport(const QString &keyId, const QString &path)
{
    // An empty path means that no file was written, and nothing is reported.
    if (!path.isEmpty())
        report(KeyReports::privateKeyWritten(mCtx->getKeyById(keyId), keyId, path));
}

// The one place for short results. The message stays in this window's status bar for 20000 ms,
// that is 20 seconds, and the signal carries the same text to listeners elsewhere, which matters
// while this window is hidden.
void KeyMgmt::report(const QString &text)
{
    statusBar()->showMessage(text, 20000);
    emit statusBarChanged(text);
}

// Brings the window to the front, placing it first if it is hidden. A visible window is left where
// it is. Without a window to open beside, its own screen and an empty rectangle go into the
// placement.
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
    // Both sizes are still equal before the first showing, so the difference is 0 x 0 and the
    // other window's frame serves as the estimate.
    if (frame.isNull() && window)
        frame = window->frameGeometry().size() - window->size();
    // pos() is the corner of the outer frame while size() leaves the frame out, so the frame is
    // added to get the whole area the window covers.
    const QRect wanted(pos(), size() + frame);
    const QRect placed = WindowPlacement::besideWindow(
        wanted, mPositionKnown, window ? window->frameGeometry() : QRect(), screen ? screen->availableGeometry() : QRect());
    // The placement works with outer rectangles, so the frame comes off again before resize(),
    // which takes the inner size. With a frame of 8 x 30, a placed area of 808 x 430 becomes 800 x
    // 400. move() takes the outer corner and needs no correction.
    resize(placed.size() - frame);
    move(placed.topLeft());
    // From here on the place counts as known, so hiding the window and showing it again passes on
    // its present position as the wanted one.
    mPositionKnown = true;
    show();
    raise();
    activateWindow();
}

// Stores the window's state on closing. Position and size are written whatever the windowSave
// setting says; the constructor decides by that setting whether to use them. pos() and size()
// match the move() and resize() calls there.
void KeyMgmt::closeEvent(QCloseEvent *event)
{
    QSettings settings;
    Settings::keymgmtWindowState.write(settings, saveState());
    Settings::keymgmtPos.write(settings, pos());
    Settings::keymgmtSize.write(settings, size());
    QMainWindow::closeEvent(event);
}

namespace {

// The key as the care dialogs name it: its first user id's name and e-mail.
QString userIdOf(const GpgKeyDetails &key)
{
    // Gives the text as it stands in the key. The dialogs get it in this form; the result messages
    // pass it through displayText() first.
    return KeyTexts::owner(key, key.keyId());
}

QString keyShown(const GpgKeyDetails &key) { return KeyTexts::keyShown(key); }

// The user ids that are neither revoked nor invalid, as listed and as shown; the primary one
// (listed first) left out when withPrimary is false.
QList<QPair<QByteArray, QString>> validUserIds(const GpgKeyDetails &key, bool withPrimary)
{
    // Each pair holds the raw bytes of the user id, which identify it to the context, and a text
    // for the user. The two must not be swapped: the shown text may differ from the bytes and
    // would not find the user id again.
    QList<QPair<QByteArray, QString>> list;
    // Example: of the user ids A, B and C, B is revoked. With the primary one, the result is A and
    // C; without it, the loop starts at index 1 and only C remains. A key with a single user id
    // gives an empty list then.
    for (qsizetype i = withPrimary ? 0 : 1; i < key.uids.size(); ++i) {
        const GpgUserIdDetails &uid = key.uids.at(i);
        if (!uid.uid.isNull() && !uid.revoked && !uid.invalid)
            list.append({uid.uid, displayText(userIdText(uid.uid))});
    }
    return list;
}

}  // namespace

// A message box over this window that shows its text literally, since the texts often contain
// names taken from keys.
void KeyMgmt::tell(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Tells the outcome of a change by two independent values. Done without a reason gives the status
// message alone; done with a reason adds a warning box, for a change that succeeded with a remark.
// Not done with a reason gives an error box that starts with notDone. Not done without a reason
// shows nothing.
void KeyMgmt::reportChange(const QString &title, bool done, const QString &doneText, const QString &notDone,
                           const QString &reason)
{
    if (done)
        report(doneText);
    if (!reason.isEmpty())
        tell(done ? QMessageBox::Warning : QMessageBox::Critical, title, done ? reason : notDone + "\n\n" + reason);
}

// The pattern of the key care commands: show a dialog, stop unless it was accepted, let the
// context make the change by fingerprint, and leave the telling to reportChange(). run() has made
// sure that the key is listed and has a primary key.
void KeyMgmt::changeExpiry(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    ExpiryDialog dialog(userIdOf(key), key.fpr, key.primary()->expires, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->setKeyExpiry(key.fpr, dialog.expiry(), dialog.subkeysToo(), &reason);
    const QString shown = displayText(userIdOf(key));
    reportChange(target.title, done, tr("The expiration date of %1 was changed.").arg(shown),
                 tr("The expiration date of %1 was not changed.").arg(shown), reason);
}

void KeyMgmt::changePassphrase(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    PassphraseChangeDialog dialog(userIdOf(key), key.fpr, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    // The passphrases go straight from the dialog into the call, so this method keeps no named
    // copies of them.
    const bool done = mCtx->changePassphrase(key.fpr, dialog.oldPassphrase(), dialog.newPassphrase(), &reason);
    const QString shown = displayText(userIdOf(key));
    reportChange(target.title, done, tr("The passphrase of %1 was changed.").arg(shown),
                 tr("The passphrase of %1 was not changed.").arg(shown), reason);
}

void KeyMgmt::setOwnerTrust(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    // The listing's trust value is converted to a level to preselect the current one, and the
    // dialog's answer is cast back to the enum below. The level numbers used by the dialog
    // therefore have to match OwnerTrustLevel.
    OwnerTrustDialog dialog(userIdOf(key), key.fpr, Crypto::GpgContext::ownerTrustLevel(key.ownerTrust), key.secret,
                            this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->setOwnerTrust(key.fpr, Crypto::GpgContext::OwnerTrustLevel(dialog.level()), &reason);
    const QString shown = displayText(userIdOf(key));
    reportChange(target.title, done, tr("The owner trust of %1 was set.").arg(shown),
                 tr("The owner trust of %1 was not changed.").arg(shown), reason);
}

void KeyMgmt::addUserId(const Target &target)
{
    AddUserIdDialog dialog(keyShown(target.key), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->addUserId(target.key.fpr, dialog.userId(), dialog.makePrimary(), &reason);
    // The status message is short and names no key; the notDone text appears only together with a
    // reason.
    reportChange(target.title, done, tr("User ID added"), tr("The key was not changed."), reason);
}

void KeyMgmt::revokeUserId(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    const QList<QPair<QByteArray, QString>> choices = validUserIds(key, true);
    // At least two valid user ids are needed, so that one remains after the revocation. Revoked
    // and invalid ones do not count: a key that lists three, two of them revoked, has one valid
    // user ID and is refused here.
    if (choices.size() < 2) {
        // Passing false leads to an error box made of the third text and the explanation. The text
        // for success is not used then and may be empty.
        reportChange(target.title, false, QString(), tr("The key was not changed."),
                     tr("%1 has only one valid user ID, which cannot be revoked: a key needs one to "
                        "be used.")
                         .arg(keyShown(key)));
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
                                         Crypto::GpgContext::UserIdRevocationReason(dialog.reason()),
                                         dialog.comment(), &reason);
    reportChange(target.title, done, tr("User ID revoked"), tr("The key was not changed."), reason);
}

void KeyMgmt::setPrimaryUserId(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    // Without the first user id, which is the primary one already. Choosing it again would change
    // nothing, so a key with no other valid one ends at the message below.
    const QList<QPair<QByteArray, QString>> choices = validUserIds(key, false);
    if (choices.isEmpty()) {
        reportChange(target.title, false, QString(), tr("The key was not changed."),
                     tr("%1 has no other valid user ID.").arg(keyShown(key)));
        return;
    }
    UserIdChoiceDialog dialog(target.title, tr("Which user ID is %1 to be shown with?").arg(keyShown(key)),
                              choices, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    const bool done = mCtx->setPrimaryUserId(key.fpr, dialog.chosen(), &reason);
    reportChange(target.title, done, tr("Primary user ID changed"), tr("The key was not changed."), reason);
}

void KeyMgmt::addSubkey(const Target &target)
{
    AddSubkeyDialog dialog(keyShown(target.key), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    // Algorithm, usage and expiry come from the dialog as chosen; the subkey is added to the key
    // with this fingerprint, not to whatever row is selected by the time the dialog closes.
    const bool done =
        mCtx->addSubkey(target.key.fpr, dialog.algorithm(), dialog.usage(), dialog.expires(), &reason);
    reportChange(target.title, done, tr("Subkey added"), tr("The key was not changed."), reason);
}

void KeyMgmt::changeSubkeyExpiry(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    const QList<QPair<QByteArray, QString>> choices = SubkeyCare::choices(key);
    if (choices.isEmpty()) {
        reportChange(target.title, false, QString(), tr("The key was not changed."),
                     tr("%1 has no subkey that could be changed.").arg(keyShown(key)));
        return;
    }
    // With a single subkey to choose from there is nothing to ask, and it is taken directly.
    // first() is allowed because the empty list was handled above.
    QByteArray chosen = choices.first().first;
    if (choices.size() > 1) {
        UserIdChoiceDialog dialog(target.title,
                                  tr("Which subkey of %1 is to expire on another date?").arg(keyShown(key)),
                                  choices, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        chosen = dialog.chosen();
    }
    // changeExpiry() returns the text to report. An empty text means that there is nothing to put
    // in the status bar.
    const QString done = SubkeyCare::changeExpiry(mCtx, key, QString::fromLatin1(chosen), this);
    if (!done.isEmpty())
        report(done);
}

void KeyMgmt::revokeSubkey(const Target &target)
{
    const GpgKeyDetails &key = target.key;
    const QList<QPair<QByteArray, QString>> choices = SubkeyCare::choices(key);
    if (choices.isEmpty()) {
        reportChange(target.title, false, QString(), tr("The key was not changed."),
                     tr("%1 has no subkey that could be revoked.").arg(keyShown(key)));
        return;
    }
    // The whole list goes along even when it holds one subkey, unlike in changeSubkeyExpiry(),
    // where the choice is made beforehand.
    const QString done = SubkeyCare::revoke(mCtx, key, choices, this);
    if (!done.isEmpty())
        report(done);
}

// Finds the group the user has selected and returns its name, with the freshly read list in groups
// and its position in index. When it returns an empty string, the user has been told already and
// index is untouched, so callers simply stop.
QString KeyMgmt::chosenGroup(const Target &target, Settings::RecipientGroupList *groups, int *index)
{
    const QString name = mKeyList->currentGroup();
    *groups = RecipientGroups::groups();
    // The name is looked up in the stored list instead of being taken from the table as it is. A
    // group that is shown but no longer stored ends at the same message as no selection at all.
    for (int i = 0; i < groups->size(); ++i)
        if (!name.isEmpty() && groups->at(i).name == name) {
            *index = i;
            return name;
        }
    tell(QMessageBox::Information, target.title, tr("Select a group above the keys first."));
    return QString();
}

// The names of GROUPS but the one at SKIP.
static QStringList otherGroupNames(const Settings::RecipientGroupList &groups, int skip)
{
    QStringList names;
    // A skip of -1 matches no index and keeps all the names, as newGroup() needs it. Renaming
    // skips the group itself, so that its present name does not count as taken.
    for (int i = 0; i < groups.size(); ++i)
        if (i != skip)
            names << groups.at(i).name;
    return names;
}

// Asks until the name is accepted or the user cancels; an empty result means cancelled. The typed
// text is kept from one round to the next, so the user corrects it instead of starting over.
QString KeyMgmt::askGroupName(const QString &title, const QString &current, const QStringList &otherNames)
{
    QString name = current;
    for (;;) {
        bool ok = false;
        name = QInputDialog::getText(this, title, tr("Name of the group:"), QLineEdit::Normal, name, &ok);
        if (!ok)
            return QString();
        const QString problem = RecipientGroupDialog::nameProblem(name, otherNames);
        // The accepted name is returned in the form Settings::groupName() gives it, which need not
        // be what was typed. Callers save and compare this form.
        if (problem.isEmpty())
            return Settings::groupName(name);
        tell(QMessageBox::Information, title, problem);
    }
}

// Checks the limits before asking for a name, so that the user does not type one in vain. The
// group stores fingerprints, not the ids the table returns.
void KeyMgmt::newGroup(const Target &target)
{
    if (target.ids.isEmpty()) {
        tell(QMessageBox::Information, target.title,
             tr("Check the keys of the group's members in the table first."));
        return;
    }
    Settings::RecipientGroupList groups = RecipientGroups::groups();
    // Refuses at the limit itself, because one more group is about to be added. The member count
    // below may equal its limit, so it is tested with > instead.
    if (groups.size() >= Settings::kMaxRecipientGroups) {
        tell(QMessageBox::Information, target.title,
             tr("There are %1 groups already, as many as sealpad keeps. Delete one first.")
                 .arg(Settings::kMaxRecipientGroups));
        return;
    }
    if (target.ids.size() > Settings::kMaxGroupMembers) {
        tell(QMessageBox::Information, target.title,
             tr("A group holds at most %1 keys.").arg(Settings::kMaxGroupMembers));
        return;
    }
    const QString name = askGroupName(target.title, QString(), otherGroupNames(groups, -1));
    if (name.isEmpty())
        return;
    Settings::RecipientGroup group{name, {}};
    // The fingerprints are kept in upper case, one spelling for the whole group.
    for (const QString &id : target.ids)
        group.fingerprints << mCtx->getKeyById(id).fpr.toUpper();
    groups << group;
    // save() takes the complete list, not just the new group. The group is made current
    // afterwards, when it is already stored.
    RecipientGroups::save(groups);
    mKeyList->setCurrentGroup(name);
    report(tr("Group %1 made of %n key(s)", "", int(group.fingerprints.size())).arg(displayText(name)));
}

void KeyMgmt::renameGroup(const Target &target)
{
    Settings::RecipientGroupList groups;
    int index = -1;
    const QString old = chosenGroup(target, &groups, &index);
    if (old.isEmpty())
        return;
    const QString name = askGroupName(target.title, old, otherGroupNames(groups, index));
    // A cancelled question and an unchanged name both end here, without saving or reporting.
    if (name.isEmpty() || name == old)
        return;
    // Only the name changes: the group keeps its members and its place in the list.
    groups[index].name = name;
    RecipientGroups::save(groups);
    mKeyList->setCurrentGroup(name);
    report(tr("Group %1 renamed to %2").arg(displayText(old), displayText(name)));
}

void KeyMgmt::changeGroup(const Target &target)
{
    Settings::RecipientGroupList groups;
    int index = -1;
    if (chosenGroup(target, &groups, &index).isEmpty())
        return;
    RecipientGroupDialog dialog(mCtx, groups.at(index), otherGroupNames(groups, index), this);
    // A dialog accepted without a change is treated like a cancelled one, so nothing is saved and
    // the status bar does not claim a change.
    if (dialog.exec() != QDialog::Accepted || dialog.group() == groups.at(index))
        return;
    groups[index] = dialog.group();
    RecipientGroups::save(groups);
    // Read from the list after the replacement, since the dialog may have changed the name too;
    // the old name might not exist any more.
    mKeyList->setCurrentGroup(groups.at(index).name);
    report(tr("Group %1 changed: %n key(s)", "", int(groups.at(index).fingerprints.size()))
               .arg(displayText(groups.at(index).name)));
}

void KeyMgmt::deleteGroup(const Target &target)
{
    Settings::RecipientGroupList groups;
    int index = -1;
    const QString name = chosenGroup(target, &groups, &index);
    if (name.isEmpty())
        return;
    QMessageBox box(QMessageBox::Question, target.title,
                    tr("Delete the group %1? Its keys stay in your keyring.").arg(displayText(name)),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Plain text, because the group's name is typed by the user and may contain characters that
    // look like tags.
    box.setTextFormat(Qt::PlainText);
    // No is the default, so pressing Enter keeps the group.
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    // The index belongs to the list that chosenGroup() filled, and nothing has been added or
    // removed there since. The keys themselves are not touched; only the stored list of groups is
    // written back.
    groups.removeAt(index);
    RecipientGroups::save(groups);
    report(tr("Group %1 deleted").arg(displayText(name)));
}
