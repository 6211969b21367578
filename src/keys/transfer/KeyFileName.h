#pragma once

#include <QString>
#include <QStringList>

// The file name proposed when a key is exported: name, a blank, e-mail, "(", key id, ")" and
// the suffix ("_pub.asc" for public keys, "_pub_sec.asc" with the private key), e.g.
// "Alice Example alice@example.org(0123456789ABCDEF)_pub.asc".
// User ids come from other people's keys: directory separators, control characters and
// bidirectional controls are dropped, so that the proposal is always a plain file name in the
// dialog's folder that reads as it is.
QString proposedKeyFileName(const QString &name, const QString &email, const QString &keyId,
                            const QString &suffix);

namespace Crypto {
class GpgContext;
}

// The same for a key of the keyring, named by its first user id (empty name and e-mail when
// the key has none or is not found).
QString proposedKeyFileName(Crypto::GpgContext *ctx, const QString &keyId, const QString &suffix);

// The file name proposed for the keys KEYIDS exported into one file: the first key's name as
// above, then, when there are several, " and 2 more" (translated) before the suffix, e.g.
// "Alice Example alice@example.org(0123456789ABCDEF) and 2 more_pub.asc".
QString proposedKeysFileName(Crypto::GpgContext *ctx, const QStringList &keyIds, const QString &suffix);
