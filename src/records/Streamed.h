#pragma once

// How a record crosses between the program and its engine process. A record lists its members
// once, each with its name, in a member function
//     template <typename Visit> void fields(Visit &v) { v("fpr", fpr); v("revoked", revoked); }
// and that one list serves every direction: it writes the record into a QDataStream and reads
// it back (here, by their order, the names unused), and it writes the fields of an engine
// operation's request or reply into a frame and reads them back (engine/shared/EngineFields.h, by
// name). Several flags may travel as the bits of one number, v("flags", Flags{&a, &b}), and an
// enumeration as a number of its range, v("check", Enum<Check>{&check, Last, Fallback}).
//
// The program reads what another process wrote: a list longer than maxStreamedParts is refused
// rather than believed, and a reader that meets a broken stream leaves it in a failed status
// (QDataStream::status()), a record read so comes back default-made.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QPair>

#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace Records {

// No listing writes more parts (subkeys, user ids, certifiers) of one key.
inline constexpr qint32 maxStreamedParts = 100000;

// Flags of a record as the bits of one quint32, the first flag the lowest bit.
class Flags
{
public:
    Flags(std::initializer_list<bool *> flags) : mFlags(flags) {}
    quint32 bits() const
    {
        quint32 bits = 0;
        for (std::size_t i = 0; i < mFlags.size(); ++i)
            if (*mFlags[i])
                bits |= quint32(1) << i;
        return bits;
    }
    void setBits(quint32 bits) const
    {
        for (std::size_t i = 0; i < mFlags.size(); ++i)
            *mFlags[i] = bits & (quint32(1) << i);
    }

private:
    std::vector<bool *> mFlags;
};

// An enumeration member as a qint32 of the values from 0 to LAST; a value read outside them
// becomes FALLBACK.
template <typename E>
struct Enum {
    E *value;
    E last;
    E fallback;
};

namespace Detail {

// Only named to find out whether a type lists its fields.
struct AnyVisit {
    template <typename T>
    void operator()(const char *name, T &&member);
    template <typename T>
    void bulk(const char *name, T &member);
};

}  // namespace Detail

// Whether T is a record: a type with a fields() list.
template <typename T, typename = void>
struct IsRecord : std::false_type {
};
template <typename T>
struct IsRecord<T, std::void_t<decltype(std::declval<T &>().fields(std::declval<Detail::AnyVisit &>()))>>
    : std::true_type {
};

// The fields of VALUE for a visitor that only reads them: fields() takes its members by
// reference for the readers' sake, and writing changes none.
template <typename T, typename Visit>
void visitConst(const T &value, Visit &visit)
{
    const_cast<T &>(value).fields(visit);
}

// Every stream form, declared before the visitors that call them.
void write(QDataStream &out, const Flags &flags);
void read(QDataStream &in, Flags &flags);
template <typename E>
void write(QDataStream &out, const Enum<E> &member);
template <typename E>
void read(QDataStream &in, Enum<E> &member);
template <typename A, typename B>
void write(QDataStream &out, const QPair<A, B> &pair);
template <typename A, typename B>
void read(QDataStream &in, QPair<A, B> &pair);
template <typename T>
void write(QDataStream &out, const QList<T> &list);
template <typename T>
void read(QDataStream &in, QList<T> &list);
template <typename T>
void write(QDataStream &out, const T &value);
template <typename T>
void read(QDataStream &in, T &value);

class StreamWriter
{
public:
    explicit StreamWriter(QDataStream &out) : mOut(out) {}
    template <typename T>
    void operator()(const char *, T &&member)
    {
        write(mOut, member);
    }
    template <typename T>
    void bulk(const char *, T &member)
    {
        write(mOut, member);
    }

private:
    QDataStream &mOut;
};

class StreamReader
{
public:
    explicit StreamReader(QDataStream &in) : mIn(in) {}
    template <typename T>
    void operator()(const char *, T &&member)
    {
        read(mIn, member);
    }
    template <typename T>
    void bulk(const char *, T &member)
    {
        read(mIn, member);
    }

private:
    QDataStream &mIn;
};

