// Message operations of the crypto context, all in the engine process: encrypt, decrypt, sign,
// verify, and the armour helpers.

#include <limits>
#include <new>
#include <unistd.h>

#include "base/AtExit.h"
#include "base/DisplayText.h"
#include "base/Logging.h"
#include "engine/shared/DataFlow.h"
#include "engine/shared/MessageOperations.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"

namespace Crypto {

using namespace Engine::DataFlow;

// The result is false in every case, so a caller can report and leave in one return statement. A
// null failure drops the title and text but not the result. richText marks text that is already
// HTML, as decrypt passes it from decryptErrorText.
bool GpgContext::fail(OperationFailure *failure, const QString &title, const QString &text, bool richText)
{
    if (failure)
        *failure = OperationFailure{title, text, richText};
    return false;
}

bool GpgContext::encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer,
                         OperationFailure *failure)
{
    // Cleared before the first check, so every false return leaves the buffer empty: takeEncrypted
    // writes to it only on success. inBuffer must therefore not be the same object as outBuffer.
    outBuffer->clear();
    if (uidList->isEmpty())
        return fail(failure, tr("No Key Selected"), tr("No Key Selected"));
    Engine::Encrypt::Reply reply = callEngine<Engine::Encrypt>({*uidList, keyring(), inBuffer});
    return takeEncrypted(reply, outBuffer, failure);
}

// Unlike encrypt, this lets an empty recipient list through to the engine, as the passphrase goes
// along with it. The answer has the same reply type as encrypt, so both end in takeEncrypted.
bool GpgContext::encryptWithPassphrase(const QStringList &recipientIds, const SecretBytes &passphrase,
                                       const QByteArray &inBuffer, QByteArray *outBuffer,
                                       OperationFailure *failure)
{
    outBuffer->clear();
    Engine::EncryptWithPassphrase::Request request;
    request.recipients = recipientIds;
    request.keyring = keyring();
    request.input = inBuffer;
    request.passphrase.set(passphrase);
    Engine::Encrypt::Reply reply = callEngine<Engine::EncryptWithPassphrase>(request);
    return takeEncrypted(reply, outBuffer, failure);
}

// Turns an engine reply into the result of either encryption. The reply is not const because its
// output is moved out. The buffer is left as it is on failure, so callers clear it first.
bool GpgContext::takeEncrypted(Engine::Encrypt::Reply &reply, QByteArray *outBuffer, OperationFailure *failure)
{
    if (reply.lost)
        return fail(failure, tr("Error encrypting:"), reply.lostReason);
    if (!reply.missingId.isEmpty())
        return fail(failure, tr("Key not found"), missingKeyText(reply.missingId, tr("Nothing was encrypted.")));
    if (reply.error) {
        // When the operation did not run, the result is false and failure stays unfilled: a caller
        // can get false without a text to show.
        if (reply.ran)
            fail(failure, tr("Error encrypting:"), encryptFailureText(reply.error, reply.refused));
        return false;
    }
    *outBuffer = std::move(reply.output);
    return true;
}

QString GpgContext::missingKeyText(const QString &id, const QString &refusal)
{
    return tr("No key in the keyring matches the id %1.\n%2").arg(id, refusal);
}

QString GpgContext::encryptFailureText(gpgme_error_t err, const QList<Engine::RefusedRecipient> &refusedKeys)
{
    // The keys gpg refused, each with its user id, the engine's reason and what is wrong with
    // the key as the keyring knows it.
    QStringList refused;
    for (const Engine::RefusedRecipient &key : refusedKeys) {
        // A refused recipient that matched no listed key is shown by its fingerprint alone. A
        // matched one with user id Ann and key id 1234 that has expired becomes "Ann (1234)
        // [expired]", followed by the reason if there is a telling one.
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
            // Named only when no other state explains the refusal: a revoked key that cannot
            // encrypt reads "[revoked]", not both.
            if (!key.canEncrypt && states.isEmpty())
                states << tr("no usable encryption key");
            if (!states.isEmpty())
                line += " [" + states.join(", ") + "]";
        }
        const gpgme_error_t reason = key.reason;
        // A general error says nothing beyond the refusal itself, so it is left out. The codes are
        // compared through gpg_err_code because the full value also carries the error source.
        if (gpg_err_code(reason) != GPG_ERR_NO_ERROR && gpg_err_code(reason) != GPG_ERR_GENERAL)
            line += ": " + gpgErrString(reason);
        refused << line;
    }

    QString text;
    if (!refused.isEmpty())
        text = tr("gpg refused to encrypt for:\n%1\n\n").arg(refused.join('\n'));
    // User ids come from other people's keys: the text is shown as plain text.
    return text + tr("%1\nNothing was encrypted.").arg(gpgErrString(err));
}

