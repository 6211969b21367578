#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QCloseEvent;
class QMenu;
class QToolBar;
class KeyCertifyActions;
class KeyList;
class GpgKey;
struct GpgKeyDetails;

namespace GpgME {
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
class KeyMgmt : public QMainWindow
{
    Q_OBJECT

public:
    explicit KeyMgmt(GpgME::GpgContext *ctx, QWidget *parent = nullptr);

    KeyList *keyList() const { return mKeyList; }
    // The import actions, which the main window's "Import Key From..." menu shows too.
    QAction *importFromFileAction() const { return importKeyFromFileAct; }
    QAction *importFromClipboardAction() const { return importKeyFromClipboardAct; }
    QAction *importFromKeyServerAction() const { return importKeyFromKeyServerAct; }
    GpgME::GpgContext *context() const { return mCtx; }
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
    void exportKeyToFile();
    void exportKeyToClipboard();
    void deleteSelectedKeys();
    void deleteCheckedKeys();
    void generateKeyDialog();
    void showKeyDetails();
    // Care of the one selected key: its expiry and passphrase (own keys), its owner trust.
    void changeExpiry();
    void changePassphrase();
    void setOwnerTrust();

    // User ids and subkeys of the first selected key, which must be one of the user's own (its
    // secret part in the keyring; another is refused with a message). Each asks with its
    // dialog, runs the context's operation and shows gpg's words when the change did not
    // happen; done, it says so in the status bar.
    void addUserId();
    void revokeUserId();
    void setPrimaryUserId();
    void addSubkey();
    // A subkey of the first selected own key, chosen when it has several: its own expiration
    // date, its revocation with a reason (SubkeyCare).
    void changeSubkeyExpiry();
    void revokeSubkey();

signals:
    void statusBarChanged(QString text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void deleteKeysWithWarning(QStringList *uidList);
    // The warning that lists the keys IDS before they are deleted; true for Yes.
    bool confirmDeletion(const QStringList &ids);
    // The question before a key with its secret part is deleted: names it as one of the user's
    // own, says what is lost without a backup and offers "Export Backup..." (asked again after
    // the backup); Cancel is the default. True when the user chose to delete it.
    bool confirmOwnKeyDeletion(const GpgKeyDetails &key);
    // The status text after a private key export from a details dialog, when one was written.
    void reportPrivateKeyExport(const QString &keyId, const QString &path);
    // The care actions are enabled for one selected key (an own one for expiry and passphrase,
    // not revoked for expiry).
    void updateKeyCareActions();
    // The one selected key; false (and nothing shown) when not exactly one row is selected.
    bool selectedKey(GpgKey *key) const;
    // A failed care action: WHAT was not done, with the engine's REASON.
    void showKeyCareFailure(const QString &title, const QString &what, const QString &reason);
    // The end of a user id or subkey operation: the status text when DONE; otherwise REASON in
    // a message box titled TITLE, unless it is empty (the user cancelled). A reason that comes
    // with DONE is shown as a warning.
    void reportKeyChange(bool done, const QString &title, const QString &reason, const QString &doneText);

    GpgME::GpgContext *mCtx;
    KeyList *mKeyList;
    QMenu *fileMenu = nullptr;
    QMenu *keyMenu = nullptr;
    QMenu *importKeyMenu = nullptr;
    QToolBar *keyToolBar = nullptr;
    QAction *importKeyFromFileAct = nullptr;
    QAction *importKeyFromClipboardAct = nullptr;
    QAction *importKeyFromKeyServerAct = nullptr;
    QAction *exportKeyToClipboardAct = nullptr;
    QAction *exportKeyToFileAct = nullptr;
    QAction *deleteSelectedKeysAct = nullptr;
    QAction *deleteCheckedKeysAct = nullptr;
    QAction *generateKeyDialogAct = nullptr;
    QAction *quitAct = nullptr;
    QAction *closeAct = nullptr;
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
    // Certify, revoke, publish, refresh.
    KeyCertifyActions *mCertifyActions = nullptr;
    // The most recently opened keyserver dialog (a child window).
    QPointer<QWidget> importDialog;
    // Whether the window's position is its own (remembered or chosen by the user), rather than
    // none yet.
    bool mPositionKnown = false;
};
