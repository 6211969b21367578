#include "mime/MailText.h"

#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes that name no charset: UTF-8 when they are valid UTF-8, Latin-1 otherwise.
QString fromUnlabelled(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// `bytes` in the charset named `charset`; nothing when Qt knows no such charset.
std::optional<QString> fromCharset(const QByteArray &charset, const QByteArray &bytes)
{
    if (charset.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(bytes));
}

// The bytes a header parser's string stands for: one byte per character as the parser reads
// headers (Latin-1), or UTF-8 when a caller has already read characters beyond Latin-1.
QByteArray bytesOf(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xff)
            return text.toUtf8();
    return text.toLatin1();
}

// One RFC 2047 encoded word found in a header value.
struct EncodedWord {
    qsizetype end = 0;   // the index just past its "?="
    QByteArray charset;  // without a "*language"
    QByteArray bytes;    // its decoded bytes
};

// Q encoding: "_" is a space, "=XY" a byte; nothing when an "=" lacks its two hex digits.
std::optional<QByteArray> decodeQ(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text.at(i + 1));
            const int low = hexValue(text.at(i + 2));
            if (high < 0 || low < 0)
                return std::nullopt;
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The encoded word that starts at `start` (at its "=?"), or nothing when none starts there.
// Neither its charset nor its encoded text holds white space or a "?", so each scan stops at
// the first of them and the words of a long value are read in one pass.
std::optional<EncodedWord> encodedWordAt(const QByteArray &value, qsizetype start)
{
    auto scanToQuestionMark = [&value](qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < value.size(); ++i) {
            if (value.at(i) == '?')
                return i;
            if (isSpace(value.at(i)))
                return -1;
        }
        return -1;
    };
    const qsizetype charsetEnd = scanToQuestionMark(start + 2);
    if (charsetEnd < 0 || charsetEnd + 2 >= value.size() || value.at(charsetEnd + 2) != '?')
        return std::nullopt;
    QByteArray charset = value.mid(start + 2, charsetEnd - start - 2);
    const char encoding = value.at(charsetEnd + 1);
    const qsizetype textStart = charsetEnd + 3;
    const qsizetype textEnd = scanToQuestionMark(textStart);
    if (textEnd < 0 || textEnd + 1 >= value.size() || value.at(textEnd + 1) != '=')
        return std::nullopt;
    const QByteArray text = value.mid(textStart, textEnd - textStart);
    const qsizetype language = charset.indexOf('*');
    if (language >= 0)
        charset.truncate(language);

    EncodedWord word;
    word.end = textEnd + 2;
    word.charset = charset.toLower();
    if (encoding == 'B' || encoding == 'b') {
        auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        word.bytes = decoded.decoded;
    } else if (encoding == 'Q' || encoding == 'q') {
        const std::optional<QByteArray> decoded = decodeQ(text);
        if (!decoded)
            return std::nullopt;
        word.bytes = *decoded;
    } else {
        return std::nullopt;
    }
    if (!fromCharset(word.charset, QByteArray()))
        return std::nullopt;
    return word;
}

// Percent-decoding of an RFC 2231 segment; a "%" without two hex digits stays as written.
QByteArray percentDecoded(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text.at(i + 1));
            const int low = hexValue(text.at(i + 2));
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

