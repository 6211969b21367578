// Message operations of the crypto context, all in the engine process: encrypt, decrypt, sign,
// verify; the passphrase dialog with its cache, and the armour helpers.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <limits>
#include <new>
#include <unistd.h>

#include "base/AtExit.h"
#include "base/DisplayText.h"
#include "base/Logging.h"
#include "engine/DataFlow.h"
#include "engine/MessageOperations.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"

namespace Crypto {

using namespace Engine::DataFlow;

bool GpgContext::encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    outBuffer->clear();
    if (uidList->isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("No Key Selected"), tr("No Key Selected"));
        return false;
    }
    Engine::Encrypt::Reply reply = callEngine<Engine::Encrypt>({*uidList, keyring(), inBuffer});
    return takeEncrypted(reply, outBuffer);
}

bool GpgContext::encryptWithPassphrase(const QStringList &recipientIds, const SecretBytes &passphrase,
                                       const QByteArray &inBuffer, QByteArray *outBuffer)
{
    outBuffer->clear();
    Engine::EncryptWithPassphrase::Request request;
    request.recipients = recipientIds;
    request.keyring = keyring();
    request.input = inBuffer;
    request.passphrase.set(passphrase);
    Engine::Encrypt::Reply reply = callEngine<Engine::EncryptWithPassphrase>(request);
    return takeEncrypted(reply, outBuffer);
}

bool GpgContext::takeEncrypted(Engine::Encrypt::Reply &reply, QByteArray *outBuffer)
{
    if (reply.lost) {
        showEngineLost(tr("Error encrypting:"), reply);
        return false;
    }
    if (!reply.missingId.isEmpty()) {
        showMissingKey(reply.missingId, tr("Nothing was encrypted."));
        return false;
    }
    if (reply.error) {
        if (reply.ran)
            showEncryptFailure(reply.error, reply.refused);
        return false;
    }
    *outBuffer = std::move(reply.output);
    return true;
}

void GpgContext::showMissingKey(const QString &id, const QString &refusal)
{
    QMessageBox::critical(QApplication::activeWindow(), tr("Key not found"),
                          tr("No key in the keyring matches the id %1.\n%2").arg(id, refusal));
}

