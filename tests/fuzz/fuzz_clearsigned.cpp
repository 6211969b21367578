// sources: src/gpg/ClearSigned.cpp
//
// Feeds arbitrary text to the reader of clear-signed blocks and armoured messages: it must never
// crash, hang or read outside the text, and the blocks it returns must be in order, apart,
// anchored at line starts and each one, read alone, exactly one whole block of its kind again;
// the clear-signed ones are those the reader of clear-signed blocks alone finds. The parts of a
// block (its text, its armour and the armour's header lines) lie inside it in that order, and
// the signed text has no line break but CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "gpg/ClearSigned.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<ClearSigned::Block> blocks = ClearSigned::blocksAndMessages(text);

    qsizetype previousEnd = 0;
    QList<ClearSigned::Block> clearSigned;
    for (const ClearSigned::Block &block : blocks) {
        if (block.begin < previousEnd || block.end <= block.begin || block.end > text.size())
            abort();  // out of order, overlapping or outside the text
        if (block.begin > 0 && text.at(block.begin - 1) != '\n')
            abort();  // not at the start of a line
        if (block.end < text.size() && text.at(block.end - 1) != '\n')
            abort();  // not at the end of a line
        const bool isMessage = block.kind == ClearSigned::Block::ArmouredMessage;
        if (!text.mid(block.begin).startsWith(isMessage ? "-----BEGIN PGP MESSAGE-----"
                                                        : "-----BEGIN PGP SIGNED MESSAGE-----"))
            abort();
        if (!isMessage)
            clearSigned << block;
        if (block.textBegin < block.begin || block.armourBegin < block.textBegin
            || block.headersEnd <= block.armourBegin || block.end <= block.headersEnd
            || (isMessage && (block.textBegin != block.begin || block.armourBegin != block.begin))
            || (!isMessage && block.textBegin <= block.begin))
            abort();  // parts out of order or outside the block
        if (!ClearSigned::armour(text, block).startsWith(isMessage ? "-----BEGIN PGP MESSAGE-----"
                                                                    : "-----BEGIN PGP SIGNATURE-----"))
            abort();
        const QByteArray signedText = ClearSigned::signedText(text, block);
        if (QByteArray(signedText).replace("\r\n", "\n").size() > block.armourBegin - block.textBegin)
            abort();  // more than the text of the block
        for (qsizetype at = signedText.indexOf('\n'); at >= 0; at = signedText.indexOf('\n', at + 1))
            if (at == 0 || signedText.at(at - 1) != '\r')
                abort();  // a line feed of the page left in the signed text
        qsizetype headerBytes = 0;
        for (const QByteArray &header : ClearSigned::armourHeaders(text, block)) {
            if (header.isEmpty() || !header.contains(':'))
                abort();  // not a header line
            headerBytes += header.size() + 1;
        }
        if (headerBytes > block.headersEnd - block.armourBegin)
            abort();
        const QByteArray alone = text.mid(block.begin, block.size());
        const QList<ClearSigned::Block> again = ClearSigned::blocksAndMessages(alone);
        if (again.size() != 1 || again.first().begin != 0 || again.first().end != alone.size()
            || again.first().kind != block.kind || !ClearSigned::isWholeText(alone, again.first()))
            abort();
        previousEnd = block.end;
    }
    const QList<ClearSigned::Block> signedOnly = ClearSigned::blocks(text);
    if (signedOnly.size() != clearSigned.size())
        abort();
    for (qsizetype i = 0; i < signedOnly.size(); ++i)
        if (signedOnly[i].begin != clearSigned[i].begin || signedOnly[i].end != clearSigned[i].end)
            abort();  // the messages changed what counts as a clear-signed block
    if (blocks.size() == 1 && ClearSigned::isWholeText(text, blocks.first())
        && text.trimmed().size() > blocks.first().size())
        abort();  // "whole" with more than white space around the block
    const bool holds = ClearSigned::holdsArmouredMessage(text);
    if (ClearSigned::holdsArmouredMessage(text, blocks) && !holds)
        abort();  // leaving blocks out found a message the whole text does not hold
    return 0;
}