namespace MailText {

QString decodeEncodedWords(const QByteArray &value)
{
    QString result;
    // The bytes of the run of adjacent encoded words of one charset not yet decoded.
    QByteArray pendingCharset;
    QByteArray pendingBytes;
    auto flush = [&] {
        if (!pendingCharset.isEmpty())
            result += fromCharset(pendingCharset, pendingBytes).value_or(QString());
        pendingCharset.clear();
        pendingBytes.clear();
    };

    qsizetype plainStart = 0;  // the start of text not yet written
    bool afterWord = false;    // whether the text from plainStart follows an encoded word
    qsizetype pos = 0;
    while (pos < value.size()) {
        const qsizetype start = value.indexOf("=?", pos);
        if (start < 0)
            break;
        const std::optional<EncodedWord> word = encodedWordAt(value, start);
        if (!word) {
            pos = start + 1;
            continue;
        }
        const QByteArray between = value.mid(plainStart, start - plainStart);
        bool onlySpace = true;
        for (const char c : between)
            onlySpace = onlySpace && isSpace(c);
        if (afterWord && onlySpace && word->charset == pendingCharset) {
            pendingBytes += word->bytes;
        } else {
            flush();
            if (!(afterWord && onlySpace))
                result += fromUnlabelled(between);
            pendingCharset = word->charset;
            pendingBytes = word->bytes;
        }
        afterWord = true;
        plainStart = pos = word->end;
    }
    flush();
    result += fromUnlabelled(value.mid(plainStart));
    return result;
}

QString parameterValue(const QHash<QString, QString> &params, const QString &name)
{
    const QString extendedKey = name + QLatin1Char('*');
    QList<QPair<QByteArray, bool>> segments;  // raw bytes, and whether percent-encoded
    if (params.contains(extendedKey)) {
        segments.append({bytesOf(params.value(extendedKey)), true});
    } else {
        for (int i = 0; i < maxContinuations; ++i) {
            const QString key = name + QLatin1Char('*') + QString::number(i);
            if (params.contains(key + QLatin1Char('*')))
                segments.append({bytesOf(params.value(key + QLatin1Char('*'))), true});
            else if (params.contains(key))
                segments.append({bytesOf(params.value(key)), false});
            else
                break;
        }
    }
    if (segments.isEmpty())
        return decodeEncodedWords(bytesOf(params.value(name)));

    QByteArray charset;
    if (segments.first().second) {
        QByteArray &first = segments.first().first;
        const qsizetype charsetEnd = first.indexOf('\'');
        const qsizetype languageEnd = charsetEnd < 0 ? -1 : first.indexOf('\'', charsetEnd + 1);
        if (languageEnd >= 0) {
            charset = first.left(charsetEnd);
            first.remove(0, languageEnd + 1);
        }
    }
    QByteArray bytes;
    for (const auto &[segment, encoded] : segments)
        bytes += encoded ? percentDecoded(segment) : segment;
    return fromCharset(charset, bytes).value_or(fromUnlabelled(bytes));
}

QString unflow(const QString &text, bool delSp)
{
    QStringList out;
    QString paragraph;  // the text of the paragraph being joined, without its quote marks
    int paragraphDepth = 0;
    bool open = false;  // whether `paragraph` ended in a soft break and waits for its next line
    auto write = [&](int depth, const QString &content) {
        QString line(depth, QLatin1Char('>'));
        if (depth > 0 && !content.isEmpty())
            line += QLatin1Char(' ');
        out.append(line + content);
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        int depth = 0;
        while (depth < line.size() && line.at(depth) == QLatin1Char('>'))
            ++depth;
        QString content = line.mid(depth);
        if (content.startsWith(QLatin1Char(' ')))
            content.remove(0, 1);
        const bool signature = content == QLatin1String("-- ");

        if (open && (depth != paragraphDepth || signature)) {
            // The soft break has no line to continue it: the line stays as written.
            write(paragraphDepth, paragraph);
            open = false;
        }
        if (signature) {
            write(depth, content);
            continue;
        }
        const bool soft = content.endsWith(QLatin1Char(' '));
        if (!open) {
            paragraph.clear();
            paragraphDepth = depth;
        } else if (delSp) {
            paragraph.chop(1);  // the space before a joined soft break
        }
        if (soft) {
            // Kept with its space until the next line shows the break is really soft.
            paragraph += content;
            open = true;
            continue;
        }
        paragraph += content;
        write(depth, paragraph);
        open = false;
    }
    if (open)
        write(paragraphDepth, paragraph);
    return out.join(QLatin1Char('\n'));
}

}  // namespace MailText
