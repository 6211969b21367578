/*
 * Cleans text in one pass over its UTF-16 units; displayHtml() escapes the cleaned result. The
 * characters tested are all single units, so surrogate pairs pass unchanged.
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
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString displayText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isBidiControl(qc))
            continue;
        // Tested before isControlOrBreak(), which also matches a tab and would turn it into
        // U+FFFD.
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
