// The Web Key Directory client: its URLs, the methods it asks and what ends a look-up, against
// a local HTTPS server behind a CONNECT proxy with a test CA; and the keyserver dialog's search
// for an address, whose directory key goes through the filter of key data from others.
#include <QtTest>

#include "base/MailAddress.h"
#include "ColonListing.h"
#include "Fixtures.h"
#include "KeyServerFixture.h"
#include "keys/server/WebKeyDirectory.h"
#include "OtherKeyring.h"
#include "WkdTestServer.h"

// Texts with a count are compared in their source form: the English forms come with the
// English translation, which these tests do not load.
namespace {

// Key data as a directory serves it: binary, as gpg exports it.
QByteArray binary(const TestAppDir &app, const QByteArray &armoured) { return app.gpg({"--dearmor"}, armoured); }

const QString bobAddress = "bob@example.org";

// The paths a directory serves the key of ADDRESS at, by method.
QUrl advanced(const QString &address) { return WebKeyDirectory::advancedUrl(MailAddress::parse(address)); }
QUrl direct(const QString &address) { return WebKeyDirectory::directUrl(MailAddress::parse(address)); }

// The request the server logs for URL, before its status.
QString logged(const QUrl &url)
{
    return QString("GET %1 %2").arg(url.host(), url.path() + "?" + url.query(QUrl::FullyEncoded));
}

// A look-up run to its end.
WebKeyLookup::Result lookUp(const QString &address)
{
    WebKeyLookup lookup(MailAddress::parse(address), 20000);
    QSignalSpy finished(&lookup, &WebKeyLookup::finished);
    lookup.start();
    if (!finished.wait(30000))
        return WebKeyLookup::Result();
    return lookup.result();
}


}  // namespace

