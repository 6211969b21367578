// sources: src/files/FileContent.cpp src/keys/server/OpenPgpPackets.cpp
//
// Feeds arbitrary file heads to the judgement of what a dropped file holds: it must never
// crash, hang or read outside the data, it must give one of its kinds, and what follows the
// head must never change it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "files/FileContent.h"
#include "keys/server/OpenPgpPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const FileContent::Kind kind = FileContent::kindOf(head);
    if (kind != FileContent::Kind::KeyBlock && kind != FileContent::Kind::Message
        && kind != FileContent::Kind::Signature && kind != FileContent::Kind::Other)
        abort();
    if (head.size() >= FileContent::headSize && FileContent::kindOf(head + "tail") != kind)
        abort();

    // The header reader alone, at every offset of the first bytes.
    for (qsizetype pos = 0; pos < head.size() && pos < 64; ++pos) {
        OpenPgpPacket packet;
        if (OpenPgpPackets::headerAt(head, pos, &packet)
            && (packet.offset != pos || packet.headerSize < 1 || packet.headerSize > head.size() - pos
                || packet.tag < 0 || packet.tag > 63 || (packet.size != 0 && packet.size < packet.headerSize)))
            abort();
    }
    return 0;
}
