#include "keys/transfer/KeyFileName.h"

#include <QCoreApplication>

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"

namespace {

// RAW without directory separators, control characters and bidirectional controls, and
// without leading dots.
QString plainFileName(const QString &raw)
{
    QString clean;
    clean.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control || isBidiControl(c))
            continue;
        clean.append(c);
    }
    // A name made only of dots would name a directory.
    while (clean.startsWith('.'))
        clean.remove(0, 1);
    return clean;
}

QString keyPart(const QString &name, const QString &email, const QString &keyId)
{
    return name + " " + email + "(" + keyId + ")";
}

// The key part of the key KEYID of the keyring, named by its first user id.
QString keyPart(Crypto::GpgContext *ctx, const QString &keyId)
{
    QString name, email;
    const GpgKeyDetails key = ctx->getKeyDetails(keyId);
    if (const GpgUserIdDetails *uid = key.firstUserId()) {
        name = uid->name;
        email = uid->email;
    }
    return keyPart(name, email, keyId);
}

}  // namespace

QString proposedKeyFileName(const QString &name, const QString &email, const QString &keyId,
                            const QString &suffix)
{
    return plainFileName(keyPart(name, email, keyId) + suffix);
}

QString proposedKeyFileName(Crypto::GpgContext *ctx, const QString &keyId, const QString &suffix)
{
    return plainFileName(keyPart(ctx, keyId) + suffix);
}

QString proposedKeysFileName(Crypto::GpgContext *ctx, const QStringList &keyIds, const QString &suffix)
{
    if (keyIds.size() < 2)
        return proposedKeyFileName(ctx, keyIds.value(0), suffix);
    const int more = int(keyIds.size()) - 1;
    return plainFileName(QCoreApplication::translate("KeyFileName", "%1 and %n more",
                                                     "file name of exported keys: the first key, then how "
                                                     "many others the file holds",
                                                     more)
                             .arg(keyPart(ctx, keyIds.first()))
                         + suffix);
}
