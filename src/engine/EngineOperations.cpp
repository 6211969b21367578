// The operations of the engine process, each a function that reads its request's fields and
// fills the call's reply, listed by name in kOperations at the end.
//
// Adding an operation:
//  1. Here, a function `void name(Call &call, const QVariantMap &fields)` that runs GPGME on
//     call.ctx (the context of the call's nesting depth; never another) and puts plain values
//     into call.reply: numbers, strings, lists and maps of them (the types and depth that
//     EngineProtocol.h allows), and gpgme_error_t as "error" (uint). Texts and
//     other large bytes go into call.bulk, which travels in pieces. Wrap a GPGME call that may
//     ask for a passphrase in withPassphrase(call, ...): the question goes to the program.
//     Copy everything out of GPGME's results before the next GPGME call on the context.
//  2. One row {"name", name} in kOperations.
//  3. In GpgContext, the public function sends callEngine("name", fields, bulk) and turns the
//     reply into its result; a lost engine (reply.lost) is shown with showEngineLost().
// The values with their own QDataStream operators (EngineStreams.h) cross as bytes fields.
#include <QIODevice>
#include <QSet>

#include <vector>

#include "engine/DataFlow.h"
#include "engine/EngineCertify.h"
#include "engine/EngineGpgme.h"
#include "engine/EngineKeyEdits.h"
#include "engine/EngineKeyOps.h"
#include "engine/EngineServer.h"
#include "engine/GpgSignatureChecks.h"
#include "records/GpgImportInformation.h"

