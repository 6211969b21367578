// Certifications and revocations of the crypto context: certify another person's user ids
// with an own key and take such a certification back, revoke an own key through its key
// editor, apply a stored revocation certificate. Each change is checked on a fresh listing.
#include <QHash>
#include <QRegularExpression>

#include "base/AtExit.h"
#include "gpg/GpgContext.h"

namespace GpgME {

namespace {

bool isSelfSignature(gpgme_key_sig_t sig, const char *primaryKeyId)
{
    // A missing id on either side counts as no self-signature.
    return sig->keyid && primaryKeyId && qstrcmp(sig->keyid, primaryKeyId) == 0;
}

// Class 0x30 is OpenPGP's certification revocation signature, so a revocation is recognised by its
// class even when the flag is not set.
bool isRevocation(gpgme_key_sig_t sig) { return sig->revoked || sig->sig_class == 0x30; }

// Copies what the callers need out of the GPGME key, so that the result stays valid after the key
// is released. A null key, or one without subkeys, gives a state with found left false.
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
    // GPGME keeps validity per user id; the first one stands for the key, and 0 for a key without
    // any.
    state.validity = key->uids ? int(key->uids->validity) : 0;
    // The first entry of the list is the primary key, already copied above, so the loop starts at
    // the second.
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
        // A hash has no order of its own; this list keeps the signers as they were first met, so
        // the certifiers come out in the listing's order.
        QStringList order;
        for (gpgme_key_sig_t sig = uid->signatures; sig; sig = sig->next) {
            if (!sig->keyid || isSelfSignature(sig, key->subkeys->keyid))
                continue;
            const QString signer = QString::fromLatin1(sig->keyid);
            // A signer not met before gets a null entry here. At equal timestamps a revocation
            // wins wherever it stands in the list: certified and revoked in the same second counts
            // as revoked.
            gpgme_key_sig_t &current = latest[signer];
            if (!current) {
                order << signer;
                current = sig;
            } else if (sig->timestamp > current->timestamp
                       || (sig->timestamp == current->timestamp && isRevocation(sig))) {
                current = sig;
            }
        }
        for (const QString &signer : order) {
            gpgme_key_sig_t sig = latest.value(signer);
            // Only the latest signature is weighed: when it has expired, an older one of the same
            // signer does not step in, and the signer is no certifier.
            if (isRevocation(sig) || sig->expired || sig->invalid)
                continue;
            uidState.certifiers << signer;
            // A local certifier is in both lists, so certifiers alone answers whether a key has
            // certified the user id.
            if (!sig->exportable)
                uidState.localCertifiers << signer;
        }
        state.uids.append(uidState);
    }
    return state;
}

// The user id as the passphrase question names a key: its first user id.
QString firstUserId(const GpgKeyState &state)
{
    return state.uids.isEmpty() ? QString() : state.uids.first().uid;
}

// Answers the key editor's prompts for a revocation of the whole key: "revkey", yes to revoking
// the key, the reason code, the comment line by line and an empty line, yes to the reason, then
// "save". Any other prompt, or more prompts than the dialog can take, ends the edit unfinished.
struct RevokeDialog {
    QByteArray code;
    QList<QByteArray> commentLines;
    int commentSent = 0;
    int editorPrompts = 0;
    int prompts = 0;
    QString unexpected;  // the prompt that was not answered
    bool badPassphrase = false;  // gpg's status said so: GPGME reports the edit as done
    // For n comment lines the expected course takes n + 6 prompts: two at the editor, the
    // revocation, the reason code, n + 1 for the text and the final yes. The limit leaves six more
    // and stops a dialog that goes in circles.
    static constexpr int maxPrompts = GpgContext::maxRevocationCommentLines + 12;

