// sources: src/files/TarListing.cpp src/base/DisplayText.cpp
// max_len: 65536
//
// Feeds arbitrary bytes to the reader of tar headers that judges a decrypted archive before it
// is unpacked: it must never crash, hang or read outside the data; an accepted archive holds no
// more members than allowed and stays accepted, with the same members, when empty blocks
// follow it; a refusal always says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>

#include "files/TarListing.h"

namespace {

TarListing listingOf(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return TarListing::read(&buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TarListing listing = listingOf(bytes);
    if (listing.cancelled())
        abort();
    if (!listing.accepted()) {
        if (listing.refusal().isEmpty())
            abort();
        return 0;
    }
    if (listing.files() < 0 || listing.folders() < 0 || listing.files() + listing.folders() > TarListing::maxMembers
        || listing.contentBytes() < 0)
        abort();
    const TarListing padded = listingOf(bytes + QByteArray(2 * TarListing::blockSize, '\0'));
    if (!padded.accepted() || padded.files() != listing.files() || padded.folders() != listing.folders()
        || padded.contentBytes() != listing.contentBytes())
        abort();
    return 0;
}
