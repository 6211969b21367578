// The engine's certifications and revocations, and the listings of one key (their
// declarations: KeyEditOperations.h, KeyringOperations.h). Every key an operation needs is
// listed here, on the call's context; only plain values go back.
#include <QHash>
#include <QRegularExpression>

#include <memory>

#include "engine/DataFlow.h"
#include "engine/EngineGpgme.h"
#include "engine/EngineServer.h"
#include "engine/KeyEditOperations.h"
#include "engine/KeyringOperations.h"

namespace Engine {

using namespace DataFlow;

namespace {

// The key ID names, public part (or the secret one when SECRET); null when there is none.
KeyRef keyNamed(gpgme_ctx_t ctx, const QString &id, bool secret)
{
    gpgme_key_t key = nullptr;
    // An empty id is refused before GPGME sees it. An id that fits several keys makes
    // gpgme_get_key fail, so it gives null just as an unknown one does.
    if (id.isEmpty() || gpgme_get_key(ctx, id.toLatin1().constData(), &key, secret ? 1 : 0))
        key = nullptr;
    return KeyRef(key);
}

bool isSelfSignature(gpgme_key_sig_t sig, const char *primaryKeyId)
{
    return sig->keyid && primaryKeyId && qstrcmp(sig->keyid, primaryKeyId) == 0;
}

bool isRevocation(gpgme_key_sig_t sig) { return sig->revoked || sig->sig_class == 0x30; }

// Copies a listed key into plain values that outlive it. The first subkey is the primary key, so
// the fingerprint, key id and expiry come from there. A null key, or one without subkeys, gives
// the default state, with found not set.
GpgKeyState stateOf(gpgme_key_t key)
{
    GpgKeyState state;
    if (!key || !key->subkeys)
        return state;
    state.found = true;
    state.fpr = QString::fromLatin1(key->subkeys->fpr);
    state.keyId = QString::fromLatin1(key->subkeys->keyid);
    state.secret = key->secret;
    state.revoked = key->revoked;
    state.expired = key->expired;
    state.expires = key->subkeys->expires;
    state.ownerTrust = int(key->owner_trust);
    // The first user id speaks for the whole key; a key without user ids gets 0.
    state.validity = key->uids ? int(key->uids->validity) : 0;
    // Starts at the second subkey, because the first was read above as the primary key.
    for (gpgme_subkey_t sub = key->subkeys->next; sub; sub = sub->next)
        state.subkeys.append(GpgSubkeyState{QString::fromLatin1(sub->keyid), sub->expires, bool(sub->revoked)});
    for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next) {
        GpgUserIdState uidState;
        uidState.uid = QString::fromUtf8(uid->uid);
        uidState.revoked = uid->revoked;
        uidState.invalid = uid->invalid;
        // The latest signature of each other key decides: a revocation after a certification
        // takes it back, a certification after a revocation stands again.
        QHash<QString, gpgme_key_sig_t> latest;
        // The hash has no order of its own; this list keeps the signers in the order in which the
        // listing first names them.
        QStringList order;
        // GPGME fills in signatures only in a listing with GPGME_KEYLIST_MODE_SIGS. Without that
        // mode both lists of certifiers stay empty.
        for (gpgme_key_sig_t sig = uid->signatures; sig; sig = sig->next) {
            if (!sig->keyid || isSelfSignature(sig, key->subkeys->keyid))
                continue;
            const QString signer = QString::fromLatin1(sig->keyid);
            // Looking up a new signer inserts a null entry, which marks its first signature. The
            // reference is used only until the next lookup, since an insertion may move the
            // entries.
            gpgme_key_sig_t &current = latest[signer];
            if (!current) {
                order << signer;
                // With a certification at 100, a revocation at 200 and a certification at 300, the
                // last one stays, whatever the order of the listing. At equal times the revocation
                // wins, whichever of the two is listed first.
                current = sig;
            } else if (sig->timestamp > current->timestamp
                       || (sig->timestamp == current->timestamp && isRevocation(sig))) {
                current = sig;
            }
        }
        for (const QString &signer : order) {
            gpgme_key_sig_t sig = latest.value(signer);
            // Only the latest signature counts: when it has expired or is invalid, the signer is
            // left out, even if an earlier certification would still hold.
            if (isRevocation(sig) || sig->expired || sig->invalid)
                continue;
            uidState.certifiers << signer;
            // A local certification is entered in both lists, so localCertifiers is a subset of
            // certifiers.
            if (!sig->exportable)
                uidState.localCertifiers << signer;
        }
        state.uids.append(uidState);
    }
    return state;
}

// Answers the key editor's prompts for a revocation of the whole key: "revkey", yes to revoking
// the key, the reason code, the comment line by line and an empty line, yes to the reason, then
// "save". Any other prompt, or more prompts than the dialog can take, ends the edit unfinished.
struct RevokeDialog {
    QByteArray code;
    QList<QByteArray> commentLines;
    int commentSent = 0;
    // Counts only the editor's main prompt, while prompts counts every question; the answer to the
    // main prompt depends on this number.
    int editorPrompts = 0;
    int prompts = 0;
    QString unexpected;  // the prompt that was not answered
    bool badPassphrase = false;  // gpg's status said so: GPGME reports the edit as done
    // Gives 20 + 12 = 32. A full comment takes 21 answers with its closing empty line, and the two
    // commands, the two confirmations and the reason code make 26, which leaves some room.
    static constexpr int maxPrompts = maxRevocationCommentLines + 12;

