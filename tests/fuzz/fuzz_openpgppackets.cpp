// sources: src/keys/server/OpenPgpPackets.cpp
//
// Feeds arbitrary keyserver replies to the packet counter: it must never crash, hang or read
// outside the data, its packets must lie one after the other inside the decoded data, and it
// must stop at its packet cap. The key blocks of the data lie one after the other, each
// beginning with a primary key, with a fingerprint of 40 hex digits or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "keys/server/OpenPgpPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray binary = OpenPgpPackets::dearmor(reply);
    if (binary.size() > reply.size())
        abort();  // decoding never grows the data

    qsizetype next = 0;
    int visited = 0;
    int primaryKeys = 0;
    const OpenPgpPacketCount count = OpenPgpPackets::walk(binary, [&](const OpenPgpPacket &packet) {
        if (packet.offset != next || packet.size < 1 || packet.headerSize < 1 || packet.headerSize > packet.size
            || packet.size > binary.size() - packet.offset || packet.tag < 0 || packet.tag > 63)
            abort();
        next = packet.offset + packet.size;
        ++visited;
        if (packet.tag == OpenPgpPackets::publicKeyTag || packet.tag == OpenPgpPackets::secretKeyTag)
            ++primaryKeys;
        return true;
    });
    if (count.packets != visited || count.primaryKeys != primaryKeys || count.packets > OpenPgpPacketCount::maxPackets)
        abort();
    if (!count.malformed && !count.overLimit && next != binary.size())
        abort();  // a walk that ended by itself covered all the data

    const OpenPgpPacketCount whole = OpenPgpPackets::count(reply);
    if (whole.primaryKeys != count.primaryKeys && !whole.overLimit)
        abort();

    const QList<OpenPgpKeyBlock> blocks = OpenPgpPackets::keyBlocks(binary);
    if (blocks.size() > primaryKeys)
        abort();
    qsizetype covered = 0;
    for (const OpenPgpKeyBlock &block : blocks) {
        if (block.data.isEmpty() || (block.fpr.size() != 0 && block.fpr.size() != 40))
            abort();
        OpenPgpPacket first;
        if (!OpenPgpPackets::headerAt(block.data, 0, &first)
            || (first.tag != OpenPgpPackets::publicKeyTag && first.tag != OpenPgpPackets::secretKeyTag))
            abort();
        covered += block.data.size();
    }
    if (covered > binary.size())
        abort();
    return 0;
}
