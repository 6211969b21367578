/*
 * Counts the OpenPGP packets of key data, armoured or binary, by stepping from packet header to
 * packet header without interpreting a body. count() joins the two stages: dearmor() decodes each
 * armour block and appends its bytes to one buffer, and walk() then moves through that buffer,
 * handing each complete packet to an optional visitor. Both stages stop at a fixed limit, and
 * count() reports either stop through the same overLimit flag. Nothing is kept between calls.
 */
#include "keys/OpenPgpPackets.h"

namespace {

constexpr char armourBegin[] = "-----BEGIN PGP ";
constexpr char armourDash[] = "-----";

// The line starting at pos, without its line end; next is set to the start of the next line.
QByteArray lineAt(const QByteArray &data, qsizetype pos, qsizetype *next)
{
    qsizetype end = data.indexOf('\n', pos);
    if (end < 0)
        end = data.size();
    *next = end + 1;
    // Trimming also removes the '\r' of a CRLF ending, so a header block's blank line is
    // recognised as empty. After an unterminated last line, next is one past the end, which
    // callers handle by testing pos < data.size().
    return data.mid(pos, end - pos).trimmed();
}

// The first armour line at or after pos, at the start of a line; -1 when there is none.
qsizetype findArmourBegin(const QByteArray &data, qsizetype pos)
{
    while (pos < data.size()) {
        const qsizetype found = data.indexOf(armourBegin, pos);
        if (found < 0)
            return -1;
        // Marker text in the middle of a line, such as a quoted "> -----BEGIN PGP ", is passed
        // over and the search goes on one byte later.
        if (found == 0 || data.at(found - 1) == '\n')
            return found;
        pos = found + 1;
    }
    return -1;
}

// A big-endian number of `bytes` bytes at pos.
qint64 bigEndian(const QByteArray &data, qsizetype pos, int bytes)
{
    // The caller checks that the bytes are there. The bytes 00 00 01 02 give 258; with 64 bits a
    // four-byte length never turns negative.
    qint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(data.at(pos + i));
    return value;
}

}  // namespace

namespace OpenPgpPackets {

QByteArray dearmor(const QByteArray &data, bool *overLimit)
{
    if (overLimit)
        *overLimit = false;
    qsizetype begin = findArmourBegin(data, 0);
    if (begin < 0)
        return data;

    QByteArray binary;
    for (int blocks = 0; begin >= 0; ++blocks) {
        // Tested before a block is decoded, so data with exactly maxArmourBlocks blocks is read
        // whole and not flagged.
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
            // Base64 has no colon, so a line without one already belongs to the body; pos stays on
            // it for the next loop.
            if (!line.contains(':'))
                break;
            pos = next;
        }
        QByteArray base64;
        while (pos < data.size()) {
            qsizetype next;
            const QByteArray line = lineAt(data, pos, &next);
            // '=' opens the checksum line and the dashes the END line; neither may get into the
            // base64 text.
            if (line.startsWith('=') || line.startsWith(armourDash))
                break;
            base64 += line;
            pos = next;
        }
        binary += QByteArray::fromBase64(base64);
        begin = findArmourBegin(data, pos);
    }
    return binary;
}

OpenPgpPacketCount walk(const QByteArray &binary, const std::function<bool(const OpenPgpPacket &)> &visit)
{
    OpenPgpPacketCount count;
    const qsizetype size = binary.size();
    qsizetype pos = 0;
    while (pos < size) {
        // Reached only while bytes remain, so exactly maxPackets packets do not set overLimit.
        if (count.packets == OpenPgpPacketCount::maxPackets) {
            count.overLimit = true;
            break;
        }
        const quint8 ctb = quint8(binary.at(pos));
        // Every packet header has its top bit set. Other bytes end the walk, and the counts
        // gathered so far are still returned.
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
                if (cursor >= size) {
                    cut = true;
                    break;
                }
                const quint8 first = quint8(binary.at(cursor));
                qint64 length = 0;
                last = true;
                if (first < 192) {
                    length = first;
                    cursor += 1;
                } else if (first < 224) {
                    if (size - cursor < 2) {
                        cut = true;
                        break;
                    }
                    // Two-byte lengths continue where one byte ends: 192, 0 gives 192, and 223,
                    // 255 gives (31 << 8) + 255 + 192 = 8383.
                    length = ((first - 192) << 8) + quint8(binary.at(cursor + 1)) + 192;
                    cursor += 2;
                } else if (first == 255) {
                    if (size - cursor < 5) {
                        cut = true;
                        break;
                    }
                    length = bigEndian(binary, cursor + 1, 4);
                    cursor += 5;
                } else {
                    // A partial chunk's length is a power of two, 224 meaning 1 byte and 233
                    // meaning 512. Another length must follow it, so the loop runs again.
                    length = qint64(1) << (first & 0x1f);
                    cursor += 1;
                    last = false;
                }
                // Only the first length counts as header; the length bytes of later chunks lie
                // inside the packet's size.
                if (packet.headerSize == 0)
                    packet.headerSize = cursor - pos;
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
                // Types 0, 1 and 2 stand for 1, 2 and 4 length bytes.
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
        // A packet that runs past the end is neither counted nor shown to the visitor.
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
        // The packet at which the visitor stops the walk has already been counted.
        if (visit && !visit(packet))
            break;
        pos = cursor;
    }
    return count;
}

OpenPgpPacketCount count(const QByteArray &data)
{
    bool tooManyBlocks = false;
    OpenPgpPacketCount result = walk(dearmor(data, &tooManyBlocks), nullptr);
    result.overLimit = result.overLimit || tooManyBlocks;
    return result;
}

}  // namespace OpenPgpPackets
