// Certifications and revocations of the crypto context: certify another person's user ids
// with an own key and take such a certification back, revoke an own key through its key
// editor, apply a stored revocation certificate. The keys are listed and edited in the engine
// process (EngineCertify.cpp); each change is checked here, on a fresh listing of keyState.
#include "base/AtExit.h"
#include "base/DisplayText.h"
#include "base/GpgColons.h"
#include "engine/shared/KeyEditOperations.h"
#include "engine/shared/KeyringOperations.h"
#include "gpg/GpgContext.h"

namespace Crypto {

namespace {

// The user id as the passphrase question names a key: its first user id.
QString firstUserId(const GpgKeyState &state)
{
    // first() must not be called on an empty list, so a key without user ids is named by an empty
    // string.
    return state.uids.isEmpty() ? QString() : state.uids.first().uid;
}

// Whether USERID holds a standing certification by SIGNERID; with EXPORTABLEONLY, one that is
// not local only (gpg replaces a local certification by an exportable one).
bool certifiedBy(const GpgUserIdState *userId, const QString &signerId, bool exportableOnly)
{
    // USERID may be null, as when the key has no such user id; that counts as not certified.
    if (!userId || !userId->certifiers.contains(signerId))
        return false;
    // A local certification answers true for EXPORTABLEONLY false and false for true. So an
    // exportable certification may follow a local one, while asking for a local one again is
    // refused as already made.
    return !exportableOnly || !userId->localCertifiers.contains(signerId);
}

}  // namespace

GpgKeyState GpgContext::keyState(const QString &fprOrId)
{
    if (fprOrId.isEmpty())
        return GpgKeyState();
    const Engine::KeyState::Reply reply = callEngine<Engine::KeyState>({fprOrId});
    // The loss is told here, and the caller gets the same default state as for an empty id, so it
    // goes on as if the key had not been listed.
    if (reply.lost) {
        tellEngineLost(tr("Error listing the keys:"), reply);
        return GpgKeyState();
    }
    return reply.state;
}

QList<GpgKeyState> GpgContext::certifyingKeys()
{
    const Engine::CertifyingKeys::Reply reply = callEngine<Engine::CertifyingKeys>({});
    // A lost engine is told and ends the call here; checkErr gets only the error of a reply that
    // did arrive.
    if (reply.lost) {
        tellEngineLost(tr("Error listing the keys:"), reply);
        return {};
    }
    checkErr(reply.error);
    return reply.keys;
}

bool GpgContext::certifyUserIds(const QString &signerFpr, const QString &keyFpr,
                                const QList<QByteArray> &userIds, bool exportable, QString *reason)
{
    return editCertifications(signerFpr, keyFpr, userIds, exportable ? CertifyExportable : CertifyLocal,
                              reason);
}

bool GpgContext::revokeCertifications(const QString &signerFpr, const QString &keyFpr,
                                      const QList<QByteArray> &userIds, QString *reason)
{
    return editCertifications(signerFpr, keyFpr, userIds, RevokeCertification, reason);
}

// The common path of certifying and revoking. Everything is checked on fresh listings first, then
// one engine call edits all user ids, and a second listing of the key shows what really changed.
// REASON is for the caller to show when the result is false.
bool GpgContext::editCertifications(const QString &signerFpr, const QString &keyFpr,
                                    const QList<QByteArray> &userIds, CertificationEdit edit, QString *reason)
{
    const bool certify = edit != RevokeCertification;
    // Must start empty: the loop over the user ids below takes any text in it as a failed check.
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
    // Compares the fingerprints as listed, not the arguments, which may name the same key in
    // different ways. Only certifying is barred here.
    if (certify && before.fpr == signer.fpr) {
        *reason = tr("A key cannot certify itself.");
        return false;
    }
    if (userIds.isEmpty()) {
        *reason = tr("No user ID was chosen.");
        return false;
    }
    // The first unfit user id ends the call before the engine is asked. With three chosen and the
    // second already certified, the first and third stay unchanged too. User ids are matched by
    // their raw bytes; the readable form serves the messages only.
    for (const QByteArray &uid : userIds) {
        const GpgUserIdState *state = before.userIdWithBytes(uid);
        const QString shown = displayText(userIdText(uid));
        if (certify && !state)
            *reason = tr("The key has no user ID \"%1\".").arg(shown);
        else if (certify && certifiedBy(state, signer.keyId, edit == CertifyExportable))
            *reason = tr("The user ID \"%1\" is already certified by your key %2.")
                          .arg(shown, beautifyFingerprint(signer.fpr));
        else if (!certify && !certifiedBy(state, signer.keyId, false))
            *reason = tr("The user ID \"%1\" holds no certification by your key %2 that could be revoked.")
                          .arg(shown, beautifyFingerprint(signer.fpr));
        if (!reason->isEmpty())
            return false;
    }

    Engine::EditCertifications::Reply reply;
    {
        // Locals end in reverse order: the subject goes first, then forget, and both before
        // keyDBChanged is emitted and the key is listed again. The subject must therefore live
        // across the engine call, in which the passphrase may be asked for.
        AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};
        const PassphraseSubject subject(&mPassphrases, firstUserId(signer), signer.fpr);
        reply = callEngine<Engine::EditCertifications>(
            {before.fpr, signer.fpr, userIds, edit == CertifyExportable, !certify});
        // gpg_err_code takes the error's source off, without which the comparison could fail.
        // After a wrong passphrase the cache is cleared even if the password is to be remembered,
        // so that the next call does not meet the wrong one again.
        if (gpg_err_code(reply.error) == GPG_ERR_BAD_PASSPHRASE)
            clearPasswordCache();
    }
    const gpgme_error_t err = reply.error;
    // Emitted before the outcome is looked at, because a call that failed, was cancelled or was
    // lost may already have changed some of the user ids.
    emit keyDBChanged();

