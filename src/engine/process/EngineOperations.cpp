// The engine's message operations and its operations on the keyring as a whole (listing,
// import, export, deletion), each a function from its request to its reply, served by the list
// at the end.
//
// Adding an operation:
//  1. Its declaration (a name, a Request and a Reply that list their fields, a busy text) in
//     the family header it belongs to: MessageOperations.h, KeyringOperations.h or
//     KeyEditOperations.h.
//  2. Here or in the source of its family, a function `Op::Reply name(Call &call, const
//     Op::Request &request)` (EngineServer.h says what it may do), and serve<Op>(name) in the
//     list at the end of that source.
//  3. In GpgContext, the public function that calls callEngine<Op>(request) and turns the
//     reply into its result; a lost engine (reply.lost) is shown with showEngineLost().
#include <QSet>

#include <vector>

#include "base/DisplayText.h"
#include "base/SecretBytes.h"
#include "engine/shared/DataFlow.h"
#include "engine/shared/EngineGpgme.h"
#include "engine/process/EngineServer.h"
#include "engine/shared/GpgSignatureChecks.h"
#include "engine/shared/KeyringOperations.h"
#include "engine/shared/MessageOperations.h"

namespace Engine {

using namespace DataFlow;

namespace {

// The listing, secret keys first (a small set of ids) so that each public key leaves complete,
// in pieces of keysPerPiece keys, each gpgme key released as soon as it is written.
ListKeys::Reply listKeys(Call &call, const ListKeys::Request &)
{
    ListKeys::Reply reply;
    QSet<QString> secretIds;
    gpgme_key_t key = nullptr;
    gpgme_error_t err = gpgme_op_keylist_start(call.ctx, nullptr, 1);
    if (!err) {
        while (!gpgme_op_keylist_next(call.ctx, &key)) {
            if (key->subkeys)
                secretIds.insert(QString::fromLatin1(key->subkeys->keyid));
            gpgme_key_release(key);
        }
        gpgme_op_keylist_end(call.ctx);
    }
    reply.error = gpgme_op_keylist_start(call.ctx, nullptr, 0);
    if (reply.error)
        return reply;
    while (!gpgme_op_keylist_next(call.ctx, &key)) {
        if (key->subkeys)
            reply.keys.append(keyFrom(key, secretIds.contains(QString::fromLatin1(key->subkeys->keyid))));
        gpgme_key_release(key);
        if (reply.keys.size() == keysPerPiece)
            call.sendPieces(reply);
    }
    gpgme_op_keylist_end(call.ctx);
    return reply;
}

// Looks up one public key per id, in list order, each referenced for the caller; an id that
// matches no key ends the lookup with the id in MISSINGID and no keys.
bool lookupKeys(Call &call, const QStringList &ids, quint64 generation, std::vector<gpgme_key_t> *keys,
                QString *missingId)
{
    for (const QString &id : ids) {
        gpgme_key_t key = call.server->cachedKey(id, generation, call.ctx);
        if (!key) {
            *missingId = id;
            for (gpgme_key_t k : *keys)
                gpgme_key_unref(k);
            keys->clear();
            return false;
        }
        gpgme_key_ref(key);
        keys->push_back(key);
    }
    return true;
}

void releaseKeys(std::vector<gpgme_key_t> *keys)
{
    for (gpgme_key_t key : *keys)
        if (key)
            gpgme_key_unref(key);
    keys->clear();
}

// The recipients gpg refused, with what the keyring knows about each key (the program words it).
QList<RefusedRecipient> refusedRecipients(gpgme_ctx_t ctx, const std::vector<gpgme_key_t> &recipients)
{
    QList<RefusedRecipient> refused;
    gpgme_encrypt_result_t result = gpgme_op_encrypt_result(ctx);
    for (gpgme_invalid_key_t invalid = result ? result->invalid_recipients : nullptr; invalid;
         invalid = invalid->next) {
        RefusedRecipient entry;
        const QString fpr = QString::fromLatin1(invalid->fpr).toUpper();
        entry.fpr = fpr;
        entry.reason = invalid->reason;
        for (gpgme_key_t key : recipients) {
            if (!key)
                continue;
            bool matches = false;
            for (gpgme_subkey_t sub = key->subkeys; sub && !matches; sub = sub->next)
                matches = (sub->fpr && QString::fromLatin1(sub->fpr).endsWith(fpr))
                          || (sub->keyid && fpr.endsWith(QLatin1String(sub->keyid)));
            if (!matches)
                continue;
            entry.matched = true;
            entry.userId = key->uids ? userIdText(key->uids->uid) : QString();
            entry.keyId = QString::fromLatin1(key->subkeys->keyid);
            entry.revoked = key->revoked;
            entry.expired = key->expired;
            entry.disabled = key->disabled;
            entry.canEncrypt = key->can_encrypt;
            break;
        }
        refused << entry;
    }
    return refused;
}

// Adds the signers to the context; false with the id that matches no key in MISSINGID, or with
// GPGME's error in ERROR.
bool addSigners(Call &call, const QStringList &ids, quint64 generation, QString *missingId, gpgme_error_t *error)
{
    gpgme_signers_clear(call.ctx);
    std::vector<gpgme_key_t> signers;
    if (!lookupKeys(call, ids, generation, &signers, missingId))
        return false;
    gpgme_error_t err = 0;
    for (gpgme_key_t key : signers)
        if (!err)
            err = gpgme_signers_add(call.ctx, key);
    releaseKeys(&signers);
    *error = err;
    return !err;
}

// Encryption, signed by SIGNERS or not, and with a passphrase (SYMMETRIC, the question answered
// by call.ownAnswer) or not.
Encrypt::Reply encryptWith(Call &call, const Encrypt::Request &request, const QStringList *signers,
                           bool symmetric = false)
{
    Encrypt::Reply reply;
    const bool sign = signers != nullptr;
    std::vector<gpgme_key_t> recipients;
    if (!lookupKeys(call, request.recipients, request.keyring, &recipients, &reply.missingId))
        return reply;
    if (sign && !addSigners(call, *signers, request.keyring, &reply.missingId, &reply.error)) {
        releaseKeys(&recipients);
        return reply;
    }
    recipients.push_back(nullptr);
    // GPGME takes no recipients at all, not an empty list, for a passphrase alone.
    gpgme_key_t *recipientKeys = recipients.size() > 1 ? recipients.data() : nullptr;
    const gpgme_encrypt_flags_t flags =
        gpgme_encrypt_flags_t(GPGME_ENCRYPT_ALWAYS_TRUST | (symmetric ? GPGME_ENCRYPT_SYMMETRIC : 0));
    const QByteArray &input = request.input;
    QByteArray output;
    ReplyStream stream(call, "output");
    const auto run = [&]() -> gpgme_error_t {
        Data dataIn, dataOut;
        Sink sink = stream.sink(&output, unlimited);
        gpgme_error_t e = newDataFrom(&dataIn, input, gpgPipeSize);
        if (!e)
            e = newDataInto(&dataOut, &sink, gpgPipeSize);
        if (!e)
            e = runToEnd(call.ctx, [&] {
                return sign ? gpgme_op_encrypt_sign_start(call.ctx, recipientKeys, flags, dataIn.handle, dataOut.handle)
                            : gpgme_op_encrypt_start(call.ctx, recipientKeys, flags, dataIn.handle, dataOut.handle);
            });
        return e;
    };
    const gpgme_error_t err = sign ? withPassphrase(call, run) : run();
    gpgme_signers_clear(call.ctx);
    recipients.pop_back();
    reply.ran = true;
    reply.error = err;
    if (err) {
        stream.drop();
        reply.refused = refusedRecipients(call.ctx, recipients);
    } else {
        reply.output = output;
    }
    releaseKeys(&recipients);
    return reply;
}

Encrypt::Reply encrypt(Call &call, const Encrypt::Request &request) { return encryptWith(call, request, nullptr); }

EncryptSign::Reply encryptSign(Call &call, const EncryptSign::Request &request)
{
    return encryptWith(call, request, &request.signers);
}

EncryptWithPassphrase::Reply encryptWithPassphrase(Call &call, const EncryptWithPassphrase::Request &request)
{
    SecretBytes own;
    request.passphrase.moveTo(&own);
    call.ownAnswer = [&own]() { return &own; };
    Encrypt::Reply reply = encryptWith(call, request, nullptr, true);
    call.ownAnswer = nullptr;
    return reply;
}

// The message inside the encryption of MESSAGE, armoured, as gpg --unwrap writes it (at most
// LIMIT bytes); empty when the engine fails.
QByteArray unwrap(Call &call, const QByteArray &message, qsizetype limit)
{
    QByteArray inner;
    ReplyStream stream(call, "signedMessage");
    const gpgme_error_t err = withPassphrase(call, [&]() -> gpgme_error_t {
        Data dataIn, dataOut;
        Sink sink = stream.sink(&inner, limit);
        gpgme_error_t e = newDataFrom(&dataIn, message, gpgPipeSize);
        if (!e)
            e = newDataInto(&dataOut, &sink, gpgPipeSize);
        if (!e)
            e = runToEnd(call.ctx, [&] {
                return gpgme_op_decrypt_ext_start(call.ctx, GPGME_DECRYPT_UNWRAP, dataIn.handle, dataOut.handle);
            });
        return e;
    });
    if (err) {
        stream.drop();
        inner.clear();
    }
    return inner;
}

// Decryption and verification in one run.
Decrypt::Reply decrypt(Call &call, const Decrypt::Request &request)
{
    Decrypt::Reply reply;
    const QByteArray &input = request.input;
    const qsizetype limit = qsizetype(request.limit);
    const bool wantSignatures = request.signatures;
    QByteArray output;
    bool tooLarge = false, withSignatures = true;
    QList<SignatureCheck> signatures;
    MissingSecretKeys missing;
    QString unsupported;
    ReplyStream stream(call, "output");
    const auto attempt = [&]() -> gpgme_error_t {
        missing = MissingSecretKeys();
        unsupported.clear();
        Data dataIn, dataOut;
        Sink sink = stream.sink(&output, limit);
        gpgme_error_t e = newDataFrom(&dataIn, input, gpgPipeSize);
        if (!e)
            e = newDataInto(&dataOut, &sink, gpgPipeSize);
        if (e)
            return e;
        const SignerUidReader signerUids(call.ctx);
        // Most encrypted mail is signed too: the signatures are checked in the same run.
        e = runToEnd(call.ctx, [&] {
            return withSignatures ? gpgme_op_decrypt_verify_start(call.ctx, dataIn.handle, dataOut.handle)
                                  : gpgme_op_decrypt_start(call.ctx, dataIn.handle, dataOut.handle);
        });
        tooLarge = sink.overflow;
        if (tooLarge)
            return e ? e : gpgme_error(GPG_ERR_TOO_LARGE);
        if (wantSignatures && !e && withSignatures) {
            gpgme_verify_result_t verified = gpgme_op_verify_result(call.ctx);
            signatures = signerUids.checks(verified ? verified->signatures : nullptr);
        }
        gpgme_decrypt_result_t result = gpgme_op_decrypt_result(call.ctx);
        missing = missingSecretKeys(e, result, call.ctx);
        if (!e && result && result->unsupported_algorithm)
            unsupported = QString::fromUtf8(result->unsupported_algorithm);
        return e;
    };
    gpgme_error_t err = withPassphrase(call, attempt);
    // Another message after the encrypted one (a signed one pasted below it, say) makes
    // GPGME's reading of the signatures fail with "Bad data": the encrypted message is then
    // decrypted alone, without its signatures.
    if (gpg_err_code(err) == GPG_ERR_BAD_DATA && !tooLarge) {
        withSignatures = false;
        err = withPassphrase(call, attempt);
    }
    reply.error = err;
    reply.tooLarge = tooLarge;
    if (tooLarge || err)
        stream.drop();
    if (tooLarge)
        return reply;
    reply.unsupported = unsupported;
    reply.missing = missing;
    if (err)
        return reply;
    reply.signatures = signatures;
    reply.output = output;
    for (const SignatureCheck &signature : std::as_const(signatures))
        if (signature.code() == SignatureNoPublicKey) {
            reply.signedMessage = unwrap(call, input, limit);
            break;
        }
    return reply;
}

Sign::Reply sign(Call &call, const Sign::Request &request)
{
    Sign::Reply reply;
    if (!addSigners(call, request.signers, request.keyring, &reply.missingId, &reply.error))
        return reply;
    const QByteArray &input = request.input;
    QByteArray signedText;
    ReplyStream stream(call, "output");
    const gpgme_error_t err = withPassphrase(call, [&]() -> gpgme_error_t {
        Data dataIn, dataOut;
        Sink sink = stream.sink(&signedText, unlimited);
        gpgme_error_t e = newDataFrom(&dataIn, input, gpgPipeSize);
        if (!e)
            e = newDataInto(&dataOut, &sink, gpgPipeSize);
        if (!e)
            e = runToEnd(call.ctx, [&] {
                return gpgme_op_sign_start(call.ctx, dataIn.handle, dataOut.handle, GPGME_SIG_MODE_CLEAR);
            });
        return e;
    });
    gpgme_signers_clear(call.ctx);
    reply.error = err;
    if (err)
        stream.drop();
    else
        reply.output = signedText;
    return reply;
}

// Runs gpg's verification of SIGNATURE (of SIGNEDDATA, when the signature is detached) after
// ERR, the error of making the data: the reply holds the error or each signature's check with
// the user id its signer named.
template <typename Reply>
Reply verified(Call &call, gpgme_error_t err, gpgme_data_t signature, gpgme_data_t signedData)
{
    Reply reply;
    const SignerUidReader signerUids(call.ctx);
    if (!err)
        err = runToEnd(call.ctx, [&] { return gpgme_op_verify_start(call.ctx, signature, signedData, nullptr); });
    reply.error = err;
    if (err)
        return reply;
    gpgme_verify_result_t result = gpgme_op_verify_result(call.ctx);
    reply.signatures = signerUids.checks(result ? result->signatures : nullptr);
    return reply;
}

// Without an object for the plaintext GPGME runs "gpg --verify", which checks signatures only:
// it writes nothing back and never decrypts (encrypted data, compressed or not, is refused
// without a passphrase question). With one it would run gpg's default command, which decrypts
// an encrypted message, silently with a key that has no passphrase.
Verify::Reply verify(Call &call, const Verify::Request &request)
{
    Data dataIn;
    const gpgme_error_t err = newDataFrom(&dataIn, request.input, gpgPipeSize);
    return verified<Verify::Reply>(call, err, dataIn.handle, nullptr);
}

VerifyDetached::Reply verifyDetached(Call &call, const VerifyDetached::Request &request)
{
    Data sig, text;
    gpgme_error_t err = newDataFrom(&sig, request.signature, gpgPipeSize);
    if (!err)
        err = newDataFrom(&text, request.signedData, gpgPipeSize);
    return verified<VerifyDetached::Reply>(call, err, sig.handle, text.handle);
}

ImportKeys::Reply importKeys(Call &call, const ImportKeys::Request &request)
{
    ImportKeys::Reply reply;
    GpgImportInformation &info = reply.info;
    Data dataIn;
    gpgme_error_t err = newDataFrom(&dataIn, request.input);
    bool &noData = reply.noData;
    if (!err) {
        // gpg says NODATA for input without OpenPGP data; a failure to write the keyring it
        // says in words only, on its diagnostics.
        gpgme_set_ctx_flag(call.ctx, "full-status", "1");
        gpgme_set_status_cb(
            call.ctx,
            [](void *hook, const char *keyword, const char *) -> gpgme_error_t {
                if (qstrcmp(keyword, "NODATA") == 0)
                    *static_cast<bool *>(hook) = true;
                return 0;
            },
            &noData);
        err = gpgme_op_import(call.ctx, dataIn.handle);
        gpgme_set_status_cb(call.ctx, nullptr, nullptr);
        gpgme_set_ctx_flag(call.ctx, "full-status", "0");
        gpgme_import_result_t result = gpgme_op_import_result(call.ctx);
        if (result) {
            info.considered = result->considered;
            info.noUserId = result->no_user_id;
            info.imported = result->imported;
            info.importedRsa = result->imported_rsa;
            info.unchanged = result->unchanged;
            info.newUserIds = result->new_user_ids;
            info.newSubKeys = result->new_sub_keys;
            info.newSignatures = result->new_signatures;
            info.newRevocations = result->new_revocations;
            info.secretRead = result->secret_read;
            info.secretImported = result->secret_imported;
            info.secretUnchanged = result->secret_unchanged;
            info.notImported = result->not_imported;
            for (gpgme_import_status_t status = result->imports; status; status = status->next) {
                GpgImportedKey key;
                key.fpr = QString::fromLatin1(status->fpr);
                key.importStatus = int(status->status);
                info.importedKeys.append(key);
                if (status->result && info.error.isEmpty() && result->not_imported > 0)
                    info.error = QString::fromUtf8(gpgme_strerror(status->result));
            }
        }
        if (!err && info.considered == 0 && !noData)
            reply.diagnostics = gpgDiagnostics(call.ctx);
    }
    reply.error = err;
    return reply;
}

ExportKeys::Reply exportKeys(Call &call, const ExportKeys::Request &request)
{
    ExportKeys::Reply reply;
    QByteArray &output = reply.output;
    std::vector<QByteArray> ids;
    for (const QString &id : request.ids)
        ids.push_back(id.toLatin1());
    std::vector<const char *> patterns;
    for (const QByteArray &id : ids)
        patterns.push_back(id.constData());
    patterns.push_back(nullptr);
    Data dataOut;
    ReplyStream stream(call, "output");
    Sink sink = stream.sink(&output, unlimited);
    if (!ids.empty() && !newDataInto(&dataOut, &sink))
        gpgme_op_export_ext(call.ctx, patterns.data(), 0, dataOut.handle);
    return reply;
}

DeleteKeys::Reply deleteKeys(Call &call, const DeleteKeys::Request &request)
{
    for (const QString &id : request.ids) {
        gpgme_key_t key = nullptr;
        if (!gpgme_op_keylist_start(call.ctx, id.toLatin1().constData(), 0)) {
            gpgme_op_keylist_next(call.ctx, &key);
            gpgme_op_keylist_end(call.ctx);
        }
        if (!key)
            continue;
        gpgme_op_delete_ext(call.ctx, key, GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE);
        gpgme_key_unref(key);
    }
    return DeleteKeys::Reply();
}

}  // namespace

const Operations messageOperations{
    serve<ListKeys>(listKeys),
    serve<Encrypt>(encrypt),
    serve<EncryptSign>(encryptSign),
    serve<EncryptWithPassphrase>(encryptWithPassphrase),
    serve<Decrypt>(decrypt),
    serve<Sign>(sign),
    serve<Verify>(verify),
    serve<VerifyDetached>(verifyDetached),
    serve<ImportKeys>(importKeys),
    serve<ExportKeys>(exportKeys),
    serve<DeleteKeys>(deleteKeys),
};

}  // namespace Engine
