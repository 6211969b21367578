#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include "base/SettingsKeys.h"
#include "records/GpgKeyDetails.h"

class QAction;
class QCloseEvent;
class QMenu;
class QToolBar;
class KeyCertifyActions;
class KeyList;

namespace Crypto {
class GpgContext;
}

// The key management window: import keys from a file, the clipboard or a keyserver, export the
// checked keys to a file or the clipboard, delete keys after a warning, generate a key pair and
// show a key's details. Its central widget is a KeyList. Closing only hides the window.
//
// What an export, a deletion or an import did is reported in the window's own status bar for
// 20 seconds: the file written and whose key went into it, how many keys were deleted, the
// import's counts. The same text goes out by statusBarChanged(), for the main window, whose
// menu starts the imports too while this window may be hidden.
//
// Its actions come from one table (see KeyMgmt.cpp): texts, icon, shortcut, the keys each works
// on (checked, selected or none) and what it needs of the one selected key (own, not revoked,
// with a subkey), and its command. The enabling follows from what each needs; the table's
// pop-up menu offers those that work on the selected keys. A failure the user must act on is
// told in words in a box over this window, done changes in the status bar (reportChange).
class KeyMgmt : public QMainWindow
{
    Q_OBJECT

public:
    explicit KeyMgmt(Crypto::GpgContext *ctx, QWidget *parent = nullptr);

    KeyList *keyList() const { return mKeyList; }
    // The import actions, which the main window's "Import Key From..." menu shows too.
    QAction *importFromFileAction() const { return importKeyFromFileAct; }
    QAction *importFromClipboardAction() const { return importKeyFromClipboardAct; }
    QAction *importFromKeyServerAction() const { return importKeyFromKeyServerAct; }
    Crypto::GpgContext *context() const { return mCtx; }
    KeyCertifyActions *certifyActions() const { return mCertifyActions; }

