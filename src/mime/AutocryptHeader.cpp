/*
 * Reads a sender's key out of a mail's header fields, refusing at the first doubt. fromMessage
 * cuts the header block off the raw bytes and has it parsed; fromHeader then settles the single
 * From address before it looks at any key, because each field readField accepts is compared with
 * that address. A refusal is a default Key, whose empty keyData makes isNull() true, so no
 * separate error state is passed along.
 */
#include "mime/AutocryptHeader.h"

#include <QList>

namespace AutocryptHeader {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The base64 alphabet with "=" only as padding at the end.
bool isPlainBase64(const QByteArray &text)
{
    qsizetype padding = 0;
    for (const char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return false;  // data after padding
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    // Base64 comes in groups of four: "QUI=" passes, "QUI" does not. Empty text passes too and is
    // refused after decoding.
    return padding <= 2 && text.size() % 4 == 0;
}

// The key of one Autocrypt field's text; null when the field is invalid.
Key readField(const QString &fieldText)
{
    Key key;
    bool haveAddr = false;
    bool haveKeyData = false;
    bool havePrefer = false;
    for (const QString &part : fieldText.split(QLatin1Char(';'))) {
        const QString attribute = part.trimmed();
        // Lets a trailing or doubled ";" pass without making the field invalid.
        if (attribute.isEmpty())
            continue;
        const qsizetype equals = attribute.indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty name (0). Only the first "=" splits, so
        // base64 padding stays in the value.
        if (equals <= 0)
            return Key();
        const QString name = attribute.left(equals).trimmed().toLower();
        const QString value = attribute.mid(equals + 1).trimmed();
        if (name == QLatin1String("addr")) {
            if (haveAddr)
                return Key();
            haveAddr = true;
            key.address = MailAddress::parse(value);
            if (key.address.isNull())
                return Key();
        } else if (name == QLatin1String("keydata")) {
            if (haveKeyData)
                return Key();
            haveKeyData = true;
            // Characters outside Latin-1 are no base64 either: they stay and are refused.
            QByteArray base64;
            base64.reserve(value.size());
            for (const QChar c : value) {
                // Narrowing alone could forge a valid letter: U+0141 would become 0x41, "A". The
                // "?" is outside the alphabet, so isPlainBase64 refuses the text.
                const char byte = c.unicode() < 128 ? char(c.unicode()) : '?';
                if (!isBlank(byte))
                    base64 += byte;
            }
            // Bounds the work before decoding: (1048576 / 3 + 1) * 4 = 1398104 characters, which
            // can still decode to 1048578 bytes, so the exact limit is checked again afterwards.
            if (base64.size() > (maxKeyBytes / 3 + 1) * 4 || !isPlainBase64(base64))
                return Key();
            const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxKeyBytes)
                return Key();
            key.keyData = decoded.decoded;
        } else if (name == QLatin1String("prefer-encrypt")) {
            if (havePrefer)
                return Key();
            havePrefer = true;
            key.preferEncrypt = value == QLatin1String("mutual");
        } else if (!name.startsWith(QLatin1Char('_'))) {
            return Key();  // a critical attribute this reader does not know
        }
    }
    if (!haveAddr || !haveKeyData)
        return Key();
    return key;
}

}  // namespace

Key fromHeader(const Header &header)
{
    // The mail's one From address.
    MailAddress from;
    int fromFields = 0;
    for (const HeadElem &field : header.fields) {
        if (field.fieldName.compare(QLatin1String("From"), Qt::CaseInsensitive) != 0)
            continue;
        ++fromFields;
        from = MailAddress::ofMailbox(field.fieldText);
    }
    // With several From fields `from` holds just the last one, so the count must be checked too.
    if (fromFields != 1 || from.isNull())
        return Key();

    Key found;
    for (const HeadElem &field : header.fields) {
        if (field.fieldName.compare(QLatin1String("Autocrypt"), Qt::CaseInsensitive) != 0)
            continue;
        const Key key = readField(field.fieldText);
        if (key.isNull() || key.address != from)
            continue;
        if (!found.isNull())
            return Key();  // two keys for one address: neither is the mail's word
        found = key;
    }
    return found;
}

Key fromMessage(const QByteArray &message)
{
    // A view of the caller's bytes without a copy, so it must not outlive `message`.
    const QByteArray start = QByteArray::fromRawData(message.constData(), qMin(message.size(), maxHeaderBytes));
    qsizetype separator = 0;
    const qsizetype end = Mime::headerEnd(&start, &separator);
    if (end < 0)
        return Key();
    // parseHeader unfolds its argument in place, so it gets its own block and `message` stays
    // unchanged.
    QByteArray block = message.left(end);
    return fromHeader(Mime::parseHeader(&block));
}

}  // namespace AutocryptHeader