class TestWebKeyDirectory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The draft's own example, and the parts of an address as the two methods use them: the
    // domain in lower case, the local part hashed in lower case but sent as written.
    void urls_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("advancedUrl");
        QTest::addColumn<QString>("directUrl");
        QTest::newRow("the draft's example")
            << "Joe.Doe@Example.ORG"
            << "https://openpgpkey.example.org/.well-known/openpgpkey/example.org/hu/"
               "iy9q119eutrkn8s1mk4r39qejnbu3n5q?l=Joe.Doe"
            << "https://example.org/.well-known/openpgpkey/hu/iy9q119eutrkn8s1mk4r39qejnbu3n5q?l=Joe.Doe";
        QTest::newRow("characters the query escapes")
            << "a+b=c@mail.example.net"
            << "https://openpgpkey.mail.example.net/.well-known/openpgpkey/mail.example.net/hu/"
               + WebKeyDirectory::hashedLocalPart("a+b=c") + "?l=a%2Bb%3Dc"
            << "https://mail.example.net/.well-known/openpgpkey/hu/" + WebKeyDirectory::hashedLocalPart("a+b=c")
                   + "?l=a%2Bb%3Dc";
    }

    void urls()
    {
        QFETCH(QString, address);
        QFETCH(QString, advancedUrl);
        QFETCH(QString, directUrl);
        QCOMPARE(advanced(address).toString(QUrl::FullyEncoded), advancedUrl);
        QCOMPARE(direct(address).toString(QUrl::FullyEncoded), directUrl);
    }

    // z-base-32 as the draft defines it: five bits a character, highest first.
    void zBase32_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << "yy";
        QTest::newRow("all bits") << QByteArray(5, '\xff') << "99999999";
        QTest::newRow("SHA-1 of joe.doe")
            << QCryptographicHash::hash("joe.doe", QCryptographicHash::Sha1) << "iy9q119eutrkn8s1mk4r39qejnbu3n5q";
    }

    void zBase32()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoded);
        QCOMPARE(WebKeyDirectory::zBase32(bytes), encoded);
    }

    // Which method is asked, and what ends a look-up. The direct method is asked only when the
    // advanced host does not exist; a 404, a refused certificate or a failing proxy there end
    // the look-up. %A and %D in the log stand for the two URLs.
    void lookup_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<QStringList>("rogue");
        QTest::addColumn<QStringList>("badGateway");
        QTest::addColumn<bool>("onAdvanced");  // the key lies on the advanced host, else on the domain
        QTest::addColumn<qint64>("size");      // the key data sent: 0 for bob's key, else filler
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("failure");  // what the failure text contains
        QTest::addColumn<QStringList>("log");
        const QStringList both{"openpgpkey.example.org", "example.org"};
        const int found = int(WebKeyLookup::Outcome::Found), failed = int(WebKeyLookup::Outcome::Failed),
                  notFound = int(WebKeyLookup::Outcome::NotFound);
        const int adv = int(WebKeyLookup::Method::Advanced), dir = int(WebKeyLookup::Method::Direct);
        QTest::newRow("advanced found") << both << QStringList() << QStringList() << true << qint64(0) << found
                                        << adv << "" << QStringList{"%A 200"};
        QTest::newRow("advanced absent, direct found")
            << QStringList{"example.org"} << QStringList() << QStringList() << false << qint64(0) << found << dir
            << "" << QStringList{"%D 200"};
        QTest::newRow("advanced answers 404: the direct method is not asked")
            << both << QStringList() << QStringList() << false << qint64(0) << notFound << adv << ""
            << QStringList{"%A 404"};
        QTest::newRow("neither host exists")
            << QStringList() << QStringList() << QStringList() << false << qint64(0) << failed << dir
            << "The server's host was not found." << QStringList();
        QTest::newRow("a certificate the test CA did not sign")
            << QStringList{"example.org"} << QStringList{"openpgpkey.example.org"} << QStringList() << false
            << qint64(0) << failed << adv << "TLS certificate may have been rejected: " << QStringList();
        QTest::newRow("the proxy fails the advanced host")
            << QStringList{"example.org"} << QStringList() << QStringList{"openpgpkey.example.org"} << false
            << qint64(0) << failed << adv << "" << QStringList();
        QTest::newRow("a reply over 16 MiB")
            << both << QStringList() << QStringList() << true << qint64(KeyServerImportDialog::maxReplyBytes + 1024 * 1024)
            << failed << adv << "The Web Key Directory's reply is larger than 16 MiB; it was stopped."
            << QStringList();
    }

    void lookup()
    {
        QFETCH(QStringList, hosts);
        QFETCH(QStringList, rogue);
        QFETCH(QStringList, badGateway);
        QFETCH(bool, onAdvanced);
        QFETCH(qint64, size);
        QFETCH(int, outcome);
        QFETCH(int, method);
        QFETCH(QString, failure);
        QFETCH(QStringList, log);
        TestAppDir app;
        WkdTestServer server(hosts, rogue, badGateway);
        QVERIFY(server.isReady());
        const QByteArray key = size > 0 ? QByteArray(size, 'x') : binary(app, TestAppDir::fixture("bob.pub.asc"));
        server.put(onAdvanced ? advanced(bobAddress) : direct(bobAddress), key);

        const WebKeyLookup::Result result = lookUp(bobAddress);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(int(result.method), method);
        QCOMPARE(result.url, method == int(WebKeyLookup::Method::Advanced) ? advanced(bobAddress) : direct(bobAddress));
        if (outcome == int(WebKeyLookup::Outcome::Found))
            QCOMPARE(result.keyData, key);
        else
            QVERIFY(result.keyData.isEmpty());
        QVERIFY2(result.failure.contains(failure), qPrintable(result.failure));
        if (outcome == int(WebKeyLookup::Outcome::Failed))
            QVERIFY(!result.failure.isEmpty());
        if (!rogue.isEmpty()) {
            // The TLS library's own reason follows.
            QVERIFY2(result.failure.size() > failure.size() + 10, qPrintable(result.failure));
        }
        QStringList expected;
        for (QString line : log)
            expected << line.replace("%A", logged(advanced(bobAddress))).replace("%D", logged(direct(bobAddress)));
        QTest::qWait(100);
        // A reply that was stopped may be logged or not, as the server got to it.
        if (size == 0)
            QCOMPARE(server.requests(), expected);
    }

    // A search for an address lists the key the address's directory has, first and marked as
    // the domain's; a key of another address in the same reply is left out and said so.
    // Imported, it is the key as the directory sent it, and the report says where it came from.
    void searchListsTheDirectorysKey()
    {
        KeyServerFixture d;
        d.server.addKey(TestAppDir::fixture("carol.pub.asc"));  // the keyserver knows no bob
        WkdTestServer server({"openpgpkey.example.org"});
        QVERIFY(server.isReady());
        server.put(advanced(bobAddress), binary(d.app, TestAppDir::fixture("two-keys.pub.asc")));  // bob and alice
        d.searchUntilIdle(bobAddress);
        QCOMPARE(server.requests(), QStringList{logged(advanced(bobAddress)) + " 200"});
        QCOMPARE(d.table()->rowCount(), 1);
        QCOMPARE(d.cell(0, 0), QString(Fixtures::bobUid));
        QCOMPARE(d.cell(0, 2), QString(Fixtures::bobId));
        QCOMPARE(d.cell(0, 3), QString("Web Key Directory of example.org"));
        QCOMPARE(d.message()->text(),
                 QString("No keys found containing the search string!\n"
                         "The Web Key Directory of example.org has 1 key(s) for bob@example.org, listed first. "
                         "1 other key(s) of its reply, without a valid user id of that address, were left out."));
        QVERIFY(!d.messageIsError());

        ImportReport report;
        d.importFirstRow(&report);
        QVERIFY(report.seen);
        QCOMPARE(report.fprs, QStringList{Fixtures::bobFpr});
        QCOMPARE(report.origin, QString("Fetched from the Web Key Directory of example.org, for bob@example.org."));
        QCOMPARE(ColonListing::primaryFingerprints(d.app), QStringList{Fixtures::bobFpr});
        QCOMPARE(d.server.requests().size(), 1);  // the search only: nothing fetched again
    }

    // The filter of key data from others: only a key with a valid user id of exactly the
    // address is listed, and only with the user ids of that address; a key whose only user id
    // of the address is revoked is refused.
    void onlyValidUserIdsOfTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listed");
        QTest::newRow("a user id of the address, among others") << "one@example.org" << true;
        QTest::newRow("the address in another case") << "Three@Example.org" << true;
        QTest::newRow("the only user id of the address is revoked") << "two@example.org" << false;
        QTest::newRow("an address the key does not have") << "four@example.org" << false;
    }

    void onlyValidUserIdsOfTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, listed);
        KeyServerFixture d;
        // Three's key with its second user id revoked, as its owner would publish it.
        OtherKeyring owner(d.app, "own");
        const QByteArray published = threeWithSecondUidRevoked(owner);
        QVERIFY(!published.isEmpty());
        WkdTestServer server({"openpgpkey.example.org"});
        QVERIFY(server.isReady());
        server.put(advanced(address), published);
        d.searchUntilIdle(address);
        QCOMPARE(server.requests().size(), 1);
        if (!listed) {
            QCOMPARE(d.table()->rowCount(), 0);
            QVERIFY2(d.message()->text().endsWith(
                         "The Web Key Directory of example.org sent no key with a valid user id "
                         + address + "; nothing of it is listed."),
                     qPrintable(d.message()->text()));
            QVERIFY(d.messageIsError());
            return;
        }
        QCOMPARE(d.table()->rowCount(), 1);
        const QString uid = address.startsWith("one") ? Fixtures::threeUid1 : Fixtures::threeUid3;
        QCOMPARE(d.cell(0, 0), uid);
        ImportReport report;
        d.importFirstRow(&report);
        QVERIFY(report.seen);
        QCOMPARE(report.fprs, QStringList{Fixtures::threeFpr});
        // gpg holds the key with the user id of the address alone.
        const QList<QList<QByteArray>> uids = ColonListing::records(d.app, Fixtures::threeFpr, "uid");
        QCOMPARE(uids.size(), 1);
        QCOMPARE(QString::fromUtf8(uids.first().value(9)), uid);
        QCOMPARE(d.app.gpg({"--list-secret-keys", "--with-colons"}), QByteArray());
    }

    // A directory that sends more keys than any address has, or a secret key: the count of its
    // packets refuses the first unread; of a secret key only the public part is ever passed on.
    void refusedAndPublicOnly_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("10001 keys")
            << "many"
            << "The Web Key Directory of example.org sent key data that was refused: The key data holds 10001 keys, "
               "more than one address has; nothing of it was imported.";
        QTest::newRow("a secret key")
            << "secret" << "The Web Key Directory of example.org has 1 key(s) for bob@example.org, listed first.";
    }

    void refusedAndPublicOnly()
    {
        QFETCH(QString, sent);
        QFETCH(QString, message);
        KeyServerFixture d;
        WkdTestServer server({"openpgpkey.example.org"});
        QVERIFY(server.isReady());
        QByteArray data = binary(d.app, TestAppDir::fixture(sent == "many" ? "bob.pub.asc" : "bob.sec.asc"));
        if (sent == "many")
            data += QByteArray("\xC6\x01\x04", 3).repeated(10000);  // minimal public-key packets
        server.put(advanced(bobAddress), data);
        d.searchUntilIdle(bobAddress);
        QVERIFY2(d.message()->text().endsWith(message), qPrintable(d.message()->text()));
        if (sent == "many") {
            QCOMPARE(d.table()->rowCount(), 0);
            return;
        }
        ImportReport report;
        d.importFirstRow(&report);
        QVERIFY(report.seen);
        QCOMPARE(ColonListing::primaryFingerprints(d.app), QStringList{Fixtures::bobFpr});
        QCOMPARE(d.app.gpg({"--list-secret-keys", "--with-colons"}), QByteArray());
    }

    // A search for anything but an address asks no directory.
    void noAddressNoDirectory()
    {
        KeyServerFixture d;
        d.server.addKey(TestAppDir::fixture("bob.pub.asc"));
        WkdTestServer server({"openpgpkey.example.org", "example.org"});
        QVERIFY(server.isReady());
        d.searchUntilIdle("Bob Example");
        QCOMPARE(d.table()->rowCount(), 1);
        QCOMPARE(d.message()->text(), QString("1 key found. Double-click it to import it."));
        QTest::qWait(200);
        QCOMPARE(server.requests(), QStringList());
    }
};

QTEST_MAIN(TestWebKeyDirectory)
#include "tst_webkeydirectory.moc"
