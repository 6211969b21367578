/*
 * Walks through the secret keys of an import and gives ultimate trust to those the user confirms
 * as their own. ask() takes the fingerprints from importedSecretKeys(), lists each key through the
 * context and skips those that need no question. The boxes run one after the other, so the call
 * returns after the last answer.
 */
#include "keys/care/OwnKeyQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"

namespace OwnKeyQuestion {

QStringList importedSecretKeys(const GpgImportInformation &info)
{
    QStringList fprs;
    // The status is a set of bits, so one bit is tested instead of the whole value: 17 passes, 1
    // does not. A key reported twice is taken once.
    for (const GpgImportedKey &key : info.importedKeys)
        if ((key.importStatus & 16) && !key.fpr.isEmpty() && !fprs.contains(key.fpr))
            fprs << key.fpr;
    return fprs;
}

void ask(Crypto::GpgContext *ctx, const GpgImportInformation &info, QWidget *parent)
{
    int asked = 0;
    for (const QString &fpr : importedSecretKeys(info)) {
        const GpgKeyDetails key = ctx->relistKeyDetails(fpr, true);
        if (!key.found || !key.secret
            || Crypto::GpgContext::ownerTrustLevel(key.ownerTrust) == Crypto::GpgContext::TrustUltimate)
            continue;
        // Only keys that pass the checks above are counted. Ten are asked about while the counter
        // goes from 0 to 9, and the next one ends the loop.
        if (asked++ == maxQuestions)
            break;
        const QString userId = key.firstUserId() ? displayText(userIdText(key.firstUserId()->uid)) : QString();
        QMessageBox box(QMessageBox::Question, QCoreApplication::translate("OwnKeyQuestion", "Is this your own key?"),
                        QCoreApplication::translate("OwnKeyQuestion", "Is this your own key?\n\n%1\n%2\n\nAnswer Yes only for a key that you made "
                           "yourself. It is then trusted ultimately, so that the keys you certify "
                           "with it count as valid.")
                            .arg(userId, Crypto::GpgContext::beautifyFingerprint(fpr)),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        // Return answers No, so ultimate trust is not given by a hurried key press.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            continue;
        QString reason;
        // A failure is told, and the loop goes on with the next key.
        if (!ctx->setOwnerTrust(fpr, Crypto::GpgContext::TrustUltimate, &reason)) {
            QMessageBox failure(QMessageBox::Critical, QCoreApplication::translate("OwnKeyQuestion", "Set Owner Trust"),
                                QCoreApplication::translate("OwnKeyQuestion", "The owner trust of %1 was not changed.\n\n%2").arg(userId, reason),
                                QMessageBox::Ok, parent);
            failure.setTextFormat(Qt::PlainText);
            failure.exec();
        }
    }
}

}  // namespace OwnKeyQuestion
