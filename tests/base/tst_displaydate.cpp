// Displayed dates: short in tables, long in details, four-digit years in date edits, all in the
// locale of the user interface; the interface language picks that locale.
#include <QtTest>

#include <cstdlib>

#include "base/DisplayDate.h"

namespace {

// The times below are given in UTC; dates are shown in local time.
const bool utc = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// 20 December 2028, 10:30:00 UTC.
const qint64 dec20 = 1860921000;

}  // namespace

class TestDisplayDate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(utc); }

    void dates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("edit");
        QTest::newRow("English") << english << dec20 << "12/20/28" << "Wednesday, December 20, 2028"
                                 << "M/d/yyyy";
        QTest::newRow("German") << german << dec20 << "20.12.28" << "Mittwoch, 20. Dezember 2028"
                                << "dd.MM.yyyy";
        QTest::newRow("English, first second") << english << qint64(0) << "1/1/70"
                                               << "Thursday, January 1, 1970" << "M/d/yyyy";
        QTest::newRow("German, last second of a year")
            << german << qint64(1609459199) << "31.12.20" << "Donnerstag, 31. Dezember 2020"
            << "dd.MM.yyyy";
    }

    void dates()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, seconds);
        QFETCH(QString, table);
        QFETCH(QString, detail);
        QFETCH(QString, edit);
        QCOMPARE(DisplayDate::tableDate(seconds, locale), table);
        QCOMPARE(DisplayDate::detailDate(seconds, locale), detail);
        QCOMPARE(DisplayDate::editFormat(locale), edit);
        // The moment keeps its time of day and reads the same date.
        QVERIFY(DisplayDate::detailDateTime(seconds, locale).contains(detail.section(',', -1).trimmed()));
        // Without a locale, the default locale of the process decides.
        const QLocale before;
        QLocale::setDefault(locale);
        QCOMPARE(DisplayDate::tableDate(seconds), table);
        QCOMPARE(DisplayDate::detailDate(seconds), detail);
        QLocale::setDefault(before);
    }

    void languageChoosesLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("German") << "de" << "de_DE";
        QTest::newRow("German of Austria") << "de_AT" << "de_AT";
        QTest::newRow("English") << "en" << "en_US";
        QTest::newRow("empty: system") << "" << QLocale::system().name();
        QTest::newRow("unknown: system") << "xx" << QLocale::system().name();
    }

    void languageChoosesLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QCOMPARE(DisplayDate::localeOf(language).name(), name);
        const QLocale before;
        DisplayDate::setDisplayLanguage(language);
        QCOMPARE(QLocale().name(), name);
        QLocale::setDefault(before);
    }
};

QTEST_GUILESS_MAIN(TestDisplayDate)
#include "tst_displaydate.moc"
