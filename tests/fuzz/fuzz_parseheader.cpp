// sources: src/mime/Mime.cpp src/mime/MimeContent.cpp src/mime/AttachmentFile.cpp src/mime/MailText.cpp
//
// Header parsing on any bytes: Mime::parseHeader on the bytes as a header block, and
// Mime::isMime, Mime::getHeader and the protected header text on them as a whole message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mime/Mime.h"
#include "mime/MimeContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray block = bytes;
    const Header header = Mime::parseHeader(&block);
    // Unfolding only ever joins lines: the block never grows.
    if (block.size() > bytes.size())
        abort();
    // Lookups of what was parsed (a few fields: every lookup walks the fields).
    for (const HeadElem &field : header.fields.mid(0, 8)) {
        header.getValue(field.fieldName);
        for (auto it = field.parameters.cbegin(); it != field.parameters.cend(); ++it)
            header.parameterOf(field.fieldName, it.key());
    }

    Mime::isMime(&bytes);
    const Header whole = Mime::getHeader(&bytes);
    whole.getValue("Content-Type");
    whole.parametersOf("content-type");
    MimeContent::protectedHeaderText(whole);
    return 0;
}
