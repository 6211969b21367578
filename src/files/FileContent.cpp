#include "files/FileContent.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "keys/server/OpenPgpPackets.h"

namespace {

constexpr char armourBegin[] = "-----BEGIN PGP ";

// The tags of the packets that begin an OpenPGP message or key block.
enum Tag {
    PublicKeySessionKey = 1,
    Signature = 2,
    SymmetricSessionKey = 3,
    OnePassSignature = 4,
    SecretKey = OpenPgpPackets::secretKeyTag,
    PublicKey = OpenPgpPackets::publicKeyTag,
    Compressed = OpenPgpPackets::compressedDataTag,
    SymmetricallyEncrypted = 9,
    Marker = 10,
    IntegrityProtected = 18,
    AeadEncrypted = 20,
};

FileContent::Kind armouredKind(const QByteArray &label)
{
    using Kind = FileContent::Kind;
    // The closing dashes belong to the comparison, so a longer label that merely starts with these
    // words does not match.
    if (label.startsWith("PUBLIC KEY BLOCK-----") || label.startsWith("PRIVATE KEY BLOCK-----"))
        return Kind::KeyBlock;
    if (label.startsWith("MESSAGE-----") || label.startsWith("MESSAGE, PART ")
        || label.startsWith("SIGNED MESSAGE-----"))
        return Kind::Message;
    if (label.startsWith("SIGNATURE-----"))
        return Kind::Signature;
    return Kind::Other;
}

// Whether only blank lines (spaces, tabs, line ends) stand before `pos`.
bool onlyBlankBefore(const QByteArray &head, qsizetype pos)
{
    for (qsizetype i = 0; i < pos; ++i)
        if (!QByteArrayView(" \t\r\n").contains(head.at(i)))
            return false;
    return true;
}

// The first armour line at the start of a line, or -1.
qsizetype armourLine(const QByteArray &head)
{
    // A mention in the middle of a line is passed over and the search goes on one byte later.
    for (qsizetype pos = head.indexOf(armourBegin); pos >= 0; pos = head.indexOf(armourBegin, pos + 1))
        if (pos == 0 || head.at(pos - 1) == '\n')
            return pos;
    return -1;
}

// What a binary packet of `tag` whose body begins with `first` starts.
FileContent::Kind binaryKind(int tag, quint8 first)
{
    using Kind = FileContent::Kind;
    // Arbitrary data can happen to parse as a packet header, so the first body byte must fit the
    // tag too: a PublicKey packet starting with 4 is a KeyBlock, one starting with 32 is Other.
    switch (tag) {
    case PublicKey:
    case SecretKey:
        return first >= 2 && first <= 6 ? Kind::KeyBlock : Kind::Other;
    case PublicKeySessionKey:
    case OnePassSignature:
        return first == 3 || first == 6 ? Kind::Message : Kind::Other;
    case SymmetricSessionKey:
        return first >= 4 && first <= 6 ? Kind::Message : Kind::Other;
    case Compressed:
        return first <= 3 ? Kind::Message : Kind::Other;  // none, ZIP, ZLIB, BZip2
    case IntegrityProtected:
    case AeadEncrypted:
        return first == 1 || first == 2 ? Kind::Message : Kind::Other;
    case Signature:
        return first >= 3 && first <= 6 ? Kind::Signature : Kind::Other;
    default:
        return Kind::Other;
    }
}

}  // namespace

namespace FileContent {

Kind kindOf(const QByteArray &data)
{
    const QByteArray head = data.left(headSize);
    const qsizetype armour = armourLine(head);
    if (armour >= 0) {
        const Kind kind = armouredKind(head.mid(armour + qsizetype(sizeof armourBegin) - 1, 32));
        // Minutes with a key block pasted further down are a text, not a key file.
        if (kind == Kind::KeyBlock && !onlyBlankBefore(head, armour))
            return Kind::Other;
        return kind;
    }

    qsizetype pos = 0;
    for (int markers = 0; markers <= maxMarkerPackets; ++markers) {
        OpenPgpPacket packet;
        if (!OpenPgpPackets::headerAt(head, pos, &packet))
            return Kind::Other;
        const qsizetype body = pos + packet.headerSize;
        if (packet.tag == SymmetricallyEncrypted)  // its body has no version to look at
            return Kind::Message;
        if (body >= head.size())
            return Kind::Other;
        if (packet.tag != Marker) {
            const Kind kind = binaryKind(packet.tag, quint8(head.at(body)));
            return kind == Kind::KeyBlock && pos > 0 ? Kind::Other : kind;
        }
        if (packet.size == 0)
            return Kind::Other;
        pos += packet.size;
    }
    return Kind::Other;
}

bool isCompressed(const QByteArray &head)
{
    struct Magic {
        qsizetype offset;
        QByteArrayView bytes;
    };
    static constexpr Magic magics[] = {
        {0, QByteArrayView("\x1f\x8b", 2)},  // gzip
        {0, QByteArrayView("BZh", 3)},  // bzip2
        {0, QByteArrayView("\xfd" "7zXZ\x00", 6)},  // xz
        {0, QByteArrayView("\x28\xb5\x2f\xfd", 4)},  // zstd
        {0, QByteArrayView("LZIP", 4)},  // lzip
        {0, QByteArrayView("\x04\x22\x4d\x18", 4)},  // LZ4
        {0, QByteArrayView("7z\xbc\xaf\x27\x1c", 6)},  // 7-Zip
        {0, QByteArrayView("Rar!\x1a\x07", 6)},  // RAR
        {0, QByteArrayView("PK\x03\x04", 4)},  // zip
        {0, QByteArrayView("\xff\xd8\xff", 3)},  // JPEG
        {0, QByteArrayView("\x89PNG\r\n\x1a\n", 8)},  // PNG
        {0, QByteArrayView("GIF8", 4)},  // GIF
        {8, QByteArrayView("WEBP", 4)},  // WebP, behind "RIFF" and a size
        {4, QByteArrayView("ftyp", 4)},  // MP4, MOV, HEIC, behind a size
        {0, QByteArrayView("\x1a\x45\xdf\xa3", 4)},  // Matroska, WebM
        {0, QByteArrayView("OggS", 4)},  // Ogg
        {0, QByteArrayView("fLaC", 4)},  // FLAC
        {0, QByteArrayView("ID3", 3)},  // MP3
    };
    for (const Magic &magic : magics)
        if (QByteArrayView(head).sliced(std::min(magic.offset, head.size())).startsWith(magic.bytes))
            return true;
    return false;
}

bool readHead(const QString &path, QByteArray *head, QString *error)
{
    head->clear();
    if (QFileInfo(path).isDir()) {
        *error = QString::fromLocal8Bit(std::strerror(EISDIR));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *head = file.read(headSize);
    // A failed read can return fewer bytes, just as a short file does; only the error state
    // separates the two.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace FileContent
