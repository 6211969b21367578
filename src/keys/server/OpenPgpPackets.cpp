/*
 * Splits OpenPGP data into packets without interpreting more than their headers and the key
 * version. dearmor() turns armoured text into binary, and walk() steps through that binary,
 * reporting each whole packet to a visitor and collecting totals. count() chains the two, while
 * keyBlocks() uses walk() to cut the data at each primary key. Broken or oversized input is
 * reported by flags in the result, not by exceptions.
 */
#include "keys/server/OpenPgpPackets.h"

#include <QCryptographicHash>

namespace {

constexpr char armourBegin[] = "-----BEGIN PGP ";
constexpr char armourDash[] = "-----";

// The line starting at pos, without its line end; next is set to the start of the next line.
QByteArray lineAt(const QByteArray &data, qsizetype pos, qsizetype *next)
{
    // The last line may lack a line end; next then points one past the data, which callers catch
    // by testing pos against the size.
    qsizetype end = data.indexOf('\n', pos);
    if (end < 0)
        end = data.size();
    *next = end + 1;
    return data.mid(pos, end - pos).trimmed();
}

// The first armour line at or after pos, at the start of a line; -1 when there is none.
qsizetype findArmourBegin(const QByteArray &data, qsizetype pos)
{
    while (pos < data.size()) {
        const qsizetype found = data.indexOf(armourBegin, pos);
        if (found < 0)
            return -1;
        // The marker counts only at the start of a line, so one quoted in the middle of a line is
        // passed over.
        if (found == 0 || data.at(found - 1) == '\n')
            return found;
        pos = found + 1;
    }
    return -1;
}

// A big-endian number of `bytes` bytes at pos.
qint64 bigEndian(const QByteArray &data, qsizetype pos, int bytes)
{
    // The caller must have checked that the bytes exist. At most 4 are read here, so the value
    // stays positive.
    qint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(data.at(pos + i));
    return value;
}

// A new-format length field at pos: its size in bytes (0 when the data ends inside it), the
// length it gives and whether it is the last one (false for a partial body length).
int newFormatLength(const QByteArray &data, qsizetype pos, qint64 *length, bool *last)
{
    const qsizetype size = data.size();
    if (pos >= size)
        return 0;
    const quint8 first = quint8(data.at(pos));
    *last = true;
    if (first < 192) {
        *length = first;
        return 1;
    }
    // Two-byte form for 192 to 8383: the bytes C5 FB give (197 - 192) * 256 + 251 + 192 = 1723.
    if (first < 224) {
        if (size - pos < 2)
            return 0;
        *length = ((first - 192) << 8) + quint8(data.at(pos + 1)) + 192;
        return 2;
    }
    if (first == 255) {
        if (size - pos < 5)
            return 0;
        *length = bigEndian(data, pos + 1, 4);
        return 5;
    }
    *length = qint64(1) << (first & 0x1f);
    *last = false;
    // A partial length is a power of two: E9 has 9 in its low five bits, so 512 bytes follow and
    // then another length field.
    return 1;
}

}  // namespace