    // Shows the window beside WINDOW, or over it where the screen has no room beside it, when
    // it has no place of its own yet or its remembered one lies off WINDOW's screen (a monitor
    // since removed, a smaller screen); a remembered place on that screen is kept, moved only
    // as far as needed to bring the whole window onto the screen (WindowPlacement). Then
    // raises and activates it. A window already shown stays where it is.
    void showBeside(const QWidget *window);
    // Shows TEXT in this window's status bar for 20 seconds and hands it on by
    // statusBarChanged().
    void report(const QString &text);

public slots:
    void importKeyFromFile();
    void importKeyFromClipboard();
    void importKeyFromKeyServer();
    void importKeys(QByteArray inBuffer);
    void generateKeyDialog();
    // The commands on the checked or the selected keys, as their actions run them.
    void exportKeyToFile() { run(exportKeyToFileAct); }
    void exportKeyToClipboard() { run(exportKeyToClipboardAct); }
    void deleteSelectedKeys() { run(deleteSelectedKeysAct); }
    void deleteCheckedKeys() { run(deleteCheckedKeysAct); }
    void showKeyDetails() { run(showKeyDetailsAct); }

public:
    // Runs the command of ACTION, one of this window's actions, as its trigger does, also while
    // the action is disabled: a key it needs and the table's selection lacks is told in a
    // message box (titled as the command), and nothing is done.
    void run(QAction *action);

signals:
    void statusBarChanged(QString text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // What an action works on: the keys the user checked or selected in the table, or none.
    enum class Keys { None, Selected, Checked };
    // What the one selected key must be for an action that needs it; the action is enabled
    // only while the selection is such a key, and refused with a message when run without.
    enum Need : unsigned {
        Anything = 0,
        OneKey = 1,            // exactly one key selected, which the keyring holds
        OwnKey = 2 | OneKey,   // ... with its secret part in the keyring
        NotRevoked = 4 | OneKey,
        WithSubkey = 8 | OneKey,  // ... with a subkey besides the primary key
    };
    // What a command is given: the ids of its keys (in the table's order) and, for one that
    // needs a key, that key listed afresh; TITLE titles its boxes.
    struct Target {
        QStringList ids;
        GpgKeyDetails key;
        QString title;
    };
    struct ActionEntry;
    static const ActionEntry kActions[];
    const ActionEntry *entryOf(const QAction *action) const;
    // Gives the command the keys it works on, after checking that the one key it needs is
    // selected and is what it needs.
    void run(const ActionEntry &entry);
    // What is known of the one selected key: from the key cache for the enabling, from a fresh
    // listing for a command.
    struct KeyFacts {
        bool found = false;
        bool own = false;
        bool revoked = false;
        bool withSubkey = false;
    };
    // What the key in FACTS lacks of NEED, in words; empty when it has all of it.
    static QString lacking(unsigned need, const KeyFacts &facts);
    // Enables each action that needs a key while the selection is such a key.
    void updateActions();

    void createActions();
    void createMenus();
    void createToolBars();

    void exportKeys(const Target &target, bool toFile);
    void deleteKeys(const Target &target);
    // The warning that lists the keys IDS before they are deleted; true for Yes.
    bool confirmDeletion(const QStringList &ids);
    // The question before a key with its secret part is deleted: names it as one of the user's
    // own, says what is lost without a backup and offers "Export Backup..." (asked again after
    // the backup); Cancel is the default. True when the user chose to delete it.
    bool confirmOwnKeyDeletion(const GpgKeyDetails &key);
    // The status text after a private key export from a details dialog, when one was written.
    void reportPrivateKeyExport(const QString &keyId, const QString &path);

    // Care of the one selected key: its expiry and passphrase (own keys), its owner trust.
    void changeExpiry(const Target &target);
    void changePassphrase(const Target &target);
    void setOwnerTrust(const Target &target);
    // User ids and subkeys of the selected own key. Each asks with its dialog and runs the
    // context's operation.
    void addUserId(const Target &target);
    void revokeUserId(const Target &target);
    void setPrimaryUserId(const Target &target);
    void addSubkey(const Target &target);
    // A subkey of the selected own key, chosen when it has several: its own expiration date,
    // its revocation with a reason (SubkeyCare).
    void changeSubkeyExpiry(const Target &target);
    void revokeSubkey(const Target &target);

    // Recipient groups (RecipientGroups): a new one of the checked keys, named by the user; the
    // current group row renamed, changed (RecipientGroupDialog) or deleted after a question.
    void newGroup(const Target &target);
    void renameGroup(const Target &target);
    void changeGroup(const Target &target);
    void deleteGroup(const Target &target);
    // The name of the current group row, with the stored groups and its place among them;
    // empty, after telling the user to select one, when no group row is current.
    QString chosenGroup(const Target &target, Settings::RecipientGroupList *groups, int *index);
    // Asks for a group's name until it names no other group (OTHERNAMES); empty when cancelled.
    QString askGroupName(const QString &title, const QString &current, const QStringList &otherNames);

    // A message box over this window, its text shown as written.
    void tell(QMessageBox::Icon icon, const QString &title, const QString &text);
    // The end of a change of a key: when DONE, DONETEXT in the status bar. A REASON (the
    // engine's words) is shown in a box titled TITLE: a warning beside DONE, else a failure
    // under NOTDONE, which says what was not done. Neither DONE nor a REASON: the user
    // cancelled, and nothing is shown.
    void reportChange(const QString &title, bool done, const QString &doneText, const QString &notDone,
                      const QString &reason);

    Crypto::GpgContext *mCtx;
    KeyList *mKeyList;
    QMenu *fileMenu = nullptr;
    QMenu *keyMenu = nullptr;
    QMenu *importKeyMenu = nullptr;
    QToolBar *keyToolBar = nullptr;
    QAction *closeAct = nullptr;
    QAction *quitAct = nullptr;
    QAction *importKeyFromFileAct = nullptr;
    QAction *importKeyFromClipboardAct = nullptr;
    QAction *importKeyFromKeyServerAct = nullptr;
    QAction *exportKeyToClipboardAct = nullptr;
    QAction *exportKeyToFileAct = nullptr;
    QAction *deleteSelectedKeysAct = nullptr;
    QAction *deleteCheckedKeysAct = nullptr;
    QAction *generateKeyDialogAct = nullptr;
    QAction *showKeyDetailsAct = nullptr;
    QAction *changeExpiryAct = nullptr;
    QAction *changePassphraseAct = nullptr;
    QAction *setOwnerTrustAct = nullptr;
    QAction *addUserIdAct = nullptr;
    QAction *revokeUserIdAct = nullptr;
    QAction *setPrimaryUserIdAct = nullptr;
    QAction *addSubkeyAct = nullptr;
    QAction *changeSubkeyExpiryAct = nullptr;
    QAction *revokeSubkeyAct = nullptr;
    QMenu *groupMenu = nullptr;
    QAction *newGroupAct = nullptr;
    QAction *renameGroupAct = nullptr;
    QAction *changeGroupAct = nullptr;
    QAction *deleteGroupAct = nullptr;
    // Certify, revoke, publish, refresh.
    KeyCertifyActions *mCertifyActions = nullptr;
    // The most recently opened keyserver dialog (a child window).
    QPointer<QWidget> importDialog;
    // Whether the window's position is its own (remembered or chosen by the user), rather than
    // none yet.
    bool mPositionKnown = false;
};
