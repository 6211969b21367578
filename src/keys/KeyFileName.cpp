/*
 * Builds a file name from a key's first user id, leaving out characters that could turn it into a
 * path or disguise it.
 */
#include "keys/KeyFileName.h"

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"

QString proposedKeyFileName(const QString &name, const QString &email, const QString &keyId,
                            const QString &suffix)
{
    const QString raw = name + " " + email + "(" + keyId + ")" + suffix;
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

QString proposedKeyFileName(GpgME::GpgContext *ctx, const QString &keyId, const QString &suffix)
{
    QString name, email;
    const GpgKeyDetails key = ctx->getKeyDetails(keyId);
    // Without a user id the name starts with a space and the bracketed key id.
    if (const GpgUserIdDetails *uid = key.firstUserId()) {
        name = uid->name;
        email = uid->email;
    }
    return proposedKeyFileName(name, email, keyId, suffix);
}
