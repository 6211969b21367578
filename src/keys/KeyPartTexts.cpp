#include "keys/KeyPartTexts.h"

#include <QStringList>

QString KeyPartTexts::userIdState(const GpgKeyDetails &key, const GpgUserIdDetails &userId)
{
    if (userId.revoked)
        return tr("revoked");
    if (key.expired)
        return tr("expired");
    if (userId.invalid)
        return tr("invalid");
    return tr("valid");
}

QString KeyPartTexts::subkeyState(const GpgSubkeyDetails &subkey)
{
    if (subkey.revoked)
        return tr("revoked");
    if (subkey.expired)
        return tr("expired");
    if (subkey.disabled)
        return tr("disabled");
    if (subkey.invalid)
        return tr("invalid");
    return tr("valid");
}

QString KeyPartTexts::algorithm(const GpgSubkeyDetails &subkey)
{
    if (!subkey.curve.isEmpty())
        return subkey.algorithm + ' ' + subkey.curve;
    return subkey.algorithm + ' ' + QString::number(subkey.length);
}

QString KeyPartTexts::usage(const GpgSubkeyDetails &subkey)
{
    QStringList uses;
    if (subkey.canSign)
        uses << tr("Sign");
    if (subkey.canEncrypt)
        uses << tr("Encrypt");
    if (subkey.canCertify)
        uses << tr("Certify");
    if (subkey.canAuthenticate)
        uses << tr("Authenticate");
    return uses.isEmpty() ? tr("none") : uses.join(", ");
}
