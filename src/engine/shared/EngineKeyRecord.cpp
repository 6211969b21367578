// The one conversion of a key that GPGME listed into the program's key record
// (records/GpgKeyDetails.h), and the key cache's flat row derived from that record.
#include "engine/shared/EngineGpgme.h"

#include <QHash>
#include <QStringList>

#include "base/DisplayText.h"

namespace Engine {

namespace {

// For key ids, fingerprints and the names of algorithms and curves, which are plain ASCII. GPGME
// leaves a field null when it has no value, which becomes a null string.
QString latin1(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

// A part of a user id, as written (mostly UTF-8; DisplayText.h).
QString userIdPart(const char *text)
{
    return text ? userIdText(QByteArray(text)) : QString();
}

// Either sign is enough: GPGME's revoked flag, or signature class 0x30, which OpenPGP gives to the
// revocation of a certification.
bool isRevocation(gpgme_key_sig_t sig) { return sig->revoked || sig->sig_class == 0x30; }

GpgCertificationDetails::Check checkOf(gpgme_key_sig_t sig)
{
    switch (gpg_err_code(sig->status)) {
    case GPG_ERR_NO_ERROR:
        return GpgCertificationDetails::Good;
    case GPG_ERR_BAD_SIGNATURE:
        return GpgCertificationDetails::Bad;
    case GPG_ERR_NO_PUBKEY:
        return GpgCertificationDetails::KeyMissing;
    // Any other status means that gpg neither confirmed the signature nor found it bad. keyStateOf
    // turns away Bad alone, so an Unchecked or KeyMissing certification still counts there.
    default:
        return GpgCertificationDetails::Unchecked;
    }
}

// The certifications of UID by keys other than PRIMARYKEYID, each with whether a later
// revocation by its key takes it back. A revocation that gpg found bad takes nothing back.
QList<GpgCertificationDetails> certificationsOf(gpgme_user_id_t uid, const char *primaryKeyId)
{
    QList<GpgCertificationDetails> certifications;
    QList<gpgme_key_sig_t> revocations;
    int read = 0;
    // `read` counts every signature met, the key's own and revocations included, which bounds the
    // work on a crafted key. The limit is twice that of the certifications kept, to leave room for
    // those others.
    for (gpgme_key_sig_t sig = uid->signatures; sig && read < 2 * GpgUserIdDetails::maxCertifications;
         sig = sig->next, ++read) {
        // Signatures by the primary key itself are the owner's, not another's word for the user
        // id. Without a primary key id none can be recognised as such, and all with a key id are
        // taken.
        if (!sig->keyid || (primaryKeyId && qstrcmp(sig->keyid, primaryKeyId) == 0))
            continue;
        if (isRevocation(sig)) {
            // Set aside until the walk is over, since a revocation may be listed before the
            // certification it takes back.
            if (checkOf(sig) != GpgCertificationDetails::Bad)
                revocations << sig;
            continue;
        }
        // Goes on instead of stopping: a revocation further down the list may still concern a
        // certification already kept.
        if (certifications.size() >= GpgUserIdDetails::maxCertifications)
            continue;
        GpgCertificationDetails certification;
        certification.signerKeyId = latin1(sig->keyid);
        certification.signerUserId = userIdPart(sig->uid);
        certification.created = qint64(sig->timestamp);
        certification.expires = qint64(sig->expires);
        certification.exportable = sig->exportable;
        certification.expired = sig->expired;
        certification.check = checkOf(sig);
        certifications << certification;
    }
    // A certification made at 100 and revoked by the same key at 150 and 170 gets revoked and
    // revokedOn 170; one that this key makes at 200 stands. A revocation at the very time of the
    // certification takes it back.
    for (GpgCertificationDetails &certification : certifications)
        for (gpgme_key_sig_t revocation : std::as_const(revocations))
            if (certification.signerKeyId == latin1(revocation->keyid)
                && qint64(revocation->timestamp) >= certification.created) {
                certification.revoked = true;
                certification.revokedOn = qMax(certification.revokedOn, qint64(revocation->timestamp));
            }
    return certifications;
}

}  // namespace

GpgKeyDetails keyDetailsOf(const _gpgme_key *key)
{
    GpgKeyDetails details;
    if (!key)
        return details;
    details.found = true;
    details.secret = key->secret;
    details.revoked = key->revoked;
    details.expired = key->expired;
    details.disabled = key->disabled;
    details.invalid = key->invalid;
    details.canEncrypt = key->can_encrypt;
    details.canSign = key->can_sign;
    details.canCertify = key->can_certify;
    details.canAuthenticate = key->can_authenticate;
    details.ownerTrust = int(key->owner_trust);
    // GPGME lists the primary key first, and that order is kept: keyRowOf and keyStateOf start at
    // index 1 to get the subkeys proper.
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
        GpgSubkeyDetails subkey;
        subkey.keyId = latin1(sub->keyid);
        subkey.fpr = latin1(sub->fpr);
        subkey.pubkeyAlgo = int(sub->pubkey_algo);
        subkey.algorithm = latin1(gpgme_pubkey_algo_name(sub->pubkey_algo));
        subkey.length = sub->length;
        subkey.curve = latin1(sub->curve);
        subkey.created = qint64(sub->timestamp);
        subkey.expires = qint64(sub->expires);
        subkey.revoked = sub->revoked;
        subkey.expired = sub->expired;
        subkey.disabled = sub->disabled;
        subkey.invalid = sub->invalid;
        subkey.canEncrypt = sub->can_encrypt;
        subkey.canSign = sub->can_sign;
        subkey.canCertify = sub->can_certify;
        subkey.canAuthenticate = sub->can_authenticate;
        subkey.secret = sub->secret;
        subkey.isCardKey = sub->is_cardkey;
        details.subkeys.append(subkey);
    }
    details.fpr = key->fpr ? latin1(key->fpr) : details.subkeys.isEmpty() ? QString() : details.subkeys.first().fpr;
    for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next) {
        GpgUserIdDetails userId;
        // Keeps a missing user id (null) apart from an empty one: keyRowOf asks isNull() and
        // leaves out just the missing ones.
        userId.uid = uid->uid ? QByteArray(uid->uid) : QByteArray();
        userId.name = userIdPart(uid->name);
        userId.email = userIdPart(uid->email);
        userId.comment = userIdPart(uid->comment);
        userId.validity = int(uid->validity);
        userId.revoked = uid->revoked;
        userId.invalid = uid->invalid;
        // GPGME fills in signatures when the key was listed with them; otherwise the list comes
        // out empty, and keyStateOf finds no certifiers.
        userId.certifications = certificationsOf(uid, key->subkeys ? key->subkeys->keyid : nullptr);
        details.uids.append(userId);
    }
    return details;
}

