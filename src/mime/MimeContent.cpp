#include "mime/MimeContent.h"

#include <QStringDecoder>

namespace {

QString untilZero(QString text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

}  // namespace

namespace MimeContent {

bool isTextPart(const MimePart &part)
{
    return part.partHeader.getValue("Content-Type") == QLatin1String("text/plain")
        && part.partHeader.getValue("Content-Transfer-Encoding") != QLatin1String("base64");
}

QString decodeCharset(const QByteArray &bytes, const QString &charset)
{
    QString name = charset.trimmed();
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
    QByteArray bytes = part.partBody;
    if (part.partHeader.getValue("Content-Transfer-Encoding") == QLatin1String("quoted-printable")) {
        QByteArray decoded;
        Mime::quotedPrintableDecode(bytes, decoded);
        bytes = decoded;
    }
    return untilZero(decodeCharset(bytes, part.partHeader.parameterOf("Content-Type", "charset")));
}

Content extract(const QByteArray &message)
{
    // Copied only when there is something to change: a decrypted message may be 128 MiB.
    QByteArray lines = message;
    if (lines.contains("\r\n"))
        lines.replace("\r\n", "\n");
    Content content;
    const Mime mime(&lines);
    content.tooManyParts = mime.tooManyParts;
    content.tooManyHeaderFields = mime.tooManyHeaderFields;
    content.split = !mime.parts.isEmpty();
    for (const MimePart &part : mime.parts) {
        if (isTextPart(part))
            content.text += partText(part);
        else
            content.attachments.append(part);
    }
    return content;
}

QByteArray attachmentData(const MimePart &part)
{
    const QString encoding = part.partHeader.getValue("Content-Transfer-Encoding");
    if (encoding == QLatin1String("base64"))
        return QByteArray::fromBase64(part.partBody);
    if (encoding == QLatin1String("quoted-printable")) {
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
    const QString charset = Mime::getHeader(&message).parameterOf("Content-Type", "charset");
    return decodeCharset(decoded, charset);
}

}  // namespace MimeContent