namespace OpenPgpPackets {

QByteArray dearmor(const QByteArray &data, bool *overLimit)
{
    if (overLimit)
        *overLimit = false;
    qsizetype begin = findArmourBegin(data, 0);
    // Without armour the input is taken as binary already and returned unchanged.
    if (begin < 0)
        return data;

    QByteArray binary;
    for (int blocks = 0; begin >= 0; ++blocks) {
        // Blocks decoded so far are still returned; the flag tells that more followed.
        if (blocks == OpenPgpPacketCount::maxArmourBlocks) {
            if (overLimit)
                *overLimit = true;
            break;
        }
        qsizetype pos;
        lineAt(data, begin, &pos);  // the BEGIN line itself
        // Header lines ("Key: value") up to the blank line; a body may also follow at once.
        while (pos < data.size()) {
            qsizetype next;
            const QByteArray line = lineAt(data, pos, &next);
            if (line.isEmpty()) {
                pos = next;
                break;
            }
            // Base64 has no colon, so a line without one is already body and is left for the next
            // loop.
            if (!line.contains(':'))
                break;
            pos = next;
        }
        QByteArray base64;
        while (pos < data.size()) {
            qsizetype next;
            const QByteArray line = lineAt(data, pos, &next);
            // "=" starts the checksum line. Any dashed line ends the body, so a block without its
            // END line stops at the next BEGIN.
            if (line.startsWith('=') || line.startsWith(armourDash))
                break;
            base64 += line;
            pos = next;
        }
        // Each block is decoded on its own, because its base64 may end in padding.
        binary += QByteArray::fromBase64(base64);
        begin = findArmourBegin(data, pos);
    }
    return binary;
}

// Stops at the first packet that is broken or cut short; that packet is neither counted nor shown
// to the visitor. An empty visit just counts.
OpenPgpPacketCount walk(const QByteArray &binary, const std::function<bool(const OpenPgpPacket &)> &visit)
{
    OpenPgpPacketCount count;
    const qsizetype size = binary.size();
    qsizetype pos = 0;
    while (pos < size) {
        if (count.packets == OpenPgpPacketCount::maxPackets) {
            count.overLimit = true;
            break;
        }
        // The top bit must be set, and the next one selects the format. 99 is old format: tag 6,
        // length type 1, hence a two-byte length. C6 is new format with the same tag 6.
        const quint8 ctb = quint8(binary.at(pos));
        if (!(ctb & 0x80)) {
            count.malformed = true;
            break;
        }
        OpenPgpPacket packet;
        packet.offset = pos;
        qsizetype cursor = pos + 1;
        bool cut = false;
        if (ctb & 0x40) {
            // New format: a length, or partial lengths each followed by their chunk.
            packet.tag = ctb & 0x3f;
            for (bool last = false; !last;) {
                qint64 length = 0;
                const int lengthBytes = newFormatLength(binary, cursor, &length, &last);
                if (lengthBytes == 0) {
                    cut = true;
                    break;
                }
                cursor += lengthBytes;
                // Only the first length field belongs to the header; later partial length fields
                // count towards the packet's size.
                if (packet.headerSize == 0)
                    packet.headerSize = cursor - pos;
                // Compared with what remains rather than added to cursor first, so a huge length
                // cannot overflow.
                if (length > size - cursor) {
                    cut = true;
                    break;
                }
                cursor += length;
            }
        } else {
            // Old format: the length type in the low two bits.
            packet.tag = (ctb >> 2) & 0x0f;
            const int lengthType = ctb & 0x03;
            qint64 length = 0;
            if (lengthType == 3) {
                length = size - cursor;  // indeterminate: to the end of the data
            } else {
                // Types 0, 1 and 2 mean 1, 2 and 4 length bytes.
                const int bytes = 1 << lengthType;
                if (size - cursor < bytes) {
                    cut = true;
                } else {
                    length = bigEndian(binary, cursor, bytes);
                    cursor += bytes;
                }
            }
            packet.headerSize = cursor - pos;
            if (!cut && length > size - cursor)
                cut = true;
            if (!cut)
                cursor += length;
        }
        if (cut) {
            count.malformed = true;
            break;
        }
        packet.size = cursor - pos;
        ++count.packets;
        if (packet.tag == publicKeyTag || packet.tag == secretKeyTag)
            ++count.primaryKeys;
        if (packet.tag == compressedDataTag)
            count.compressed = true;
        // The visitor's false ends the walk without marking the data as malformed; the packet is
        // already counted.
        if (visit && !visit(packet))
            break;
        // The cursor has moved past at least the first header byte, so the loop always advances.
        pos = cursor;
    }
    return count;
}

// Expects binary data, not armour. A block runs from one primary key packet to the next; packets
// before the first key belong to no block.
QList<OpenPgpKeyBlock> keyBlocks(const QByteArray &binary)
{
    constexpr char v4 = 4;
    QList<OpenPgpKeyBlock> blocks;
    qsizetype blockStart = -1;
    const auto close = [&](qsizetype end) {
        if (blockStart >= 0)
            blocks.last().data = binary.mid(blockStart, end - blockStart);
    };
    const OpenPgpPacketCount walked = walk(binary, [&](const OpenPgpPacket &packet) {
        if (packet.tag != publicKeyTag && packet.tag != secretKeyTag)
            return true;
        // The previous block must be closed before the append, since close() writes to
        // blocks.last() and reads the old blockStart.
        close(packet.offset);
        blockStart = packet.offset;
        blocks.append(OpenPgpKeyBlock());
        // A key packet has one length; a partial or indeterminate one gives no fingerprint.
        OpenPgpPacket header;
        const qsizetype bodySize = packet.size - packet.headerSize;
        // headerAt() leaves size at 0 for a partial or indeterminate length, so the comparison
        // filters those out. The 0xFFFF limit is there because the hashed prefix holds the length
        // in two bytes: a body of 269 bytes gives 99 01 0D.
        if (headerAt(binary, packet.offset, &header) && header.size == packet.size && bodySize > 0
            && bodySize <= 0xFFFF && binary.at(packet.offset + packet.headerSize) == v4) {
            QCryptographicHash sha1(QCryptographicHash::Sha1);
            const char prefix[] = {char(0x99), char(bodySize >> 8), char(bodySize & 0xFF)};
            sha1.addData(QByteArrayView(prefix, 3));
            sha1.addData(QByteArrayView(binary).sliced(packet.offset + packet.headerSize, bodySize));
            blocks.last().fpr = QString::fromLatin1(sha1.result().toHex().toUpper());
        }
        return true;
    });
    // The last block was never closed here, so its data is still unset; earlier blocks are
    // complete and kept.
    if (walked.malformed || walked.overLimit) {
        if (!blocks.isEmpty())
            blocks.removeLast();  // cut short: not whole
        return blocks;
    }
    close(binary.size());
    return blocks;
}

OpenPgpPacketCount count(const QByteArray &data)
{
    bool tooManyBlocks = false;
    OpenPgpPacketCount result = walk(dearmor(data, &tooManyBlocks), nullptr);
    // walk() knows nothing of the armour limit, so the two flags are merged.
    result.overLimit = result.overLimit || tooManyBlocks;
    return result;
}

// Reads one header without checking that the body fits in the data. A size of 0 means that the
// header alone does not tell the packet's end. On false, some fields of packet may already be
// overwritten.
bool headerAt(const QByteArray &binary, qsizetype pos, OpenPgpPacket *packet)
{
    if (pos < 0 || pos >= binary.size())
        return false;
    const quint8 ctb = quint8(binary.at(pos));
    if (!(ctb & 0x80))
        return false;
    packet->offset = pos;
    packet->size = 0;
    if (ctb & 0x40) {
        packet->tag = ctb & 0x3f;
        qint64 length = 0;
        bool last = true;
        const int lengthBytes = newFormatLength(binary, pos + 1, &length, &last);
        if (lengthBytes == 0)
            return false;
        packet->headerSize = 1 + lengthBytes;
        if (last)
            packet->size = packet->headerSize + length;
        return true;
    }
    packet->tag = (ctb >> 2) & 0x0f;
    const int lengthType = ctb & 0x03;
    if (lengthType == 3) {
        packet->headerSize = 1;
        return true;
    }
    const int bytes = 1 << lengthType;
    // The packet's first byte is not part of the length, hence the extra 1.
    if (binary.size() - pos - 1 < bytes)
        return false;
    packet->headerSize = 1 + bytes;
    packet->size = packet->headerSize + bigEndian(binary, pos + 1, bytes);
    return true;
}

}  // namespace OpenPgpPackets