    if (reply.lost) {
        *reason = reply.lostReason;
        return false;
    }
    if (gpg_err_code(err) == GPG_ERR_CANCELED) {
        *reason = certify ? tr("The certification was cancelled.") : tr("The revocation was cancelled.");
        return false;
    }
    // The change counts only when the listing shows it, whatever GPGME reported.
    const GpgKeyState after = keyState(keyFpr);
    // Certifying leaves undone what is not certified, revoking what still is; the comparison with
    // certify covers both. If A and B were to be certified and only A shows it, B gives false
    // against true and is listed. After an exportable edit, a certification that is still local
    // only counts as not done.
    QStringList notDone;
    for (const QByteArray &uid : userIds)
        if (certifiedBy(after.userIdWithBytes(uid), signer.keyId, edit == CertifyExportable) != certify)
            notDone << displayText(userIdText(uid));
    // Success takes both a reply without error and a listing in which no user id is left undone.
    if (!err && notDone.isEmpty())
        return true;
    *reason = reply.failureText(certify ? tr("gpg made no certification of: %1").arg(notDone.join(", "))
                                        : tr("gpg revoked no certification of: %1").arg(notDone.join(", ")));
    return false;
}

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

    Engine::RevokeKey::Reply reply;
    {
        AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};
        const PassphraseSubject subject(&mPassphrases, firstUserId(before), before.fpr);
        // The reason travels to the engine process as a plain number.
        reply = callEngine<Engine::RevokeKey>({before.fpr, int(why), comment, QString()});
        if (gpg_err_code(reply.error) == GPG_ERR_BAD_PASSPHRASE)
            clearPasswordCache();
    }
    const gpgme_error_t err = reply.error;
    emit keyDBChanged();

    if (reply.lost) {
        *reason = reply.lostReason;
        return false;
    }
    if (gpg_err_code(err) == GPG_ERR_CANCELED) {
        *reason = tr("The revocation was cancelled.");
        return false;
    }
    const GpgKeyState after = keyState(fpr);
    // Here the listing alone decides, unlike in editCertifications: a key that shows as revoked is
    // a success even if the reply carried an error.
    if (after.revoked)
        return true;
    // REASON is still empty at this point, since every earlier text was followed by a return. A
    // question gpg asked unexpectedly comes first and its words go on a line below; words alone
    // get no leading line break. The error's own text is used only when both are missing.
    if (!reply.unexpected.isEmpty())
        *reason = tr("gpg asked \"%1\", which this program does not answer.").arg(reply.unexpected);
    if (!reply.words.isEmpty())
        *reason += (reason->isEmpty() ? QString() : QStringLiteral("\n")) + reply.words;
    if (reason->isEmpty())
        *reason = err ? gpgErrString(err) : tr("gpg did not revoke the key.");
    return false;
}

// Cuts the first armoured block out of the file and drops what surrounds it, such as explanatory
// text. The begin line is searched for anywhere, not just at the start of a line, so a colon that
// gpg puts before it in the certificates it stores is cut off as well. Empty if either marker is
// missing.
QByteArray GpgContext::revocationCertificate(const QByteArray &fileContents)
{
    static const QByteArray begin = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
    static const QByteArray end = "-----END PGP PUBLIC KEY BLOCK-----";
    const qsizetype start = fileContents.indexOf(begin);
    if (start < 0)
        return QByteArray();
    const qsizetype stop = fileContents.indexOf(end, start);
    if (stop < 0)
        return QByteArray();
    // The length runs to the last dash of the end line: with start 10, stop 200 and an end marker
    // of 34 bytes, 224 bytes are taken. The line feed then closes that line.
    QByteArray armour = fileContents.mid(start, stop + end.size() - start);
    armour.append('\n');
    return armour;
}