GpgKey keyFrom(gpgme_key_t key, bool secret) { return keyRowOf(keyDetailsOf(key), secret); }

GpgKey keyRowOf(const GpgKeyDetails &details, bool secret)
{
    GpgKey row;
    const GpgSubkeyDetails *primary = details.primary();
    // Without a primary key the row stays default-made, which is also what keyFrom gives for a
    // null key.
    if (!primary)
        return row;
    row.id = primary->keyId;
    row.fpr = primary->fpr;
    row.expired = details.expired;
    row.revoked = details.revoked;
    row.expires = primary->expires;
    row.ownerTrust = details.ownerTrust;
    if (const GpgUserIdDetails *first = details.firstUserId()) {
        row.name = first->name;
        row.email = first->email;
        row.validity = first->validity;
    }
    QStringList otherUserIds, subkeyIds;
    // Starts at 1 because the first user id has its own fields in the row. The limit counts the
    // ids kept, not those looked at.
    for (qsizetype i = 1; i < details.uids.size() && otherUserIds.size() < maxSearchedParts; ++i)
        if (!details.uids[i].uid.isNull())
            otherUserIds << details.uids[i].shown();
    for (qsizetype i = 1; i < details.subkeys.size() && subkeyIds.size() < 2 * maxSearchedParts; ++i) {
        const GpgSubkeyDetails &sub = details.subkeys[i];
        subkeyIds << sub.fpr;
        // A key id is normally a part of the fingerprint, so a search in the fingerprint finds it
        // already. It is added when that does not hold, as for a subkey listed without a
        // fingerprint.
        if (!sub.fpr.contains(sub.keyId))
            subkeyIds << sub.keyId;
    }
    row.otherUserIds = otherUserIds.join('\n');
    row.subkeyIds = subkeyIds.join('\n');
    // Taken from the caller, not from details.secret, so the caller has to know whether the secret
    // part is there.
    row.privkey = secret;
    return row;
}

GpgKeyState keyStateOf(const GpgKeyDetails &details)
{
    GpgKeyState state;
    const GpgSubkeyDetails *primary = details.primary();
    if (!details.found || !primary)
        return state;
    state.found = true;
    state.fpr = primary->fpr;
    state.keyId = primary->keyId;
    state.secret = details.secret;
    state.revoked = details.revoked;
    state.expired = details.expired;
    state.expires = primary->expires;
    state.ownerTrust = details.ownerTrust;
    state.validity = details.uids.isEmpty() ? 0 : details.uids.first().validity;
    // The primary key is left out here; its expiry and revocation are in the fields above.
    for (qsizetype i = 1; i < details.subkeys.size(); ++i) {
        const GpgSubkeyDetails &sub = details.subkeys[i];
        state.subkeys.append(GpgSubkeyState{sub.keyId, sub.expires, sub.revoked});
    }
    for (const GpgUserIdDetails &uid : details.uids) {
        GpgUserIdState uidState;
        uidState.bytes = uid.uid;
        uidState.uid = uid.shown();
        uidState.revoked = uid.revoked;
        uidState.invalid = uid.invalid;
        // The latest certification of each other key decides: a revocation after it takes it
        // back (GpgCertificationDetails::revoked), a certification after a revocation stands.
        QStringList order;
        // The hash has no order of its own, so `order` keeps the signers as they were listed. The
        // pointers lead into uid.certifications, which must not change while they are in use.
        QHash<QString, const GpgCertificationDetails *> latest;
        for (const GpgCertificationDetails &certification : uid.certifications) {
            // Looking up a new signer inserts a null pointer, which marks its first certification.
            // The reference is used up before the next lookup, which may move the hash's entries.
            const GpgCertificationDetails *&current = latest[certification.signerKeyId];
            if (!current) {
                order << certification.signerKeyId;
                // Of two certifications with the same time the one listed first stays. For one
                // key's certifications at 100 and 200, the one at 200 decides alone: if it has
                // expired, the one at 100 does not step in, even if it is good.
                current = &certification;
            } else if (certification.created > current->created) {
                current = &certification;
            }
        }
        for (const QString &signer : std::as_const(order)) {
            const GpgCertificationDetails *certification = latest.value(signer);
            if (certification->revoked || certification->expired
                || certification->check == GpgCertificationDetails::Bad)
                continue;
            uidState.certifiers << signer;
            // A local certification, one not meant for export, is in both lists, so
            // localCertifiers is a part of certifiers.
            if (!certification->exportable)
                uidState.localCertifiers << signer;
        }
        state.uids.append(uidState);
    }
    return state;
}

}  // namespace Engine