QString GpgContext::decryptErrorText(gpgme_error_t err, gpgme_decrypt_result_t result, gpgme_ctx_t keyringOf)
{
    return decryptErrorText(err, Engine::missingSecretKeys(err, result, keyringOf));
}

// Returns HTML, so error texts are escaped here and the caller must show the result as rich text.
// Without a named key only the engine's error is given, and notListed is not looked at.
QString GpgContext::decryptErrorText(gpgme_error_t err, const MissingSecretKeys &missing)
{
    if (missing.named.isEmpty())
        return gpgErrString(err).toHtmlEscaped() + "<br>";

    // "No secret key" is what each line says: the engine's reason stands above them only when
    // it is another ("Decryption failed").
    QStringList lines;
    // With a general decryption error, one named key and notListed at 2, three lines result: the
    // error, the named key and the count. With GPG_ERR_NO_SECKEY the first is dropped and two
    // remain.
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

// A null signatures means that the caller does not want them, and the engine is told so. Otherwise
// it is reset at once, so a failed call leaves no signatures of an earlier message in it.
bool GpgContext::decrypt(const QByteArray &inBuffer, QByteArray *outBuffer, DecryptedSignatures *signatures,
                         OperationFailure *failure)
{
    outBuffer->clear();
    if (signatures)
        *signatures = DecryptedSignatures();
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    Engine::Decrypt::Reply reply =
        callEngine<Engine::Decrypt>({signatures != nullptr, qint64(maxDecryptedTextSize), inBuffer});
    if (reply.lost)
        return fail(failure, tr("Error decrypting:"), reply.lostReason);
    const gpgme_error_t err = reply.error;
    // A wrong passphrase is dropped from the cache even where the cleanup at exit would keep it as
    // remembered; otherwise the next attempt could meet it again.
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();

    // Tested before the general error, so that the size, with the advice to use a file, is what
    // the user reads.
    if (reply.tooLarge)
        return fail(failure, tr("Message too large"),
                    tr("The decrypted text is larger than %1 MiB, too large to be shown here; nothing was "
                       "decrypted.\nDecrypt the message as a file instead.")
                        .arg(maxDecryptedTextSize / (1024 * 1024)));
    if (gpg_err_code(err) != GPG_ERR_NO_ERROR && !isCancel(err))
        return fail(failure, tr("Error decrypting:"), decryptErrorText(err, reply.missing), true);
    // Only a cancel gets this far with an error: the result is false and failure stays untouched,
    // since the user needs no message about their own choice.
    if (err)
        return false;
    // Here true comes with an empty outBuffer and a filled failure, so a caller has to look at
    // failure even after success.
    if (!reply.unsupported.isEmpty()) {
        // Told, yet the decryption counts as done: the page keeps its text.
        fail(failure, tr("Unsupported algorithm"), reply.unsupported);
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

bool GpgContext::sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer,
                      OperationFailure *failure)
{
    if (uidList->isEmpty())
        return fail(failure, tr("Key Selection"), tr("No Private Key Selected"));
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    Engine::Sign::Reply reply = callEngine<Engine::Sign>({*uidList, keyring(), inBuffer});
    if (reply.lost)
        return fail(failure, tr("Error signing:"), reply.lostReason);
    if (!reply.missingId.isEmpty())
        return fail(failure, tr("Key not found"), missingKeyText(reply.missingId, tr("Nothing was signed.")));
    const gpgme_error_t err = reply.error;
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    if (isCancel(err))
        return false;
    if (err)
        return fail(failure, tr("Error signing:"), gpgErrString(err));
    // Appended, not assigned: unlike in encrypt and decrypt, whatever the caller had in the buffer
    // stays in front of the signed output.
    outBuffer->append(reply.output);
    return true;
}

// An empty list stands for a lost engine, an error or a message without signatures; the caller
// cannot tell them apart from the result.
QList<SignatureCheck> GpgContext::verify(QByteArray inBuffer)
{
    const Engine::Verify::Reply reply = callEngine<Engine::Verify>({inBuffer});
    if (reply.lost) {
        tellEngineLost(tr("Error verifying:"), reply);
        return {};
    }
    if (reply.error)
        return {};
    return reply.signatures;
}

// Puts each marker's first occurrence at the start of a line. A marker at index 5 after a space
// gets a newline at 5 and moves to 6; one at index 0, after a newline or absent (-1) changes
// nothing. The search runs anew per marker, so an earlier insertion cannot shift a later index.
void GpgContext::preventNoDataErr(QByteArray *in)
{
    for (const QString &marker : {GpgConstants::PGP_CRYPT_BEGIN, GpgConstants::PGP_SIGNED_BEGIN}) {
        const int index = in->indexOf(marker.toLatin1());
        if (index > 0 && in->at(index - 1) != '\n')
            in->insert(index, '\n');
    }
}

}  // namespace Crypto
