/*
 * Turns the flags and numbers in key records into short translated words and phrases for display.
 * The methods keep no state between calls; subkeyChoice() builds on usage() and algorithm(). Where
 * several flags may hold at once, the order of the tests decides, since the first one that holds
 * gives the word.
 */
#include "keys/KeyPartTexts.h"

#include <QStringList>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"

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
    // The curve decides, not the algorithm's name. With a curve the length is not shown at all;
    // without one a length of 0 would read "RSA 0".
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

QString KeyPartTexts::certificationState(const GpgCertificationDetails &certification)
{
    // Only a Good check goes on to the flags below. The other results return at once, so a bad
    // signature that is also revoked reads "bad signature".
    switch (certification.check) {
    case GpgCertificationDetails::Bad:
        return tr("bad signature");
    case GpgCertificationDetails::KeyMissing:
        return tr("not checked: the key is not in your keyring");
    case GpgCertificationDetails::Unchecked:
        return tr("not checked");
    case GpgCertificationDetails::Good:
        break;
    }
    if (certification.revoked)
        return tr("revoked on %1").arg(DisplayDate::tableDate(certification.revokedOn));
    if (certification.expired)
        return tr("expired");
    return tr("valid");
}

QString KeyPartTexts::certificationKind(const GpgCertificationDetails &certification)
{
    return certification.exportable ? tr("exportable") : tr("local");
}

QString KeyPartTexts::certifier(const GpgCertificationDetails &certification)
{
    return certification.signerUserId.isEmpty() ? tr("unknown key") : displayText(certification.signerUserId);
}

QString KeyPartTexts::subkeyChoice(const GpgSubkeyDetails &subkey)
{
    // Zero stands for no expiry date and must not reach the date formatting.
    const QString expires = subkey.expires ? tr("expires %1").arg(DisplayDate::tableDate(subkey.expires))
                                           : tr("never expires");
    return tr("%1: %2, %3, %4").arg(subkey.keyId, usage(subkey), algorithm(subkey), expires);
}

QString KeyPartTexts::keyShown(const GpgKeyDetails &key)
{
    // The pointer may be null; the key is then still shown, with its key id in parentheses.
    const GpgUserIdDetails *first = key.firstUserId();
    return displayText(first ? userIdText(first->uid) : QString()) + " (" + key.keyId() + ")";
}