// Finds the key a certificate would revoke without changing the keyring, since --show-keys lists
// its input and imports nothing. Details are returned only when every check has passed; otherwise
// they are default ones and REASON tells why.
GpgKeyDetails GpgContext::revocationTarget(const QByteArray &fileContents, QString *reason)
{
    reason->clear();
    const QByteArray certificate = revocationCertificate(fileContents);
    const GpgRun shown =
        certificate.isEmpty() ? GpgRun() : runGpg({"--with-colons", "--show-keys"}, certificate, nullptr);
    if (shown.lost) {
        *reason = shown.lostReason;
        return GpgKeyDetails();
    }
    const QList<QList<QByteArray>> revocations = GpgColons::records(shown.output, "rvs");
    // Public keys and revocation certificates share the same armour lines, so only the records
    // tell them apart. A block that carries a key is refused, even with a revocation beside it.
    const bool holdsKeys =
        !GpgColons::records(shown.output, "pub").isEmpty() || !GpgColons::records(shown.output, "sec").isEmpty();
    if (revocations.isEmpty() || holdsKeys) {
        *reason = tr("The file holds no revocation certificate.");
        return GpgKeyDetails();
    }
    if (revocations.size() > 1) {
        *reason = tr("The file holds more than one revocation certificate. Apply them one at a time, "
                     "each from a file of its own.");
        return GpgKeyDetails();
    }
    // rvs:VALIDITY::ALGORITHM:KEYID:CREATED:...:ISSUER FINGERPRINT:...
    const QList<QByteArray> &fields = revocations.first();
    // Fields count from 0, the record type: 4 is the key id, 12 the fingerprint. value() gives an
    // empty field for a short record, and then the key id has to do.
    const QString issuerFpr = QString::fromLatin1(fields.value(12)).toUpper();
    const QString issuerId = QString::fromLatin1(fields.value(4)).toUpper();
    const QString named = issuerFpr.isEmpty() ? issuerId : issuerFpr;
    const GpgKeyDetails key = named.isEmpty() ? GpgKeyDetails() : getKeyDetails(named);
    // The key found must itself bear the name in the certificate. A lookup that hit it in another
    // way, by a subkey for instance, does not count.
    const bool same = key.found && (issuerFpr.isEmpty() ? key.keyId() == issuerId : key.fpr == issuerFpr);
    if (!same) {
        *reason = tr("The certificate revokes the key %1, which is not in your keyring. Nothing was changed.")
                      .arg(beautifyFingerprint(named));
        return GpgKeyDetails();
    }
    // "!" marks a signature gpg could verify, which takes the issuer's key. That is why the key is
    // looked up first: a missing key gets its own message instead of this one.
    if (fields.value(1) != "!") {
        *reason = tr("The certificate's signature does not verify against the key %1: it cannot revoke "
                     "that key. Nothing was changed.")
                      .arg(beautifyFingerprint(key.fpr));
        return GpgKeyDetails();
    }
    if (key.revoked) {
        *reason = tr("The key %1 is already revoked.").arg(beautifyFingerprint(key.fpr));
        return GpgKeyDetails();
    }
    return key;
}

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
    // Noted before the import, as afterwards old and new revocations look alike. If A was revoked
    // already and the import revokes B, the second pass adds B only.
    for (const GpgKey &key : mKeyCache->keys())
        if (key.revoked)
            revokedBefore << key.fpr;
    const Engine::ImportRevocation::Reply reply = callEngine<Engine::ImportRevocation>({certificate});
    emit keyDBChanged();
    if (reply.lost) {
        *reason = reply.lostReason;
        return false;
    }

    QStringList fprs = reply.imported;
    for (const GpgKey &key : mKeyCache->keys())
        if (key.revoked && !revokedBefore.contains(key.fpr) && !fprs.contains(key.fpr))
            fprs << key.fpr;
    // Each candidate is confirmed on a fresh listing, those the engine reported first, and the
    // first revoked one is the answer. With none, the caller's fingerprint stays empty as cleared
    // above.
    for (const QString &fpr : fprs) {
        if (keyState(fpr).revoked) {
            *revokedFpr = fpr;
            return true;
        }
    }
    *reason = reply.failureText(tr("gpg revoked no key of the keyring with this certificate."));
    return false;
}

}  // namespace Crypto
