#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Data that no fixture could hold, the same in every run (a fixed seed), so that a failure can
// be reproduced.
inline QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator generator(20261221);
    QByteArray bytes(size + 3, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    bytes.truncate(size);
    return bytes;
}

// SIZE characters of text, letters, digits, "+" and "/", without a line break.
inline QByteArray randomText(qsizetype size) { return randomBytes(size / 4 * 3 + 3).toBase64().left(size); }
