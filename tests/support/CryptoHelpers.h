#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "gpg/GpgContext.h"

// The armoured message of `plain` encrypted through the context for one key id; empty when
// the context refused or failed.
inline QByteArray encryptedFor(GpgME::GpgContext &ctx, const QString &id, const QByteArray &plain)
{
    QStringList ids{id};
    QByteArray cipher;
    if (!ctx.encrypt(&ids, plain, &cipher))
        return QByteArray();
    return cipher;
}