namespace Engine {

using namespace DataFlow;

namespace {

// The listing, secret keys first (a small set of ids) so that each public key leaves complete,
// in pieces of keysPerPiece keys, each gpgme key released as soon as it is written.
void listKeys(Call &call, const QVariantMap &)
{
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
    err = gpgme_op_keylist_start(call.ctx, nullptr, 0);
    if (err) {
        call.reply.insert("error", uint(err));
        return;
    }
    GpgKeyList piece;
    const auto sendPiece = [&]() {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (const GpgKey &listed : std::as_const(piece))
            out << listed;
        call.server->sendPiece(call.id, "keys", bytes);
        piece.clear();
    };
    while (!gpgme_op_keylist_next(call.ctx, &key)) {
        if (key->subkeys)
            piece.append(keyFrom(key, secretIds.contains(QString::fromLatin1(key->subkeys->keyid))));
        gpgme_key_release(key);
        if (piece.size() == keysPerPiece)
            sendPiece();
    }
    gpgme_op_keylist_end(call.ctx);
    if (!piece.isEmpty())
        sendPiece();
}

// Looks up one public key per id, in list order, each referenced for the caller; an id that
// matches no key ends the lookup with the id in the reply's "missingId" and no keys.
bool lookupKeys(Call &call, const QStringList &ids, quint64 generation, std::vector<gpgme_key_t> *keys)
{
    for (const QString &id : ids) {
        gpgme_key_t key = call.server->cachedKey(id, generation, call.ctx);
        if (!key) {
            call.reply.insert("missingId", id);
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
QVariantList refusedRecipients(gpgme_ctx_t ctx, const std::vector<gpgme_key_t> &recipients)
{
    QVariantList refused;
    gpgme_encrypt_result_t result = gpgme_op_encrypt_result(ctx);
    for (gpgme_invalid_key_t invalid = result ? result->invalid_recipients : nullptr; invalid;
         invalid = invalid->next) {
        QVariantMap entry;
        const QString fpr = QString::fromLatin1(invalid->fpr).toUpper();
        entry.insert("fpr", fpr);
        entry.insert("reason", uint(invalid->reason));
        for (gpgme_key_t key : recipients) {
            if (!key)
                continue;
            bool matches = false;
            for (gpgme_subkey_t sub = key->subkeys; sub && !matches; sub = sub->next)
                matches = (sub->fpr && QString::fromLatin1(sub->fpr).endsWith(fpr))
                          || (sub->keyid && fpr.endsWith(QLatin1String(sub->keyid)));
            if (!matches)
                continue;
            entry.insert("matched", true);
            entry.insert("userId", key->uids ? QString::fromUtf8(key->uids->uid) : QString());
            entry.insert("keyId", QString::fromLatin1(key->subkeys->keyid));
            entry.insert("revoked", bool(key->revoked));
            entry.insert("expired", bool(key->expired));
            entry.insert("disabled", bool(key->disabled));
            entry.insert("canEncrypt", bool(key->can_encrypt));
            break;
        }
        refused << entry;
    }
    return refused;
}

// Adds the signers to the context; false with the error in the reply.
bool addSigners(Call &call, const QStringList &ids, quint64 generation)
{
    gpgme_signers_clear(call.ctx);
    std::vector<gpgme_key_t> signers;
    if (!lookupKeys(call, ids, generation, &signers))
        return false;
    gpgme_error_t err = 0;
    for (gpgme_key_t key : signers)
        if (!err)
            err = gpgme_signers_add(call.ctx, key);
    releaseKeys(&signers);
    if (err)
        call.reply.insert("error", uint(err));
    return !err;
}

// Encryption, signed or not: "recipients", "signers" (for encryptSign), "keyring" (the
// generation of the program's key cache), bulk "input"; the reply says whether gpg "ran",
// its "error", the "refused" recipients, and bulk "output".
void encryptWith(Call &call, const QVariantMap &fields, bool sign)
{
    const quint64 generation = fields.value("keyring").toULongLong();
    std::vector<gpgme_key_t> recipients;
    if (!lookupKeys(call, fields.value("recipients").toStringList(), generation, &recipients))
        return;
    if (sign && !addSigners(call, fields.value("signers").toStringList(), generation)) {
        releaseKeys(&recipients);
        return;
    }
    recipients.push_back(nullptr);
    const QByteArray input = fields.value("input").toByteArray();
    QByteArray output;
    const auto run = [&]() -> gpgme_error_t {
        output.clear();
        Data dataIn, dataOut;
        Sink sink{&output, unlimited};
        gpgme_error_t e = newDataFrom(&dataIn, input);
        if (!e)
            e = newDataInto(&dataOut, &sink);
        if (!e)
            e = sign ? gpgme_op_encrypt_sign(call.ctx, recipients.data(), GPGME_ENCRYPT_ALWAYS_TRUST,
                                             dataIn.handle, dataOut.handle)
                     : gpgme_op_encrypt(call.ctx, recipients.data(), GPGME_ENCRYPT_ALWAYS_TRUST,
                                        dataIn.handle, dataOut.handle);
        return e;
    };
    const gpgme_error_t err = sign ? withPassphrase(call, run) : run();
    gpgme_signers_clear(call.ctx);
    recipients.pop_back();
    call.reply.insert("ran", true);
    call.reply.insert("error", uint(err));
    if (err)
        call.reply.insert("refused", refusedRecipients(call.ctx, recipients));
    else
        call.bulk.insert("output", output);
    releaseKeys(&recipients);
}

void encrypt(Call &call, const QVariantMap &fields) { encryptWith(call, fields, false); }
void encryptSign(Call &call, const QVariantMap &fields) { encryptWith(call, fields, true); }

// The message inside the encryption of MESSAGE, armoured, as gpg --unwrap writes it (at most
// LIMIT bytes); empty when the engine fails.
QByteArray unwrap(Call &call, const QByteArray &message, qsizetype limit)
{
    QByteArray inner;
    const gpgme_error_t err = withPassphrase(call, [&]() -> gpgme_error_t {
        inner.clear();
        Data dataIn, dataOut;
        Sink sink{&inner, limit};
        gpgme_error_t e = newDataFrom(&dataIn, message);
        if (!e)
            e = newDataInto(&dataOut, &sink);
        if (!e)
            e = gpgme_op_decrypt_ext(call.ctx, GPGME_DECRYPT_UNWRAP, dataIn.handle, dataOut.handle);
        return e;
    });
    if (err)
        inner.clear();
    return inner;
}

// Decryption and verification in one run: bulk "input", "limit" (bytes of output), with
// "signatures" the checks found. The reply: "error", "tooLarge", "unsupported" (the algorithm
// gpg named), "signatures", the "missing" secret keys ([id, user id] pairs) with "notListed",
// bulk "output" and, while a signer's key is missing, bulk "signedMessage" (the unwrapped
// signed message inside).
void decrypt(Call &call, const QVariantMap &fields)
{
    const QByteArray input = fields.value("input").toByteArray();
    const qsizetype limit = qsizetype(fields.value("limit").toLongLong());
    const bool wantSignatures = fields.value("signatures").toBool();
    QByteArray output;
    bool tooLarge = false, withSignatures = true;
    QList<SignatureCheck> signatures;
    MissingSecretKeys missing;
    QString unsupported;
    const auto attempt = [&]() -> gpgme_error_t {
        output.clear();
        missing = MissingSecretKeys();
        unsupported.clear();
        Data dataIn, dataOut;
        Sink sink{&output, limit};
        gpgme_error_t e = newDataFrom(&dataIn, input);
        if (!e)
            e = newDataInto(&dataOut, &sink);
        if (e)
            return e;
        const SignerUidReader signerUids(call.ctx);
        // Most encrypted mail is signed too: the signatures are checked in the same run.
        e = withSignatures ? gpgme_op_decrypt_verify(call.ctx, dataIn.handle, dataOut.handle)
                           : gpgme_op_decrypt(call.ctx, dataIn.handle, dataOut.handle);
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
    call.reply.insert("error", uint(err));
    call.reply.insert("tooLarge", tooLarge);
    if (tooLarge)
        return;
    call.reply.insert("unsupported", unsupported);
    QVariantList named;
    for (const auto &key : std::as_const(missing.named))
        named << QVariant(QStringList{key.first, key.second});
    call.reply.insert("missing", named);
    call.reply.insert("notListed", missing.notListed);
    if (err)
        return;
    call.reply.insert("signatures", Records::bytesOf(signatures));
    call.bulk.insert("output", output);
    for (const SignatureCheck &signature : std::as_const(signatures))
        if (signature.code() == SignatureNoPublicKey) {
            call.bulk.insert("signedMessage", unwrap(call, input, limit));
            break;
        }
}

// A clear signature by "signers" over bulk "input": "error", "missingId", bulk "output".
void sign(Call &call, const QVariantMap &fields)
{
    if (!addSigners(call, fields.value("signers").toStringList(), fields.value("keyring").toULongLong()))
        return;
    const QByteArray input = fields.value("input").toByteArray();
    QByteArray signedText;
    const gpgme_error_t err = withPassphrase(call, [&]() -> gpgme_error_t {
        signedText.clear();
        Data dataIn, dataOut;
        Sink sink{&signedText, unlimited};
        gpgme_error_t e = newDataFrom(&dataIn, input);
        if (!e)
            e = newDataInto(&dataOut, &sink);
        if (!e)
            e = gpgme_op_sign(call.ctx, dataIn.handle, dataOut.handle, GPGME_SIG_MODE_CLEAR);
        return e;
    });
    gpgme_signers_clear(call.ctx);
    call.reply.insert("error", uint(err));
    if (!err)
        call.bulk.insert("output", signedText);
}

// The signatures of bulk "input" (a clear-signed text or a signed message): "error",
// "signatures". Without an object for the plaintext GPGME runs "gpg --verify", which checks
// signatures only: it writes nothing back and never decrypts (encrypted data, compressed or
// not, is refused without a passphrase question). With one it would run gpg's default
// command, which decrypts an encrypted message, silently with a key that has no passphrase.
void verify(Call &call, const QVariantMap &fields)
{
    const QByteArray input = fields.value("input").toByteArray();
    Data dataIn;
    gpgme_error_t err = newDataFrom(&dataIn, input);
    const SignerUidReader signerUids(call.ctx);
    if (!err)
        err = gpgme_op_verify(call.ctx, dataIn.handle, nullptr, nullptr);
    call.reply.insert("error", uint(err));
    if (err)
        return;
    gpgme_verify_result_t result = gpgme_op_verify_result(call.ctx);
    call.reply.insert("signatures", Records::bytesOf(signerUids.checks(result ? result->signatures : nullptr)));
}

// The signatures of a detached bulk "signature" over bulk "signedData": "error", "signatures".
void verifyDetached(Call &call, const QVariantMap &fields)
{
    const QByteArray signature = fields.value("signature").toByteArray();
    const QByteArray signedData = fields.value("signedData").toByteArray();
    Data sig, text;
    gpgme_error_t err = newDataFrom(&sig, signature);
    if (!err)
        err = newDataFrom(&text, signedData);
    const SignerUidReader signerUids(call.ctx);
    if (!err)
        err = gpgme_op_verify(call.ctx, sig.handle, text.handle, nullptr);
    call.reply.insert("error", uint(err));
    if (err)
        return;
    gpgme_verify_result_t result = gpgme_op_verify_result(call.ctx);
    call.reply.insert("signatures", Records::bytesOf(signerUids.checks(result ? result->signatures : nullptr)));
}

// An import of bulk "input": "error", "info" (GpgImportInformation; its error the reason of the
// first key that was not imported), "noData" (gpg found no OpenPGP data) and, when nothing was
// considered although gpg found data, its "diagnostics".
void importKeys(Call &call, const QVariantMap &fields)
{
    const QByteArray input = fields.value("input").toByteArray();
    GpgImportInformation info;
    Data dataIn;
    gpgme_error_t err = newDataFrom(&dataIn, input);
    bool noData = false;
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
            call.reply.insert("diagnostics", gpgDiagnostics(call.ctx));
    }
    call.reply.insert("error", uint(err));
    call.reply.insert("noData", noData);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << info;
    call.reply.insert("info", bytes);
}

// The public keys of "ids" in one armoured block, as gpg --armor --export writes several keys
// (other programs read only the first of several blocks), as bulk "output"; an id gpg cannot
// export adds nothing.
void exportKeys(Call &call, const QVariantMap &fields)
{
    QByteArray output;
    std::vector<QByteArray> ids;
    for (const QString &id : fields.value("ids").toStringList())
        ids.push_back(id.toLatin1());
    std::vector<const char *> patterns;
    for (const QByteArray &id : ids)
        patterns.push_back(id.constData());
    patterns.push_back(nullptr);
    Data dataOut;
    Sink sink{&output, unlimited};
    if (!ids.empty() && !newDataInto(&dataOut, &sink))
        gpgme_op_export_ext(call.ctx, patterns.data(), 0, dataOut.handle);
    call.bulk.insert("output", output);
}

// Deletes the keys of "ids", secret parts too, without questions; an id of no key is passed by.
void deleteKeys(Call &call, const QVariantMap &fields)
{
    for (const QString &id : fields.value("ids").toStringList()) {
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
}

struct NamedOperation {
    const char *name;
    Operation run;
};

const NamedOperation kOperations[] = {
    {"listKeys", listKeys},
    {"encrypt", encrypt},
    {"decrypt", decrypt},
    {"sign", sign},
    {"verify", verify},
    {"verifyDetached", verifyDetached},
    {"encryptSign", encryptSign},
    {"import", importKeys},
    {"export", exportKeys},
    {"delete", deleteKeys},
    {"keyState", keyState},
    {"certifyingKeys", certifyingKeys},
    {"editCertifications", editCertifications},
    {"revokeKey", revokeKey},
    {"importRevocation", importRevocation},
    {"keyDetails", keyDetails},
    {"setKeyExpiry", setKeyExpiry},
    {"setOwnerTrust", setOwnerTrust},
    {"changePassphrase", changePassphrase},
    {"addUserId", addUserId},
    {"revokeUserId", revokeUserId},
    {"setPrimaryUserId", setPrimaryUserId},
    {"addSubkey", addSubkey},
    {"generateKey", generateKey},
    {"runGpg", runGpg},
};

}  // namespace

Operation operationNamed(const QString &name)
{
    for (const NamedOperation &operation : kOperations)
        if (name == QLatin1String(operation.name))
            return operation.run;
    return nullptr;
}

}  // namespace Engine
