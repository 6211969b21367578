/*
 * Decides whether an own key expires soon and words the hint. due() holds the time test, which
 * firstDue() and textFor() combine with the key's flags.
 */
#include "keys/care/KeyExpiryHint.h"

#include <QCoreApplication>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "keys/KeyTexts.h"

namespace KeyExpiryHint {

bool due(qint64 expires, qint64 now)
{
    // With 30 days, 2592000 seconds left still count and 2592001 do not. An expiry of 0 (never) or
    // one equal to now fails the first test.
    return expires > now && expires - now <= qint64(hintDays) * 24 * 3600;
}

GpgKey firstDue(const GpgKeyList &keys, qint64 now)
{
    // An empty id marks "none found yet". The strict comparison keeps the earlier key in the list
    // when two expire at the same second.
    GpgKey first;
    for (const GpgKey &key : keys)
        if (key.privkey && !key.expired && !key.revoked && due(key.expires, now)
            && (first.id.isEmpty() || key.expires < first.expires))
            first = key;
    return first;
}

QString text(const QString &userId, qint64 expires)
{
    return QCoreApplication::translate("KeyExpiryHint", "Your key %1 expires on %2.")
        .arg(displayText(userId), DisplayDate::detailDate(expires));
}

QString textFor(const GpgKey &key, qint64 now)
{
    if (key.id.isEmpty() || !key.privkey || key.expired || key.revoked || !due(key.expires, now))
        return QString();
    return text(KeyTexts::owner(key), key.expires);
}

}  // namespace KeyExpiryHint
