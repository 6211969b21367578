/*
 * Sorts a decrypted message into text to show and parts to offer as attachments. The outer header
 * decides the route: a multipart body is split and its parts are handed to a Walker, a single
 * text/plain body is wrapped as one part for the same Walker, and other types come back with split
 * false. The Walker appends to one Content and recurses by depth. Every split counts down one
 * shared Budget, so the caps hold across levels, and passing one discards what was gathered.
 */
#include "mime/MimeContent.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include "mime/AttachmentFile.h"
#include "mime/MailText.h"

namespace {

QString untilZero(QString text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// Lower-cased so that callers can compare with lower-case literals; empty when the part has no
// Content-Type.
QString typeOf(const MimePart &part) { return part.partHeader.getValue("Content-Type").toLower(); }

// text/plain (a part without Content-Type counts as that) and not "Content-Disposition: attachment".
bool isInlinePlainText(const MimePart &part)
{
    const QString type = typeOf(part);
    if (!type.isEmpty() && type != QLatin1String("text/plain"))
        return false;
    // A missing Content-Disposition gives an empty string, which differs from "attachment", so
    // such a part counts as inline.
    return part.partHeader.getValue("Content-Disposition").compare("attachment", Qt::CaseInsensitive) != 0;
}

// Walks the parts of one message, collecting text and attachments.
struct Walker {
    // Borrowed, like content below; both must outlive the Walker. extract() initializes the first
    // three members by position, so their order matters.
    Mime::Budget *budget;
    bool hasProtectedHeaders = false;
    MimeContent::Content *content;
    bool textSeen = false;  // a text part of the message was taken already

    void addText(const MimePart &part)
    {
        content->text += MimeContent::partText(part);
        textSeen = true;
    }

    QList<MimePart> split(const MimePart &part)
    {
        return Mime::splitBody(part.partBody, part.partHeader.parameterOf("Content-Type", "boundary"), budget);
    }

    // Depends on the outer message's header as well as on the part: without protected headers
    // there, the same part is ordinary text or an attachment. Parameter names are stored in lower
    // case, so the plain contains() finds them in any case.
    bool isLegacyDisplay(const MimePart &part) const
    {
        if (!hasProtectedHeaders)
            return false;
        const QString type = typeOf(part);
        return type == QLatin1String("text/rfc822-headers")
            || (type == QLatin1String("text/plain")
                && part.partHeader.parametersOf("Content-Type").contains("protected-headers"));
    }

    // The parts of a multipart/alternative entity at `depth`.
    void alternative(const QList<MimePart> &parts, int depth)
    {
        // With text/plain beside text/html, the plain text is taken and the return drops the HTML.
        // With text/html alone, the loop finds nothing and walk() makes it an attachment.
        for (const MimePart &part : parts) {
            if (MimeContent::isTextPart(part) && !isLegacyDisplay(part)) {
                addText(part);
                return;
            }
        }
        walk(parts, depth);
    }

    // The parts found at `depth` (1 for the parts of the message itself).
    void walk(const QList<MimePart> &parts, int depth)
    {
        for (const MimePart &part : parts) {
            const QString type = typeOf(part);
            // The depth tests bound the recursion. A multipart/mixed at depth 1 puts its parts at
            // depth 2; an alternative among them is still split, its parts are at depth 3, and
            // there no multipart is split any more.
            if (type == QLatin1String("multipart/alternative") && depth <= 2)
                alternative(split(part), depth + 1);
            else if ((type == QLatin1String("multipart/mixed") || type == QLatin1String("multipart/related"))
                     && depth == 1)
                walk(split(part), depth + 1);
            else if (isLegacyDisplay(part))
                continue;
            else if (MimeContent::isTextPart(part))
                addText(part);
            else if (!textSeen && MimeContent::isNamedInlineText(part)) {
                // The message's text, sent with a file name: shown, and offered as the file.
                addText(part);
                content->attachments.append(part);
            } else
                content->attachments.append(part);
            // Splitting a nested part may have passed a cap; the walk stops here because extract()
            // throws the content away in that case.
            if (budget->tooManyParts || budget->tooManyHeaderFields)
                return;
        }
    }
};

}  // namespace

namespace MimeContent {

bool isTextPart(const MimePart &part) { return isInlinePlainText(part) && AttachmentFile::storedName(part).isEmpty(); }

bool isNamedInlineText(const MimePart &part)
{
    return isInlinePlainText(part) && !AttachmentFile::storedName(part).isEmpty();
}

QString decodeCharset(const QByteArray &bytes, const QString &charset)
{
    QString name = charset.trimmed();
    // A lone quote mark is both the first and the last character, so the size test keeps it from
    // being taken for a pair.
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2).trimmed();
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(bytes);
}

QString partText(const MimePart &part)
{
    const Header &header = part.partHeader;
    // The order matters: the charset applies to the bytes after transfer decoding, and the cut at
    // zero must work on characters, since in UTF-16 even a plain "A" contains a zero byte.
    QString text = untilZero(decodeCharset(attachmentData(part), header.parameterOf("Content-Type", "charset")));
    // A text in base64 keeps the line ends it was written with.
    if (text.contains('\r'))
        text.replace("\r\n", "\n");
    if (header.parameterOf("Content-Type", "format").compare("flowed", Qt::CaseInsensitive) == 0)
        text = MailText::unflow(text, header.parameterOf("Content-Type", "delsp").compare("yes", Qt::CaseInsensitive) == 0);
    return text;
}

QString protectedHeaderText(const Header &header)
{
    if (!header.parametersOf("Content-Type").contains("protected-headers"))
        return QString();
    // Field name to look for and label to show. The table sets the order of the lines: a header
    // with Date before Subject still gives Subject first.
    static const char *const fields[][2] = {
        {"Subject", QT_TRANSLATE_NOOP("MimeContent", "Subject:")},
        {"From", QT_TRANSLATE_NOOP("MimeContent", "From:")},
        {"To", QT_TRANSLATE_NOOP("MimeContent", "To:")},
        {"Cc", QT_TRANSLATE_NOOP("MimeContent", "Cc:")},
        {"Date", QT_TRANSLATE_NOOP("MimeContent", "Date:")},
    };
    QString text;
    for (const auto &field : fields) {
        for (const HeadElem &element : header.fields) {
            if (element.fieldName.compare(QLatin1String(field[0]), Qt::CaseInsensitive) != 0)
                continue;
            text += QCoreApplication::translate("MimeContent", field[1]) + ' ';
            // The whole value: a subject may hold a semicolon.
            text += MailText::decodeEncodedWords(element.fieldText.toLatin1()) + '\n';
            // Only the first field of each name is shown; a second Subject is ignored.
            break;
        }
    }
    return text.isEmpty() ? text : text + '\n';
}

Content extract(const QByteArray &message)
{
    // Read as it is, LF or CRLF, never copied: a decrypted message may be 128 MiB.
    const QByteArray &lines = message;
    Content content;
    const Header header = Mime::getHeader(&lines);
    const QString type = header.getValue("Content-Type").toLower();
    Mime::Budget budget;
    Walker walker{&budget, false, &content};
    const QString protectedText = protectedHeaderText(header);
    // Taken from the parameter and not from protectedText, which is also empty when the parameter
    // is there but none of the five fields is.
    walker.hasProtectedHeaders = header.parametersOf("Content-Type").contains("protected-headers");
    if (type.startsWith(QLatin1String("multipart/"))) {
        const QList<MimePart> parts =
            Mime::splitBody(lines, header.parameterOf("Content-Type", "boundary"), &budget);
        // An empty list caused by a cap must not return here, or the flags set below would be
        // lost.
        if (parts.isEmpty() && !budget.tooManyParts && !budget.tooManyHeaderFields)
            return content;
        if (type == QLatin1String("multipart/alternative"))
            walker.alternative(parts, 1);
        else
            walker.walk(parts, 1);
    } else if (type == QLatin1String("text/plain")) {
        qsizetype separator = 0;
        const qsizetype end = Mime::headerEnd(&lines, &separator);
        MimePart whole;
        whole.partHeader = header;
        // For "Content-Type: text/plain", CRLF, CRLF, "Hi", end is 24 and separator 4, so the body
        // starts at 28. Without an empty line everything is header and the body is empty.
        whole.partBody = end < 0 ? QByteArray() : lines.mid(end + separator);
        walker.walk({whole}, 1);
    } else {
        return content;
    }
    if (budget.tooManyParts || budget.tooManyHeaderFields) {
        // The walk may already have added text and attachments; a fresh Content drops them and
        // leaves split false.
        content = Content();
        content.tooManyParts = budget.tooManyParts;
        content.tooManyHeaderFields = budget.tooManyHeaderFields;
        return content;
    }
    content.split = true;
    content.text.prepend(protectedText);
    return content;
}

QByteArray attachmentData(const MimePart &part)
{
    const QString encoding = part.partHeader.getValue("Content-Transfer-Encoding");
    if (encoding.compare("base64", Qt::CaseInsensitive) == 0)
        return QByteArray::fromBase64(part.partBody);
    if (encoding.compare("quoted-printable", Qt::CaseInsensitive) == 0) {
        QByteArray decoded;
        Mime::quotedPrintableDecode(part.partBody, decoded);
        return decoded;
    }
    return part.partBody;
}

QString quotedPrintableMessageText(const QByteArray &message)
{
    QByteArray decoded;
    Mime::quotedPrintableDecode(message, decoded);
    // Read from the undecoded message: decoding drops an "=" without hex digits after it, so
    // "charset=utf-8" would become "charsetutf-8" and the parameter would be gone.
    const QString charset = Mime::getHeader(&message).parameterOf("Content-Type", "charset");
    return decodeCharset(decoded, charset);
}

}  // namespace MimeContent
