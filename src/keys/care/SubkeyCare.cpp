/*
 * Runs the dialogs that change a subkey's expiration date or revoke it, then the matching
 * GpgContext operation. The fingerprint ties the steps together: choices() pairs it with a text,
 * the revocation dialog gives it back, and subkeyOf() finds the subkey by it again. An empty
 * result stands for a cancel and for a failure alike, so a caller cannot tell the two apart by it.
 */
#include "keys/care/SubkeyCare.h"

#include <QMessageBox>

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyCareDialogs.h"
#include "keys/KeyTexts.h"
#include "keys/care/RevokeKeyDialog.h"

namespace {

// The pointer leads into KEY's own list, so it holds only as long as that list is unchanged.
const GpgSubkeyDetails *subkeyOf(const GpgKeyDetails &key, const QString &fpr)
{
    // Index 0 is the primary key, so a key with two subkeys is searched at 1 and 2.
    for (qsizetype i = 1; i < key.subkeys.size(); ++i)
        if (key.subkeys[i].fpr == fpr)
            return &key.subkeys[i];
    return nullptr;
}

void showFailure(QWidget *parent, const QString &title, const QString &what, const QString &reason)
{
    QMessageBox box(QMessageBox::Critical, title, what + "\n\n" + reason, QMessageBox::Ok, parent);
    // Plain text, since QMessageBox would otherwise guess the format and could read angle brackets
    // in the reason as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

QList<QPair<QByteArray, QString>> SubkeyCare::choices(const GpgKeyDetails &key)
{
    QList<QPair<QByteArray, QString>> list;
    // Expired subkeys stay in the list. One without a fingerprint is left out, as the later steps
    // could not name it.
    for (qsizetype i = 1; i < key.subkeys.size(); ++i)
        if (!key.subkeys[i].revoked && !key.subkeys[i].fpr.isEmpty())
            list.append({key.subkeys[i].fpr.toLatin1(), KeyTexts::subkeyChoice(key.subkeys[i])});
    return list;
}

QString SubkeyCare::changeExpiry(Crypto::GpgContext *ctx, const GpgKeyDetails &key, const QString &subkeyFpr,
                                 QWidget *parent)
{
    const GpgSubkeyDetails *subkey = subkeyOf(key, subkeyFpr);
    if (!subkey)
        return QString();
    const QString keyId = subkey->keyId;
    const GpgUserIdDetails *first = key.firstUserId();
    const QString userId = first ? userIdText(first->uid) : key.keyId();
    // The two-argument arg() fills both places in one pass, so a "%2" inside a user ID stays as it
    // is.
    ExpiryDialog dialog(tr("%1, subkey %2").arg(userId, keyId), subkeyFpr, subkey->expires, parent);
    dialog.setWindowTitle(tr("Change Subkey Expiration Date"));
    dialog.setSubkeysChoiceShown(false);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QString reason;
    if (ctx->setSubkeyExpiry(key.fpr, subkeyFpr, dialog.expiry(), &reason))
        return tr("The expiration date of the subkey %1 of %2 was changed.").arg(keyId, displayText(userId));
    // A failure that gives no reason shows no box and ends like a cancel.
    if (!reason.isEmpty())
        showFailure(parent, tr("Change Subkey Expiration Date"),
                    tr("The expiration date of the subkey %1 was not changed.").arg(keyId), reason);
    return QString();
}

QString SubkeyCare::revoke(Crypto::GpgContext *ctx, const GpgKeyDetails &key,
                           const QList<QPair<QByteArray, QString>> &choices, QWidget *parent)
{
    if (choices.isEmpty())
        return QString();
    const QString shown = KeyTexts::keyShown(key);
    const QString which = choices.size() == 1 ? tr("Revoke this subkey of your key %1?")
                                              : tr("Which subkey of your key %1 is to be revoked?");
    const QString question = which.arg(shown) + ' '
                             + tr("Others can no longer use it once you publish the key again, and signatures "
                                  "made with it show that it is revoked. A revocation cannot be undone.");
    RevokePartDialog dialog(RevokePartDialog::Subkey, question, choices, parent);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString subkeyFpr = QString::fromLatin1(dialog.chosen());
    const GpgSubkeyDetails *subkey = subkeyOf(key, subkeyFpr);
    // If the lookup finds no subkey, the messages name it by its fingerprint.
    const QString keyId = subkey ? subkey->keyId : subkeyFpr;
    QString reason;
    // The cast takes the dialog's number as it is, so the dialog and KeyRevocationReason must
    // number the reasons alike.
    if (ctx->revokeSubkey(key.fpr, subkeyFpr, Crypto::GpgContext::KeyRevocationReason(dialog.reason()),
                          dialog.comment(), &reason))
        return tr("The subkey %1 of %2 was revoked.").arg(keyId, shown);
    if (!reason.isEmpty())
        showFailure(parent, tr("Revoke Subkey"), tr("The subkey %1 was not revoked.").arg(keyId), reason);
    return QString();
}
