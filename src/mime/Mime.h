#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A small parser for the MIME entities that PGP/MIME messages decrypt to: header fields, the
// parts of a multipart body and quoted-printable text. It reads the line-based layout with LF
// or CRLF line ends (a part body keeps its own line ends) and one level of parts per
// call (an inner multipart stays one part whose body holds the inner parts; splitBody() splits
// it further). It decodes no header words and no charsets; the text of a part is turned into
// characters by MimeContent.
//
// Header texts become strings byte by byte (Latin-1). Field names and parameter names compare
// case-insensitively, as mail programs write them in any case ("Content-type", "BOUNDARY");
// values keep their case. Whatever bytes it is given, the parser reads only inside them and
// every loop moves forward, so a malformed message gives fewer parts or empty values, never a
// crash or a hang.

// One header field: "Content-Type: application/pdf; name=\"a.pdf\"" gives the name
// Content-Type as written, the value application/pdf and the parameter name -> a.pdf. Parameter
// names are stored in lower case; a quoted value is stored without its quotes and with its
// backslash escapes undone, an unquoted one trimmed.
struct HeadElem {
    QString fieldName;
    QString fieldValue;
    QString fieldText;  // the whole text after the colon, trimmed, semicolons and all
    QHash<QString, QString> parameters;  // a later parameter of the same name wins
};

// The header of a message or of one part: its fields in the order of the lines.
struct Header {
    QList<HeadElem> fields;

    // The value of the first field named `key` in any case; empty when there is none.
    QString getValue(const QString &key) const;
    // The parameter `parameter` (any case) of the first field named `key` (any case), as
    // stored (without quotes); empty when that field lacks it or no field has that name.
    QString parameterOf(const QString &key, const QString &parameter) const;
    // The parameters of the first field named `key` (any case); empty when there is none.
    QHash<QString, QString> parametersOf(const QString &key) const;
};

// One body part of a multipart message; the body is still in its transfer encoding.
struct MimePart {
    Header partHeader;
    QByteArray partBody;
    // Where the whole part (header lines and body, without the line break before the next
    // delimiter) lies in the bytes splitBody() read; -1 for a part made otherwise. A signed
    // part is verified over exactly these bytes.
    qsizetype entityBegin = -1;
    qsizetype entityEnd = -1;
};

class Mime
{
public:
    // Splits `message` into `parts`.
    explicit Mime(QByteArray *message);

    QList<MimePart> parts;

    // The most parts one message is split into, counted over every level of it that is split.
    // A message with more is not split at all: a few hundred kilobytes of ciphertext can hold
    // millions of empty parts, each of which would cost far more memory as a part than as text.
    static constexpr int maxParts = 10000;
    // True when the message had more than maxParts parts; `parts` is then empty.
    bool tooManyParts = false;
    // The most header fields parseHeader() reads from one header, and splitParts() from all
    // the part headers of one message together: each field costs some hundred bytes, while a
    // line "a:b" is four.
    static constexpr int maxHeaderFields = 100000;
    // True when the part headers held more than maxHeaderFields fields; `parts` is then empty.
    bool tooManyHeaderFields = false;

    // What is left of both caps while one message is split over several levels: every part
    // found and every part header field read counts down, whatever level it is on.
    struct Budget {
        int parts = maxParts;
        int headerFields = maxHeaderFields;
        bool tooManyParts = false;
        bool tooManyHeaderFields = false;
    };

    // True when the bytes are a MIME entity: its first line is a header field (a name of
    // printable characters without space or colon, then a colon, as "MIME-Version: 1.0" or
    // "content-type: text/plain"), and its header holds a Content-Type field in any case.
    static bool isMime(const QByteArray *message);
    // The header before the first empty line ("\n\n" or "\r\n\r\n"), or of the whole
    // message without one.
    static Header getHeader(const QByteArray *message);
    // Where the header that getHeader() reads ends: the index of the first "\n\n" or
    // "\r\n\r\n", with `*separator` set to its length (the body starts that many bytes on);
    // -1 without an empty line.
    static qsizetype headerEnd(const QByteArray *message, qsizetype *separator);
    // The fields of a block of header lines. The block is unfolded in place first: a line
    // break followed by a space or a tab joins the next line to this one (the line break goes,
    // the space or tab stays). A line without a colon (a stray line) gives no field.
    // Semicolons inside double quotes do not end a parameter, so a quoted file name may hold
    // one. At most maxHeaderFields fields are read; the lines after them are left out.
    static Header parseHeader(QByteArray *header);
    // Appends the body parts of `message` to `parts`: the boundary is the "boundary" parameter
    // of the Content-Type field of the message's own header (quoted or not); see splitBody().
    // A message of more than maxParts parts gives none and sets tooManyParts, one whose part
    // headers hold more than maxHeaderFields fields gives none and sets tooManyHeaderFields.
    void splitParts(QByteArray *message);
    // The parts of a multipart `body` (a message with its header, or the body of a part) for
    // `boundary`. A delimiter is a line that begins with two dashes and the boundary, followed
    // by nothing but spaces or tabs; the closing delimiter has two more dashes after the
    // boundary, and what follows it is not a part. The preamble before the first delimiter is
    // skipped; a part whose header lacks its empty line ends the splitting. Each part and each
    // header field counts down `budget`; when one of them is past it, the result is empty and
    // the budget's flag is set. An empty boundary gives no parts.
    static QList<MimePart> splitBody(const QByteArray &body, const QString &boundary, Budget *budget);
    // Decodes quoted-printable bytes: "=XY" with upper-case hex digits gives that byte, "=" at
    // the end of a line (LF or CRLF) joins the lines when at least two bytes follow the "=",
    // and any other "=" is dropped while the bytes after it are kept.
    static void quotedPrintableDecode(const QByteArray &input, QByteArray &output);

private:
    // parseHeader() reading at most `*budget` fields, which it counts down; -1 when a field
    // past them was left out.
    static Header parseHeader(QByteArray *header, int *budget);
};

// The index of the first `c` in the zero-terminated `s`, or of its terminating zero.
int rikFindChar(const char *s, char c);
