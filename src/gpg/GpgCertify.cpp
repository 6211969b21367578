// Certifications and revocations of the crypto context: certify another person's user ids
// with an own key and take such a certification back, revoke an own key through its key
// editor, apply a stored revocation certificate. The keys are listed and edited in the engine
// process (EngineCertify.cpp); each change is checked here, on a fresh listing of keyState.
#include "base/AtExit.h"
#include "engine/KeyEditOperations.h"
#include "engine/KeyringOperations.h"
#include "gpg/GpgContext.h"

namespace GpgME {

namespace {

// The user id as the passphrase question names a key: its first user id.
QString firstUserId(const GpgKeyState &state)
{
    return state.uids.isEmpty() ? QString() : state.uids.first().uid;
}

}  // namespace

GpgKeyState GpgContext::keyState(const QString &fprOrId)
{
    if (fprOrId.isEmpty())
        return GpgKeyState();
    const Engine::KeyState::Reply reply = callEngine<Engine::KeyState>({fprOrId});
    if (reply.lost) {
        showEngineLost(tr("Error listing the keys:"), reply);
        return GpgKeyState();
    }
    return reply.state;
}

QList<GpgKeyState> GpgContext::certifyingKeys()
{
    const Engine::CertifyingKeys::Reply reply = callEngine<Engine::CertifyingKeys>({});
    if (reply.lost) {
        showEngineLost(tr("Error listing the keys:"), reply);
        return {};
    }
    checkErr(reply.error);
    return reply.keys;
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

    Engine::EditCertifications::Reply reply;
    {
        AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};
        const PassphraseSubject subject(this, firstUserId(signer), signer.fpr);
        reply = callEngine<Engine::EditCertifications>(
            {before.fpr, signer.fpr, userIds, edit == CertifyExportable, !certify});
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
        *reason = certify ? tr("The certification was cancelled.") : tr("The revocation was cancelled.");
        return false;
    }
    // The change counts only when the listing shows it, whatever GPGME reported.
    const GpgKeyState after = keyState(keyFpr);
    QStringList notDone;
    for (const QString &uid : userIds) {
        const GpgUserIdState *state = after.userId(uid);
        const bool certified = state && state->certifiers.contains(signer.keyId);
        if (certified != certify)
            notDone << uid;
    }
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
        const PassphraseSubject subject(this, firstUserId(before), before.fpr);
        reply = callEngine<Engine::RevokeKey>({before.fpr, int(why), comment});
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
    if (after.revoked)
        return true;
    if (!reply.unexpected.isEmpty())
        *reason = tr("gpg asked \"%1\", which this program does not answer.").arg(reply.unexpected);
    if (!reply.words.isEmpty())
        *reason += (reason->isEmpty() ? QString() : QStringLiteral("\n")) + reply.words;
    if (reason->isEmpty())
        *reason = err ? gpgErrString(err) : tr("gpg did not revoke the key.");
    return false;
}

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
    QByteArray armour = fileContents.mid(start, stop + end.size() - start);
    armour.append('\n');
    return armour;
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
    for (const GpgKey &key : mKeyCache)
        if (key.revoked)
            revokedBefore << key.fpr;
    const Engine::ImportRevocation::Reply reply = callEngine<Engine::ImportRevocation>({certificate});
    emit keyDBChanged();
    if (reply.lost) {
        *reason = reply.lostReason;
        return false;
    }

    QStringList fprs = reply.imported;
    for (const GpgKey &key : mKeyCache)
        if (key.revoked && !revokedBefore.contains(key.fpr) && !fprs.contains(key.fpr))
            fprs << key.fpr;
    for (const QString &fpr : fprs) {
        if (keyState(fpr).revoked) {
            *revokedFpr = fpr;
            return true;
        }
    }
    *reason = reply.failureText(tr("gpg revoked no key of the keyring with this certificate."));
    return false;
}

}  // namespace GpgME