void GpgContext::showEncryptFailure(gpgme_error_t err, const QList<Engine::RefusedRecipient> &refusedKeys)
{
    // The keys gpg refused, each with its user id, the engine's reason and what is wrong with
    // the key as the keyring knows it.
    QStringList refused;
    for (const Engine::RefusedRecipient &key : refusedKeys) {
        QString line = key.fpr;
        if (key.matched) {
            line = (key.userId.isEmpty() ? QString() : displayText(key.userId) + " ") + "(" + key.keyId + ")";
            QStringList states;
            if (key.revoked)
                states << tr("revoked");
            if (key.expired)
                states << tr("expired");
            if (key.disabled)
                states << tr("disabled");
            if (!key.canEncrypt && states.isEmpty())
                states << tr("no usable encryption key");
            if (!states.isEmpty())
                line += " [" + states.join(", ") + "]";
        }
        const gpgme_error_t reason = key.reason;
        if (gpg_err_code(reason) != GPG_ERR_NO_ERROR && gpg_err_code(reason) != GPG_ERR_GENERAL)
            line += ": " + gpgErrString(reason);
        refused << line;
    }

    QString text;
    if (!refused.isEmpty())
        text = tr("gpg refused to encrypt for:\n%1\n\n").arg(refused.join('\n'));
    text += tr("%1\nNothing was encrypted.").arg(gpgErrString(err));
    // User ids come from other people's keys: shown as typed.
    QMessageBox box(QMessageBox::Critical, tr("Error encrypting:"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString GpgContext::decryptErrorText(gpgme_error_t err, gpgme_decrypt_result_t result, gpgme_ctx_t keyringOf)
{
    return decryptErrorText(err, Engine::missingSecretKeys(err, result, keyringOf));
}

QString GpgContext::decryptErrorText(gpgme_error_t err, const MissingSecretKeys &missing)
{
    if (missing.named.isEmpty())
        return gpgErrString(err).toHtmlEscaped() + "<br>";

    // "No secret key" is what each line says: the engine's reason stands above them only when
    // it is another ("Decryption failed").
    QStringList lines;
    if (gpg_err_code(err) != GPG_ERR_NO_SECKEY)
        lines << gpgErrString(err).toHtmlEscaped();
    for (const auto &key : missing.named) {
        const QString &id = key.first;
        const QString &userId = key.second;
        lines << (userId.isEmpty()
                      ? tr("Encrypted for the key 0x%1, whose secret key is not in your keyring.").arg(id)
                      : tr("Encrypted for %1 (0x%2), whose secret key is not in your keyring.")
                            .arg(displayHtml(userId), id));
    }
    if (missing.notListed > 0)
        lines << tr("Encrypted for %n more key(s) whose secret key is not in your keyring.", "", missing.notListed);
    return lines.join("<br>");
}

bool GpgContext::decrypt(const QByteArray &inBuffer, QByteArray *outBuffer, DecryptedSignatures *signatures)
{
    outBuffer->clear();
    if (signatures)
        *signatures = DecryptedSignatures();
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    Engine::Decrypt::Reply reply =
        callEngine<Engine::Decrypt>({signatures != nullptr, qint64(maxDecryptedTextSize), inBuffer});
    if (reply.lost) {
        showEngineLost(tr("Error decrypting:"), reply);
        return false;
    }
    const gpgme_error_t err = reply.error;
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();

    if (reply.tooLarge) {
        QMessageBox::critical(
            nullptr, tr("Message too large"),
            tr("The decrypted text is larger than %1 MiB, too large to be shown here; nothing was "
               "decrypted.\nDecrypt the message as a file instead.")
                .arg(maxDecryptedTextSize / (1024 * 1024)));
        return false;
    }
    if (gpg_err_code(err) != GPG_ERR_NO_ERROR && !isCancel(err)) {
        QMessageBox box(QMessageBox::Critical, tr("Error decrypting:"), decryptErrorText(err, reply.missing),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::RichText);
        box.exec();
        return false;
    }
    if (err)
        return false;
    if (!reply.unsupported.isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Unsupported algorithm"), reply.unsupported);
        return true;
    }
    *outBuffer = std::move(reply.output);
    if (signatures) {
        signatures->signatures = reply.signatures;
        // Unwrapped by the engine within this decryption, while the passphrase cache held its
        // passphrase, only when a signer's key is missing.
        signatures->signedMessage = std::move(reply.signedMessage);
    }
    return true;
}

bool GpgContext::sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    if (uidList->isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Key Selection"), tr("No Private Key Selected"));
        return false;
    }
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    Engine::Sign::Reply reply = callEngine<Engine::Sign>({*uidList, keyring(), inBuffer});
    if (reply.lost) {
        showEngineLost(tr("Error signing:"), reply);
        return false;
    }
    if (!reply.missingId.isEmpty()) {
        showMissingKey(reply.missingId, tr("Nothing was signed."));
        return false;
    }
    const gpgme_error_t err = reply.error;
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    if (isCancel(err))
        return false;
    if (err) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Error signing:"), gpgErrString(err));
        return false;
    }
    outBuffer->append(reply.output);
    return true;
}

QList<SignatureCheck> GpgContext::verify(QByteArray inBuffer)
{
    const Engine::Verify::Reply reply = callEngine<Engine::Verify>({inBuffer});
    if (reply.lost) {
        showEngineLost(tr("Error verifying:"), reply);
        return {};
    }
    if (reply.error)
        return {};
    return reply.signatures;
}

GpgContext::PassphraseSubject::PassphraseSubject(GpgContext *ctx, const QString &userId,
                                                 const QString &fingerprint)
    : mContext(ctx), mUserId(ctx->mSubjectUserId), mFingerprint(ctx->mSubjectFingerprint)
{
    ctx->mSubjectUserId = userId;
    ctx->mSubjectFingerprint = fingerprint;
}

GpgContext::PassphraseSubject::~PassphraseSubject()
{
    mContext->mSubjectUserId = mUserId;
    mContext->mSubjectFingerprint = mFingerprint;
}

bool GpgContext::ensurePassphrase(const QString &uidHint, bool prevWasBad, const QString &fingerprint,
                                  bool forMessage)
{
    QString text;
    if (prevWasBad || mCacheForMessage != forMessage)
        clearPasswordCache();
    if (prevWasBad && forMessage)
        text.append("<i>")
            .append(tr("Wrong passphrase: it does not decrypt this message."))
            .append("</i><br>")
            .append(tr("Check the spelling, Caps Lock and the keyboard layout, and enter it again."))
            .append("<br><br>\n\n");
    else if (prevWasBad)
        text.append("<i>").append(tr("Wrong password")).append(".</i><br><br>\n\n");
    // The hint names a key; a message's question may carry the hint of the key asked for before.
    if (forMessage) {
        text.append("<b>").append(tr("Enter the passphrase this message was encrypted with")).append("</b>");
    } else if (!uidHint.isEmpty()) {
        const int space = uidHint.indexOf(' ');
        const QString userId = space >= 0 ? uidHint.mid(space) : QString();
        text.append("<b>").append(tr("Enter Password for")).append("</b><br>");
        text.append(displayHtml(userId)).append("<br>");
        if (!fingerprint.isEmpty())
            text.append(displayHtml(beautifyFingerprint(fingerprint))).append("<br>");
    }
    // Asked again after a wrong passphrase, the question opens where the user saw it first
    // (its text grows by a line, which would move a centred dialog).
    bool again = prevWasBad && mPassphraseDialogPos.has_value();
    while (mPasswordCache.isEmpty()) {
        // A dialog can only be shown from the GUI thread; a request from another thread is
        // refused instead.
        if (QThread::currentThread() != qApp->thread())
            return false;
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(forMessage ? tr("Enter Passphrase") : tr("Enter Password"));
        dialog.setLabelText(text);
        dialog.setTextEchoMode(QLineEdit::Password);
        // Wide enough for the window manager to show the title whole beside its buttons.
        const int titleWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
        dialog.setMinimumWidth(std::max(dialog.minimumSizeHint().width(), 2 * titleWidth + 160));
        if (again)
            dialog.move(*mPassphraseDialogPos);
        const bool ok = dialog.exec() == QDialog::Accepted;
        mPassphraseDialogPos = dialog.pos();
        again = true;
        QString entered = dialog.textValue();
        dialog.setTextValue(QString());
        if (!ok)
            return false;
        // gpg reads a passphrase up to the end of its line: what follows a line break would
        // be ignored, and another passphrase with the same first line would unlock the key.
        if (entered.contains('\n') || entered.contains('\r')) {
            QMessageBox::warning(QApplication::activeWindow(), tr("Invalid password"),
                                 tr("A password cannot contain a line break."));
            continue;
        }
        // Passphrases are UTF-8, as gpg's command line and every other OpenPGP program use them.
        mPasswordCache.setUtf8(entered);
        mCacheForMessage = forMessage;
        if (entered.isDetached())
            SecretBytes::zero(entered.data(), std::size_t(entered.size()) * sizeof(QChar));
    }
    return true;
}

gpgme_error_t GpgContext::passphrase(const char *uid_hint, const char *passphrase_info,
                                     int prev_was_bad, int fd)
{
    if (!ensurePassphrase(mSubjectUserId.isEmpty() ? QString::fromUtf8(uid_hint)
                                                   : QStringLiteral("- ") + mSubjectUserId,
                          prev_was_bad, mSubjectFingerprint,
                          Engine::asksForMessagePassphrase(QString::fromUtf8(passphrase_info)))) {
        gpgme_io_writen(fd, "\n", 1);
        return gpgme_error(GPG_ERR_CANCELED);
    }
    if (gpgme_io_writen(fd, mPasswordCache.data(), mPasswordCache.size()) != 0
        || gpgme_io_writen(fd, "\n", 1) != 0)
        qCDebug(lcGpg) << "something is terribly broken";
    return GPG_ERR_NO_ERROR;
}

void GpgContext::preventNoDataErr(QByteArray *in)
{
    for (const QString &marker : {GpgConstants::PGP_CRYPT_BEGIN, GpgConstants::PGP_SIGNED_BEGIN}) {
        const int index = in->indexOf(marker.toLatin1());
        if (index > 0 && in->at(index - 1) != '\n')
            in->insert(index, '\n');
    }
}

}  // namespace Crypto
