// The engine's certifications and revocations, and the listings of one key (their
// declarations: KeyEditOperations.h, KeyringOperations.h). Every key an operation needs is
// listed here, on the call's context; only plain values go back.
#include <QHash>
#include <QRegularExpression>

#include <memory>

#include "base/DisplayText.h"
#include "engine/shared/DataFlow.h"
#include "engine/shared/EngineGpgme.h"
#include "engine/process/EngineServer.h"
#include "engine/shared/KeyEditOperations.h"
#include "engine/shared/KeyringOperations.h"

namespace Engine {

using namespace DataFlow;

namespace {

// The key ID names, public part (or the secret one when SECRET); null when there is none.
KeyRef keyNamed(gpgme_ctx_t ctx, const QString &id, bool secret)
{
    gpgme_key_t key = nullptr;
    if (id.isEmpty() || gpgme_get_key(ctx, id.toLatin1().constData(), &key, secret ? 1 : 0))
        key = nullptr;
    return KeyRef(key);
}

// Answers the key editor's prompts for a revocation: of the whole key "revkey"; of a subkey
// "key FPR" to select it, then "revkey"; of a user id "uid HASH" to select it, then "revuid".
// Then yes to revoking, the reason code, the comment line by line and an empty line, yes to
// the reason, then "save". Any other prompt, or more prompts than the dialog can take, ends
// the edit unfinished.
//
// The editor asks the same question before it revokes the whole key as before it revokes a
// selected subkey, and selecting a subkey that it does not find leaves none selected: the
// selection is proved first by "delkey", which asks whether to remove the selected subkey
// only when one is selected, and is answered no; without that question the edit ends unsaved.
struct RevokeDialog {
    QByteArray code;
    QList<QByteArray> commentLines;
    QByteArray subkeyFpr;   // set: revoke this subkey
    QByteArray userIdHash;  // set: revoke the user id gpg names so
    int commentSent = 0;
    int editorPrompts = 0;
    int prompts = 0;
    bool subkeySelected = false;
    QString unexpected;  // the prompt that was not answered
    bool badPassphrase = false;  // gpg's status said so: GPGME reports the edit as done
    static constexpr int maxPrompts = maxRevocationCommentLines + 14;

    void reset()
    {
        commentSent = 0;
        editorPrompts = 0;
        prompts = 0;
        subkeySelected = false;
        unexpected.clear();
        badPassphrase = false;
    }

    QByteArray editorCommand()
    {
        QList<QByteArray> commands;
        if (!subkeyFpr.isEmpty())
            commands = {"key " + subkeyFpr, "delkey", subkeySelected ? "revkey" : "quit", "save"};
        else if (!userIdHash.isEmpty())
            commands = {"uid " + userIdHash, "revuid", "save"};
        else
            commands = {"revkey", "save"};
        ++editorPrompts;
        return editorPrompts <= commands.size() ? commands.at(editorPrompts - 1) : QByteArray("quit");
    }

