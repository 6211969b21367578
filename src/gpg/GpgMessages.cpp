// Message operations of the crypto context: encrypt, decrypt, sign, verify, the passphrase
// callback with its cache, and the armour helpers.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <cerrno>
#include <functional>
#include <limits>
#include <new>
#include <unistd.h>

#include "base/AtExit.h"
#include "base/DisplayText.h"
#include "base/Logging.h"
#include "gpg/ClearSigned.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "gpg/GpgDataFlow.h"
#include "gpg/GpgSignatureChecks.h"

namespace GpgME {

using namespace DataFlow;

namespace {

// "Decryption failed" for want of the secret key comes as one of these codes, depending on
// the GnuPG and GPGME versions.
bool isDecryptFailure(gpgme_error_t err)
{
    const gpg_err_code_t code = gpg_err_code(err);
    return code == GPG_ERR_DECRYPT_FAILED || code == GPG_ERR_NO_SECKEY;
}

}  // namespace

bool GpgContext::lookupKeys(const QStringList &ids, std::vector<gpgme_key_t> *keys,
                            const QString &refusal)
{
    for (const QString &id : ids) {
        // A key once looked up is kept until the keyring changes: a lookup is a gpg run of its own.
        gpgme_key_t key = mKeyHandles.value(id);
        if (!key && mCtx && !gpgme_op_keylist_start(mCtx, id.toLatin1().constData(), 0)) {
            gpgme_op_keylist_next(mCtx, &key);
            gpgme_op_keylist_end(mCtx);
            if (key)
                mKeyHandles.insert(id, key);
        }
        if (!key) {
            QMessageBox::critical(QApplication::activeWindow(), tr("Key not found"),
                                  tr("No key in the keyring matches the id %1.\n%2").arg(id, refusal));
            releaseKeys(keys);
            return false;
        }
        gpgme_key_ref(key);
        keys->push_back(key);
    }
    return true;
}

void GpgContext::releaseKeys(std::vector<gpgme_key_t> *keys)
{
    for (gpgme_key_t key : *keys)
        gpgme_key_unref(key);
    keys->clear();
}

bool GpgContext::encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    outBuffer->clear();
    if (uidList->isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("No Key Selected"), tr("No Key Selected"));
        return false;
    }
    std::vector<gpgme_key_t> recipients;
    if (!lookupKeys(*uidList, &recipients, tr("Nothing was encrypted.")))
        return false;
    recipients.push_back(nullptr);

    const QByteArray input = inBuffer;
    Data dataIn, dataOut;
    Sink sink{outBuffer, unlimited};
    gpgme_error_t err = 0;
    bool encrypted = false;
    if (mCtx) {
        err = checkErr(newDataFrom(&dataIn, input));
        if (!err)
            err = checkErr(newDataInto(&dataOut, &sink));
        if (!err) {
            err = checkErr(gpgme_op_encrypt(mCtx, recipients.data(), GPGME_ENCRYPT_ALWAYS_TRUST,
                                            dataIn.handle, dataOut.handle));
            encrypted = true;
        }
    }
    mLastError = err;
    recipients.pop_back();
    if (err) {
        outBuffer->clear();
        if (encrypted)
            showEncryptFailure(err, recipients);
    }
    releaseKeys(&recipients);
    return mCtx && err == GPG_ERR_NO_ERROR;
}

