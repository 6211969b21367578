#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The three ways mail programs write text that a MIME parser must undo before a person reads
// it: encoded words in header fields (RFC 2047), encoded and continued parameter values such as
// attachment names (RFC 2231), and "format=flowed" text bodies (RFC 3676). Plain functions on
// values, without any state; whatever they are given, they read only inside it, every loop
// moves forward, and a malformed piece is kept as written rather than dropped.
//
// Character sets are looked up by name through QStringDecoder (UTF-8, US-ASCII, ISO-8859-x,
// windows-125x, KOI8-R and the rest that Qt knows, in any case). Bytes that carry no character
// set of their own (raw 8-bit text in a header, an RFC 2231 value without or with an unknown
// character set) are read as UTF-8 when they are valid UTF-8 and as Latin-1 otherwise: mail
// programs that write raw header bytes today write UTF-8, and Latin-1 keeps every other byte.
namespace MailText {

// The most continuation segments (name*0, name*1, ...) one parameter is joined from; segments
// numbered from maxContinuations on are left out. Mail programs split a long name into
// segments of some 60 bytes, so a hundred hold names far longer than any file system allows.
constexpr int maxContinuations = 100;

// The header value with its RFC 2047 encoded words decoded: "=?charset?B?base64?=" and
// "=?charset?Q?text?=" (charset and encoding letter in any case; a language after the charset,
// "UTF-8*de", is ignored). In Q, "_" is a space and "=XY" a byte (hex digits in either case).
// White space between two adjacent encoded words is dropped, so a long subject split into words
// reads as one; adjacent words of the same charset are joined as bytes before they are decoded,
// so a character split across two words stays whole. Text outside the words is kept, white
// space included. A word with an unknown charset, an encoding other than B or Q, base64 that does
// not decode, or a Q "=" without two hex digits is left as written, and so is an unclosed "=?".
// Encoded words are recognised anywhere, also next to other text and inside quotes, as mail
// readers do.
QString decodeEncodedWords(const QByteArray &value);

// The decoded value of parameter `name` (lower case, e.g. "filename") from `params`, which maps
// lower-case parameter names to their raw values as a header parser found them (quotes already
// removed, each character one byte of the header).
// - RFC 2231 forms first: the extended value name* ("UTF-8''Gr%C3%BC%C3%9Fe.pdf"), else the
//   continued value joined from name*0 or name*0*, name*1 or name*1*, ... in numeric order up
//   to the first missing number (at most maxContinuations segments). Only segments written with
//   a trailing "*" are percent-decoded ("%XY", hex digits in either case; a "%" without two
//   digits stays); the charset and language come from the first segment ("charset'lang'..."),
//   and the segments are joined as bytes before the charset decodes them. An extended first
//   segment without its two apostrophes is taken as value without a charset.
// - Otherwise the plain value `name`, with RFC 2047 encoded words decoded
//   (decodeEncodedWords()), as many mail programs write file names.
// Empty when the parameter is absent (or empty).
QString parameterValue(const QHash<QString, QString> &params, const QString &name);

// RFC 3676 "format=flowed" text (already decoded to characters, lines separated by "\n" or
// "\r\n") turned into its paragraphs, one per line, lines joined by "\n":
// - The quote depth of a line is the count of its leading ">"; then one leading space (the
//   space-stuffing, also the space writers put after quote marks) is removed.
// - A line that ends in a space is soft-broken: the next line of the same quote depth continues
//   it. With `delSp` (DelSp=yes) the one space before the soft break is removed too, otherwise
//   it stays between the joined words.
// - A soft-broken line followed by a line of another quote depth, by the signature separator or
//   by the end of the text is not joined and is kept as written (trailing space included).
// - The signature separator "-- " (after quote marks and stuffing) is never joined and never
//   continues a paragraph: it stays a line of its own, written "-- ".
// - Every paragraph of depth n > 0 is written with n ">" and, unless it is empty, one space
//   before its text ("> text", ">> text"), as a quoted line reads in mail.
// Text without soft breaks, stuffing or quotes comes back unchanged (with "\r\n" read as "\n").
QString unflow(const QString &text, bool delSp);

}  // namespace MailText
