/*
 * Takes a multipart/signed message apart into signed part and signature, giving up with found
 * still false at the first test that fails, and rewrites the signed bytes with CRLF line ends.
 */
#include "mime/SignedMime.h"

#include "mime/Mime.h"
#include "mime/MimeContent.h"

namespace SignedMime {

Signed split(const QByteArray &message)
{
    Signed result;
    if (!Mime::isMime(&message))
        return result;
    const Header header = Mime::getHeader(&message);
    if (header.getValue("Content-Type").compare("multipart/signed", Qt::CaseInsensitive) != 0
        || header.parameterOf("Content-Type", "protocol").compare("application/pgp-signature", Qt::CaseInsensitive) != 0)
        return result;
    Mime::Budget budget;
    const QList<MimePart> parts =
        Mime::splitBody(message, header.parameterOf("Content-Type", "boundary"), &budget);
    if (parts.size() != 2
        || parts[1].partHeader.getValue("Content-Type").compare("application/pgp-signature", Qt::CaseInsensitive) != 0)
        return result;
    const MimePart &signedPart = parts[0];
    // The offsets count from the start of what splitBody() read. That was the whole message, so
    // they can index it directly.
    result.entity = message.mid(signedPart.entityBegin, signedPart.entityEnd - signedPart.entityBegin);
    result.canonical = canonicalLineEnds(result.entity);
    result.signature = MimeContent::attachmentData(parts[1]);
    result.found = true;
    return result;
}

QByteArray canonicalLineEnds(const QByteArray &bytes)
{
    QByteArray canonical;
    // At most one byte is added per line feed, so the buffer never has to grow.
    canonical.reserve(bytes.size() + bytes.count('\n'));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // "a\nb\r\n" becomes "a\r\nb\r\n": the second line feed already has its carriage return.
        if (bytes.at(i) == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            canonical.append('\r');
        canonical.append(bytes.at(i));
    }
    return canonical;
}

}  // namespace SignedMime