void GpgContext::showEncryptFailure(gpgme_error_t err, const std::vector<gpgme_key_t> &recipients)
{
    // The keys gpg refused, each with its user id, the engine's reason and what is wrong with
    // the key as the keyring knows it.
    QStringList refused;
    gpgme_encrypt_result_t result = mCtx ? gpgme_op_encrypt_result(mCtx) : nullptr;
    for (gpgme_invalid_key_t invalid = result ? result->invalid_recipients : nullptr; invalid;
         invalid = invalid->next) {
        const QString fpr = QString::fromLatin1(invalid->fpr).toUpper();
        QString line = fpr;
        for (gpgme_key_t key : recipients) {
            bool matches = false;
            for (gpgme_subkey_t sub = key->subkeys; sub && !matches; sub = sub->next)
                matches = (sub->fpr && QString::fromLatin1(sub->fpr).endsWith(fpr))
                          || (sub->keyid && fpr.endsWith(QLatin1String(sub->keyid)));
            if (!matches)
                continue;
            line = (key->uids ? displayText(QString::fromUtf8(key->uids->uid)) + " " : QString()) + "("
                   + QString::fromLatin1(key->subkeys->keyid) + ")";
            QStringList states;
            if (key->revoked)
                states << tr("revoked");
            if (key->expired)
                states << tr("expired");
            if (key->disabled)
                states << tr("disabled");
            if (!key->can_encrypt && states.isEmpty())
                states << tr("no usable encryption key");
            if (!states.isEmpty())
                line += " [" + states.join(", ") + "]";
            break;
        }
        const gpgme_error_t reason = invalid->reason;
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

QString GpgContext::keyUserId(gpgme_ctx_t engineOf, const QString &keyId)
{
    gpgme_engine_info_t engine = engineOf ? gpgme_ctx_get_engine_info(engineOf) : nullptr;
    while (engine && engine->protocol != GPGME_PROTOCOL_OpenPGP)
        engine = engine->next;
    gpgme_ctx_t lookup = nullptr;
    if (!engine || checkErr(gpgme_new(&lookup)))
        return QString();
    QString userId;
    gpgme_key_t key = nullptr;
    if (!checkErr(gpgme_ctx_set_engine_info(lookup, GPGME_PROTOCOL_OpenPGP, engine->file_name, engine->home_dir))
        && !gpgme_get_key(lookup, keyId.toLatin1().constData(), &key, 0) && key) {
        if (key->uids && key->uids->uid)
            userId = QString::fromUtf8(key->uids->uid);
        gpgme_key_unref(key);
    }
    gpgme_release(lookup);
    return userId;
}

QString GpgContext::decryptErrorText(gpgme_error_t err, gpgme_decrypt_result_t result, gpgme_ctx_t engineOf)
{
    // The recipients whose secret key is missing, copied out first: the result lives only until
    // the next operation on its context.
    QStringList missing;
    int notListed = 0;
    if (isDecryptFailure(err) && result) {
        int seen = 0;
        for (gpgme_recipient_t recipient = result->recipients; recipient && seen < maxRecipientsRead;
             recipient = recipient->next, ++seen) {
            if (gpg_err_code(checkErr(recipient->status)) != GPG_ERR_NO_SECKEY || !recipient->keyid)
                continue;
            if (missing.size() < maxRecipientsNamed)
                missing << QString::fromLatin1(recipient->keyid);
            else
                ++notListed;
        }
    }
    if (missing.isEmpty())
        return gpgErrString(err).toHtmlEscaped() + "<br>";

    // "No secret key" is what each line says: the engine's reason stands above them only when
    // it is another ("Decryption failed").
    QStringList lines;
    if (gpg_err_code(err) != GPG_ERR_NO_SECKEY)
        lines << gpgErrString(err).toHtmlEscaped();
    for (const QString &id : missing) {
        const QString userId = keyUserId(engineOf, id);
        lines << (userId.isEmpty()
                      ? tr("Encrypted for the key 0x%1, whose secret key is not in your keyring.").arg(id)
                      : tr("Encrypted for %1 (0x%2), whose secret key is not in your keyring.")
                            .arg(displayHtml(userId), id));
    }
    if (notListed > 0)
        lines << tr("Encrypted for %n more key(s) whose secret key is not in your keyring.", "", notListed);
    return lines.join("<br>");
}

bool GpgContext::decrypt(const QByteArray &inBuffer, QByteArray *outBuffer, DecryptedSignatures *signatures)
{
    outBuffer->clear();
    if (signatures)
        *signatures = DecryptedSignatures();
    QString errorString;
    gpgme_error_t err = 0;
    bool tooLarge = false;
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    if (mCtx) {
        const QByteArray input = inBuffer;
        bool withSignatures = true;
        const auto attempt = [&]() -> gpgme_error_t {
            errorString.clear();
            outBuffer->clear();
            Data dataIn, dataOut;
            Sink sink{outBuffer, maxDecryptedTextSize};
            gpgme_error_t e = checkErr(newDataFrom(&dataIn, input));
            if (!e)
                e = checkErr(newDataInto(&dataOut, &sink));
            if (e)
                return e;
            // Most encrypted mail is signed too: the signatures are checked in the same run.
            e = checkErr(withSignatures ? gpgme_op_decrypt_verify(mCtx, dataIn.handle, dataOut.handle)
                                        : gpgme_op_decrypt(mCtx, dataIn.handle, dataOut.handle));
            tooLarge = sink.overflow;
            if (tooLarge)
                return e ? e : gpgme_error(GPG_ERR_TOO_LARGE);
            if (signatures && !e && withSignatures) {
                gpgme_verify_result_t verified = gpgme_op_verify_result(mCtx);
                signatures->signatures = signatureChecks(verified ? verified->signatures : nullptr);
            }
            gpgme_decrypt_result_t result = gpgme_op_decrypt_result(mCtx);
            errorString = decryptErrorText(e, result, mCtx);
            if (!e && result && result->unsupported_algorithm) {
                outBuffer->clear();
                QMessageBox::critical(QApplication::activeWindow(), tr("Unsupported algorithm"),
                                      QString::fromUtf8(result->unsupported_algorithm));
            }
            return e;
        };
        err = runWithPassphrase(attempt);
        // Another message after the encrypted one (a signed one pasted below it, say) makes
        // GPGME's reading of the signatures fail with "Bad data": the encrypted message is
        // then decrypted alone, without its signatures, the passphrase still in the cache.
        if (gpg_err_code(err) == GPG_ERR_BAD_DATA && !tooLarge) {
            withSignatures = false;
            err = runWithPassphrase(attempt);
        }
    }
    mLastError = err;

    if (tooLarge) {
        outBuffer->clear();
        outBuffer->squeeze();
        QMessageBox::critical(
            nullptr, tr("Message too large"),
            tr("The decrypted text is larger than %1 MiB, too large to be shown here; nothing was "
               "decrypted.\nDecrypt the message as a file instead.")
                .arg(maxDecryptedTextSize / (1024 * 1024)));
        return false;
    }
    if (gpg_err_code(err) != GPG_ERR_NO_ERROR && !isCancel(err)) {
        QMessageBox box(QMessageBox::Critical, tr("Error decrypting:"), errorString, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::RichText);
        box.exec();
        outBuffer->clear();
        return false;
    }
    if (err) {
        outBuffer->clear();
        if (signatures)
            *signatures = DecryptedSignatures();
    } else if (signatures) {
        // Still within this decryption, while the passphrase cache holds its passphrase: the
        // signed message is kept for a later check only when a signer's key is missing.
        for (const SignatureCheck &signature : std::as_const(signatures->signatures))
            if (signature.code() == SignatureNoPublicKey) {
                signatures->signedMessage = unwrap(inBuffer);
                break;
            }
    }
    return mCtx && err == GPG_ERR_NO_ERROR;
}

bool GpgContext::sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer)
{
    if (uidList->isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Key Selection"), tr("No Private Key Selected"));
        return false;
    }
    if (!mCtx)
        return false;
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    gpgme_signers_clear(mCtx);
    std::vector<gpgme_key_t> signers;
    if (!lookupKeys(*uidList, &signers, tr("Nothing was signed.")))
        return false;
    gpgme_error_t err = 0;
    for (gpgme_key_t key : signers)
        if (!err)
            err = checkErr(gpgme_signers_add(mCtx, key));
    releaseKeys(&signers);

    const QByteArray input = inBuffer;
    QByteArray signedText;
    if (!err)
        err = runWithPassphrase([&]() -> gpgme_error_t {
            signedText.clear();
            Data dataIn, dataOut;
            Sink sink{&signedText, unlimited};
            gpgme_error_t e = checkErr(newDataFrom(&dataIn, input));
            if (!e)
                e = checkErr(newDataInto(&dataOut, &sink));
            if (!e)
                e = checkErr(gpgme_op_sign(mCtx, dataIn.handle, dataOut.handle, GPGME_SIG_MODE_CLEAR));
            return e;
        });
    mLastError = err;

    if (isCancel(err))
        return false;
    if (err) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Error signing:"), gpgErrString(err));
        return false;
    }
    outBuffer->append(signedText);
    return true;
}

