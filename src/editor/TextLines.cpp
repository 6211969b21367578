/*
 * Counts lines in one pass over the UTF-16 units, adding one at each break and one at the end for
 * an unbroken tail: "a\r\nb" gives 2, "a\r\n" gives 1.
 */
#include "editor/TextLines.h"

qsizetype TextLines::count(const QString &text)
{
    qsizetype lines = 0;
    bool open = false;  // text follows the last line break
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (chars[i].unicode()) {
        case '\r':
            // Steps onto the LF of a CR LF pair, so that the loop does not count it again.
            if (i + 1 < size && chars[i + 1] == QLatin1Char('\n'))
                ++i;
            Q_FALLTHROUGH();
        case '\n':
        case 0x2028:  // QChar::LineSeparator
        case 0x2029:  // QChar::ParagraphSeparator
        case 0xfdd0:  // QTextBeginningOfFrame
        case 0xfdd1:  // QTextEndOfFrame
            ++lines;
            open = false;
            break;
        default:
            open = true;
            break;
        }
    }
    return lines + (open ? 1 : 0);
}
