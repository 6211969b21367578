// Message operations of the crypto context, all in the engine process: encrypt, decrypt, sign,
// verify; the passphrase dialog with its cache, and the armour helpers.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <limits>
#include <new>
#include <unistd.h>

#include "base/AtExit.h"
#include "base/DisplayText.h"
#include "base/Logging.h"
#include "engine/DataFlow.h"
#include "gpg/ClearSigned.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"

namespace GpgME {

using namespace Engine::DataFlow;

namespace {

// The reply's GPGME error.
gpgme_error_t errorOf(const Engine::Client::Reply &reply)
{
    return gpgme_error_t(reply.fields.value("error").toUInt());
}

}  // namespace

bool GpgContext::encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    outBuffer->clear();
    if (uidList->isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("No Key Selected"), tr("No Key Selected"));
        return false;
    }
    QVariantMap fields = keyringFields();
    fields.insert("recipients", *uidList);
    Engine::Client::Reply reply = callEngine("encrypt", fields, {{"input", inBuffer}});
    if (reply.lost) {
        showEngineLost(tr("Error encrypting:"), reply);
        return false;
    }
    if (reply.fields.contains("missingId")) {
        showMissingKey(reply.fields.value("missingId").toString(), tr("Nothing was encrypted."));
        return false;
    }
    const gpgme_error_t err = errorOf(reply);
    if (err) {
        if (reply.fields.value("ran").toBool())
            showEncryptFailure(err, reply.fields.value("refused").toList());
        return false;
    }
    *outBuffer = reply.fields.take("output").toByteArray();
    return true;
}

void GpgContext::showMissingKey(const QString &id, const QString &refusal)
{
    QMessageBox::critical(QApplication::activeWindow(), tr("Key not found"),
                          tr("No key in the keyring matches the id %1.\n%2").arg(id, refusal));
}

void GpgContext::showEncryptFailure(gpgme_error_t err, const QVariantList &refusedKeys)
{
    // The keys gpg refused, each with its user id, the engine's reason and what is wrong with
    // the key as the keyring knows it.
    QStringList refused;
    for (const QVariant &entry : refusedKeys) {
        const QVariantMap key = entry.toMap();
        QString line = key.value("fpr").toString();
        if (key.value("matched").toBool()) {
            const QString userId = key.value("userId").toString();
            line = (userId.isEmpty() ? QString() : displayText(userId) + " ") + "(" + key.value("keyId").toString() + ")";
            QStringList states;
            if (key.value("revoked").toBool())
                states << tr("revoked");
            if (key.value("expired").toBool())
                states << tr("expired");
            if (key.value("disabled").toBool())
                states << tr("disabled");
            if (!key.value("canEncrypt").toBool() && states.isEmpty())
                states << tr("no usable encryption key");
            if (!states.isEmpty())
                line += " [" + states.join(", ") + "]";
        }
        const gpgme_error_t reason = gpgme_error_t(key.value("reason").toUInt());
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

QString GpgContext::decryptErrorText(gpgme_error_t err, gpgme_decrypt_result_t result, gpgme_ctx_t engineOf)
{
    return decryptErrorText(err, Engine::missingSecretKeys(err, result, engineOf));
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

    Engine::Client::Reply reply =
        callEngine("decrypt", {{"signatures", signatures != nullptr}, {"limit", qint64(maxDecryptedTextSize)}},
                   {{"input", inBuffer}});
    if (reply.lost) {
        showEngineLost(tr("Error decrypting:"), reply);
        return false;
    }
    const gpgme_error_t err = errorOf(reply);
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();

    if (reply.fields.value("tooLarge").toBool()) {
        QMessageBox::critical(
            nullptr, tr("Message too large"),
            tr("The decrypted text is larger than %1 MiB, too large to be shown here; nothing was "
               "decrypted.\nDecrypt the message as a file instead.")
                .arg(maxDecryptedTextSize / (1024 * 1024)));
        return false;
    }
    if (gpg_err_code(err) != GPG_ERR_NO_ERROR && !isCancel(err)) {
        MissingSecretKeys missing;
        for (const QVariant &key : reply.fields.value("missing").toList()) {
            const QStringList idAndUserId = key.toStringList();
            missing.named.append({idAndUserId.value(0), idAndUserId.value(1)});
        }
        missing.notListed = reply.fields.value("notListed").toInt();
        QMessageBox box(QMessageBox::Critical, tr("Error decrypting:"), decryptErrorText(err, missing),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::RichText);
        box.exec();
        return false;
    }
    if (err)
        return false;
    const QString unsupported = reply.fields.value("unsupported").toString();
    if (!unsupported.isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Unsupported algorithm"), unsupported);
        return true;
    }
    *outBuffer = reply.fields.take("output").toByteArray();
    if (signatures) {
        signatures->signatures = Records::valueFrom<QList<SignatureCheck>>(reply.fields.value("signatures").toByteArray());
        // Unwrapped by the engine within this decryption, while the passphrase cache held its
        // passphrase, only when a signer's key is missing.
        signatures->signedMessage = reply.fields.take("signedMessage").toByteArray();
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

    QVariantMap fields = keyringFields();
    fields.insert("signers", *uidList);
    Engine::Client::Reply reply = callEngine("sign", fields, {{"input", inBuffer}});
    if (reply.lost) {
        showEngineLost(tr("Error signing:"), reply);
        return false;
    }
    if (reply.fields.contains("missingId")) {
        showMissingKey(reply.fields.value("missingId").toString(), tr("Nothing was signed."));
        return false;
    }
    const gpgme_error_t err = errorOf(reply);
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    if (isCancel(err))
        return false;
    if (err) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Error signing:"), gpgErrString(err));
        return false;
    }
    outBuffer->append(reply.fields.take("output").toByteArray());
    return true;
}

QList<SignatureCheck> GpgContext::verify(QByteArray inBuffer)
{
    Engine::Client::Reply reply = callEngine("verify", QVariantMap(), {{"input", inBuffer}});
    if (reply.lost) {
        showEngineLost(tr("Error verifying:"), reply);
        return {};
    }
    const gpgme_error_t err = errorOf(reply);
    if (err)
        return {};
    return Records::valueFrom<QList<SignatureCheck>>(reply.fields.value("signatures").toByteArray());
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

bool GpgContext::ensurePassphrase(const QString &uidHint, bool prevWasBad, const QString &fingerprint)
{
    QString text;
    if (prevWasBad) {
        text.append("<i>").append(tr("Wrong password")).append(".</i><br><br>\n\n");
        clearPasswordCache();
    }
    if (!uidHint.isEmpty()) {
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
        dialog.setWindowTitle(tr("Enter Password"));
        dialog.setLabelText(text);
        dialog.setTextEchoMode(QLineEdit::Password);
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
        if (entered.isDetached())
            SecretBytes::zero(entered.data(), std::size_t(entered.size()) * sizeof(QChar));
    }
    return true;
}

gpgme_error_t GpgContext::passphrase(const char *uid_hint, const char * /*passphrase_info*/,
                                     int prev_was_bad, int fd)
{
    if (!ensurePassphrase(mSubjectUserId.isEmpty() ? QString::fromUtf8(uid_hint)
                                                   : QStringLiteral("- ") + mSubjectUserId,
                          prev_was_bad, mSubjectFingerprint)) {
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

int GpgContext::textIsSigned(const QByteArray &text)
{
    const QList<ClearSigned::Block> blocks = ClearSigned::blocks(text);
    if (blocks.isEmpty())
        return 0;
    return blocks.size() == 1 && ClearSigned::isWholeText(text, blocks.first()) ? 2 : 1;
}

}  // namespace GpgME
