#pragma once

#include <QString>

#include "mime/Mime.h"

// Names and icons of the attachments of a decrypted message.
namespace AttachmentFile {

// The attachment's name as the sender wrote it: the "filename" parameter of its
// Content-Disposition, or else the "name" parameter of its Content-Type (mail programs write
// either or both; where both are there, the disposition's is the one meant for the file). Its
// quotes are not part of it; a name split into RFC 2231 continuations or written in an
// encoded character set (RFC 2231 extended values, RFC 2047 encoded words) is decoded. Empty
// when the part has neither.
QString storedName(const MimePart &part);

// storedName(), the name shown and proposed for the attachment.
QString fileName(const MimePart &part);

// A name that stays inside the folder it is written to, whatever the message says: the last
// path component ("/" and "\" both separate), without control characters and without leading
// dots, so that no attachment becomes a hidden file the reminder of unencrypted files would
// miss (".salary.pdf" becomes "salary.pdf"); what leaves nothing becomes "attachment".
QString safeName(const QString &name);

// How writeIntoFolder() ended.
struct FolderWrite {
    enum Status { Written, FolderIsLink, Failed };
    Status status = Failed;
    QString path;    // the file written, or that could not be written
    QString reason;  // the system's error text when Failed
};

// Writes `data` as the file `name` (a safeName()) directly in `folder`, which is created with
// mode 0700 when missing and otherwise set to 0700. Nothing is written through a symbolic
// link: a folder that is a link (dangling or not) is refused (FolderIsLink); a link at the
// file's name is replaced by the new file, never followed. The bytes go to a new hidden file
// in the folder, opened without following links, set to mode 0600 through its descriptor and
// synced, which then replaces whatever stood at the name; on failure nothing is left behind.
FolderWrite writeIntoFolder(const QString &folder, const QString &name, const QByteArray &data);

// The embedded icon for a Content-Type value: the generic image for every "image..." type,
// ":mimetypes/<type with "/" as "-">.png" where that exists, else ":mimetypes/unknown.png".
QString iconPath(const QString &contentType);

}  // namespace AttachmentFile