inline void write(QDataStream &out, const Flags &flags) { out << flags.bits(); }
inline void read(QDataStream &in, Flags &flags)
{
    quint32 bits = 0;
    in >> bits;
    flags.setBits(bits);
}

template <typename E>
void write(QDataStream &out, const Enum<E> &member)
{
    out << qint32(*member.value);
}
template <typename E>
void read(QDataStream &in, Enum<E> &member)
{
    qint32 value = 0;
    in >> value;
    *member.value = value >= 0 && value <= qint32(member.last) ? E(value) : member.fallback;
}

template <typename A, typename B>
void write(QDataStream &out, const QPair<A, B> &pair)
{
    write(out, pair.first);
    write(out, pair.second);
}
template <typename A, typename B>
void read(QDataStream &in, QPair<A, B> &pair)
{
    read(in, pair.first);
    read(in, pair.second);
}

// A list: its count, then its items.
template <typename T>
void write(QDataStream &out, const QList<T> &list)
{
    out << qint32(list.size());
    for (const T &item : list)
        write(out, item);
}
// A count out of range leaves the list empty and marks the stream corrupt.
template <typename T>
void read(QDataStream &in, QList<T> &list)
{
    list.clear();
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return;
    if (count < 0 || count > maxStreamedParts) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        T item;
        read(in, item);
        list.append(std::move(item));
    }
}

// A record by its fields in their order; any other value as QDataStream writes it.
template <typename T>
void write(QDataStream &out, const T &value)
{
    if constexpr (IsRecord<T>::value) {
        StreamWriter writer(out);
        visitConst(value, writer);
    } else {
        out << value;
    }
}
template <typename T>
void read(QDataStream &in, T &value)
{
    if constexpr (IsRecord<T>::value) {
        StreamReader reader(in);
        value.fields(reader);
    } else {
        in >> value;
    }
}

// VALUE as the bytes of its stream form.
template <typename T>
QByteArray bytesOf(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out, value);
    return bytes;
}

// Reads VALUE from BYTES, which must hold it and nothing after it; false, with VALUE
// default-made, when they do not.
template <typename T>
bool readWhole(const QByteArray &bytes, T *value)
{
    QDataStream in(bytes);
    T read;
    Records::read(in, read);
    const bool whole = in.status() == QDataStream::Ok && in.atEnd();
    *value = whole ? std::move(read) : T();
    return whole;
}

// The value BYTES hold; default-made for broken bytes.
template <typename T>
T valueFrom(const QByteArray &bytes)
{
    T value;
    readWhole(bytes, &value);
    return value;
}

// A list as its items one after the other, without a count: the form of a list that travels in
// pieces as it grows, the pieces joined in order.
template <typename T>
void appendItems(QByteArray *bytes, const QList<T> &items)
{
    QDataStream out(bytes, QIODevice::WriteOnly | QIODevice::Append);
    for (const T &item : items)
        write(out, item);
}
// Each item takes at least one byte, so no more items are read than BYTES has bytes. False,
// with ITEMS empty, when the bytes are broken.
template <typename T>
bool readItems(const QByteArray &bytes, QList<T> *items)
{
    items->clear();
    QDataStream in(bytes);
    while (!in.atEnd()) {
        T item;
        read(in, item);
        if (in.status() != QDataStream::Ok) {
            items->clear();
            return false;
        }
        items->append(std::move(item));
    }
    return true;
}

}  // namespace Records

// A record in a QDataStream (another process of this program reads it back, with the stream's
// version set as when written). Reading a broken stream leaves it in a failed status and gives
// the record default-made.
template <typename T, std::enable_if_t<Records::IsRecord<T>::value, int> = 0>
QDataStream &operator<<(QDataStream &out, const T &value)
{
    Records::write(out, value);
    return out;
}

template <typename T, std::enable_if_t<Records::IsRecord<T>::value, int> = 0>
QDataStream &operator>>(QDataStream &in, T &value)
{
    T read;
    Records::read(in, read);
    value = in.status() == QDataStream::Ok ? std::move(read) : T();
    return in;
}
