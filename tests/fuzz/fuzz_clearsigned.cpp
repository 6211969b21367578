// sources: src/gpg/ClearSigned.cpp
//
// Feeds arbitrary text to the reader of clear-signed blocks: it must never crash, hang or read
// outside the text, and the blocks it returns must be in order, apart, anchored at line starts
// and each one, read alone, exactly one whole block again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "gpg/ClearSigned.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ClearSigned::Block> blocks = ClearSigned::blocks(text);

    qsizetype previousEnd = 0;
    for (const ClearSigned::Block &block : blocks) {
        if (block.begin < previousEnd || block.end <= block.begin || block.end > text.size())
            abort();  // out of order, overlapping or outside the text
        if (block.begin > 0 && text.at(block.begin - 1) != '\n')
            abort();  // not at the start of a line
        if (block.end < text.size() && text.at(block.end - 1) != '\n')
            abort();  // not at the end of a line
        if (!text.mid(block.begin).startsWith("-----BEGIN PGP SIGNED MESSAGE-----"))
            abort();
        const QByteArray alone = text.mid(block.begin, block.size());
        const QList<ClearSigned::Block> again = ClearSigned::blocks(alone);
        if (again.size() != 1 || again.first().begin != 0 || again.first().end != alone.size()
            || !ClearSigned::isWholeText(alone, again.first()))
            abort();
        previousEnd = block.end;
    }
    if (blocks.size() == 1 && ClearSigned::isWholeText(text, blocks.first())
        && text.trimmed().size() > blocks.first().size())
        abort();  // "whole" with more than white space around the block
    ClearSigned::holdsArmouredMessage(text);
    return 0;
}