QList<SignatureCheck> GpgContext::verify(QByteArray inBuffer)
{
    const EngineScope engine(this);
    if (!mCtx)
        return {};
    Data dataIn, plain;
    gpgme_error_t err = checkErr(newDataFrom(&dataIn, inBuffer));
    // The signed data goes to a sink of its own, which drops it: written into the signature
    // object, it would overwrite the data gpg is still reading, and kept it would take as much
    // memory as the data unpacks to.
    if (!err)
        err = checkErr(gpgme_data_new_from_cbs(&plain.handle, &discardCallbacks, nullptr));
    if (!err)
        err = checkErr(gpgme_op_verify(mCtx, dataIn.handle, nullptr, plain.handle));
    mLastError = err;
    if (err)
        return {};
    gpgme_verify_result_t result = gpgme_op_verify_result(mCtx);
    return signatureChecks(result ? result->signatures : nullptr);
}

gpgme_error_t GpgContext::readToBuffer(gpgme_data_t dataIn, QByteArray *outBuffer)
{
    if (gpgme_data_seek(dataIn, 0, SEEK_SET) < 0) {
        gpgme_error_t err = gpgme_err_code_from_errno(errno);
        checkErr(err, "failed dataseek in readToBuffer");
        return err;
    }
    constexpr int chunk = 32768;
    char buf[chunk];
    ssize_t ret;
    while ((ret = gpgme_data_read(dataIn, buf, chunk)) > 0)
        outBuffer->append(buf, int(ret));
    if (ret < 0) {
        gpgme_error_t err = gpgme_err_code_from_errno(errno);
        checkErr(err, "failed data_read in readToBuffer");
        return err;
    }
    return GPG_ERR_NO_ERROR;
}

