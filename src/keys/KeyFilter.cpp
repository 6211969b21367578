/*
 * Splits the typed text into words once, then tests a key's four fields against them, ignoring
 * case.
 */
#include "keys/KeyFilter.h"

#include <QRegularExpression>

KeyFilter::KeyFilter(const QString &typed)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    mWords = typed.split(space, Qt::SkipEmptyParts);
    mCompact = mWords.join(QString());
    if (mCompact.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        mCompact.remove(0, 2);
}

bool KeyFilter::matches(const QString &name, const QString &email, const QString &id, const QString &fpr) const
{
    if (mWords.isEmpty())
        return true;
    // Typing just "0x" leaves mCompact empty, and an empty string is contained in every id, so it
    // must not be looked up.
    if (!mCompact.isEmpty()
        && (id.contains(mCompact, Qt::CaseInsensitive) || fpr.contains(mCompact, Qt::CaseInsensitive)))
        return true;
    // Each word may be found in a different field.
    for (const QString &word : mWords)
        if (!name.contains(word, Qt::CaseInsensitive) && !email.contains(word, Qt::CaseInsensitive)
            && !id.contains(word, Qt::CaseInsensitive) && !fpr.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}
