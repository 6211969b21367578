// sources: src/keys/server/KeyServerIndex.cpp
//
// Feeds arbitrary keyserver replies to the search-result parser: it must never crash, hang or
// read outside the reply, and every row it returns must be self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "keys/server/KeyServerIndex.h"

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
        if (row.expires < 0)
            abort();
    }
    // Read at a fixed time, a key counts as expired only by its flag or its expiration time.
    constexpr qint64 now = 1750000000;
    for (const KeyServerIndexRow &row : parseKeyServerIndex(reply, now).rows) {
        const bool expired = row.flags.contains('e') || (row.expires > 0 && row.expires <= now);
        if ((row.tag == KeyServerIndexRow::Expired) != (expired && !row.flags.contains('r') && !row.flags.contains('d')))
            abort();
    }
    searchTextMayBeKeyId(QString::fromUtf8(reply));
    return 0;
}
