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

namespace GpgME {
class GpgContext;
}

// The key management window: import keys from a file, the clipboard or a keyserver, export the
// checked keys to a file or the clipboard, delete keys after a warning, generate a key pair and
// show a key's details. Its central widget is a KeyList. Closing only hides the window.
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

signals:
    void statusBarChanged(QString text);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void deleteKeysWithWarning(QStringList *uidList);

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
    // Certify, revoke, publish, refresh.
    KeyCertifyActions *mCertifyActions = nullptr;
    // The most recently opened keyserver dialog (a child window).
    QPointer<QWidget> importDialog;
};
