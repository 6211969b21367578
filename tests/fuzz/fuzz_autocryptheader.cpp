// sources: src/mime/AutocryptHeader.cpp src/mime/Mime.cpp src/base/MailAddress.cpp
//
// The Autocrypt header reader on any bytes: AutocryptHeader::fromMessage on them as a mail, and
// fromHeader on the fields Mime::parseHeader reads from them as a header block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mime/AutocryptHeader.h"

namespace {

void check(const AutocryptHeader::Key &key)
{
    if (key.isNull())
        return;
    // A key found is for a real address and within the bound.
    if (key.address.isNull() || key.keyData.size() > AutocryptHeader::maxKeyBytes)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(AutocryptHeader::fromMessage(bytes));
    QByteArray block = bytes;
    check(AutocryptHeader::fromHeader(Mime::parseHeader(&block)));
    return 0;
}