    static gpgme_error_t answer(void *opaque, const char *keyword, const char *args, int fd)
    {
        auto *dialog = static_cast<RevokeDialog *>(opaque);
        if (!keyword)
            return 0;
        const QByteArray kind(keyword);
        const QByteArray prompt(args ? args : "");
        if (fd < 0) {  // a status line, no question
            const QList<QByteArray> fields = prompt.split(' ');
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
        const bool ofSubkey = !dialog->subkeyFpr.isEmpty(), ofUserId = !dialog->userIdHash.isEmpty();
        QByteArray reply;
        if (prompt == "keyedit.prompt") {
            reply = dialog->editorCommand();
        } else if (prompt == "keyedit.remove.subkey.okay" && ofSubkey && !dialog->subkeySelected) {
            dialog->subkeySelected = true;
            reply = "n";
        } else if ((prompt == "keyedit.revoke.subkey.okay" && !ofUserId && (!ofSubkey || dialog->subkeySelected))
                   || (prompt == "keyedit.revoke.uid.okay" && ofUserId) || prompt == "ask_revocation_reason.okay"
                   || prompt == "keyedit.save.okay") {
            reply = "y";
        } else if (prompt == "ask_revocation_reason.code") {
            reply = dialog->code;
        } else if (prompt == "ask_revocation_reason.text") {
            if (dialog->commentSent < dialog->commentLines.size())
                reply = dialog->commentLines.at(dialog->commentSent++);
        } else {
            dialog->unexpected = QString::fromLatin1(prompt);
            return gpgme_error(GPG_ERR_GENERAL);
        }
        reply += '\n';
        return gpgme_io_writen(fd, reply.constData(), size_t(reply.size())) == 0
                   ? 0
                   : gpgme_error_from_syserror();
    }
};

KeyState::Reply keyState(Call &call, const KeyState::Request &request)
{
    KeyState::Reply reply;
    const QString &id = request.key;
    const gpgme_keylist_mode_t mode = gpgme_get_keylist_mode(call.ctx);
    gpgme_set_keylist_mode(call.ctx, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_SIGS);
    const KeyRef key = firstListed(call.ctx, id, false);
    gpgme_set_keylist_mode(call.ctx, mode);
    reply.state = keyStateOf(keyDetailsOf(key.get()));
    if (reply.state.found && keyNamed(call.ctx, id, true))
        reply.state.secret = true;
    return reply;
}

CertifyingKeys::Reply certifyingKeys(Call &call, const CertifyingKeys::Request &)
{
    CertifyingKeys::Reply reply;
    QList<GpgKeyState> &keys = reply.keys;
    gpgme_error_t err = gpgme_op_keylist_start(call.ctx, nullptr, 1);
    gpgme_key_t listed = nullptr;
    while (!err && !gpgme_op_keylist_next(call.ctx, &listed)) {
        const KeyRef key(listed);
        if (key->subkeys && key->can_certify && !key->revoked && !key->expired && !key->disabled
            && !key->invalid) {
            GpgKeyState state = keyStateOf(keyDetailsOf(key.get()));
            state.secret = true;
            keys.append(state);
        }
    }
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
    if (!key || !signingKey) {
        reply.error = gpgme_error(GPG_ERR_NO_PUBKEY);
        return reply;
    }
    const bool revoke = request.revoke;
    // The user ids exactly as listed, bytes that need not be UTF-8. Several travel in one
    // argument, one per line; a user id that holds a line feed itself goes alone.
    const QList<QByteArray> &userIds = request.userIds;
    bool lineFeed = false;
    for (const QByteArray &uid : userIds)
        lineFeed = lineFeed || uid.contains('\n');
    const QList<QByteArray> arguments = lineFeed ? userIds : QList<QByteArray>{userIds.join('\n')};
    unsigned int flags = GPGME_KEYSIGN_LFSEP | GPGME_KEYSIGN_NOEXPIRE;
    if (!request.exportable)
        flags |= GPGME_KEYSIGN_LOCAL;
    if (lineFeed)
        flags &= ~unsigned(GPGME_KEYSIGN_LFSEP);
    gpgme_signers_clear(call.ctx);
    gpgme_error_t err = gpgme_signers_add(call.ctx, signingKey.get());
    QStringList words;
    for (const QByteArray &uids : arguments) {
        if (err)
            break;
        err = withPassphrase(call, [&]() -> gpgme_error_t {
            return revoke ? gpgme_op_revsig(call.ctx, key.get(), signingKey.get(), uids.constData(),
                                            lineFeed ? 0 : GPGME_REVSIG_LFSEP)
                          : gpgme_op_keysign(call.ctx, key.get(), uids.constData(), 0, flags);
        });
        const QString said = gpgWords(call.ctx);
        if (!said.isEmpty())
            words << said;
    }
    reply.words = words.join('\n');
    gpgme_signers_clear(call.ctx);
    reply.error = err;
    return reply;
}

// A revocation through the key editor of KEY: of the whole key, of the subkey SUBKEY (a
// fingerprint) or of the user id that USERIDHASH names, for REASON with COMMENT.
RevokeKey::Reply revokeWith(Call &call, const QString &keyFpr, int reason, const QString &comment,
                            const QString &subkey, const QByteArray &userIdHash)
{
    RevokeKey::Reply reply;
    const KeyRef key = keyNamed(call.ctx, keyFpr, false);
    if (!key) {
        reply.error = gpgme_error(GPG_ERR_NO_PUBKEY);
        return reply;
    }
    RevokeDialog dialog;
    dialog.code = QByteArray::number(reason);
    dialog.userIdHash = userIdHash;
    if (!subkey.isEmpty()) {
        // Only a subkey of this key, never the primary key, which the editor would revoke whole.
        for (gpgme_subkey_t sub = key->subkeys ? key->subkeys->next : nullptr; sub && dialog.subkeyFpr.isEmpty();
             sub = sub->next)
            if (sub->fpr && subkey.compare(QLatin1String(sub->fpr), Qt::CaseInsensitive) == 0)
                dialog.subkeyFpr = QByteArray(sub->fpr);
        if (dialog.subkeyFpr.isEmpty()) {
            reply.error = gpgme_error(GPG_ERR_NO_PUBKEY);
            return reply;
        }
    }
    // An empty line ends gpg's comment, and a line break cannot stand inside a line.
    for (const QString &line : comment.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && dialog.commentLines.size() < maxRevocationCommentLines)
            dialog.commentLines << trimmed.toUtf8();
    }
    Data out;
    gpgme_error_t err = gpgme_data_new(&out.handle);
    if (!err)
        err = withPassphrase(call, [&]() -> gpgme_error_t {
            dialog.reset();
            const gpgme_error_t e =
                gpgme_op_interact(call.ctx, key.get(), 0, &RevokeDialog::answer, &dialog, out.handle);
            // A wrong passphrase asks again, as for every other operation.
            return !e && dialog.badPassphrase ? gpgme_error(GPG_ERR_BAD_PASSPHRASE) : e;
        });
    reply.words = gpgWords(call.ctx);
    reply.unexpected = dialog.unexpected;
    reply.notSelected = !dialog.subkeyFpr.isEmpty() && !dialog.subkeySelected && dialog.unexpected.isEmpty();
    reply.error = err;
    return reply;
}

RevokeKey::Reply revokeKey(Call &call, const RevokeKey::Request &request)
{
    return revokeWith(call, request.key, request.reason, request.comment, request.subkey, QByteArray());
}

RevokeUserId::Reply revokeUserId(Call &call, const RevokeUserId::Request &request)
{
    const KeyRef key = firstListed(call.ctx, request.key, false);
    QByteArray hash;
    for (gpgme_user_id_t uid = key && key->subkeys ? key->uids : nullptr; uid && hash.isEmpty(); uid = uid->next)
        if (uid->uid && uid->uidhash && request.userId == uid->uid)
            hash = uid->uidhash;
    if (hash.isEmpty()) {
        RevokeUserId::Reply reply;
        if (key && key->subkeys)
            reply.error = gpgme_error(GPG_ERR_NOT_FOUND);
        return reply;
    }
    return revokeWith(call, QString::fromLatin1(key->subkeys->fpr), request.reason, request.comment, QString(),
                      hash);
}

ImportRevocation::Reply importRevocation(Call &call, const ImportRevocation::Request &request)
{
    ImportRevocation::Reply reply;
    Data in;
    gpgme_error_t err = newDataFrom(&in, request.certificate);
    QStringList &imported = reply.imported;
    if (!err) {
        err = gpgme_op_import(call.ctx, in.handle);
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
    if (request.relist) {
        key = firstListed(call.ctx, id, request.secret);
    } else {
        key = keyNamed(call.ctx, id, true);
        if (!key)
            key = keyNamed(call.ctx, id, false);
    }
    reply.details = Engine::keyDetailsOf(key.get());
    GpgKeyDetails &details = reply.details;
    if (details.found && request.certifications) {
        // The certifications are on the public key, and gpg checks each (--check-sigs).
        const gpgme_keylist_mode_t mode = gpgme_get_keylist_mode(call.ctx);
        gpgme_set_keylist_mode(call.ctx, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_SIGS
                                             | GPGME_KEYLIST_MODE_VALIDATE);
        const KeyRef listedWithSignatures = firstListed(call.ctx, details.fpr, false);
        gpgme_set_keylist_mode(call.ctx, mode);
        const GpgKeyDetails withSignatures = Engine::keyDetailsOf(listedWithSignatures.get());
        for (qsizetype i = 0; i < details.uids.size() && i < withSignatures.uids.size(); ++i)
            if (details.uids[i].uid == withSignatures.uids[i].uid)
                details.uids[i].certifications = withSignatures.uids[i].certifications;
    }
    return reply;
}

}  // namespace

const Operations certifyOperations{
    serve<KeyState>(keyState),
    serve<CertifyingKeys>(certifyingKeys),
    serve<EditCertifications>(editCertifications),
    serve<RevokeKey>(revokeKey),
    serve<RevokeUserId>(revokeUserId),
    serve<ImportRevocation>(importRevocation),
    serve<KeyDetails>(keyDetails),
};

}  // namespace Engine
