// sources: src/mime/Mime.cpp
//
// Quoted-printable decoding on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mime/Mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray output("not yet emptied");
    Mime::quotedPrintableDecode(input, output);
    // Decoding never makes bytes; without an "=" it changes nothing.
    if (output.size() > input.size())
        abort();
    if (!input.contains('=') && output != input)
        abort();
    return 0;
}
