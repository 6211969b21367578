// Which keys the filter line keeps, as a table of typed texts against the fields of one key.
#include <QtTest>

#include "keys/KeyFilter.h"

namespace {
const QString kName = "Alice Example";
const QString kEmail = "alice@example.org";
// The id is the last 16 digits of the fingerprint below, and 4665A190 the last 8, so a typed id
// can be found in either field.
const QString kId = "A394A23E4665A190";
const QString kFpr = "B052DD6FCC913EFC7E59F334A394A23E4665A190";
}  // namespace

class TestKeyFilter : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("white space") << " \t " << true;
        QTest::newRow("name") << "Alice Example" << true;
        QTest::newRow("name, other case") << "aLICE exAMPLE" << true;
        QTest::newRow("part of the name") << "xamp" << true;
        QTest::newRow("e-mail") << "alice@example.org" << true;
        QTest::newRow("part of the e-mail") << "@EXAMPLE" << true;
        QTest::newRow("words from name and e-mail") << "example org" << true;
        // Every typed word has to be found: "alice" is in the name, but "bob" is in no field, so
        // the key is dropped.
        QTest::newRow("one word matches nothing") << "alice bob" << false;
        QTest::newRow("key id") << "a394a23e4665a190" << true;
        QTest::newRow("short key id") << "4665A190" << true;
        QTest::newRow("key id with 0x") << "0x4665A190" << true;
        QTest::newRow("fingerprint in groups") << "B052 DD6F CC91 3EFC 7E59  F334 A394 A23E 4665 A190" << true;
        QTest::newRow("fingerprint across a group") << "6FCC 913E" << true;
        // The gap does not fall between groups of four, so the digits have to be found in the
        // unbroken fingerprint, not group by group.
        QTest::newRow("spaced in the middle of a group") << "B0 52DD" << true;
        QTest::newRow("wrong fingerprint") << "B052 DD6F CC92" << false;
        QTest::newRow("other name") << "bob" << false;
        QTest::newRow("leading and trailing space") << "  alice  " << true;
    }
    void matches()
    {
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        const KeyFilter filter(typed);
        QCOMPARE(filter.matches(kName, kEmail, kId, kFpr), kept);
        // keepsAll() has to agree with the text being blank: " \t " trims to nothing and sets it,
        // "  alice  " does not.
        QCOMPARE(filter.keepsAll(), typed.trimmed().isEmpty());
    }

    // A key without user id or e-mail is found by its id alone.
    void emptyFields()
    {
        QVERIFY(KeyFilter("a190").matches(QString(), QString(), kId, kFpr));
        QVERIFY(!KeyFilter("alice").matches(QString(), QString(), kId, kFpr));
        // A filter made without any text keeps even a key whose four fields are all null.
        QVERIFY(KeyFilter().matches(QString(), QString(), QString(), QString()));
    }
};

// Nothing here needs widgets or an event loop, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestKeyFilter)
#include "tst_keyfilter.moc"
