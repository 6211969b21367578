// sources: src/mime/SignedMime.cpp src/mime/Mime.cpp src/mime/MimeContent.cpp src/mime/AttachmentFile.cpp src/mime/MailText.cpp
//
// Reading a PGP/MIME signed entity out of any decrypted bytes: the signed part is a piece of the
// message, and its canonical form differs from it only by the carriage returns put in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mime/SignedMime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const SignedMime::Signed found = SignedMime::split(message);
    if (!found.found)
        return 0;
    if (!message.contains(found.entity) || found.entity.size() > message.size())
        abort();
    QByteArray back = found.canonical;
    if (back.size() < found.entity.size() || SignedMime::canonicalLineEnds(back) != back)
        abort();
    return 0;
}
