#pragma once

#include <QStringList>
#include <QWidget>

#include "verify/VerifyVerdict.h"

class KeyList;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

namespace Crypto {
class GpgContext;
}

// The bar under an editor page that tells the result of verifying the page's text: one line
// per signature on a background that is green when the page is exactly one clear-signed block
// and every signature is good, yellow when a signer's key is missing, a signature gave another
// error or the page holds text besides its block (or several blocks), red when a signature is
// bad. Each clear-signed block of the page is verified on its own; on a page of several, every
// line names its block (see verifyVerdict). Its
// "Details" menu opens the detailed verification dialog and, while a signer's key is missing,
// fetches the missing keys from the keyserver. The bar verifies again whenever the keyring
// changes, and closes (and is destroyed) as soon as the text is edited.
//
// The creator calls refresh() and shows the bar only when it returns true:
//   page->closeNoteByClass("verifyNotification");
//   auto *bar = new VerifyNotification(page, ctx, keyList, page->getTextPage());
//   if (bar->refresh()) page->showNotificationWidget(bar, "verifyNotification");
//   else bar->close();
class VerifyNotification : public QWidget
{
    Q_OBJECT

public:
    // SOURCE, when given, is the verification the bar shows in place of verifying the text of
    // EDIT (the signatures a decryption found in the message the page now shows); the bar
    // still closes when that text is edited.
    VerifyNotification(QWidget *parent, Crypto::GpgContext *ctx, KeyList *keyList, QTextEdit *edit,
                       VerificationSource source = {});

    // Shows TEXT on the colour of STATUS, with the status's icon and word beside it.
    void setVerifyLabel(QString text, verify_label_status status);
    void showImportAction(bool visible);
    // Makes the bar the short grey note "This text holds no signature.", without the Details
    // button (there is nothing to detail), for the verify command on a text in which gpg found
    // no signature. A later refresh that finds none leaves the note as it is.
    void showNoSignature();

    // The key ids of the signers whose keys the last refresh found missing.
    const QStringList &missingKeys() const { return missingKeyIds; }

public slots:
    // Verifies the page's text as typed and sets the bar. False when the text gave no
    // signature at all; the bar is then left as it was.
    bool refresh();
    // Fetches the missing keys and imports them: each from the Web Key Directory of the
    // address its signature names as its signer's, when it names one, else (or when that
    // directory has no such key) from the default keyserver.
    void importFromKeyserver();
    // Opens the detailed verification dialog (modal).
    void showVerifyDetails();

private:
    QStringList missingKeyIds;
    // The address each missing key's signature names as its signer's, by key id.
    QHash<QString, QString> mMissingKeyAddresses;
    QMenu *detailsMenu;
    QAction *importAction;
    QAction *detailsAction;
    QPushButton *detailsButton;
    // The level's icon and the result text, on the level's colour (see VerifyLevelLook.h).
    QFrame *mPanel;
    QLabel *mIcon;
    QLabel *verifyLabel;
    Crypto::GpgContext *context;
    KeyList *keyList;
    QTextEdit *textEditor;
    VerificationSource mSource;
    // What the last refresh verified, for checking the keys fetched for missing signers.
    QList<SignedData> mSignedData;
};
