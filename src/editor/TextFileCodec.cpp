/*
 * Tries strict UTF-8 on the whole input and falls back to Latin-1 on any error; the encoding found
 * is later handed to encode as the preferred one.
 */
#include "editor/TextFileCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextFileCodec {

namespace {
// Stateless makes a sequence cut off at the end an error instead of input awaiting more: the bytes
// 63 61 66 E9 thus fall back to Latin-1 "café".
constexpr auto kUtf8Flags = QStringConverter::Flag::Stateless
                            | QStringConverter::Flag::ConvertInitialBom;

bool fitsLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}
}  // namespace

Decoded decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, kUtf8Flags);
    Decoded result;
    result.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        result.text = QString::fromLatin1(bytes);
        result.encoding = Encoding::Latin1;
    }
    return result;
}

QByteArray encode(const QString &text, Encoding preferred, Encoding *used)
{
    if (preferred == Encoding::Latin1 && fitsLatin1(text)) {
        if (used)
            *used = Encoding::Latin1;
        return text.toLatin1();
    }
    if (used)
        *used = Encoding::Utf8;
    QStringEncoder utf8(QStringConverter::Utf8, kUtf8Flags);
    return utf8.encode(text);
}

}  // namespace TextFileCodec
