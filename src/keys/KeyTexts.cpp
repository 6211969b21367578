/*
 * Puts key, subkey and certification records, and the engine's validity and trust values, into
 * translated words for display. The methods keep no state, and some build on others:
 * subkeyChoice() on usage() and algorithm(), owner() on nameWithEmail(). Names, e-mail addresses
 * and user ids pass through displayText() before they are joined with fixed text.
 */
#include "keys/KeyTexts.h"

#include <QStringList>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "gpg/GpgContext.h"

QString KeyTexts::userIdState(const GpgKeyDetails &key, const GpgUserIdDetails &userId)
{
    if (userId.revoked)
        return tr("revoked");
    // Expiry is read from the key, so its user ids turn "expired" together, except those already
    // revoked.
    if (key.expired)
        return tr("expired");
    if (userId.invalid)
        return tr("invalid");
    return tr("valid");
}

QString KeyTexts::subkeyState(const GpgSubkeyDetails &subkey)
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

QString KeyTexts::algorithm(const GpgSubkeyDetails &subkey)
{
    if (!subkey.curve.isEmpty())
        return subkey.algorithm + ' ' + subkey.curve;
    return subkey.algorithm + ' ' + QString::number(subkey.length);
}

QString KeyTexts::usage(const GpgSubkeyDetails &subkey)
{
    // The order of the tests is the order shown: a subkey that can certify and sign reads "Sign,
    // Certify".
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

QString KeyTexts::certificationState(const GpgCertificationDetails &certification)
{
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
    // Reached only after a Good check. Revocation goes before expiry, so a certification with both
    // flags shows the date it was revoked.
    if (certification.revoked)
        return tr("revoked on %1").arg(DisplayDate::tableDate(certification.revokedOn));
    if (certification.expired)
        return tr("expired");
    return tr("valid");
}

QString KeyTexts::certificationKind(const GpgCertificationDetails &certification)
{
    return certification.exportable ? tr("exportable") : tr("local");
}

QString KeyTexts::certifier(const GpgCertificationDetails &certification)
{
    return certification.signerUserId.isEmpty() ? tr("unknown key") : displayText(certification.signerUserId);
}

QString KeyTexts::subkeyChoice(const GpgSubkeyDetails &subkey)
{
    const QString expires = subkey.expires ? tr("expires %1").arg(DisplayDate::tableDate(subkey.expires))
                                           : tr("never expires");
    // One arg() call fills all four places in a single pass, so a "%2" inside a value is left as
    // it is. A result may end in "Sign, RSA 3072, never expires".
    return tr("%1: %2, %3, %4").arg(subkey.keyId, usage(subkey), algorithm(subkey), expires);
}

QString KeyTexts::keyShown(const GpgKeyDetails &key)
{
    const GpgUserIdDetails *first = key.firstUserId();
    return displayText(first ? userIdText(first->uid) : QString()) + " (" + key.keyId() + ")";
}

QString KeyTexts::nameWithEmail(const QString &name, const QString &email)
{
    // Name and address are cleaned one by one, and the angle brackets are added afterwards.
    return email.isEmpty() ? displayText(name) : displayText(name) + " <" + displayText(email) + ">";
}

QString KeyTexts::owner(const GpgKeyDetails &key, const QString &empty)
{
    // A key without a user id gives the caller's own text, returned as it came.
    const GpgUserIdDetails *uid = key.firstUserId();
    return uid ? nameWithEmail(uid->name, uid->email) : empty;
}

QString KeyTexts::validity(int validity)
{
    // Values without a case, GPGME_VALIDITY_UNKNOWN among them, read "Unknown".
    switch (validity) {
    case GPGME_VALIDITY_UNDEFINED:
        return tr("Undefined");
    case GPGME_VALIDITY_NEVER:
        return tr("Never", "validity");
    case GPGME_VALIDITY_MARGINAL:
        return tr("Marginal");
    case GPGME_VALIDITY_FULL:
        return tr("Full");
    case GPGME_VALIDITY_ULTIMATE:
        return tr("Ultimate");
    default:
        return tr("Unknown");
    }
}

QString KeyTexts::ownerTrust(int ownerTrust)
{
    // The number is first mapped to a level by ownerTrustLevel(). The second argument of tr() lets
    // translators word "Marginal" here differently from the validity of the same name.
    switch (Crypto::GpgContext::ownerTrustLevel(ownerTrust)) {
    case Crypto::GpgContext::TrustNever:
        return tr("None", "owner trust");
    case Crypto::GpgContext::TrustMarginal:
        return tr("Marginal", "owner trust");
    case Crypto::GpgContext::TrustFull:
        return tr("Full", "owner trust");
    case Crypto::GpgContext::TrustUltimate:
        return tr("Ultimate", "owner trust");
    default:
        return tr("Unknown", "owner trust");
    }
}
