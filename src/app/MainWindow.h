#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QString>

#include "files/FileEncryptionDialog.h"
#include "gpg/GpgContext.h"
#include "mime/Mime.h"
#include "verify/VerifyVerdict.h"

class Attachments;
class EditorPage;
class KeyList;
class KeyMgmt;
class QAction;
class QCloseEvent;
class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TextEdit;

namespace Crypto {
class GpgContext;
}
namespace DecryptView {
struct Refusal;
}

// The program's one main window: the tabbed editor in the middle, the "Encrypt for:" key table
// in a dock beside it, menus and toolbars for every command, and the key manager, hidden until
// asked for. It owns the crypto context; every window and dialog it opens works on that context.
//
// Its actions come from one table (see MainWindow.cpp): text, icon, shortcuts, tool tip, what
// they trigger and whether they need a tab. Each action's object name is its member name
// ("encryptAct"), so that it can be found by name.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The program's start lists the keyring in the background, so that the window appears at
    // once; the status bar says "Loading keys..." until it is done.
    explicit MainWindow(Crypto::GpgContext::FirstListing firstListing = Crypto::GpgContext::FirstListing::Now);
    ~MainWindow() override;

    Crypto::GpgContext *context() const { return mCtx; }
    TextEdit *editor() const { return edit; }
    KeyList *keyList() const { return mKeyList; }
    KeyMgmt *keyManager() const { return keyMgmt; }

    // The file named on the command line, when the first argument after the program's name
    // names an existing file and does not begin with "-"; empty otherwise.
    static QString commandLineFile(const QStringList &arguments);

public slots:
    // Shows the text in the status bar for 20 seconds, unless another text replaces it.
    void setStatusBarText(QString text);