    // GPGME calls this for each status line and question of the edit, with the dialog as `opaque`,
    // which carries the progress from call to call. Returning an error ends the edit; returning 0
    // lets it go on.
    static gpgme_error_t answer(void *opaque, const char *keyword, const char *args, int fd)
    {
        auto *dialog = static_cast<RevokeDialog *>(opaque);
        if (!keyword)
            return 0;
        const QByteArray kind(keyword);
        const QByteArray prompt(args ? args : "");
        if (fd < 0) {  // a status line, no question
            // For ERROR and FAILURE the second field is the numeric error; gpg_err_code() strips
            // the error source packed into the same number. A missing field reads as 0, which is
            // no bad passphrase.
            const QList<QByteArray> fields = prompt.split(' ');
            if (kind == "BAD_PASSPHRASE"
                || ((kind == "ERROR" || kind == "FAILURE")
                    && gpg_err_code(gpgme_error_t(fields.value(1).toULong())) == GPG_ERR_BAD_PASSPHRASE))
                dialog->badPassphrase = true;
            return 0;
        }
        if (kind != "GET_LINE" && kind != "GET_BOOL")
            return 0;
        // Counted before the answer, so the question after number maxPrompts is the first one
        // refused.
        if (++dialog->prompts > maxPrompts) {
            dialog->unexpected = QString::fromLatin1(prompt);
            return gpgme_error(GPG_ERR_GENERAL);
        }
        QByteArray reply;
        if (prompt == "keyedit.prompt") {
            // The first visit to the editor's prompt starts the revocation and the second saves
            // it. A third means that save did not end the editor, so it is left with "quit".
            reply = ++dialog->editorPrompts == 1 ? "revkey" : dialog->editorPrompts == 2 ? "save" : "quit";
        } else if (prompt == "keyedit.revoke.subkey.okay" || prompt == "ask_revocation_reason.okay"
                   || prompt == "keyedit.save.okay") {
            reply = "y";
        } else if (prompt == "ask_revocation_reason.code") {
            reply = dialog->code;
        } else if (prompt == "ask_revocation_reason.text") {
            // Once the lines are used up the reply stays empty, and the bare line break sent below
            // ends the comment: two lines are answered as first, second, empty.
            if (dialog->commentSent < dialog->commentLines.size())
                reply = dialog->commentLines.at(dialog->commentSent++);
        } else {
            dialog->unexpected = QString::fromLatin1(prompt);
            return gpgme_error(GPG_ERR_GENERAL);
        }
        reply += '\n';
        // gpgme_io_writen() returns 0 when the whole reply was written; otherwise errno is turned
        // into a GPGME error, which ends the edit.
        return gpgme_io_writen(fd, reply.constData(), size_t(reply.size())) == 0
                   ? 0
                   : gpgme_error_from_syserror();
    }
};

}  // namespace

// Lists one key afresh from the keyring, bypassing mKeyCache. The operations below call it before
// a change to check the conditions and after it to see what really happened. Without a context,
// for an empty id or when nothing matches, the state has found false.
GpgKeyState GpgContext::keyState(const QString &fprOrId)
{
    const EngineScope engine(this);
    if (!mCtx || fprOrId.isEmpty())
        return GpgKeyState();
    const gpgme_keylist_mode_t mode = gpgme_get_keylist_mode(mCtx);
    // Signatures are listed only in this mode, and stateOf() builds the certifiers from them. The
    // mode belongs to the shared context, so the previous one is put back after the listing.
    gpgme_set_keylist_mode(mCtx, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_SIGS);
    gpgme_key_t key = nullptr;
    const QByteArray pattern = fprOrId.toLatin1();
    if (!checkErr(gpgme_op_keylist_start(mCtx, pattern.constData(), 0))) {
        // One key is taken, the first match; a full fingerprint is therefore the surest argument.
        // When there is none, `key` stays null and stateOf() reports it as not found.
        gpgme_op_keylist_next(mCtx, &key);
        gpgme_op_keylist_end(mCtx);
    }
    gpgme_set_keylist_mode(mCtx, mode);
    GpgKeyState state = stateOf(key);
    if (key)
        gpgme_key_unref(key);
    if (state.found) {
        gpgme_key_t secret = nullptr;
        // The listing above asked for public keys, so a second lookup, with the secret flag 1,
        // finds out whether the secret key is there as well.
        if (!gpgme_get_key(mCtx, pattern.constData(), &secret, 1) && secret) {
            state.secret = true;
            gpgme_key_unref(secret);
        }
    }
    return state;
}

