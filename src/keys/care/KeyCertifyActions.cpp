/*
 * Carries the key manager's actions through to GpgContext and the keyserver. Most follow one
 * course: read the key's state, refuse what cannot work, ask the user, make the call, show the
 * outcome; a refusal, a Cancel or a failure ends the method there. The states read are snapshots,
 * so a method that reports a changed key reads it anew. Both ways of revoking a key end in an
 * offer to publish it, which meets the publish action in publishKeys(). The upload started there
 * outlives the call and reports back through a signal.
 */
#include "keys/care/KeyCertifyActions.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "base/AppPaths.h"
#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "cryptoui/FailureBox.h"
#include "gpg/GpgContext.h"
#include "keys/care/CertificationDialog.h"
#include "keys/transfer/KeyFileWriter.h"
#include "keys/table/KeyList.h"
#include "keys/server/KeyServerImportDialog.h"
#include "keys/server/KeyServerUpload.h"
#include "keys/KeyTexts.h"
#include "keys/care/RevokeKeyDialog.h"

namespace {

QString firstUserId(const GpgKeyState &state)
{
    return state.uids.isEmpty() ? QString() : state.uids.first().uid;
}

// User ids, gpg's messages and the keyserver's replies are shown through here. A message box left
// to itself renders text that looks like HTML, so the format is fixed to plain.
void showPlain(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

KeyCertifyActions::KeyCertifyActions(Crypto::GpgContext *ctx, KeyList *keyList, QWidget *window)
    : QObject(window), mCtx(ctx), mKeyList(keyList), mWindow(window)
{
    struct ActionEntry {
        QAction **action;
        QString text;
        QString toolTip;
        void (KeyCertifyActions::*trigger)();
    };
    // Each row gives the address of the member that is to hold the action, so that the loop can
    // both create and store it. A new action needs a row here and a place in addTo().
    const ActionEntry entries[] = {
        {&mCertifyAct, tr("Certify..."), tr("Certify that the selected key belongs to its owner"),
         &KeyCertifyActions::certifyKey},
        {&mRevokeCertificationAct, tr("Revoke Certification..."),
         tr("Take back your certification of the selected key"), &KeyCertifyActions::revokeCertification},
        {&mRevokeKeyAct, tr("Revoke Key..."), tr("Revoke the selected key of your own"),
         &KeyCertifyActions::revokeKey},
        {&mImportRevocationAct, tr("Import Revocation Certificate..."),
         tr("Revoke a key with its stored revocation certificate"),
         &KeyCertifyActions::importRevocationCertificate},
        {&mPublishAct, tr("Publish Selected Keys on Keyserver"),
         tr("Send the selected public keys to the default keyserver"), &KeyCertifyActions::publishSelectedKeys},
        {&mRefreshAct, tr("Refresh from Keyserver"),
         tr("Fetch the selected keys again from the default keyserver"), &KeyCertifyActions::refreshSelectedKeys},
    };
    for (const ActionEntry &entry : entries) {
        *entry.action = new QAction(entry.text, this);
        (*entry.action)->setToolTip(entry.toolTip);
        connect(*entry.action, &QAction::triggered, this, entry.trigger);
    }
}

void KeyCertifyActions::addTo(QMenu *keyMenu, KeyList *keyList)
{
    keyMenu->addSeparator();
    for (QAction *action : {mCertifyAct, mRevokeCertificationAct, mRevokeKeyAct, mImportRevocationAct,
                            mPublishAct, mRefreshAct})
        keyMenu->addAction(action);
    // The import is not in the pop-up menu: it takes its key from the chosen file, not from the
    // rows. The other actions are the same objects in both menus.
    for (QAction *action : {mCertifyAct, mRevokeCertificationAct, mRevokeKeyAct, mPublishAct, mRefreshAct})
        keyList->addMenuAction(action);
}

QString KeyCertifyActions::selectedKey(const QString &title)
{
    const QStringList selected = mKeyList->getSelected();
    if (selected.isEmpty()) {
        showPlain(mWindow, QMessageBox::Information, title, tr("Select a key in the table first."));
        return QString();
    }
    return selected.first();
}

void KeyCertifyActions::showFailure(const QString &title, const QString &text)
{
    showPlain(mWindow, QMessageBox::Critical, title, text);
}

void KeyCertifyActions::certifyKey()
{
    const QString title = tr("Certify Key");
    const QString id = selectedKey(title);
    if (id.isEmpty())
        return;
    const GpgKeyState key = mCtx->keyState(id);
    // The selected key is left out of its own signers, compared by full fingerprint. With own keys
    // A and B and B selected, only A is offered; with B alone the list is empty and the method
    // ends below.
    QList<GpgKeyState> signers;
    for (const GpgKeyState &own : mCtx->certifyingKeys())
        if (own.fpr != key.fpr)
            signers << own;
    if (signers.isEmpty()) {
        showFailure(title, tr("You have no key of your own to certify with: generate or import a key "
                              "pair first. Nothing was certified."));
        return;
    }
    if (key.revoked || key.expired) {
        showFailure(title, tr("The key %1 is revoked or expired and cannot be certified.")
                               .arg(displayText(firstUserId(key))));
        return;
    }
    CertificationDialog dialog(CertificationDialog::Certify, key, signers, mWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    if (!mCtx->certifyUserIds(dialog.signerFpr(), key.fpr, dialog.userIds(), dialog.exportable(), &reason)) {
        showFailure(title, tr("Nothing was certified.\n%1").arg(reason));
        return;
    }
    // Read again, because key was read before the certification and still has the old validity.
    const GpgKeyState after = mCtx->keyState(key.fpr);
    QString text = tr("The key of %1 is certified.").arg(displayText(firstUserId(after)));
    // GPGME numbers validity upwards, marginal 3, full 4, ultimate 5, so the comparison takes in
    // the last two.
    if (after.validity >= int(GPGME_VALIDITY_FULL))
        text += '\n' + tr("It is now fully valid.");
    else
        text += '\n' + tr("It is not fully valid yet: the key you certified with does not have "
                          "ultimate owner trust.");
    showPlain(mWindow, QMessageBox::Information, title, text);
    emit statusBarChanged(tr("Key certified"));
}

void KeyCertifyActions::revokeCertification()
{
    const QString title = tr("Revoke Certification");
    const QString id = selectedKey(title);
    if (id.isEmpty())
        return;
    const GpgKeyState key = mCtx->keyState(id);
    QList<GpgKeyState> signers;
    for (const GpgKeyState &own : mCtx->certifyingKeys()) {
        // One certified user id is enough to keep a signer: if only the second of two has
        // own.keyId among its certifiers, the flag goes from false to true and stays so.
        // Certifiers are matched by key id, not by fingerprint.
        bool certified = false;
        for (const GpgUserIdState &uid : key.uids)
            certified = certified || uid.certifiers.contains(own.keyId);
        if (certified)
            signers << own;
    }
    if (signers.isEmpty()) {
        showFailure(title, tr("None of your keys holds a certification of %1 that could be revoked.")
                               .arg(displayText(firstUserId(key))));
        return;
    }
    CertificationDialog dialog(CertificationDialog::Revoke, key, signers, mWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    if (!mCtx->revokeCertifications(dialog.signerFpr(), key.fpr, dialog.userIds(), &reason)) {
        showFailure(title, tr("No certification was revoked.\n%1").arg(reason));
        return;
    }
    showPlain(mWindow, QMessageBox::Information, title,
              tr("Your certification of %1 is revoked.").arg(displayText(firstUserId(key))));
    emit statusBarChanged(tr("Certification revoked"));
}

void KeyCertifyActions::revokeKey()
{
    const QString title = tr("Revoke Key");
    const QString id = selectedKey(title);
    if (id.isEmpty())
        return;
    const GpgKeyState key = mCtx->keyState(id);
    // A key revocation is signed with the key's own secret part, so without it there is no point
    // in asking for a reason. A stored certificate needs no secret key;
    // importRevocationCertificate() is the way for that.
    if (!key.secret) {
        showFailure(title, tr("Only a key of your own can be revoked here; %1 has no secret key in the "
                              "keyring. Its owner revokes it, or you apply its revocation certificate.")
                               .arg(displayText(firstUserId(key))));
        return;
    }
    // Expiry is not tested, unlike in certifyKey(), so an expired key of your own still gets to
    // the dialog.
    if (key.revoked) {
        showFailure(title, tr("The key %1 is already revoked.").arg(displayText(firstUserId(key))));
        return;
    }
    RevokeKeyDialog dialog(firstUserId(key), key.fpr, mWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString reason;
    if (!mCtx->revokeKey(key.fpr, dialog.reason(), dialog.comment(), &reason)) {
        showFailure(title, tr("The key was not revoked.\n%1").arg(reason));
        return;
    }
    emit statusBarChanged(tr("Key revoked"));
    offerPublishing(key.keyId);
}

QString KeyCertifyActions::revocationFolder() const
{
    // The keyring's own openpgp-revocs.d holds a certificate for every own key: a dialog that
    // opened there would offer them first.
    const QString keydb = QDir(AppPaths::keydbDir()).absolutePath();
    // An empty folder becomes the current directory here, so the return line tests the member
    // itself for emptiness.
    const QString last = QDir(mLastRevocationFolder).absolutePath();
    // The slash keeps sibling folders apart: with the keyring in /home/u/keys,
    // /home/u/keys/openpgp-revocs.d counts as inside and /home/u/keys-old does not.
    const bool inKeyring = last == keydb || last.startsWith(keydb + '/');
    return !mLastRevocationFolder.isEmpty() && !inKeyring && QFileInfo(last).isDir() ? last : QDir::homePath();
}

bool KeyCertifyActions::confirmRevocation(const QString &title, const GpgKeyDetails &key)
{
    const QString owner = KeyTexts::owner(key);
    const QString fingerprint = Crypto::GpgContext::beautifyFingerprint(key.fpr);
    const QString text =
        key.secret ? tr("This is YOUR key: %1\nFingerprint: %2\n\nThe revocation certificate revokes your own "
                        "key for good: nobody can encrypt to it any more, others stop trusting its "
                        "signatures once they learn of the revocation, and this cannot be undone. Apply "
                        "it only when the key is lost or has fallen into other hands.\n\nRevoke your key?")
                         .arg(owner, fingerprint)
                   : tr("The revocation certificate revokes the key of %1\nFingerprint: %2\n\nfor good; this "
                        "cannot be undone. Apply it?")
                         .arg(owner, fingerprint);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::Cancel, mWindow);
    box.setTextFormat(Qt::PlainText);
    // Only the caption changes; the button stays the standard Yes, so exec() still returns
    // QMessageBox::Yes for it.
    box.button(QMessageBox::Yes)->setText(key.secret ? tr("Revoke My Key") : tr("Revoke Key"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

void KeyCertifyActions::importRevocationCertificate()
{
    const QString title = tr("Import Revocation Certificate");
    const QString fileName = QFileDialog::getOpenFileName(
        mWindow, title, revocationFolder(),
        tr("Revocation certificates") + " (*.rev *.asc);;" + tr("All Files") + " (*)");
    if (fileName.isEmpty())
        return;
    // Kept as soon as a file is chosen, even if it proves unusable or the user declines;
    // revocationFolder() decides later whether the folder may be offered.
    mLastRevocationFolder = QFileInfo(fileName).absolutePath();
    QByteArray contents;
    if (!readKeyFile(fileName, &contents, mWindow))
        return;
    QString reason;
    // The key is looked up from the certificate first, so that the user can be asked about it by
    // name. The same bytes go to importRevocation() later, so the file is not read again and a
    // change to it in between has no effect.
    const GpgKeyDetails key = mCtx->revocationTarget(contents, &reason);
    if (key.isNull()) {
        showFailure(title, tr("No key was revoked.\n%1").arg(reason));
        return;
    }
    if (!confirmRevocation(title, key))
        return;
    QString revokedFpr;
    if (!mCtx->importRevocation(contents, &revokedFpr, &reason)) {
        showFailure(title, tr("No key was revoked.\n%1").arg(reason));
        return;
    }
    emit statusBarChanged(tr("Key revoked"));
    offerPublishing(mCtx->getKeyByFpr(revokedFpr).id);
}

// Yes is preselected here, whereas publishSelectedKeys() preselects Cancel. A Yes goes straight to
// publishKeys(), which asks nothing more; any other answer sends nothing.
void KeyCertifyActions::offerPublishing(const QString &id)
{
    const GpgKey key = mCtx->getKeyById(id);
    QSettings settings;
    const QString keyServer = Settings::defaultKeyServerInDialogs.read(settings);
    const int answer = QMessageBox::question(
        mWindow, tr("Key revoked"),
        tr("The key %1 (%2) is revoked. Publish it on the keyserver %3 now, so that others learn of "
           "the revocation?")
            .arg(displayText(key.name), Crypto::GpgContext::beautifyFingerprint(key.fpr), keyServer),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        publishKeys({id});
}

void KeyCertifyActions::publishSelectedKeys()
{
    const QString title = tr("Publish on Keyserver");
    const QStringList ids = mKeyList->getSelected();
    if (ids.isEmpty()) {
        showPlain(mWindow, QMessageBox::Information, title, tr("Select a key in the table first."));
        return;
    }
    QSettings settings;
    const QString keyServer = Settings::defaultKeyServerInDialogs.read(settings);
    // Without a keyserver there is nothing to ask: publishKeys says so.
    if (!keyServer.trimmed().isEmpty()) {
        QStringList keys;
        // mid() stops at the end of a shorter list. With 13 keys selected the first 10 are named
        // and a line counts the other 3; with 10 there is no such line. The limit is on the
        // question alone: all the ids go to publishKeys().
        for (const QString &id : ids.mid(0, maxKeysNamed)) {
            const GpgKey key = mCtx->getKeyById(id);
            keys << KeyTexts::owner(key) + "\n    " + Crypto::GpgContext::beautifyFingerprint(key.fpr.isEmpty() ? id : key.fpr);
        }
        if (ids.size() > maxKeysNamed)
            keys << tr("and %n more key(s)", nullptr, int(ids.size() - maxKeysNamed));
        QMessageBox box(QMessageBox::Question, title,
                        tr("Publish on the keyserver %1:\n\n%2\n\nEveryone can find a published key there, and "
                           "a keyserver keeps what it receives: it cannot be taken back. Publish now?")
                            .arg(keyServer, keys.join('\n')),
                        QMessageBox::Yes | QMessageBox::Cancel, mWindow);
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Yes)->setText(tr("Publish"));
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    publishKeys(ids);
}

void KeyCertifyActions::publishKeys(const QStringList &ids)
{
    const QString title = tr("Publish on Keyserver");
    QSettings settings;
    const QString keyServer = Settings::defaultKeyServerInDialogs.read(settings);
    // exportKeys() takes the list by pointer, so it gets a copy and ids stays as the caller gave
    // it.
    QStringList exported = ids;
    QByteArray armour;
    Crypto::OperationFailure failure;
    const bool exportedOk = mCtx->exportKeys(&exported, &armour, &failure);
    showOperationFailure(mWindow, failure);
    if (!exportedOk)
        return;
    if (armour.isEmpty()) {
        showFailure(title, tr("The keys could not be exported; nothing was sent."));
        return;
    }
    // Lives on the heap since the reply comes after this method has returned. Being a child of
    // this object, it is also deleted if this object goes first.
    auto *upload = new KeyServerUpload(this);
    const int count = int(ids.size());
    // Captures copies, because the locals are gone when the signal comes. With this as the context
    // object, the connection ends with it and the handler cannot run on a deleted object. Inside,
    // failure is the upload's text, not the export failure above.
    connect(upload, &KeyServerUpload::finished, this,
            [this, upload, title, keyServer, count](bool accepted, const QString &serverText, const QString &failure) {
                // deleteLater(), not delete: upload is still in the middle of emitting the signal.
                upload->deleteLater();
                if (accepted) {
                    showPlain(mWindow, QMessageBox::Information, title,
                              tr("The keyserver %1 accepted the %n key(s).", nullptr, count).arg(keyServer)
                                  + (serverText.isEmpty() ? QString() : "\n\n" + serverText));
                    emit statusBarChanged(tr("%n key(s) published", nullptr, count));
                } else {
                    // Both values go into one arg() call, so a %1 or %2 within the server name or
                    // the failure text is not replaced in turn. The server's own text is appended
                    // afterwards and is not scanned for markers at all.
                    showFailure(title, tr("The keyserver %1 did not accept the %n key(s): %2", nullptr, count)
                                               .arg(keyServer, failure)
                                           + (serverText.isEmpty() ? QString() : "\n\n" + serverText));
                }
            });
    // send() refuses an address it cannot use, an empty one too; nothing is under way then, so the
    // object is released here instead of in the handler.
    if (!upload->send(keyServer, armour)) {
        upload->deleteLater();
        showFailure(title, tr("The default keyserver \"%1\" is not a keyserver address; nothing was sent.")
                               .arg(keyServer));
    }
}

void KeyCertifyActions::refreshSelectedKeys()
{
    const QStringList ids = mKeyList->getSelected();
    if (ids.isEmpty()) {
        showPlain(mWindow, QMessageBox::Information, tr("Refresh from Keyserver"),
                  tr("Select a key in the table first."));
        return;
    }
    // By fingerprint: a key id may name another key on the server as well.
    QStringList fprs;
    for (const QString &id : ids) {
        const GpgKey key = mCtx->getKeyById(id);
        // The id is the fallback for a key that has no fingerprint, so no selected row is dropped.
        fprs << (key.fpr.isEmpty() ? id : key.fpr);
    }
    KeyServerImportDialog::importInBackground(mCtx, mKeyList, fprs, mWindow);
}
