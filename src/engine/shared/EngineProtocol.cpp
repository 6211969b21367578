#include "engine/shared/EngineProtocol.h"

#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "base/SecretBytes.h"

namespace Engine {

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

// Counts what a stream writes, and keeps none of it.
class SizeCounter : public QIODevice
{
public:
    SizeCounter() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    qint64 counted = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        counted += size;
        return size;
    }
};

// Walks a payload the way QDataStream reads a frame, without decoding anything: every length
// is checked against the bytes left, every value type against the few the protocol carries,
// and lists and maps against maxFieldDepth (the walk recurses no deeper). Each item consumes
// at least four bytes, so no count makes it loop longer than the payload is long.
class FrameShape
{
public:
    explicit FrameShape(const QByteArray &payload)
        : mAt(reinterpret_cast<const uchar *>(payload.constData())), mEnd(mAt + payload.size())
    {
    }

    // Kind, call id, operation, fields, and nothing after them.
    bool isFrame() { return skip(1) && skip(4) && string() && map(1) && mAt == mEnd; }

private:
    bool skip(qsizetype size)
    {
        if (mEnd - mAt < size)
            return false;
        mAt += size;
        return true;
    }
    bool number(quint32 *value)
    {
        if (mEnd - mAt < 4)
            return false;
        *value = (quint32(mAt[0]) << 24) | (quint32(mAt[1]) << 16) | (quint32(mAt[2]) << 8) | quint32(mAt[3]);
        mAt += 4;
        return true;
    }
    // A QByteArray, or with UTF16 a QString: its size in bytes, or all ones for a null one.
    bool bytes(bool utf16 = false)
    {
        constexpr quint32 null = 0xFFFFFFFF;
        quint32 size = 0;
        if (!number(&size))
            return false;
        if (size == null)
            return true;
        return !(utf16 && size % 2) && skip(qsizetype(size));
    }
    bool string() { return bytes(true); }
    bool strings(int depth)
    {
        quint32 count = 0;
        if (depth > maxFieldDepth || !number(&count))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!string())
                return false;
        return true;
    }
    bool list(int depth)
    {
        quint32 count = 0;
        if (depth > maxFieldDepth || !number(&count))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!value(depth))
                return false;
        return true;
    }
    bool map(int depth)
    {
        quint32 count = 0;
        if (depth > maxFieldDepth || !number(&count))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!string() || !value(depth))
                return false;
        return true;
    }
    // A QVariant inside a list or map at DEPTH: its type, its null flag, then the value.
    bool value(int depth)
    {
        quint32 type = 0;
        if (!number(&type) || !skip(1))
            return false;
        switch (type) {
        case QMetaType::Bool:
            return skip(1);
        case QMetaType::Int:
        case QMetaType::UInt:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return skip(8);
        case QMetaType::QString:
            return string();
        case QMetaType::QByteArray:
            return bytes();
        case QMetaType::QStringList:
            return strings(depth + 1);
        case QMetaType::QVariantList:
            return list(depth + 1);
        case QMetaType::QVariantMap:
            return map(depth + 1);
        default:
            return false;
        }
    }

    const uchar *mAt;
    const uchar *mEnd;
};

void writePayload(QDataStream *out, const Frame &frame)
{
    out->setVersion(streamVersion);
    *out << quint8(frame.kind) << frame.callId << frame.operation << frame.fields;
}

}  // namespace

