#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// A small reader of OpenPGP packet headers, for looking at key data from others before the
// engine does: it decodes ASCII armour and walks packet tags and lengths, nothing more (no
// field of a packet is read and nothing is checked cryptographically). The keyserver import
// counts the keys of a reply with it, so that a reply of thousands of keys is refused before
// any engine run. Of key data the engine wrote itself, keyBlocks() also reads the version of
// each primary key to take its fingerprint.
//
// Both header formats are read: the old one (tag in bits 5..2, a length of 1, 2 or 4 bytes, or
// "indeterminate", running to the end of the data) and the new one (one, two or five length
// bytes, or partial body lengths: chunks of 2^n bytes followed by further lengths, the last
// one not partial). A byte where a header must begin that is none (bit 7 clear), or a length
// that runs past the end of the data, ends the walk as malformed; the engine, too, stops
// reading there.

struct OpenPgpPacket {
    int tag = 0;
    qsizetype offset = 0;      // where the header begins in the binary data
    qsizetype headerSize = 0;  // the first header only, for partial body lengths
    qsizetype size = 0;        // header, body and every further partial length, in all
};

// One transferable key: from its primary key packet up to the next primary key packet.
struct OpenPgpKeyBlock {
    QString fpr;      // the primary key's v4 fingerprint, upper-case hex; empty for another version
    QByteArray data;  // the block's packets
};

struct OpenPgpPacketCount {
    // Cap on the packets walked; a key with its user ids, signatures and subkeys has a few
    // hundred at most, so far more is a reply to refuse, not to read.
    static constexpr int maxPackets = 1 << 20;
    // Cap on the armour blocks read from one text.
    static constexpr int maxArmourBlocks = 1 << 16;

    int packets = 0;
    int primaryKeys = 0;      // public-key and secret-key packets (tags 6 and 5)
    bool compressed = false;  // a compressed-data packet (tag 8): its content is not read
    bool overLimit = false;   // stopped at maxPackets or maxArmourBlocks
    bool malformed = false;   // stopped at a byte that is no packet header, or at a cut packet
};

namespace OpenPgpPackets {

constexpr int secretKeyTag = 5;
constexpr int publicKeyTag = 6;
constexpr int compressedDataTag = 8;

// The binary packets of data: the decoded bodies of all its armour blocks ("-----BEGIN PGP
// ...-----" at the start of a line, header lines, a blank line, base64 up to the checksum line
// or the END line), one after the other; data without an armour line is taken as binary.
// Characters outside the base64 alphabet in a body are skipped, as the engine does.
QByteArray dearmor(const QByteArray &data, bool *overLimit = nullptr);

// Calls visit (when set) for each packet of binary data in order, until it returns false, the
// data ends, or maxPackets are walked; returns what the walk found.
OpenPgpPacketCount walk(const QByteArray &binary, const std::function<bool(const OpenPgpPacket &)> &visit);

// The keys of binary key data (an engine's export), block by block in order. A v4 fingerprint
// is the SHA-1 hash of 0x99, the primary key packet's two-byte body length and its body. Data
// before the first primary key, and a walk that ends at a malformed packet, give no block for
// what is not whole.
QList<OpenPgpKeyBlock> keyBlocks(const QByteArray &binary);

// Armour decoded and walked: how many packets and primary keys data holds.
OpenPgpPacketCount count(const QByteArray &data);

// The header of the packet at pos alone, whether or not its body follows in the data: tag,
// offset and header size, and its whole size when the header gives it (0 for an indeterminate
// or partial length). False when no whole header begins there.
bool headerAt(const QByteArray &binary, qsizetype pos, OpenPgpPacket *packet);

}  // namespace OpenPgpPackets
