/*
 * Copies a GPGME key with its linked lists of subkeys and user ids into a GpgKeyDetails, keeping
 * the order of both lists. Strings are copied, so the result stays valid after the key is
 * released.
 */
#include "records/GpgKeyDetails.h"

#include <gpgme.h>

namespace {

QString latin1(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

}  // namespace

GpgKeyDetails GpgKeyDetails::fromKey(const _gpgme_key *key)
{
    GpgKeyDetails details;
    // A null key returns the default details, before found is set.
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
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
        GpgSubkeyDetails subkey;
        subkey.keyId = latin1(sub->keyid);
        subkey.fpr = latin1(sub->fpr);
        subkey.pubkeyAlgo = int(sub->pubkey_algo);
        subkey.algorithm = latin1(gpgme_pubkey_algo_name(sub->pubkey_algo));
        subkey.length = sub->length;
        subkey.curve = latin1(sub->curve);
        subkey.created = qint64(sub->timestamp);
        // GPGME gives 0 for a subkey that does not expire.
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
    // Must follow the subkey loop: when the key has no fingerprint of its own, that of the first
    // subkey is used, which in GPGME is the primary key. Without subkeys it stays empty.
    details.fpr = key->fpr ? latin1(key->fpr) : details.subkeys.isEmpty() ? QString() : details.subkeys.first().fpr;
    for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next) {
        GpgUserIdDetails userId;
        // Kept as raw bytes, unlike the fields below: decoding as UTF-8 replaces malformed bytes,
        // so the exact user id could not be recovered from the string.
        userId.uid = uid->uid ? QByteArray(uid->uid) : QByteArray();
        userId.name = utf8(uid->name);
        userId.email = utf8(uid->email);
        userId.comment = utf8(uid->comment);
        userId.validity = int(uid->validity);
        userId.revoked = uid->revoked;
        userId.invalid = uid->invalid;
        details.uids.append(userId);
    }
    return details;
}
