/*
 * Splits the typed text into words once, each with a matcher for any letter case and, when it is
 * hexadecimal, its capital form; matches() hands ready strings to the template in the header as
 * callables.
 */
#include "keys/table/KeyFilter.h"

#include <QRegularExpression>

namespace {

// The text in capital letters when it is made of hexadecimal digits alone; empty otherwise.
QString hexDigits(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return QString();
    return text.toUpper();
}

}  // namespace

KeyFilter::KeyFilter(const QString &typed)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = typed.split(space, Qt::SkipEmptyParts);
    for (const QString &word : words)
        mWords.append(Word{QStringMatcher(word, Qt::CaseInsensitive), hexDigits(word)});
    // "0xB052 DD6F" is joined to "0xB052DD6F" and cut to "B052DD6F"; the prefix goes first, as its
    // x would make hexDigits() give an empty text.
    QString compact = words.join(QString());
    if (compact.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        compact.remove(0, 2);
    mCompactHex = hexDigits(compact);
}

bool KeyFilter::matches(const QString &name, const QString &email, const QString &id, const QString &fpr,
                        const QString &otherUserIds, const QString &subkeyIds) const
{
    return matchesFields([&] { return name; }, [&] { return email; }, [&] { return id; }, [&] { return fpr; },
                         [&] { return otherUserIds; }, [&] { return subkeyIds; });
}