QByteArray encodeFrame(const Frame &frame)
{
    // Fields may hold passphrases: the frame is written into a buffer of its final size, so that
    // no growing buffer leaves copies behind, and the caller wipes that one.
    SizeCounter counter;
    {
        QDataStream count(&counter);
        writePayload(&count, frame);
    }
    QByteArray bytes(4, '\0');
    bytes.reserve(4 + qsizetype(counter.counted));
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    writePayload(&out, frame);
    const quint32 length = quint32(bytes.size() - 4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((length >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

FrameBytes pieceFrame(quint32 id, const QString &name, QByteArrayView bytes)
{
    // The payload as QDataStream writes a frame whose fields map "name" to NAME and "bytes" to
    // BYTES, with "bytes" last so that the bytes themselves end the frame and are written
    // where they lie (a map's reader takes its entries in any order).
    FrameBytes frame;
    frame.piece = bytes;
    frame.head = QByteArray(4, '\0');
    {
        QDataStream out(&frame.head, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(streamVersion);
        out << quint8(FrameKind::DataPiece) << id << QString() << quint32(2) << QStringLiteral("name")
            << QVariant(name) << QStringLiteral("bytes") << quint32(QMetaType::QByteArray) << quint8(0)
            << quint32(bytes.size());
    }
    const quint32 length = quint32(frame.head.size() - 4 + bytes.size());
    for (int i = 0; i < 4; ++i)
        frame.head[i] = char((length >> (24 - 8 * i)) & 0xFF);
    return frame;
}

bool forEachFrame(const Frame &frame, const QHash<QString, QByteArray> &bulk,
                  const std::function<bool(const FrameBytes &bytes)> &write)
{
    for (auto it = bulk.constBegin(); it != bulk.constEnd(); ++it) {
        const QByteArray &data = it.value();
        for (qsizetype at = 0; at < data.size(); at += pieceSize) {
            const QByteArrayView piece = QByteArrayView(data).sliced(at, qMin(pieceSize, data.size() - at));
            if (!write(pieceFrame(frame.callId, it.key(), piece)))
                return false;
        }
    }
    // The frame's own bytes may hold a passphrase: wiped once written.
    FrameBytes last{encodeFrame(frame), {}};
    const bool written = write(last);
    SecretBytes::zero(last.head.data(), std::size_t(last.head.size()));
    return written;
}

QList<QByteArray> framesFor(const Frame &frame, const QHash<QString, QByteArray> &bulk)
{
    QList<QByteArray> frames;
    forEachFrame(frame, bulk, [&frames](const FrameBytes &bytes) {
        frames << bytes.head + bytes.piece.toByteArray();
        return true;
    });
    return frames;
}

bool hasFrameShape(const QByteArray &payload) { return FrameShape(payload).isFrame(); }

void FrameReader::makeRoom(qsizetype size)
{
    // The buffer holds passphrase answers on their way: it is moved and grown by hand, each old
    // place wiped, so that no copy stays behind in freed or unused memory.
    const qsizetype kept = mBuffer.size() - mStart;
    if (mStart > 0 && mStart >= mBuffer.size() / 2) {
        std::memmove(mBuffer.data(), mBuffer.constData() + mStart, std::size_t(kept));
        SecretBytes::zero(mBuffer.data() + kept, std::size_t(mStart));
        mBuffer.truncate(kept);
        mStart = 0;
    }
    if (mBuffer.capacity() - mBuffer.size() < size) {
        QByteArray grown;
        grown.reserve(qMax(2 * mBuffer.capacity(), mBuffer.size() + size));
        grown.append(mBuffer.constData(), mBuffer.size());
        SecretBytes::zero(mBuffer.data(), std::size_t(mBuffer.size()));
        mBuffer.swap(grown);
    }
}

void FrameReader::append(const char *bytes, qsizetype size)
{
    makeRoom(size);
    mBuffer.append(bytes, size);
}

qsizetype FrameReader::readFrom(int fd)
{
    makeRoom(readSize);
    const qsizetype before = mBuffer.size();
    mBuffer.resize(before + readSize);  // within the room made: no move
    ssize_t n;
    do
        n = ::read(fd, mBuffer.data() + before, std::size_t(readSize));
    while (n < 0 && errno == EINTR);
    const int error = errno;
    mBuffer.truncate(before + qMax<qsizetype>(n, 0));
    errno = error;
    return qsizetype(n);
}

void FrameReader::clear()
{
    SecretBytes::zero(mBuffer.data(), std::size_t(mBuffer.size()));
    mBuffer.clear();
    mStart = 0;
    mPieces.clear();
    mMalformed = false;
}

FrameReader::Result FrameReader::next(Frame *frame)
{
    for (;;) {
        if (mMalformed)
            return Result::Malformed;
        const qsizetype available = mBuffer.size() - mStart;
        if (available < 4)
            return Result::NeedMore;
        const auto *head = reinterpret_cast<const uchar *>(mBuffer.constData() + mStart);
        const quint32 length = (quint32(head[0]) << 24) | (quint32(head[1]) << 16)
                               | (quint32(head[2]) << 8) | quint32(head[3]);
        if (length == 0 || length > quint32(maxFrameSize)) {
            mMalformed = true;
            continue;
        }
        if (available - 4 < qsizetype(length))
            return Result::NeedMore;

        Frame read;
        quint8 kind = 0;
        const QByteArray payload = QByteArray::fromRawData(mBuffer.constData() + mStart + 4, qsizetype(length));
        if (!hasFrameShape(payload)) {
            mMalformed = true;
        } else {
            QDataStream in(payload);
            in.setVersion(streamVersion);
            in >> kind >> read.callId >> read.operation >> read.fields;
            if (in.status() != QDataStream::Ok || !in.atEnd() || kind < quint8(FrameKind::Request)
                || kind > quint8(FrameKind::DataPiece))
                mMalformed = true;
        }
        SecretBytes::zero(mBuffer.data() + mStart, std::size_t(length) + 4);
        mStart += 4 + qsizetype(length);
        if (mMalformed)
            continue;
        read.kind = FrameKind(kind);

        QVariantMap &pieces = mPieces[read.callId];
        if (read.kind == FrameKind::DataPiece) {
            const QString name = read.fields.value("name").toString();
            const QByteArray bytes = read.fields.value("bytes").toByteArray();
            QByteArray joined = pieces.take(name).toByteArray();
            if (read.fields.value("restart").toBool())
                joined = QByteArray();
            if (name.isEmpty() || joined.size() + bytes.size() > maxBulkSize) {
                mMalformed = true;
                continue;
            }
            joined.append(bytes);
            pieces.insert(name, joined);
            continue;
        }
        // A passphrase question or answer of the call may come between its pieces and the
        // request or reply they belong to.
        if (read.kind == FrameKind::Request || read.kind == FrameKind::Reply) {
            for (auto it = pieces.constBegin(); it != pieces.constEnd(); ++it)
                read.fields.insert(it.key(), it.value());
            mPieces.remove(read.callId);
        } else if (pieces.isEmpty()) {
            mPieces.remove(read.callId);
        }
        *frame = std::move(read);
        return Result::Frame;
    }
}

qsizetype writeSome(int fd, const FrameBytes &bytes, qsizetype done)
{
    const qsizetype headSize = bytes.head.size();
    iovec parts[2];
    int count = 0;
    if (done < headSize)
        parts[count++] = {const_cast<char *>(bytes.head.constData()) + done, std::size_t(headSize - done)};
    const qsizetype pieceDone = qMax<qsizetype>(0, done - headSize);
    if (pieceDone < bytes.piece.size())
        parts[count++] = {const_cast<char *>(bytes.piece.data()) + pieceDone,
                          std::size_t(bytes.piece.size() - pieceDone)};
    if (count == 0)
        return 0;
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = std::size_t(count);
    ssize_t n;
    do
        n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return qsizetype(n);
}

bool writeAll(int fd, const FrameBytes &bytes)
{
    const qsizetype total = bytes.head.size() + bytes.piece.size();
    for (qsizetype done = 0; done < total;) {
        const qsizetype n = writeSome(fd, bytes, done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes) { return writeAll(fd, FrameBytes{bytes, {}}); }

}  // namespace Engine
