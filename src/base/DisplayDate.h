#pragma once

#include <QLocale>
#include <QString>

// Dates as the user reads them. Every window that shows a date takes it from here, so that a
// table, a details dialog and a date edit agree, and all follow the locale of the user
// interface: QLocale(), which start-up sets from the language setting (setDisplayLanguage), so a
// German interface shows German dates even on an English system.
//
// Times are seconds since 1970-01-01 UTC and are shown in local time. Only displayed dates come
// from here; dates written to files or handed to gpg keep their fixed machine formats.
namespace DisplayDate {

// Short date for a table cell: "12/20/28" in English (United States), "20.12.28" in German.
QString tableDate(qint64 seconds, const QLocale &locale = QLocale());

// Long date for a details dialog: "Wednesday, December 20, 2028" in English (United States),
// "Mittwoch, 20. Dezember 2028" in German.
QString detailDate(qint64 seconds, const QLocale &locale = QLocale());

// Long date with the time of day, for a moment such as a signature's.
QString detailDateTime(qint64 seconds, const QLocale &locale = QLocale());

// Display format for a date edit: the locale's short date with a four-digit year, since a
// chosen expiry date many years ahead must not be read as a two-digit year ("12/31/2030",
// "31.12.2030").
QString editFormat(const QLocale &locale = QLocale());

// The locale of a language code as the settings hold it ("de", "pt_BR", "en"); an empty or
// unknown code gives the system locale.
QLocale localeOf(const QString &language);

// Makes localeOf(language) the default locale of the process, so that QLocale() and every
// widget created afterwards format dates in the interface's language.
void setDisplayLanguage(const QString &language);

}  // namespace DisplayDate
