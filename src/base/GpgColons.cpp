/*
 * Splits a listing into records and undoes the escapes of a single field. The order matters: a
 * field is unescaped only after the split, since an escaped colon turned back earlier would count
 * as a separator.
 */
#include "base/GpgColons.h"

namespace GpgColons {

QList<QList<QByteArray>> records(const QByteArray &listing, const QByteArray &type)
{
    QList<QList<QByteArray>> found;
    for (const QByteArray &line : listing.split('\n')) {
        QList<QByteArray> fields = line.split(':');
        if (fields.first() == type)
            found.append(std::move(fields));
    }
    return found;
}

QByteArray unescaped(const QByteArray &field)
{
    static const QByteArray letters = "nrtvbf0";
    // Runs parallel to letters, index by index; the explicit length keeps the final NUL in the
    // array.
    static const QByteArray controls("\n\r\t\v\b\f\0", 7);
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) != '\\' || i + 1 >= field.size()) {
            out.append(field.at(i));
            continue;
        }
        const char next = field.at(i + 1);
        bool hex = false;
        // Both digits must be present: "\x3a" yields 0x3A, and i moves 3 here plus 1 in the loop.
        const int byte = next == 'x' && i + 3 < field.size() ? field.mid(i + 2, 2).toInt(&hex, 16) : 0;
        if (hex) {
            out.append(char(byte));
            i += 3;
        } else if (letters.contains(next)) {
            out.append(controls.at(letters.indexOf(next)));
            ++i;
        } else {
            out.append(next);
            ++i;
        }
    }
    return out;
}

}  // namespace GpgColons
