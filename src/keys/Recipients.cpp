/*
 * Works out the final recipient list from the checked keys, the keyring and the settings.
 * forEncryption() adds what selfKey() picks, and selfKey() picks only among the keys ownKeys()
 * lets through.
 */
#include "keys/Recipients.h"

#include "base/SettingsKeys.h"

namespace Recipients {

GpgKeyList ownKeys(const GpgKeyList &keys)
{
    GpgKeyList own;
    for (const GpgKey &key : keys)
        if (key.privkey && !key.expired && !key.revoked)
            own << key;
    return own;
}

QString selfKey(const GpgKeyList &keys, const QSettings &settings)
{
    if (!Settings::encryptToSelf.read(settings))
        return QString();
    const GpgKeyList own = ownKeys(keys);
    if (own.isEmpty())
        return QString();
    // The stored choice is matched against usable keys only, so an expired or deleted one falls
    // through to the first in the list.
    const QString chosen = Settings::ownKey.read(settings);
    for (const GpgKey &key : own)
        if (key.id == chosen)
            return key.id;
    return own.first().id;
}

QStringList forEncryption(const QStringList &checked, const GpgKeyList &keys, const QSettings &settings)
{
    if (checked.isEmpty())
        return checked;
    QStringList recipients = checked;
    const QString self = selfKey(keys, settings);
    if (!self.isEmpty() && !recipients.contains(self))
        recipients << self;
    return recipients;
}

}  // namespace Recipients
