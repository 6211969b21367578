/*
 * Formats epoch seconds as local dates through QLocale and chooses that locale from a language
 * code. The locale parameters default to QLocale(), so setDisplayLanguage() has to run before text
 * is formatted for it to take effect.
 */
#include "base/DisplayDate.h"

#include <QDateTime>

namespace DisplayDate {

QString tableDate(qint64 seconds, const QLocale &locale)
{
    return locale.toString(QDateTime::fromSecsSinceEpoch(seconds).date(), QLocale::ShortFormat);
}

QString detailDate(qint64 seconds, const QLocale &locale)
{
    return locale.toString(QDateTime::fromSecsSinceEpoch(seconds).date(), QLocale::LongFormat);
}

QString detailDateTime(qint64 seconds, const QLocale &locale)
{
    return locale.toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::LongFormat);
}

QString editFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A format that has "yyyy" already stays as it is, since replacing each "yy" in it would give
    // eight letters; "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QLocale localeOf(const QString &language)
{
    if (language.isEmpty())
        return QLocale::system();
    const QLocale locale(language);
    // QLocale falls back to "C" for a code it does not know; the system's dates read better.
    if (locale.language() == QLocale::C)
        return QLocale::system();
    return locale;
}

void setDisplayLanguage(const QString &language)
{
    QLocale::setDefault(localeOf(language));
}

}  // namespace DisplayDate