QList<GpgKeyState> GpgContext::certifyingKeys()
{
    const EngineScope engine(this);
    QList<GpgKeyState> keys;
    // A null pattern lists every key, and the last argument limits the listing to those with a
    // secret key. The keylist mode is left alone, so unlike in keyState() the certifiers are
    // filled in only if the context already lists signatures.
    if (!mCtx || checkErr(gpgme_op_keylist_start(mCtx, nullptr, 1)))
        return keys;
    gpgme_key_t key = nullptr;
    while (!gpgme_op_keylist_next(mCtx, &key)) {
        // Leaves out keys whose certifications gpg would refuse to make or others would not
        // accept: revoked, expired, disabled or invalid ones, and those unable to certify.
        if (key->subkeys && key->can_certify && !key->revoked && !key->expired && !key->disabled
            && !key->invalid) {
            GpgKeyState state = stateOf(key);
            state.secret = true;
            keys.append(state);
        }
        // Each listed key carries a reference of its own, to be given back whether the key was
        // kept or passed over.
        gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(mCtx);
    return keys;
}

bool GpgContext::certifyUserIds(const QString &signerFpr, const QString &keyFpr,
                                const QStringList &userIds, bool exportable, QString *reason)
{
    return editCertifications(signerFpr, keyFpr, userIds, exportable ? CertifyExportable : CertifyLocal,
                              reason);
}

bool GpgContext::revokeCertifications(const QString &signerFpr, const QString &keyFpr,
                                      const QStringList &userIds, QString *reason)
{
    return editCertifications(signerFpr, keyFpr, userIds, RevokeCertification, reason);
}

// Carries out both certifying and revoking: checks the whole request against fresh states, runs
// the one GPGME operation, then lists the key again and compares. On false `reason` holds a text
// for the user.
bool GpgContext::editCertifications(const QString &signerFpr, const QString &keyFpr,
                                    const QStringList &userIds, CertificationEdit edit, QString *reason)
{
    const bool certify = edit != RevokeCertification;
    reason->clear();
    const GpgKeyState signer = keyState(signerFpr);
    if (!signer.found || !signer.secret) {
        *reason = certify ? tr("You have no key of your own to certify with: generate or import a key pair first.")
                          : tr("You have no key of your own whose certifications could be revoked.");
        return false;
    }
    const GpgKeyState before = keyState(keyFpr);
    if (!before.found) {
        *reason = tr("The key %1 is not in the keyring.").arg(beautifyFingerprint(keyFpr));
        return false;
    }
    if (certify && before.fpr == signer.fpr) {
        *reason = tr("A key cannot certify itself.");
        return false;
    }
    if (userIds.isEmpty()) {
        *reason = tr("No user ID was chosen.");
        return false;
    }
    // Every user id is checked before anything changes, so one unsuitable id refuses the whole
    // request. Certifying needs an id that exists and is not yet certified by this signer;
    // revoking needs a certification in force. A missing id counts as not certified, and so does
    // one whose certification has expired.
    for (const QString &uid : userIds) {
        const GpgUserIdState *state = before.userId(uid);
        const bool certified = state && state->certifiers.contains(signer.keyId);
        if (certify && !state)
            *reason = tr("The key has no user ID \"%1\".").arg(uid);
        else if (certify && certified)
            *reason = tr("The user ID \"%1\" is already certified by your key %2.")
                          .arg(uid, beautifyFingerprint(signer.fpr));
        else if (!certify && !certified)
            *reason = tr("The user ID \"%1\" holds no certification by your key %2 that could be revoked.")
                          .arg(uid, beautifyFingerprint(signer.fpr));
        if (!reason->isEmpty())
            return false;
    }

    // Stays in place when the context or one of the two keys is missing, so that skipping the
    // operation ends as an error.
    gpgme_error_t err = gpgme_error(GPG_ERR_NOT_INITIALIZED);
    QString diagnostics;
    {
        const EngineScope engine(this);
        AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};
        const PassphraseSubject subject(this, firstUserId(signer), signer.fpr);
        KeyRef key, signingKey;
        gpgme_key_t found = nullptr;
        // Fetched by the fingerprint of the state checked above, not by the caller's text, so the
        // change meets the very key that was examined.
        if (mCtx && !gpgme_get_key(mCtx, before.fpr.toLatin1().constData(), &found, 0))
            key.reset(found);
        found = nullptr;
        if (mCtx && !gpgme_get_key(mCtx, signer.fpr.toLatin1().constData(), &found, 1))
            signingKey.reset(found);
        if (key && signingKey) {
            // The context keeps its signers from one operation to the next: a leftover would
            // certify too, and this one would linger, hence the clearing before and after.
            gpgme_signers_clear(mCtx);
            err = checkErr(gpgme_signers_add(mCtx, signingKey.get()));
            // Several user ids travel in one argument, one per line, exactly as listed.
            const QByteArray uids = userIds.join('\n').toUtf8();
            // LFSEP makes GPGME split the argument at line breaks, so "A\nB" means two user ids;
            // without it the text would be looked up as a single one. NOEXPIRE goes with the
            // expiry of 0 passed below.
            unsigned int flags = GPGME_KEYSIGN_LFSEP | GPGME_KEYSIGN_NOEXPIRE;
            if (edit == CertifyLocal)
                flags |= GPGME_KEYSIGN_LOCAL;
            if (!err)
                err = runWithPassphrase([&]() -> gpgme_error_t {
                    return checkErr(certify ? gpgme_op_keysign(mCtx, key.get(), uids.constData(), 0, flags)
                                            : gpgme_op_revsig(mCtx, key.get(), signingKey.get(),
                                                              uids.constData(), GPGME_REVSIG_LFSEP));
                });
            // Collected while the engine scope is still open, before the listing further down puts
            // the context to other use.
            diagnostics = engineWords();
            gpgme_signers_clear(mCtx);
        }
        mLastError = err;
    }
    // Sent after a failure or a cancelled question as well, since gpg may have changed some of the
    // user ids before it stopped. The engine scope is closed by now, and keyState() below opens
    // its own.
    emit keyDBChanged();

    if (gpg_err_code(err) == GPG_ERR_CANCELED) {
        *reason = certify ? tr("The certification was cancelled.") : tr("The revocation was cancelled.");
        return false;
    }
    // The change counts only when the listing shows it, whatever GPGME reported.
    const GpgKeyState after = keyState(keyFpr);
    QStringList notDone;
    for (const QString &uid : userIds) {
        const GpgUserIdState *state = after.userId(uid);
        const bool certified = state && state->certifiers.contains(signer.keyId);
        // Works for both directions: after certifying, an id without the certification is left
        // over; after revoking, one that still has it. If A and B were to be certified and only A
        // shows it, B is listed and the call fails.
        if (certified != certify)
            notDone << uid;
    }
    // Both must hold here, no error and the listing as wished. The reason prefers gpg's own words,
    // then the error's text, then the ids left over.
    if (!err && notDone.isEmpty())
        return true;
    *reason = !diagnostics.isEmpty() ? diagnostics
              : err                  ? gpgErrString(err)
              : certify              ? tr("gpg made no certification of: %1").arg(notDone.join(", "))
                                     : tr("gpg revoked no certification of: %1").arg(notDone.join(", "));
    return false;
}