gpgme_error_t GpgContext::runWithPassphrase(const std::function<gpgme_error_t()> &operation)
{
    const BusyScope busy(this);
    // With loopback pinentry, GnuPG 2 fails the whole operation on a wrong passphrase instead of
    // asking again. Run it again, so that the next question says the last one was wrong.
    constexpr int attempts = 3;
    gpgme_error_t err = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        mLastPassphraseBad = attempt > 0;
        err = operation();
        if (gpg_err_code(err) != GPG_ERR_BAD_PASSPHRASE)
            break;
        clearPasswordCache();
    }
    mLastPassphraseBad = false;
    return err;
}

gpgme_error_t GpgContext::passphraseCb(void *hook, const char *uid_hint, const char *passphrase_info,
                                       int prev_was_bad, int fd)
{
    return static_cast<GpgContext *>(hook)->passphrase(uid_hint, passphrase_info, prev_was_bad, fd);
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
        // A dialog can only be shown from the GUI thread; a passphrase request from the key
        // generation thread is refused instead.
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
    // During a key generation the engine asks for the new key's passphrase (to protect the key
    // and to sign its revocation certificate): the generation's own passphrase answers.
    const SecretBytes *answer = &mPasswordCache;
    if (mGenerating) {
        answer = &mGenerationPassphrase;
    } else if (mScripted) {
        // A passphrase change: the questions come in the order the answers were laid out.
        if (mScriptedAnswered >= mScriptedAnswers.size()) {
            gpgme_io_writen(fd, "\n", 1);
            return gpgme_error(GPG_ERR_CANCELED);
        }
        answer = mScriptedAnswers[mScriptedAnswered++];
    } else if (!ensurePassphrase(mSubjectUserId.isEmpty() ? QString::fromUtf8(uid_hint)
                                                          : QStringLiteral("- ") + mSubjectUserId,
                                 prev_was_bad || mLastPassphraseBad, mSubjectFingerprint)) {
        gpgme_io_writen(fd, "\n", 1);
        return gpgme_error(GPG_ERR_CANCELED);
    }
    ++mPassphrasesAnswered;
    if (gpgme_io_writen(fd, answer->data(), answer->size()) != 0 || gpgme_io_writen(fd, "\n", 1) != 0)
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
