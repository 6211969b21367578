#pragma once

// Lists inside the values that cross the engine's protocol, written as their count followed by
// their items, and whole values as the bytes of one field. The program reads what another
// process wrote: a count beyond maxStreamedParts is refused rather than believed.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>

namespace Engine {

// No listing writes more parts (subkeys, user ids, certifiers) of one key.
inline constexpr qint32 maxStreamedParts = 100000;

// Reads a list written by writeParts; a count out of range leaves the list empty and marks the
// stream corrupt.
template <typename T>
void readParts(QDataStream &in, QList<T> *parts)
{
    parts->clear();
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    if (count < 0 || count > maxStreamedParts) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        T part;
        in >> part;
        parts->append(part);
    }
}

template <typename T>
void writeParts(QDataStream &out, const QList<T> &parts)
{
    out << qint32(parts.size());
    for (const T &part : parts)
        out << part;
}

// VALUE as the bytes of one field, and back: a default-made value for broken bytes.
template <typename T>
QByteArray bytesOf(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

template <typename T>
T valueFrom(const QByteArray &bytes)
{
    T value;
    QDataStream in(bytes);
    in >> value;
    return in.status() == QDataStream::Ok ? value : T();
}

// A list of values as the bytes of one field, written as writeParts writes it, and back: empty
// for broken bytes.
template <typename T>
QByteArray listBytes(const QList<T> &values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writeParts(out, values);
    return bytes;
}

template <typename T>
QList<T> listFrom(const QByteArray &bytes)
{
    QList<T> values;
    QDataStream in(bytes);
    readParts(in, &values);
    return in.status() == QDataStream::Ok ? values : QList<T>();
}

}  // namespace Engine
