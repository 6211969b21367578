/*
 * Prepares text written by others for the screen, in two separate stages. userIdText turns raw
 * bytes into characters, taking valid UTF-8 runs whole and stray bytes one by one; displayText
 * then filters the characters. displayTextChanges applies the same two predicates as displayText
 * without building a string, so a character class added to one must be added to the other.
 */
#include "base/DisplayText.h"

bool isBidiControl(QChar qc)
{
    const char16_t c = qc.unicode();
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

namespace {

bool isControlOrBreak(char16_t c)
{
    // Surrogates lie outside these ranges and the bidirectional ones, so testing one UTF-16 unit
    // at a time leaves characters beyond U+FFFF whole.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// The length of the valid UTF-8 sequence at the start of TEXT (at most LEFT bytes), or 0 when
// none starts there: no overlong form, no surrogate, nothing beyond U+10FFFF.
int utf8SequenceLength(const unsigned char *text, qsizetype left)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (text[i] & 0x3F);
    }
    // The smallest code allowed for the length catches overlong forms: C0 AF decodes to 0x2F,
    // below 0x80, and gives 0.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

bool displayTextChanges(const QString &text)
{
    for (const QChar c : text)
        if (isControlOrBreak(c.unicode()) || isBidiControl(c))
            return true;
    return false;
}

QString userIdText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype valid = at;
        int length = 0;
        while (valid < bytes.size() && (length = utf8SequenceLength(data + valid, bytes.size() - valid)) > 0)
            valid += length;
        text.append(QString::fromUtf8(bytes.constData() + at, valid - at));
        // In "Ren\xE9" the run ends after "Ren": E9 announces three bytes, but one is left. It is
        // appended as U+00E9, and stepping past it makes every round advance.
        if (valid < bytes.size())
            text.append(QChar(char16_t(data[valid++])));
        at = valid;
    }
    return text;
}

QString displayText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isBidiControl(qc))
            continue;
        // Tested before isControlOrBreak, which also matches a tab and would turn it into U+FFFD.
        if (c == u'\t')
            shown.append(QLatin1Char(' '));
        else if (isControlOrBreak(c))
            shown.append(QChar::ReplacementCharacter);
        else
            shown.append(qc);
    }
    return shown;
}

QString displayHtml(const QString &text) { return displayText(text).toHtmlEscaped(); }
