// Care of an own key: its expiry, its passphrase and the owner trust of any key, with the
// check after each edit that gpg really made it. The edits run in the engine process
// (src/engine/process/EngineKeyEdits.cpp); the checks read its listings of the key.
#include <QDateTime>
#include <QScopeGuard>

#include "base/DisplayText.h"
#include "base/Logging.h"
#include "engine/shared/KeyEditOperations.h"
#include "gpg/GpgContext.h"

namespace Crypto {

namespace {

// Whether a listed expiry is the one asked for (0: never).
bool expiryIs(qint64 listed, qint64 wanted)
{
    // Zero is kept apart from the tolerance check, because "never" is not a point in time. Dates
    // may differ by up to expiryTolerance: setKeyExpiry hands gpg a number of seconds that gpg
    // counts from its own, slightly later, start.
    if (wanted == 0)
        return listed == 0;
    return listed != 0 && qAbs(listed - wanted) <= GpgContext::expiryTolerance;
}

// Key pairs have a few subkeys; a listing with more than this is not read further.
constexpr int maxKeyParts = 64;

// The subkey of KEY (never the primary key) with this fingerprint, or null.
const GpgSubkeyDetails *subkeyOf(const GpgKeyDetails &key, const QString &fpr)
{
    for (qsizetype i = 1; i < key.subkeys.size() && i <= maxKeyParts; ++i)
        if (!fpr.isEmpty() && key.subkeys[i].fpr.compare(fpr, Qt::CaseInsensitive) == 0)
            return &key.subkeys[i];
    return nullptr;
}

}  // namespace

GpgKeyDetails GpgContext::listedKey(const QString &fpr, bool secret, QString *lost)
{
    QString ignored;
    return listedDetails({fpr, true, secret}, lost ? lost : &ignored);
}

GpgKeyDetails GpgContext::keyToEdit(const QString &fpr, QString *why)
{
    QString lost;
    GpgKeyDetails key = listedKey(fpr, false, &lost);
    if (!key.primary()) {
        if (why)
            *why = lost.isEmpty() ? tr("The key %1 is not in the keyring.").arg(fpr) : lost;
        return GpgKeyDetails();
    }
    return key;
}


QStringList GpgContext::subkeysExpiringFirst(const GpgKeyDetails &key, qint64 expires)
{
    QStringList fprs;
    for (qsizetype i = 1; i < key.subkeys.size() && i <= maxKeyParts; ++i) {
        const GpgSubkeyDetails &sub = key.subkeys[i];
        if (sub.revoked || sub.fpr.isEmpty() || sub.expires == 0)
            continue;
        if (expires == 0 || sub.expires < expires)
            fprs << sub.fpr;
    }
    return fprs;
}

bool GpgContext::setKeyExpiry(const QString &fpr, qint64 expires, bool subkeysToo, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    const GpgKeyDetails key = keyToEdit(fpr, &why);
    if (key.isNull())
        return false;
    if (expires != 0 && expires <= QDateTime::currentSecsSinceEpoch()) {
        why = tr("The new expiration date must lie in the future.");
        return false;
    }
    const QStringList subkeys = subkeysToo ? subkeysExpiringFirst(key, expires) : QStringList();
    const Engine::SetKeyExpiry::Reply reply =
        editInEngine<Engine::SetKeyExpiry>(key, {QString(), expires, subkeys});
    clearPasswordCacheUnlessRemembered();
    emit keyDBChanged();
    if (reply.lost) {
        why = reply.lostReason;
        return false;
    }
    if (reply.cancelled())
        return false;

    const GpgKeyDetails after = listedKey(key.fpr);
    QStringList unchanged;
    if (!after.primary() || !expiryIs(after.primary()->expires, expires))
        unchanged << tr("the primary key", "expiry of");
    for (qsizetype i = 1; i < after.subkeys.size(); ++i) {
        const GpgSubkeyDetails &sub = after.subkeys[i];
        if (subkeys.contains(sub.fpr) && !expiryIs(sub.expires, expires))
            unchanged << tr("the subkey %1", "expiry of").arg(sub.keyId);
    }
    if (unchanged.isEmpty())
        return true;
    why = tr("gpg did not change the expiration date of %1.").arg(unchanged.join(", "));
    if (!reply.said().isEmpty())
        why += "\n" + reply.said();
    return false;
}

bool GpgContext::changePassphrase(const QString &fpr, const QString &oldPassphrase,
                                  const QString &newPassphrase, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    why.clear();
    struct Forget {
        GpgContext *ctx;
        ~Forget() { ctx->clearPasswordCache(); }
    } forget{this};

    // The engine answers gpg's questions itself, from these fields, and wipes them; so is the
    // program's copy here.
    SecretBytes oldSecret, newSecret;
    oldSecret.setUtf8(oldPassphrase);
    newSecret.setUtf8(newPassphrase);
    Engine::ChangePassphrase::Request request;
    request.key = fpr;
    request.oldPassphrase.set(oldSecret);
    request.newPassphrase.set(newSecret);
    const Engine::ChangePassphrase::Reply reply = callEngine<Engine::ChangePassphrase>(request);
    if (reply.lost) {
        why = reply.lostReason;
        return false;
    }
    if (reply.missing) {
        why = tr("The secret key of %1 is not in the keyring.").arg(fpr);
        return false;
    }
    QStringList names;
    for (const Engine::KeyPart &part : reply.parts)
        names << (part.primary ? tr("the primary key", "unlocks")
                               : tr("the subkey %1", "unlocks").arg(part.keyId));
    const auto partsNamed = [&](const QList<int> &indexes) {
        QStringList named;
        for (int index : indexes)
            named << names.value(index);
        return named;
    };
    const QStringList locked = partsNamed(reply.locked);
    if (!locked.isEmpty()) {
        why = tr("The old passphrase does not unlock %1. Nothing was changed.").arg(locked.join(", "));
        return false;
    }

    const QStringList unchangedParts = partsNamed(reply.unchanged);
    if (unchangedParts.isEmpty())
        return true;
    QStringList changed;
    for (const QString &name : std::as_const(names))
        if (!unchangedParts.contains(name))
            changed << name;
    const QString gpgSaid = reply.said();
    if (changed.isEmpty()) {
        why = tr("gpg did not change the passphrase. Nothing was changed.");
    } else {
        why = tr("The passphrase was changed only in part: the new passphrase unlocks %1, but not "
                 "%2, which still needs the previous passphrase. The key can still be used, and the "
                 "passphrase of each part is asked for when it is needed. To give all its parts "
                 "one passphrase, restore a backup of the key made before this change, or "
                 "change it with gpg --edit-key and its passwd command.")
                  .arg(changed.join(", "), unchangedParts.join(", "));
    }
    if (!gpgSaid.isEmpty())
        why += "\n" + gpgSaid;
    return false;
}

// Unknown, undefined and any other value all become TrustUnknown, so setOwnerTrust can compare a
// listed trust with the requested level.
GpgContext::OwnerTrustLevel GpgContext::ownerTrustLevel(int validity)
{
    switch (validity) {
    case GPGME_VALIDITY_NEVER:
        return TrustNever;
    case GPGME_VALIDITY_MARGINAL:
        return TrustMarginal;
    case GPGME_VALIDITY_FULL:
        return TrustFull;
    case GPGME_VALIDITY_ULTIMATE:
        return TrustUltimate;
    default:
        return TrustUnknown;
    }
}

bool GpgContext::setOwnerTrust(const QString &fpr, OwnerTrustLevel level, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    const GpgKeyDetails key = keyToEdit(fpr, &why);
    if (key.isNull())
        return false;
    if (level == TrustUltimate) {
        QString lost;
        const GpgKeyDetails secret = listedKey(fpr, true, &lost);
        if (!secret.secret) {
            why = lost.isEmpty() ? tr("Only your own keys can be trusted ultimately.") : lost;
            return false;
        }
    }
    const Engine::SetOwnerTrust::Reply reply = editInEngine<Engine::SetOwnerTrust>(key, {QString(), int(level)});
    const QByteArray &unexpected = reply.unexpected;
    if (!unexpected.isEmpty())
        qCDebug(lcGpg) << "unexpected question of the key editor:" << unexpected;
    emit keyDBChanged();
    if (reply.lost) {
        why = reply.lostReason;
        return false;
    }

    const GpgKeyDetails after = listedKey(key.fpr);
    if (!after.isNull() && ownerTrustLevel(after.ownerTrust) == level && unexpected.isEmpty())
        return true;
    why = tr("gpg did not change the owner trust.");
    if (!reply.said().isEmpty())
        why += "\n" + reply.said();
    return false;
}

bool GpgContext::setSubkeyExpiry(const QString &fpr, const QString &subkeyFpr, qint64 expires, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    const GpgKeyDetails key = keyToEdit(fpr, &why);
    if (key.isNull())
        return false;
    const GpgSubkeyDetails *subkey = subkeyOf(key, subkeyFpr);
    if (!subkey || subkey->revoked) {
        why = tr("The key has no subkey %1 that could be changed.").arg(subkeyFpr);
        return false;
    }
    if (expires != 0 && expires <= QDateTime::currentSecsSinceEpoch()) {
        why = tr("The new expiration date must lie in the future.");
        return false;
    }
    const QString subkeyId = subkey->keyId;
    const Engine::SetSubkeyExpiry::Reply reply =
        editInEngine<Engine::SetSubkeyExpiry>(key, {QString(), subkey->fpr, expires});
    clearPasswordCacheUnlessRemembered();
    emit keyDBChanged();
    if (reply.lost) {
        why = reply.lostReason;
        return false;
    }
    if (reply.cancelled())
        return false;

    const GpgKeyDetails after = listedKey(key.fpr);
    const GpgSubkeyDetails *changed = subkeyOf(after, subkeyFpr);
    if (changed && expiryIs(changed->expires, expires) && after.primary()
        && after.primary()->expires == key.primary()->expires)
        return true;
    why = tr("gpg did not change the expiration date of %1.").arg(tr("the subkey %1", "expiry of").arg(subkeyId));
    if (!reply.said().isEmpty())
        why += "\n" + reply.said();
    return false;
}

bool GpgContext::revokeSubkey(const QString &fpr, const QString &subkeyFpr, KeyRevocationReason why,
                              const QString &comment, QString *reason)
{
    QString ignored;
    QString &because = reason ? *reason : ignored;
    because.clear();
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const GpgKeyDetails key = keyToEdit(fpr, &because);
    if (key.isNull())
        return false;
    const GpgSubkeyDetails *subkey = subkeyOf(key, subkeyFpr);
    if (!subkey) {
        because = tr("The key has no subkey %1.").arg(subkeyFpr);
        return false;
    }
    if (subkey->revoked) {
        because = tr("The subkey %1 is already revoked.").arg(subkey->keyId);
        return false;
    }
    const Engine::RevokeKey::Reply reply =
        editInEngine<Engine::RevokeKey>(key, {QString(), int(why), comment, subkey->fpr});
    if (gpg_err_code(reply.error) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    emit keyDBChanged();
    if (reply.lost) {
        because = reply.lostReason;
        return false;
    }
    if (reply.cancelled())
        return false;

    const GpgKeyDetails after = listedKey(key.fpr);
    const GpgSubkeyDetails *revoked = subkeyOf(after, subkeyFpr);
    if (revoked && revoked->revoked && !after.revoked)
        return true;
    if (reply.notSelected)
        because = tr("gpg did not select the subkey %1: nothing was changed.").arg(subkey->keyId);
    else if (!reply.unexpected.isEmpty())
        because = tr("gpg asked \"%1\", which this program does not answer.").arg(reply.unexpected);
    else
        because = tr("gpg did not revoke the subkey %1.").arg(subkey->keyId);
    if (!reply.said().isEmpty())
        because += "\n" + reply.said();
    return false;
}

}  // namespace Crypto
