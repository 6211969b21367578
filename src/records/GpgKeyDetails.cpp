#include "records/GpgKeyDetails.h"

#include <QDataStream>

#include <initializer_list>

#include <gpgme.h>

#include "records/StreamedParts.h"

namespace {

using Engine::readParts;
using Engine::writeParts;

QString latin1(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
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

QDataStream &operator<<(QDataStream &out, const GpgUserIdDetails &userId)
{
    out << userId.uid << userId.name << userId.email << userId.comment << qint32(userId.validity)
        << packFlags({userId.revoked, userId.invalid});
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
