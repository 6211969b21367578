#pragma once

// The protocol between the program and its crypto engine process (sealpad-engine), shared by
// both sides.
//
// The two talk over one end each of a Unix stream socket pair. The engine finds its end on
// engineFd (the program puts it there in the child alone, after the fork) and marks it
// close-on-exec at once, so that gpg and the engine's other children never hold it.
//
// A frame is a 4-byte big-endian length, then that many bytes of a QDataStream (Qt 6.0 format)
// payload: kind (quint8), call id (quint32), operation name (QString), fields (QVariantMap).
//  - Request (program -> engine): an operation with its request's fields. Each operation is
//    declared once, with its name, the fields of its request and of its reply and their types
//    (MessageOperations.h, KeyringOperations.h, KeyEditOperations.h; EngineFields.h says how a
//    struct becomes fields and back). Passphrases that the program already holds (a passphrase
//    change's, a key generation's own, one for a run of gpg) travel in the fields as Secret: the
//    program wipes the request's frames once written and its fields' bytes after the call, the
//    engine its copies once used.
//  - Reply (engine -> program): the end of the call with that id, with its reply's fields.
//  - PassphraseQuestion (engine -> program): gpg asks for a passphrase during that call
//    (EngineFields.h's PassphraseQuestion). The engine goes on reading frames meanwhile: a
//    Request that comes before the answer is served at once, on a context of its own.
//  - PassphraseAnswer (program -> engine): the passphrase, or a cancel (PassphraseAnswer). The
//    engine wipes its copy after writing it to gpg, and both sides wipe the frame's bytes.
//  - DataPiece (either way): one piece of a bulk field ("name", "bytes") of the Request or
//    Reply with the same call id that follows it (passphrase questions and answers of the call
//    may come between them); pieces of one name are joined in order. Texts
//    (up to maxBulkSize) travel so, never in one frame. The engine sends the pieces of a reply
//    while the operation runs; a piece whose field "restart" is true drops what came before it
//    of that name (a try that failed and runs again, a reply that carries nothing of it).
// The fields hold only these values: bool, int, uint, qlonglong, qulonglong, double, QString,
// QByteArray, QStringList, and QVariantList and QVariantMap of them, nested at most
// maxFieldDepth deep (records and lists of them cross as the QByteArray of their stream form,
// records/Streamed.h). A frame is checked against this shape before QDataStream decodes it:
// QDataStream reads nested values by recursion (a 1 MiB frame of nested lists would overflow
// the reader's stack) and would make a value of any type the frame names.
// A frame longer than maxFrameSize, one of another shape or that does not decode, a bulk
// field growing past maxBulkSize, or fields that are not those of its operation's request, reply,
// question or answer (a field missing, of another type, or bytes that do not hold exactly its
// value) are refused: the side that reads it closes the connection. The program starts a new
// engine for its next operation, and the calls that waited end with "The crypto engine sent a
// message that could not be read, and was stopped."; the engine exits. An operation name the
// engine does not know gets a reply whose one field "refused" says so.
//
// Calls may nest (an operation asked for while another waits for its passphrase): replies are
// matched to their calls by id, never by order.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace Engine {

// The engine's end of the socket pair in the engine process.
inline constexpr int engineFd = 3;
// The largest frame payload either side accepts.
inline constexpr qint32 maxFrameSize = 1024 * 1024;
// The deepest nesting of lists and maps in a frame's fields, their own map counted: a list of
// maps of lists at most (the operations' fields hold string lists at most; records and lists
// of them cross as bytes).
inline constexpr int maxFieldDepth = 4;
// The bytes of a bulk field in one DataPiece frame, well below maxFrameSize.
inline constexpr qsizetype pieceSize = 256 * 1024;
// The largest bulk field a side collects: above the largest decrypted text the program shows.
inline constexpr qsizetype maxBulkSize = qsizetype(160) * 1024 * 1024;
// Keys of a listing written in one DataPiece frame.
inline constexpr int keysPerPiece = 300;

enum class FrameKind : quint8 {
    Request = 1,
    Reply = 2,
    PassphraseQuestion = 3,
    PassphraseAnswer = 4,
    DataPiece = 5,
};

struct Frame {
    FrameKind kind = FrameKind::Request;
    quint32 callId = 0;
    QString operation;
    QVariantMap fields;
};

// The length and payload of a frame, ready to be written.
QByteArray encodeFrame(const Frame &frame);

// True when PAYLOAD (a frame without its length) has the shape above: what the FrameReader
// checks before it decodes a frame.
bool hasFrameShape(const QByteArray &payload);

// Collects bytes as they arrive and cuts them into frames, joining the DataPiece frames of a
// call into the fields of the frame that follows them. Bytes that are consumed are overwritten
// with zeros (a passphrase answer passes through).
class FrameReader
{
public:
    enum class Result { NeedMore, Frame, Malformed };
    void append(const char *bytes, qsizetype size);
    // Reads what FD holds now (at most readSize bytes) straight into the buffer: the bytes read,
    // 0 at the end of the stream, -1 with errno set (EAGAIN when a non-blocking FD holds none).
    qsizetype readFrom(int fd);
    static constexpr qsizetype readSize = 256 * 1024;
    // The next whole frame; Malformed stays so once returned.
    Result next(Frame *frame);
    void clear();

private:
    // Room for SIZE more bytes at the buffer's end, moved and grown by hand.
    void makeRoom(qsizetype size);
    QByteArray mBuffer;
    qsizetype mStart = 0;  // bytes before it are consumed (and zeroed)
    bool mMalformed = false;
    QHash<quint32, QVariantMap> mPieces;
};

// One frame as it is written: HEAD, then the bytes of PIECE where they lie (a DataPiece's bytes,
// never copied into a frame of their own; empty for any other frame).
struct FrameBytes {
    QByteArray head;
    QByteArrayView piece;
};

// The DataPiece frame of BYTES (a piece's worth, well below maxFrameSize), one piece of the bulk
// field NAME of call ID. BYTES must stay alive while the frame is written.
FrameBytes pieceFrame(quint32 id, const QString &name, QByteArrayView bytes);

// Hands WRITE, in order, the frames that carry FRAME and BULK: each bulk field cut into DataPiece
// frames first, then FRAME itself (bulk fields replace fields of the same name on arrival).
// Stops at the first frame WRITE fails on; false then.
bool forEachFrame(const Frame &frame, const QHash<QString, QByteArray> &bulk,
                  const std::function<bool(const FrameBytes &bytes)> &write);

// The same frames, each as one run of bytes.
QList<QByteArray> framesFor(const Frame &frame, const QHash<QString, QByteArray> &bulk);

// Writes BYTES to a blocking FD entirely; false when the peer is gone.
bool writeAll(int fd, const QByteArray &bytes);
// Writes a frame's head and piece to a blocking FD entirely, in one call where the socket
// takes them; false when the peer is gone.
bool writeAll(int fd, const FrameBytes &bytes);
// Writes what it can of the frame's bytes from DONE on, without waiting: the bytes written
// (DONE grows by them), or -1 with errno set (EAGAIN when the socket is full).
qsizetype writeSome(int fd, const FrameBytes &bytes, qsizetype done);

}  // namespace Engine
