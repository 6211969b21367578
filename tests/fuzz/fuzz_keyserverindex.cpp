// sources: src/keys/KeyServerIndex.cpp
//
// Feeds arbitrary keyserver replies to the search-result parser: it must never crash, hang or
// read outside the reply, and every row it returns must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "keys/KeyServerIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const KeyServerIndex index = parseKeyServerIndex(reply);

    if (index.verdict != KeyServerIndex::Listing && !index.rows.isEmpty())
        abort();  // an error page lists no keys
    for (const KeyServerIndexRow &row : index.rows) {
        if (row.struckOut != (row.tag != KeyServerIndexRow::NoTag))
            abort();
        if (row.keyId.size() > reply.size() || row.flags.size() > reply.size())
            abort();
    }
    searchTextMayBeKeyId(QString::fromUtf8(reply));
    return 0;
}
