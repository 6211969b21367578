#include "keys/KeyFileName.h"

QString proposedKeyFileName(const QString &name, const QString &email, const QString &keyId,
                            const QString &suffix)
{
    const QString raw = name + " " + email + "(" + keyId + ")" + suffix;
    QString clean;
    clean.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    // A name made only of dots would name a directory.
    while (clean.startsWith('.'))
        clean.remove(0, 1);
    return clean;
}
