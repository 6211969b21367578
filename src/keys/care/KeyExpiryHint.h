#pragma once

#include <QString>

#include "records/GpgKey.h"

// The hint that one of the user's own keys expires soon, shown in the main window's status bar
// at start and in the key's details: "Your key Alice <alice@example.org> expires on ...", the
// date in the interface's locale. A key that has expired or is revoked gets no hint here (the
// tables strike it out and the details warn); keys of other people never do.
namespace KeyExpiryHint {

// A key that expires within this many days gets the hint.
constexpr int hintDays = 30;

// Whether a key with a secret part that expires at EXPIRES (seconds since 1970 UTC, 0 never)
// is due for the hint at NOW.
bool due(qint64 expires, qint64 now);
// The own key in KEYS that expires first among those due at NOW; a key without id when none.
GpgKey firstDue(const GpgKeyList &keys, qint64 now);
// "Your key %1 expires on %2." with the user id made plain and the date as details show it.
QString text(const QString &userId, qint64 expires);
// The text for KEY, or empty when it is not due.
QString textFor(const GpgKey &key, qint64 now);

}  // namespace KeyExpiryHint
