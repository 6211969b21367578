#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "mime/Mime.h"

// What a decrypted PGP/MIME message holds for the user: the text to show in the editor and the
// parts to offer as attachments, read as today's mail programs write them.
//
// The message is a multipart entity or a single text/plain entity (media types compare in any
// case). Its parts are walked in order:
// - a multipart/alternative part (or the whole message of that type) gives the text of its
//   first text part and nothing else, so its HTML sibling is not offered; one without a text
//   part has its parts walked as the outer ones, so nothing in it is lost;
// - a multipart/mixed or multipart/related part of the outer message is split one level
//   further and its parts are walked as the outer ones; a multipart part deeper down stays one
//   attachment;
// - a legacy-display part (text/rfc822-headers, or text/plain with a protected-headers
//   parameter) of a message with protected headers is dropped: those headers are shown once;
// - a text part (isTextPart) adds its text;
// - a text/plain part with a file name that is not "Content-Disposition: attachment"
//   (isNamedInlineText) adds its text when no text part came before it in the message, as mail
//   programs show such a part as the message's text, and is an attachment as well; after a text
//   part it is an attachment only;
// - every other part is an attachment.
// Text parts are joined with nothing between them. The protected header block, the header of a
// message whose Content-Type has a protected-headers parameter, comes first: "Subject:",
// "From:", "To:", "Cc:" and "Date:" lines for those present, each value with its encoded words
// decoded, then an empty line.
//
// Mail programs encrypt PGP/MIME messages with CRLF line ends, some with LF; both are read, text
// parts come out with LF as the editor writes them, and attachments keep their bytes as the
// message holds them (a text attachment of a CRLF message keeps its CRLF). The parts of all levels
// that are split count together against Mime::maxParts, their header fields against
// Mime::maxHeaderFields.
namespace MimeContent {

struct Content {
    bool split = false;  // false when no part was found (no boundary, say) or a cap was passed
    bool tooManyParts = false;  // more than Mime::maxParts parts: not split either
    bool tooManyHeaderFields = false;  // more than Mime::maxHeaderFields: not split either
    QString text;
    QList<MimePart> attachments;
};

// The text and attachments of a multipart or single text/plain message. A message of more
// parts than Mime::maxParts, or of more part header fields than Mime::maxHeaderFields, is not
// split: `split` is false and `tooManyParts` or `tooManyHeaderFields` true. Any other type, or
// a multipart message without parts, gives `split` false.
Content extract(const QByteArray &message);

// True when `part` is shown as text rather than offered as an attachment: its type is
// text/plain (a part without Content-Type counts as text/plain), in any transfer encoding,
// and it has neither "Content-Disposition: attachment" nor a file name. An attached .txt
// stays an attachment.
bool isTextPart(const MimePart &part);
// True when `part` is text/plain (or has no Content-Type) with a file name and without
// "Content-Disposition: attachment": a text part in all but its name.
bool isNamedInlineText(const MimePart &part);
// The text of a text part: its transfer decoding (as attachmentData()), then its charset, and
// for format=flowed its paragraphs joined (with DelSp=yes the space before a soft line break
// goes too). Text ends at a zero character, as the editor cannot hold one.
QString partText(const MimePart &part);
// `bytes` decoded from the named charset (quotes around the name allowed); UTF-8 when the name
// is empty or unknown.
QString decodeCharset(const QByteArray &bytes, const QString &charset);

// The bytes of a part: its body decoded by its Content-Transfer-Encoding in any case, base64
// (bytes outside the base64 alphabet, line breaks among them, are skipped) or
// quoted-printable; any other encoding (7bit, 8bit, binary, none) is the body as it stands.
QByteArray attachmentData(const MimePart &part);

// The protected header block of a message whose header is `header`, as it starts the page;
// empty when its Content-Type has no protected-headers parameter or none of the five fields.
QString protectedHeaderText(const Header &header);

// A whole single-part quoted-printable text message, header lines included, decoded from
// quoted-printable and then from the charset of its Content-Type.
QString quotedPrintableMessageText(const QByteArray &message);

}  // namespace MimeContent
