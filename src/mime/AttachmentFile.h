#pragma once

#include <QString>

#include "mime/Mime.h"

// Names and icons of the attachments of a decrypted message.
namespace AttachmentFile {

// The attachment's name as the message stores it, quotes included: the "name" parameter of its
// Content-Type, or else the "filename" parameter of its Content-Disposition (some mail programs
// write only the latter). Empty when the part has neither.
QString storedName(const MimePart &part);

// storedName() without one pair of surrounding double quotes.
QString fileName(const MimePart &part);

// A name that stays inside the folder it is written to, whatever the message says: the last
// path component ("/" and "\" both separate), without control characters; an empty result,
// "." and ".." become "attachment".
QString safeName(const QString &name);

// The embedded icon for a Content-Type value: the generic image for every "image..." type,
// ":mimetypes/<type with "/" as "-">.png" where that exists, else ":mimetypes/unknown.png".
QString iconPath(const QString &contentType);

}  // namespace AttachmentFile
