// What a refresh reports as changed on a key, the upload's form body and the reply shown,
// without a window or an engine.
#include <QtTest>

#include "HkpTestServer.h"
#include "base/DisplayDate.h"
#include "keys/care/KeyChanges.h"
#include "keys/server/KeyServerUpload.h"

namespace {

GpgKeyState aliceKey()
{
    GpgKeyState state;
    state.found = true;
    state.fpr = "B052DD6FCC913EFC7E59F334A394A23E4665A190";
    state.keyId = "A394A23E4665A190";
    GpgUserIdState uid;
    uid.uid = "Alice Example <alice@example.org>";
    state.uids << uid;
    state.subkeys << GpgSubkeyState{"AE3473D5E725A504", 0, false};
    return state;
}

const QString alice = "Alice Example <alice@example.org>";

}  // namespace

class TestKeyChanges : public QObject
{
    Q_OBJECT

private slots:
    void changes_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("lines");
        const long long expiry = 2020939200;  // 2034-01-15
        const QString date = DisplayDate::detailDate(expiry);
        QTest::newRow("nothing") << 0 << QStringList();
        QTest::newRow("new user id") << 1 << QStringList{alice + ": new user ID Alice Second <a2@example.org>"};
        QTest::newRow("revoked") << 2 << QStringList{alice + ": the key has been revoked"};
        QTest::newRow("user id revoked") << 3 << QStringList{alice + ": user ID " + alice + " revoked"};
        QTest::newRow("two certifications") << 4 << QStringList{alice + ": 2 new certification(s)"};
        QTest::newRow("expiry") << 5 << QStringList{alice + ": expires " + date + " instead of never"};
        QTest::newRow("subkey expiry")
            << 6 << QStringList{alice + ": subkey AE3473D5E725A504 expires " + date + " instead of never"};
        QTest::newRow("new user id and revoked")
            << 7 << QStringList{alice + ": the key has been revoked", alice + ": new user ID Alice Second <a2@example.org>"};
    }

    void changes()
    {
        QFETCH(int, change);
        QFETCH(QStringList, lines);
        const GpgKeyState before = aliceKey();
        GpgKeyState after = before;
        GpgUserIdState second;
        second.uid = "Alice Second <a2@example.org>";
        switch (change) {
        case 1:
            after.uids << second;
            break;
        case 2:
            after.revoked = true;
            break;
        case 3:
            after.uids.first().revoked = true;
            break;
        case 4:
            after.uids.first().certifiers = QStringList{"34A4A48998FC9387", "6D8BC31B6667FEFA"};
            break;
        case 5:
            after.expires = 2020939200;
            break;
        case 6:
            after.subkeys.first().expires = 2020939200;
            break;
        case 7:
            after.uids << second;
            after.revoked = true;
            break;
        default:
            break;
        }
        QCOMPARE(keyChanges(before, after), lines);
    }

    void keyNotFound()
    {
        GpgKeyState after = aliceKey();
        after.revoked = true;
        QVERIFY(keyChanges(GpgKeyState(), after).isEmpty());
    }

    // A user id is shown cleaned: its line breaks make no lines of their own.
    void userIdCleaned()
    {
        GpgKeyState after = aliceKey();
        GpgUserIdState odd;
        odd.uid = "Evil\nAlice Example: the key has been revoked";
        after.uids << odd;
        const QStringList lines = keyChanges(aliceKey(), after);
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().contains('\n'));
    }

    // '+' in the armour travels percent-encoded and comes back as sent when a server reads
    // the form ('+' as a blank, then percent-decoding).
    void formBody()
    {
        const QByteArray armour = "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQ+/a=b&c%d e\n=AB+C\n"
                                  "-----END PGP PUBLIC KEY BLOCK-----\n";
        const QByteArray body = KeyServerUpload::formBody(armour);
        QVERIFY(body.startsWith("keytext="));
        QVERIFY(!body.mid(8).contains('+'));
        QVERIFY(!body.mid(8).contains('&'));
        QVERIFY(body.contains("%2B"));
        QCOMPARE(HkpTestServer::formValue(body, "keytext"), armour);
        // A form that left '+' bare arrives broken: the reason for the encoding.
        QVERIFY(HkpTestServer::formValue("keytext=a+b", "keytext") == "a b");
    }

    void shownReply()
    {
        QCOMPARE(KeyServerUpload::shownReply("Key(s) added\n\n  1 key\n"), QString("Key(s) added\n1 key"));
        QByteArray many;
        for (int i = 0; i < 100; ++i)
            many += "line " + QByteArray::number(i) + "\n";
        const QStringList shown = KeyServerUpload::shownReply(many).split('\n');
        QCOMPARE(shown.size(), KeyServerUpload::maxShownReplyLines + 1);
        QCOMPARE(shown.last(), QString("..."));
        QVERIFY(KeyServerUpload::shownReply(QByteArray(10000, 'x')).size() <= KeyServerUpload::maxShownReplyChars + 4);
        QVERIFY(!KeyServerUpload::shownReply("a\x1b[31mred").contains('\x1b'));
    }
};

QTEST_MAIN(TestKeyChanges)
#include "tst_keychanges.moc"
