// Which keys the filter line keeps, as a table of typed texts against the fields of one key.
#include <QtTest>

#include "keys/table/KeyFilter.h"

namespace {
const QString kName = "Alice Example";
const QString kEmail = "alice@example.org";
const QString kId = "A394A23E4665A190";
const QString kFpr = "B052DD6FCC913EFC7E59F334A394A23E4665A190";
// Two more user ids and one subkey, as the key cache holds them (GpgKey).
const QString kOthers = "Alice at Work <alice@work.example>\nA. Example (old) <a@old.example>";
const QString kSubkeys = "E4ED34DB1522A1B58517E06EAE3473D5E725A504";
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
        QTest::newRow("one word matches nothing") << "alice bob" << false;
        QTest::newRow("key id") << "a394a23e4665a190" << true;
        QTest::newRow("short key id") << "4665A190" << true;
        QTest::newRow("key id with 0x") << "0x4665A190" << true;
        QTest::newRow("fingerprint in groups") << "B052 DD6F CC91 3EFC 7E59  F334 A394 A23E 4665 A190" << true;
        QTest::newRow("fingerprint across a group") << "6FCC 913E" << true;
        QTest::newRow("spaced in the middle of a group") << "B0 52DD" << true;
        QTest::newRow("wrong fingerprint") << "B052 DD6F CC92" << false;
        QTest::newRow("other name") << "bob" << false;
        QTest::newRow("leading and trailing space") << "  alice  " << true;
        QTest::newRow("another user id's e-mail") << "alice@work" << true;
        QTest::newRow("another user id's comment") << "(old)" << true;
        QTest::newRow("the third user id whole") << "A. Example (old) <a@old.example>" << true;
        QTest::newRow("words from two user ids") << "work old.example" << true;
        QTest::newRow("no user id holds it") << "alice@home" << false;
        QTest::newRow("not across two user ids") << "example>A." << false;
        QTest::newRow("subkey id") << "ae3473d5e725a504" << true;
        QTest::newRow("subkey id with 0x") << "0xAE3473D5E725A504" << true;
        QTest::newRow("subkey fingerprint in groups") << "E4ED 34DB 1522 A1B5 8517  E06E AE34 73D5 E725 A504"
                                                      << true;
        QTest::newRow("subkey and a name") << "E725A504 alice" << true;
        QTest::newRow("not across key and subkey") << "A190E4ED" << false;
    }
    void matches()
    {
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        const KeyFilter filter(typed);
        QCOMPARE(filter.matches(kName, kEmail, kId, kFpr, kOthers, kSubkeys), kept);
        QCOMPARE(filter.keepsAll(), typed.trimmed().isEmpty());
    }

    // A key without user id or e-mail is found by its id alone.
    void emptyFields()
    {
        QVERIFY(KeyFilter("a190").matches(QString(), QString(), kId, kFpr));
        QVERIFY(!KeyFilter("alice").matches(QString(), QString(), kId, kFpr));
        QVERIFY(KeyFilter().matches(QString(), QString(), QString(), QString()));
        QVERIFY(!KeyFilter("work").matches(kName, kEmail, kId, kFpr));
        QVERIFY(!KeyFilter("E725A504").matches(kName, kEmail, kId, kFpr));
    }
};

// Nothing here needs widgets or an event loop, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestKeyFilter)
#include "tst_keyfilter.moc"
