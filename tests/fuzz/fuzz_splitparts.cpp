// sources: src/mime/Mime.cpp src/mime/MimeContent.cpp src/mime/AttachmentFile.cpp src/mime/MailText.cpp
//
// Splitting a decrypted multipart message on any bytes, and what the decrypt command makes of
// the parts: the text of the text parts (with any charset a part names) and the attachments'
// decoded bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "mime/Mime.h"
#include "mime/MimeContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype length = message.size();

    const Mime mime(&message);
    // The parts are pieces of the message that do not overlap: together never longer.
    qsizetype bodies = 0;
    for (const MimePart &part : mime.parts)
        bodies += part.partBody.size();
    if (bodies > length)
        abort();
    // Never more parts than the cap, and none at all past it.
    if (mime.parts.size() > Mime::maxParts || (mime.tooManyParts && !mime.parts.isEmpty()))
        abort();

    // Splitting every level of the message keeps to the one cap of parts.
    Mime::Budget budget;
    for (const MimePart &part : mime.parts)
        Mime::splitBody(part.partBody, part.partHeader.parameterOf("Content-Type", "boundary"), &budget);
    if (budget.parts < 0)
        abort();

    const MimeContent::Content content = MimeContent::extract(message);
    if (content.attachments.size() > Mime::maxParts || (!content.split && !content.attachments.isEmpty()))
        abort();
    for (const MimePart &part : content.attachments) {
        MimeContent::attachmentData(part);
        MimeContent::isTextPart(part);
    }
    return 0;
}