// Revokes the whole key by playing RevokeDialog through gpg's key editor. Success is read from a
// fresh listing alone.
bool GpgContext::revokeKey(const QString &fpr, KeyRevocationReason why, const QString &comment,
                           QString *reason)
{
    reason->clear();
    const GpgKeyState before = keyState(fpr);
    if (!before.found || !before.secret) {
        *reason = tr("Only a key of your own, with its secret key in the keyring, can be revoked here.");
        return false;
    }
    if (before.revoked) {
        *reason = tr("The key %1 is already revoked.").arg(beautifyFingerprint(before.fpr));
        return false;
    }

    RevokeDialog dialog;
    // The number of the enum value is sent to gpg as the reason code, so the values of
    // KeyRevocationReason must match gpg's menu.
    dialog.code = QByteArray::number(int(why));
    // An empty line ends gpg's comment, and a line break cannot stand inside a line.
    for (const QString &line : comment.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString trimmed = line.trimmed();
        // "Lost laptop\n\n  new key " becomes the two lines "Lost laptop" and "new key". Lines
        // beyond the maximum are dropped, which RevokeDialog::maxPrompts relies on.
        if (!trimmed.isEmpty() && dialog.commentLines.size() < maxRevocationCommentLines)
            dialog.commentLines << trimmed.toUtf8();
    }

    gpgme_error_t err = gpgme_error(GPG_ERR_NOT_INITIALIZED);
    QString diagnostics;
    {
        const EngineScope engine(this);
        AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};
        const PassphraseSubject subject(this, firstUserId(before), before.fpr);
        KeyRef key;
        gpgme_key_t found = nullptr;
        if (mCtx && !gpgme_get_key(mCtx, before.fpr.toLatin1().constData(), &found, 0))
            key.reset(found);
        if (key) {
            Data out;
            err = checkErr(gpgme_data_new(&out.handle));
            if (!err)
                err = runWithPassphrase([&]() -> gpgme_error_t {
                    // The call may run again after a wrong passphrase, and the script must then
                    // start over: with editorPrompts still at 2 from the last run, the first
                    // prompt would be answered with "quit". The code and the comment lines stay as
                    // they are.
                    dialog.commentSent = 0;
                    dialog.editorPrompts = 0;
                    dialog.prompts = 0;
                    dialog.unexpected.clear();
                    dialog.badPassphrase = false;
                    const gpgme_error_t e = checkErr(
                        gpgme_op_interact(mCtx, key.get(), 0, &RevokeDialog::answer, &dialog, out.handle));
                    // A wrong passphrase asks again, as for every other operation.
                    return !e && dialog.badPassphrase ? gpgme_error(GPG_ERR_BAD_PASSPHRASE) : e;
                });
            diagnostics = engineWords();
        }
        mLastError = err;
    }
    emit keyDBChanged();

    if (gpg_err_code(err) == GPG_ERR_CANCELED) {
        *reason = tr("The revocation was cancelled.");
        return false;
    }
    const GpgKeyState after = keyState(fpr);
    // An error does not matter once the key is listed as revoked, unlike in editCertifications(),
    // which asks for both.
    if (after.revoked)
        return true;
    if (!dialog.unexpected.isEmpty())
        *reason = tr("gpg asked \"%1\", which this program does not answer.").arg(dialog.unexpected);
    // gpg's words go on a line below the unanswered prompt, so the user sees both when both exist.
    if (!diagnostics.isEmpty())
        *reason += (reason->isEmpty() ? QString() : QStringLiteral("\n")) + diagnostics;
    if (reason->isEmpty())
        *reason = err ? gpgErrString(err) : tr("gpg did not revoke the key.");
    return false;
}

