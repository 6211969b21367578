#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "mime/Mime.h"

// What a decrypted multipart message holds for the user: the text to show in the editor and
// the parts to offer as attachments.
//
// A part is text when its Content-Type value is exactly "text/plain" and its
// Content-Transfer-Encoding is not "base64"; every other part is an attachment. A text part is
// decoded from quoted-printable when its transfer encoding says so, and then from the charset
// its Content-Type names: any charset the system's converters know by name (UTF-8, UTF-16,
// ISO-8859-1, ISO-8859-15, windows-1252, KOI8-R, ...), UTF-8 when the parameter is absent or
// names none of them. Text parts are joined with nothing between them.
//
// Mail programs encrypt PGP/MIME messages with CRLF line ends; the message is read with LF
// line ends, so text parts come out with LF as the editor writes them.
namespace MimeContent {

struct Content {
    bool split = false;  // false when no part was found (no quoted boundary, say)
    bool tooManyParts = false;  // more than Mime::maxParts parts: not split either
    bool tooManyHeaderFields = false;  // more than Mime::maxHeaderFields: not split either
    QString text;
    QList<MimePart> attachments;
};

// The text and attachments of a multipart message. A message of more parts than
// Mime::maxParts, or of more part header fields than Mime::maxHeaderFields, is not split:
// `split` is false and `tooManyParts` or `tooManyHeaderFields` true.
Content extract(const QByteArray &message);

// True when `part` is shown as text rather than offered as an attachment.
bool isTextPart(const MimePart &part);
// The text of a text part: its transfer decoding, then its charset. Text ends at a zero
// character, as the editor cannot hold one.
QString partText(const MimePart &part);
// `bytes` decoded from the named charset (quotes around the name allowed); UTF-8 when the name
// is empty or unknown.
QString decodeCharset(const QByteArray &bytes, const QString &charset);

// The bytes of an attachment: its body decoded by its Content-Transfer-Encoding, base64 (bytes
// outside the base64 alphabet, line breaks among them, are skipped) or quoted-printable; any
// other encoding (7bit, 8bit, binary, none) is the body as it stands.
QByteArray attachmentData(const MimePart &part);

// A whole single-part quoted-printable text message, header lines included, decoded from
// quoted-printable and then from the charset of its Content-Type.
QString quotedPrintableMessageText(const QByteArray &message);

}  // namespace MimeContent