    // GPGME calls this for each status line and question during gpgme_op_interact, with the dialog
    // as opaque. Returning 0 lets the edit go on; an error ends it and becomes the result of the
    // operation.
    static gpgme_error_t answer(void *opaque, const char *keyword, const char *args, int fd)
    {
        auto *dialog = static_cast<RevokeDialog *>(opaque);
        if (!keyword)
            return 0;
        const QByteArray kind(keyword);
        const QByteArray prompt(args ? args : "");
        if (fd < 0) {  // a status line, no question
            const QList<QByteArray> fields = prompt.split(' ');
            // The error number is the second field, and gpg_err_code strips the error source from
            // it: 67108875 becomes 11, GPG_ERR_BAD_PASSPHRASE. A missing field reads as 0 and does
            // not match.
            if (kind == "BAD_PASSPHRASE"
                || ((kind == "ERROR" || kind == "FAILURE")
                    && gpg_err_code(gpgme_error_t(fields.value(1).toULong())) == GPG_ERR_BAD_PASSPHRASE))
                dialog->badPassphrase = true;
            return 0;
        }
        if (kind != "GET_LINE" && kind != "GET_BOOL")
            return 0;
        if (++dialog->prompts > maxPrompts) {
            dialog->unexpected = QString::fromLatin1(prompt);
            return gpgme_error(GPG_ERR_GENERAL);
        }
        QByteArray reply;
        if (prompt == "keyedit.prompt") {
            // The main prompt returns after each command, so the count selects the next one:
            // "revkey", then "save", then "quit" for any later prompt.
            reply = ++dialog->editorPrompts == 1 ? "revkey" : dialog->editorPrompts == 2 ? "save" : "quit";
        } else if (prompt == "keyedit.revoke.subkey.okay" || prompt == "ask_revocation_reason.okay"
                   || prompt == "keyedit.save.okay") {
            reply = "y";
        } else if (prompt == "ask_revocation_reason.code") {
            reply = dialog->code;
        } else if (prompt == "ask_revocation_reason.text") {
            // Once the lines are used up the reply stays empty, and the line feed added below is
            // then the empty line that ends the comment. Two comment lines thus take three
            // answers.
            if (dialog->commentSent < dialog->commentLines.size())
                reply = dialog->commentLines.at(dialog->commentSent++);
        } else {
            dialog->unexpected = QString::fromLatin1(prompt);
            return gpgme_error(GPG_ERR_GENERAL);
        }
        reply += '\n';
        // gpgme_io_writen gives 0 only when the whole reply was written; otherwise errno holds the
        // reason, which is read at once.
        return gpgme_io_writen(fd, reply.constData(), size_t(reply.size())) == 0
                   ? 0
                   : gpgme_error_from_syserror();
    }
};

// Lists the key with its signatures, so that stateOf can fill in the certifiers of each user id.
KeyState::Reply keyState(Call &call, const KeyState::Request &request)
{
    KeyState::Reply reply;
    const QString &id = request.key;
    // The mode belongs to the context, not to one listing. It is saved here and put back right
    // after the listing, or later listings on this context would load signatures too.
    const gpgme_keylist_mode_t mode = gpgme_get_keylist_mode(call.ctx);
    gpgme_set_keylist_mode(call.ctx, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_SIGS);
    const KeyRef key = firstListed(call.ctx, id, false);
    gpgme_set_keylist_mode(call.ctx, mode);
    reply.state = stateOf(key.get());
    // The listing above was of public keys, so a second lookup among the secret keys decides
    // whether this one is the user's own.
    if (reply.state.found && keyNamed(call.ctx, id, true))
        reply.state.secret = true;
    return reply;
}

CertifyingKeys::Reply certifyingKeys(Call &call, const CertifyingKeys::Request &)
{
    CertifyingKeys::Reply reply;
    QList<GpgKeyState> &keys = reply.keys;
    // No pattern and secret only: the loop goes through every key that has a secret part and keeps
    // those that can certify now.
    gpgme_error_t err = gpgme_op_keylist_start(call.ctx, nullptr, 1);
    gpgme_key_t listed = nullptr;
    while (!err && !gpgme_op_keylist_next(call.ctx, &listed)) {
        const KeyRef key(listed);
        if (key->subkeys && key->can_certify && !key->revoked && !key->expired && !key->disabled
            && !key->invalid) {
            GpgKeyState state = stateOf(key.get());
            state.secret = true;
            keys.append(state);
        }
    }
    // Only a listing that was started is ended.
    if (!err)
        gpgme_op_keylist_end(call.ctx);
    reply.error = err;
    return reply;
}

EditCertifications::Reply editCertifications(Call &call, const EditCertifications::Request &request)
{
    EditCertifications::Reply reply;
    const KeyRef key = keyNamed(call.ctx, request.key, false);
    const KeyRef signingKey = keyNamed(call.ctx, request.signer, true);
    // A missing signer gives the same error as a missing key, and gpg is not asked to change
    // anything.
    if (!key || !signingKey) {
        reply.error = gpgme_error(GPG_ERR_NO_PUBKEY);
        return reply;
    }
    const bool revoke = request.revoke;
    // Several user ids travel in one argument, one per line, exactly as listed.
    const QByteArray uids = request.userIds.join('\n').toUtf8();
    // NOEXPIRE overrides both the expiry argument (0 below) and any default set in gpg's
    // configuration. These flags matter only for certifying; a revocation does not use them.
    unsigned int flags = GPGME_KEYSIGN_LFSEP | GPGME_KEYSIGN_NOEXPIRE;
    if (!request.exportable)
        flags |= GPGME_KEYSIGN_LOCAL;
    // Signers stay on a context between operations. Clearing them first leaves signingKey as the
    // only one, and clearing them again afterwards keeps it out of later signatures.
    gpgme_signers_clear(call.ctx);
    gpgme_error_t err = gpgme_signers_add(call.ctx, signingKey.get());
    if (!err)
        err = withPassphrase(call, [&]() -> gpgme_error_t {
            // A revocation takes the signing key as an argument, while a certification uses the
            // signer set on the context.
            return revoke ? gpgme_op_revsig(call.ctx, key.get(), signingKey.get(), uids.constData(),
                                            GPGME_REVSIG_LFSEP)
                          : gpgme_op_keysign(call.ctx, key.get(), uids.constData(), 0, flags);
        });
    reply.words = gpgWords(call.ctx);
    gpgme_signers_clear(call.ctx);
    reply.error = err;
    return reply;
}

RevokeKey::Reply revokeKey(Call &call, const RevokeKey::Request &request)
{
    RevokeKey::Reply reply;
    const KeyRef key = keyNamed(call.ctx, request.key, false);
    if (!key) {
        reply.error = gpgme_error(GPG_ERR_NO_PUBKEY);
        return reply;
    }
    RevokeDialog dialog;
    dialog.code = QByteArray::number(request.reason);
    // An empty line ends gpg's comment, and a line break cannot stand inside a line.
    for (const QString &line : request.comment.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        // Trimming also finds lines of blanks only, which the split leaves in: "lost\r\n
        // \r\nphone" becomes "lost" and "phone". Lines past the limit are dropped.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && dialog.commentLines.size() < maxRevocationCommentLines)
            dialog.commentLines << trimmed.toUtf8();
    }
    Data out;
    gpgme_error_t err = gpgme_data_new(&out.handle);
    if (!err)
        err = withPassphrase(call, [&]() -> gpgme_error_t {
            // The edit may run again after a wrong passphrase, and each run meets the prompts from
            // the start. With an old count of 2, the first prompt would be answered with "quit"
            // and nothing revoked. The code and the comment lines are the same for every run.
            dialog.commentSent = 0;
            dialog.editorPrompts = 0;
            dialog.prompts = 0;
            dialog.unexpected.clear();
            dialog.badPassphrase = false;
            const gpgme_error_t e =
                gpgme_op_interact(call.ctx, key.get(), 0, &RevokeDialog::answer, &dialog, out.handle);
            // A wrong passphrase asks again, as for every other operation.
            return !e && dialog.badPassphrase ? gpgme_error(GPG_ERR_BAD_PASSPHRASE) : e;
        });
    reply.words = gpgWords(call.ctx);
    reply.unexpected = dialog.unexpected;
    reply.error = err;
    return reply;
}

ImportRevocation::Reply importRevocation(Call &call, const ImportRevocation::Request &request)
{
    ImportRevocation::Reply reply;
    Data in;
    gpgme_error_t err = newDataFrom(&in, request.certificate);
    QStringList &imported = reply.imported;
    if (!err) {
        err = gpgme_op_import(call.ctx, in.handle);
        // The result is read even after a failed import, so keys that went in before the failure
        // are still named.
        if (gpgme_import_result_t result = gpgme_op_import_result(call.ctx))
            for (gpgme_import_status_t status = result->imports; status; status = status->next)
                if (status->fpr && !status->result)
                    imported << QString::fromLatin1(status->fpr);
        reply.words = gpgWords(call.ctx);
    }
    reply.error = err;
    return reply;
}

KeyDetails::Reply keyDetails(Call &call, const KeyDetails::Request &request)
{
    KeyDetails::Reply reply;
    const QString &id = request.key;
    KeyRef key;
    // A relisting takes the first match of a pattern, whereas keyNamed needs an id that fits one
    // key. The request's secret counts only for a relisting; the other way tries the secret keys
    // first and then the public ones.
    if (request.relist) {
        key = firstListed(call.ctx, id, request.secret);
    } else {
        key = keyNamed(call.ctx, id, true);
        if (!key)
            key = keyNamed(call.ctx, id, false);
    }
    // The key is null here when neither lookup found one.
    reply.details = GpgKeyDetails::fromKey(key.get());
    return reply;
}

}  // namespace

// The functions above are local to this file, so an operation is reached only through its row
// here. The table is const and so needs an extern declaration, seen before this line, to be
// visible elsewhere.
const Operations certifyOperations{
    serve<KeyState>(keyState),
    serve<CertifyingKeys>(certifyingKeys),
    serve<EditCertifications>(editCertifications),
    serve<RevokeKey>(revokeKey),
    serve<ImportRevocation>(importRevocation),
    serve<KeyDetails>(keyDetails),
};

}  // namespace Engine