private slots:
    void encrypt();
    // Encrypts for the checked keys (and the own key of "Also encrypt for my own key") and
    // signs with the checked keys that have a secret key, in one engine run.
    void signEncrypt();
    // Encrypts the page with a passphrase asked for twice (NewPassphraseDialog), for no key.
    void encryptWithPassphrase();
    // Locks the own key of "Also encrypt for my own key" checked in the "Encrypt for:" dock,
    // or none while the setting is off.
    void showSelfKey();
    // Decrypts the page's text in place; what it does and shows is DecryptView's decision.
    void decrypt();
    void sign();
    void verify();
    void showKeyDetails();
    // Opens the first-start wizard, application-modal, and returns at once.
    void startWizard();
    void importKeyFromEdit();
    void appendSelectedKeys();
    void copyMailAddressToClipboard();
    void openKeyManagement();
    void about();
    // Open the file encryption dialog in its combined, encrypt or decrypt mode, with the keys
    // checked in the "Encrypt for:" dock.
    void fileEncryption();
    void fileEncrypt();
    void fileDecrypt();
    void openTutorial();
    void openHelp();
    void openHelp(QString page);
    void checkAttachmentFolder();
    void openTranslate();
    void cleanDoubleLinebreaks();
    void cutPgpHeader();
    void addPgpHeader();
    void disableTabActions(int number);
    // The attachments dock, kept while "mime/parseMime" is on. It lists the attachments of the
    // current tab's last decryption and is shown exactly while there are any: never empty, so
    // not at start either, whatever layout the window stored. Creating it twice or closing it
    // when there is none does nothing.
    void createAttachmentDock();
    void closeAttachmentDock();
    // Runs the settings dialog, then applies what is stored: icon size and style, the
    // attachments dock, the language through a restart, the Steganography menu.
    void openSettingsDialog();
    // Puts the current page's attachments into the dock and shows it, or hides it when the
    // page (or a help tab) has none. Runs whenever another tab becomes current.
    void showPageAttachments();

    // Files dropped on the window or the editor, each opened by what it holds, one after the
    // other (FileDrops.cpp): a key file is imported with its report, after the key table's
    // question unless the user turned it off (KeyList::confirmImport), a message opens the
    // file dialog to decrypt it, a detached signature to verify it, a folder to encrypt it
    // whole, anything else to encrypt it, with the file chosen. A file that cannot be read is told; more than maxDroppedFiles
    // are not opened, and the user is told so.
    void openDroppedFiles(const QStringList &paths);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // "Your key ... expires on ..." for the first own key due within 30 days; empty for none.
    QString expiryHint() const;
    struct ActionEntry;
    static const ActionEntry kActions[];

    // Files dropped at once, at most: each opens a dialog of its own.
    static constexpr int maxDroppedFiles = 20;
    // The file dialog in `action`'s mode with the keys checked in the "Encrypt for:" dock and,
    // when given, `path` chosen.
    void openFileDialog(FileEncryptionDialog::DialogAction action, const QString &path = QString());

    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createDockWindows();
    // The message box of a command that shows nothing else (DecryptView).
    void showRefusal(const DecryptView::Refusal &refusal);
    // Makes `parts` the attachments of `page` (none: the page has none) and shows them when the
    // page is current. A page forgets its attachments when it is destroyed, that is when its
    // tab is closed.
    void setPageAttachments(EditorPage *page, const QList<MimePart> &parts);
    void restoreSettings();
    void saveSettings();
    void applyToolButtonStyle(Qt::ToolButtonStyle style);
    // The current editor page's text as the user sees it; false (and nothing to do) when there
    // is no tab or the current tab is a help page.
    bool pageText(QString *text) const;
    // The page that a command's engine call started from, once the call has returned. The call
    // waits in an event loop, where a timer or another copy of the program may close the tab or
    // make another one current: the page is made current again, so that the result lands where
    // it came from, or, when it was closed, null after a message that the result is not shown.
    EditorPage *pageAfterCall(const QPointer<EditorPage> &page);
    // Shows what a command's engine call said went wrong (FAILURE, nothing when it is null)
    // over this window; then whether its result goes to PAGE: the call was DONE and the page
    // is still open (pageAfterCall).
    bool shownResult(bool done, const Crypto::OperationFailure &failure, const QPointer<EditorPage> &page);
    // Shows GpgContext::busyChanged(): WHAT in the status bar and the busy cursor, until the
    // call ends. The user's clicks and keys wait meanwhile (Engine::Client takes no input while
    // it waits) and reach the window after the call: no command can start a second operation
    // on the page, or change its text, under the first; the indication says why nothing moves.
    void showEngineBusy(bool busy, const QString &what);
    bool mBusyCursor = false;
    QString mBusyText;
    // The verify command's work: replaces the current page's verification bar by a new one;
    // false (and no bar) when the page's text gave no signature. With a SOURCE, the bar shows
    // that verification (the signatures of the message just decrypted into the page). True as
    // well, with nothing more to do, when the page was closed while its text was verified.
    bool showVerification(const VerificationSource &source = {});

    TextEdit *edit;
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *cryptMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *keyMenu = nullptr;
    QMenu *viewMenu = nullptr;
    QMenu *importKeyMenu = nullptr;
    QMenu *steganoMenu = nullptr;
    QToolBar *cryptToolBar = nullptr;
    QToolBar *fileToolBar = nullptr;
    QToolBar *editToolBar = nullptr;
    QToolBar *specialEditToolBar = nullptr;
    QToolBar *keyToolBar = nullptr;
    QToolButton *importButton = nullptr;
    QToolButton *fileEncButton = nullptr;
    QDockWidget *keylistDock = nullptr;
    QDockWidget *attachmentDock = nullptr;
    Attachments *mAttachments = nullptr;

    QAction *newTabAct = nullptr;
    QAction *switchTabUpAct = nullptr;
    QAction *switchTabDownAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    QAction *printAct = nullptr;
    QAction *closeTabAct = nullptr;
    QAction *quitAct = nullptr;
    QAction *encryptAct = nullptr;
    QAction *decryptAct = nullptr;
    QAction *signAct = nullptr;
    QAction *verifyAct = nullptr;
    QAction *importKeyFromEditAct = nullptr;
    QAction *cleanDoubleLinebreaksAct = nullptr;
    QAction *appendSelectedKeysAct = nullptr;
    QAction *copyMailAddressToClipboardAct = nullptr;
    QAction *openKeyManagementAct = nullptr;
    QAction *copyAct = nullptr;
    QAction *quoteAct = nullptr;
    QAction *cutAct = nullptr;
    QAction *pasteAct = nullptr;
    QAction *selectallAct = nullptr;
    QAction *undoAct = nullptr;
    QAction *redoAct = nullptr;
    QAction *zoomInAct = nullptr;
    QAction *zoomOutAct = nullptr;
    QAction *aboutAct = nullptr;
    QAction *fileEncryptionAct = nullptr;
    QAction *fileEncryptAct = nullptr;
    QAction *fileDecryptAct = nullptr;
    QAction *fileEncryptFolderAct = nullptr;
    QAction *fileSignAct = nullptr;
    QAction *fileVerifyAct = nullptr;
    QAction *openSettingsAct = nullptr;
    QAction *openTranslateAct = nullptr;
    QAction *openTutorialAct = nullptr;
    QAction *openHelpAct = nullptr;
    QAction *showKeyDetailsAct = nullptr;
    QAction *startWizardAct = nullptr;
    QAction *cutPgpHeaderAct = nullptr;
    QAction *addPgpHeaderAct = nullptr;
    QAction *signEncryptAct = nullptr;
    QAction *encryptWithPassphraseAct = nullptr;

    QLabel *statusBarIcon = nullptr;
    QSettings settings;
    KeyList *mKeyList = nullptr;
    Crypto::GpgContext *mCtx;
    KeyMgmt *keyMgmt = nullptr;
    bool attachmentDockCreated = false;
    // The attachments of each page's last decryption, by page.
    QHash<const QObject *, QList<MimePart>> mPageAttachments;
};
