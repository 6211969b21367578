#include "engine/GpgKeyDetails.h"

#include <QDataStream>

#include <initializer_list>

#include <gpgme.h>

#include "base/DisplayText.h"
#include "engine/StreamedParts.h"

namespace {

using Engine::readParts;
using Engine::writeParts;

QString latin1(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

// A part of a user id, as written (mostly UTF-8; DisplayText.h).
QString userIdPart(const char *text)
{
    return text ? userIdText(QByteArray(text)) : QString();
}

// The flags of a part, one bit each, in a fixed order.
quint32 packFlags(std::initializer_list<bool> flags)
{
    quint32 bits = 0, bit = 1;
    for (bool flag : flags) {
        if (flag)
            bits |= bit;
        bit <<= 1;
    }
    return bits;
}

bool flag(quint32 bits, int index)
{
    return bits & (quint32(1) << index);
}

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
    for (gpgme_key_sig_t sig = uid->signatures; sig && read < 2 * GpgUserIdDetails::maxCertifications;
         sig = sig->next, ++read) {
        if (!sig->keyid || (primaryKeyId && qstrcmp(sig->keyid, primaryKeyId) == 0))
            continue;
        if (isRevocation(sig)) {
            if (checkOf(sig) != GpgCertificationDetails::Bad)
                revocations << sig;
            continue;
        }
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

GpgKeyDetails GpgKeyDetails::fromKey(const _gpgme_key *key)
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
        userId.uid = uid->uid ? QByteArray(uid->uid) : QByteArray();
        userId.name = userIdPart(uid->name);
        userId.email = userIdPart(uid->email);
        userId.comment = userIdPart(uid->comment);
        userId.validity = int(uid->validity);
        userId.revoked = uid->revoked;
        userId.invalid = uid->invalid;
        userId.certifications = certificationsOf(uid, key->subkeys ? key->subkeys->keyid : nullptr);
        details.uids.append(userId);
    }
    return details;
}

QDataStream &operator<<(QDataStream &out, const GpgSubkeyDetails &subkey)
{
    out << subkey.keyId << subkey.fpr << qint32(subkey.pubkeyAlgo) << subkey.algorithm << quint32(subkey.length)
        << subkey.curve << subkey.created << subkey.expires
        << packFlags({subkey.revoked, subkey.expired, subkey.disabled, subkey.invalid, subkey.canEncrypt,
                      subkey.canSign, subkey.canCertify, subkey.canAuthenticate, subkey.secret, subkey.isCardKey});
    return out;
}

QDataStream &operator>>(QDataStream &in, GpgSubkeyDetails &subkey)
{
    qint32 algo = 0;
    quint32 length = 0, flags = 0;
    in >> subkey.keyId >> subkey.fpr >> algo >> subkey.algorithm >> length >> subkey.curve >> subkey.created
        >> subkey.expires >> flags;
    subkey.pubkeyAlgo = algo;
    subkey.length = length;
    subkey.revoked = flag(flags, 0);
    subkey.expired = flag(flags, 1);
    subkey.disabled = flag(flags, 2);
    subkey.invalid = flag(flags, 3);
    subkey.canEncrypt = flag(flags, 4);
    subkey.canSign = flag(flags, 5);
    subkey.canCertify = flag(flags, 6);
    subkey.canAuthenticate = flag(flags, 7);
    subkey.secret = flag(flags, 8);
    subkey.isCardKey = flag(flags, 9);
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgCertificationDetails &certification)
{
    return out << certification.signerKeyId << certification.signerUserId << certification.created
               << certification.expires << certification.revokedOn << qint32(certification.check)
               << packFlags({certification.exportable, certification.expired, certification.revoked});
}

QDataStream &operator>>(QDataStream &in, GpgCertificationDetails &certification)
{
    qint32 check = 0;
    quint32 flags = 0;
    in >> certification.signerKeyId >> certification.signerUserId >> certification.created >> certification.expires
        >> certification.revokedOn >> check >> flags;
    certification.check = check >= GpgCertificationDetails::Good && check <= GpgCertificationDetails::Unchecked
                              ? GpgCertificationDetails::Check(check)
                              : GpgCertificationDetails::Unchecked;
    certification.exportable = flag(flags, 0);
    certification.expired = flag(flags, 1);
    certification.revoked = flag(flags, 2);
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgUserIdDetails &userId)
{
    out << userId.uid << userId.name << userId.email << userId.comment << qint32(userId.validity)
        << packFlags({userId.revoked, userId.invalid});
    writeParts(out, userId.certifications);
    return out;
}

QDataStream &operator>>(QDataStream &in, GpgUserIdDetails &userId)
{
    qint32 validity = 0;
    quint32 flags = 0;
    in >> userId.uid >> userId.name >> userId.email >> userId.comment >> validity >> flags;
    userId.validity = validity;
    userId.revoked = flag(flags, 0);
    userId.invalid = flag(flags, 1);
    readParts(in, &userId.certifications);
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgKeyDetails &key)
{
    out << key.found << key.fpr
        << packFlags({key.secret, key.revoked, key.expired, key.disabled, key.invalid, key.canEncrypt,
                      key.canSign, key.canCertify, key.canAuthenticate})
        << qint32(key.ownerTrust);
    writeParts(out, key.subkeys);
    writeParts(out, key.uids);
    return out;
}

QDataStream &operator>>(QDataStream &in, GpgKeyDetails &key)
{
    key = GpgKeyDetails();
    GpgKeyDetails read;
    quint32 flags = 0;
    qint32 ownerTrust = 0;
    in >> read.found >> read.fpr >> flags >> ownerTrust;
    read.secret = flag(flags, 0);
    read.revoked = flag(flags, 1);
    read.expired = flag(flags, 2);
    read.disabled = flag(flags, 3);
    read.invalid = flag(flags, 4);
    read.canEncrypt = flag(flags, 5);
    read.canSign = flag(flags, 6);
    read.canCertify = flag(flags, 7);
    read.canAuthenticate = flag(flags, 8);
    read.ownerTrust = ownerTrust;
    readParts(in, &read.subkeys);
    readParts(in, &read.uids);
    if (in.status() == QDataStream::Ok)
        key = read;
    return in;
}