// Cuts the first armoured key block out of the file and drops the text around it, including
// anything put directly before the dashes. It looks at the markers alone; what the block does
// shows at the import. Empty when either marker is missing.
QByteArray GpgContext::revocationCertificate(const QByteArray &fileContents)
{
    static const QByteArray begin = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
    static const QByteArray end = "-----END PGP PUBLIC KEY BLOCK-----";
    const qsizetype start = fileContents.indexOf(begin);
    if (start < 0)
        return QByteArray();
    // Searched from the begin line on, so an end line standing earlier in the file is passed over.
    const qsizetype stop = fileContents.indexOf(end, start);
    if (stop < 0)
        return QByteArray();
    // With the begin marker at 100 and the end marker, 34 bytes long, at 400, the cut takes 400 +
    // 34 - 100 = 334 bytes.
    QByteArray armour = fileContents.mid(start, stop + end.size() - start);
    armour.append('\n');
    return armour;
}

// Imports the certificate, gathers the keys it may have revoked and confirms one of them by a
// fresh listing. `revokedFpr` is set on success and stays empty otherwise.
bool GpgContext::importRevocation(const QByteArray &fileContents, QString *revokedFpr, QString *reason)
{
    reason->clear();
    revokedFpr->clear();
    const QByteArray certificate = revocationCertificate(fileContents);
    if (certificate.isEmpty()) {
        *reason = tr("The file holds no revocation certificate.");
        return false;
    }

    // A certificate alone names its key only by a key id inside its packet; the keys that are
    // revoked after the import and were not before are the ones it revoked.
    QStringList revokedBefore;
    for (const GpgKey &key : mKeyCache)
        if (key.revoked)
            revokedBefore << key.fpr;
    QStringList fprs;
    gpgme_error_t err = gpgme_error(GPG_ERR_NOT_INITIALIZED);
    QString diagnostics;
    {
        const EngineScope engine(this);
        Data in;
        if (mCtx)
            err = checkErr(gpgme_data_new_from_mem(&in.handle, certificate.constData(),
                                                   size_t(certificate.size()), 1));
        // Also skips the import when there is no context, since `err` then still has its starting
        // value.
        if (!err) {
            err = checkErr(gpgme_op_import(mCtx, in.handle));
            if (gpgme_import_result_t result = gpgme_op_import_result(mCtx))
                for (gpgme_import_status_t status = result->imports; status; status = status->next)
                    if (status->fpr && !status->result)
                        fprs << QString::fromLatin1(status->fpr);
            diagnostics = engineWords();
        }
        mLastError = err;
    }
    emit keyDBChanged();

    // Both loops read mKeyCache, so a newly revoked key turns up here only if the cache was
    // reloaded in between. Keys the import already named are not added twice.
    for (const GpgKey &key : mKeyCache)
        if (key.revoked && !revokedBefore.contains(key.fpr) && !fprs.contains(key.fpr))
            fprs << key.fpr;
    for (const QString &fpr : fprs) {
        // An import status says that a key was touched, not that it is revoked, so each candidate
        // is looked up. The first revoked one is returned, whatever `err` holds; without
        // candidates the loop falls through to the reason.
        if (keyState(fpr).revoked) {
            *revokedFpr = fpr;
            return true;
        }
    }
    *reason = !diagnostics.isEmpty() ? diagnostics
              : err                  ? gpgErrString(err)
                                     : tr("gpg revoked no key of the keyring with this certificate.");
    return false;
}

}  // namespace GpgME
