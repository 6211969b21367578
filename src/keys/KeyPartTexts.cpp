/*
 * Turns GPGME's flags and numbers for one user id or subkey into short display texts; each state
 * function returns at the first flag that holds, so the order of its tests is their precedence.
 */
#include "keys/KeyPartTexts.h"

#include <QStringList>

QString KeyPartTexts::userIdState(gpgme_key_t key, gpgme_user_id_t userId)
{
    if (userId->revoked)
        return tr("revoked");
    // A GPGME user id has no expiry flag of its own. A null KEY skips this test alone.
    if (key && key->expired)
        return tr("expired");
    if (userId->invalid)
        return tr("invalid");
    return tr("valid");
}

QString KeyPartTexts::subkeyState(gpgme_subkey_t subkey)
{
    if (subkey->revoked)
        return tr("revoked");
    if (subkey->expired)
        return tr("expired");
    if (subkey->disabled)
        return tr("disabled");
    if (subkey->invalid)
        return tr("invalid");
    return tr("valid");
}

QString KeyPartTexts::algorithm(gpgme_subkey_t subkey)
{
    const QString name = QString::fromLatin1(gpgme_pubkey_algo_name(subkey->pubkey_algo));
    // A null or empty curve name falls back to the key length in bits.
    if (subkey->curve && *subkey->curve)
        return name + ' ' + QString::fromLatin1(subkey->curve);
    return name + ' ' + QString::number(subkey->length);
}

QString KeyPartTexts::usage(gpgme_subkey_t subkey)
{
    QStringList uses;
    if (subkey->can_sign)
        uses << tr("Sign");
    if (subkey->can_encrypt)
        uses << tr("Encrypt");
    if (subkey->can_certify)
        uses << tr("Certify");
    if (subkey->can_authenticate)
        uses << tr("Authenticate");
    return uses.isEmpty() ? tr("none") : uses.join(", ");
}
