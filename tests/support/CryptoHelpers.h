#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "gpg/ClearSigned.h"
#include "gpg/GpgContext.h"
#include "ShownFailure.h"

// The armoured message of `plain` encrypted through the context for one key id; empty when
// the context refused or failed.
inline QByteArray encryptedFor(Crypto::GpgContext &ctx, const QString &id, const QByteArray &plain)
{
    QStringList ids{id};
    QByteArray cipher;
    if (!ctx.encrypt(&ids, plain, &cipher, ShownFailure()))
        return QByteArray();
    return cipher;
}

// True when the text, white space around it aside, is exactly one clear-signed block: a clear
// signature of the whole text, as a signing writes it.
inline bool isWholeClearSignedText(const QByteArray &text)
{
    const QList<ClearSigned::Block> blocks = ClearSigned::blocks(text);
    return blocks.size() == 1 && ClearSigned::isWholeText(text, blocks.first());
}

// The clear-signed MESSAGE with its signed text changed: FROM, where it first stands after the
// header's empty line, becomes TO; without FROM the first character of the signed text changes
// ("A" becomes "B", anything else "A"; an empty first line gets an "x").
inline QByteArray tamper(QByteArray message, const QByteArray &from = QByteArray(), const QByteArray &to = QByteArray())
{
    const int body = message.indexOf("\n\n");
    if (body < 0)
        qFatal("no signed text");
    if (!from.isEmpty()) {
        const int at = message.indexOf(from, body);
        if (at < 0)
            qFatal("nothing to tamper with");
        return message.replace(at, from.size(), to);
    }
    const int at = body + 2;
    const char c = message.at(at);
    if (c == '\n')
        message.insert(at, 'x');
    else
        message[at] = c == 'A' ? 'B' : 'A';
    return message;
}
