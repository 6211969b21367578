/*
 * Checks how a program reads keyserver replies, builds keyserver addresses, picks the requested
 * keys out of a downloaded block, and words network failures. Most checks are table driven: a slot
 * ending in _data fills rows, and the slot of the same name runs once for each row and fetches the
 * columns by name. Replies are literal text or fixture files, so the expected results can be
 * written out in full. Listing rows are flattened to short strings before they are compared, and
 * keys are compared by fingerprint. The key selection tests also run gpg in a TestAppDir, to see
 * what the selected key data holds for the engine itself.
 */
#include <QtTest>

#include "Fixtures.h"
#include "TestAppDir.h"
#include "keys/server/KeyServerIndex.h"
#include "keys/server/KeyServerUrl.h"
#include "keys/server/NetworkFailure.h"
#include "keys/server/RequestedKeys.h"

// Test columns are stored as QVariant, so both types have to be known to Qt's meta type system
// before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(KeyServerIndex::Verdict)
Q_DECLARE_METATYPE(QList<SignedData>)

namespace {

// The moment the table's listings are read at (2025-06-15).
constexpr qint64 now = 1750000000;

// One row as "keyId|created|tag|struck|uid1/uid2".
QString describe(const KeyServerIndexRow &row)
{
    // Indexed directly by row.tag, so the order must match the values of that enum: 0 is no tag, 1
    // expired, 2 revoked, 3 disabled. A new tag value needs an entry here, or the lookup runs past
    // the end of the array.
    static const char *const tags[] = {"", "expired", "revoked", "disabled"};
    // The uids go in last on purpose: each arg() call searches the whole string for the lowest
    // place marker, including text put in earlier. A uid such as "a:b%1" would be damaged if
    // another arg() call followed it.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(row.keyId)
        .arg(row.created)
        .arg(QLatin1String(tags[row.tag]))
        .arg(row.struckOut ? "struck" : "")
        .arg(row.uids.join('/'));
}

// A clear-signed fixture as a verification checked it.
QList<SignedData> clearSigned(const char *name) { return {SignedData{TestAppDir::fixture(name), {}, {}, {}}}; }

// A clear-signed fixture's signature as a detached one over its text (the line break before
// the signature is not signed); with a DATAPATH, the text is written to that file and the
// engine reads it there.
QList<SignedData> detached(const char *name, const QString &dataPath = QString())
{
    // The signed text starts after the first empty line, which ends the armor headers, and stops
    // one byte before the signature line. With text at 50 and signature at 70, the length is 70 -
    // 1 - 50 = 19, so bytes 50 to 68 are taken and the line feed at 69 is left out. The search for
    // "\n\n" needs a fixture with plain LF line ends.
    const QByteArray message = TestAppDir::fixture(name);
    const qsizetype signature = message.indexOf("-----BEGIN PGP SIGNATURE-----");
    const qsizetype text = message.indexOf("\n\n") + 2;
    // The first member, which clearSigned() fills, stays empty here: signature and text travel
    // separately.
    SignedData data{{}, message.mid(signature), message.mid(text, signature - 1 - text), {}};
    // The file has to be written before data.data is cleared, as that is where its content comes
    // from. Afterwards the text is reachable through the path alone, so a passing test shows that
    // the file was read.
    if (!dataPath.isEmpty()) {
        TestAppDir::writeFile(dataPath, data.data);
        data.data.clear();
        data.dataPath = dataPath;
    }
    return {data};
}

// Keeps the order of the rows, so comparing two such lists also checks the order of the listing.
QStringList describe(const QList<KeyServerIndexRow> &rows)
{
    QStringList list;
    for (const KeyServerIndexRow &row : rows)
        list << describe(row);
    return list;
}

}  // namespace

// Qt Test finds the private slots through the meta object and pairs parse() with parse_data() by
// name alone. Renaming one of a pair without the other leaves the test without its rows.
class TestKeyServerIndex : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void longLineIsReadWhole();
    void keyIdSearchText_data();
    void keyIdSearchText();
    void urls_data();
    void urls();
    void requestedKeys_data();
    void requestedKeys();
    void requestedKeysSignedFile();
    void requestedKeysDropSecretParts();
    void failureReasons_data();
    void failureReasons();
};

// The values streamed into a row must follow the order and the exact types of these columns. The
// errorText of a Listing row is not compared by parse(), so those rows leave it empty.
void TestKeyServerIndex::parse_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<KeyServerIndex::Verdict>("verdict");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QStringList>("rows");

    const auto listing = KeyServerIndex::Listing;
    // Covers both lengths of key id, 16 digits and a full fingerprint of 40, which must come
    // through unshortened. Alice's expiry of 1900000000 lies after `now` (1750000000), so her row
    // gets no tag.
    QTest::newRow("three keys")
        << QByteArray("info:1:3\n"
                      "pub:34A4A48998FC9387:1:2048:1700000000::\n"
                      "uid:Bob%20Example%20%3Cbob@example.org%3E:1700000000::\n"
                      "pub:A394A23E4665A190:1:2048:1600000000:1900000000:\n"
                      "uid:Alice%20Example%20%3Calice@example.org%3E:1600000000::\n"
                      "pub:24E40F2F20CD4F8DC3BFC53834A4A48998FC9387:22:256:1500000000::\n"
                      "uid:Carol:1500000000::\n")
        << listing << QString()
        << QStringList{"34A4A48998FC9387|1700000000|||Bob Example <bob@example.org>",
                       "A394A23E4665A190|1600000000|||Alice Example <alice@example.org>",
                       "24E40F2F20CD4F8DC3BFC53834A4A48998FC9387|1500000000|||Carol"};
    // All uid lines up to the next pub line belong to the same key, in the order sent. The
    // creation time 1797841559 lies after `now`, and that alone neither tags the row nor strikes
    // it out.
    QTest::newRow("further uids")
        << QByteArray("info:1:1\npub:3F51FE00DE766CED:1:2048:1797841559::\nuid:one::\nuid:two::\nuid:three::\n")
        << listing << QString() << QStringList{"3F51FE00DE766CED|1797841559|||one/two/three"};

    // Tags: "disabled" wins over "revoked" over "expired"; any of them strikes the row out.
    const QByteArray tagged = "info:1:7\n"
                              "pub:01:1:2048:1::\n"
                              "pub:02:1:2048:1::r\n"
                              "pub:03:1:2048:1::e\n"
                              "pub:04:1:2048:1::er\n"
                              "pub:05:1:2048:1::rd\n"
                              "pub:06:1:2048:1::d\n"
                              "pub:07:1:2048:1::ed\n";
    // The expiry field is empty in all seven records, so the tags come from the flags alone.
    QTest::newRow("tags") << tagged << listing << QString()
                          << QStringList{"01|1|||", "02|1|revoked|struck|", "03|1|expired|struck|",
                                         "04|1|revoked|struck|", "05|1|disabled|struck|",
                                         "06|1|disabled|struck|", "07|1|disabled|struck|"};

    // The line must be split at its colons before percent decoding: decoded first, "a%3Ab" would
    // become "a:b" and the uid would end at "a". Decoding happens once, so "%25c" gives "%c", and
    // it yields bytes that are then read as UTF-8: C3 A9 becomes one "é".
    QTest::newRow("each field decoded on its own, as UTF-8")
        << QByteArray("info:1:1\npub:AB:1:2048:5::\nuid:Jos%C3%A9%20a%3Ab%25c:5::\n") << listing << QString()
        << QStringList{"AB|5|||José a:b%c"};
    // Entities are not decoded and tags are not removed; whoever displays a uid gets the raw
    // characters.
    QTest::newRow("markup stays text")
        << QByteArray("info:1:1\npub:AB:1:2048:5::\nuid:Mallory &lt;b&gt; <img src=x>:5::\n") << listing
        << QString() << QStringList{"AB|5|||Mallory &lt;b&gt; <img src=x>"};
    // AA has no uid line of its own, and Bee must land on BB, the latest key, not on the first one
    // still without a name.
    QTest::newRow("keys without uids, as keys.openpgp.org lists unverified ones")
        << QByteArray("info:1:2\npub:AA:1:2048:5::\npub:BB:1:2048:6::\nuid:Bee::\n") << listing
        << QString() << QStringList{"AA|5|||", "BB|6|||Bee"};
    // There is no row yet that the uid could join, so it is dropped instead of opening a row.
    QTest::newRow("uid before any key")
        << QByteArray("info:1:1\nuid:stray::\npub:AA:1:2048:5::\n") << listing << QString()
        << QStringList{"AA|5|||"};
    // Fields that are absent count as empty. A bare "pub" therefore still makes a row, with an
    // empty id and creation time 0, described as "|0|||".
    QTest::newRow("missing fields")
        << QByteArray("info:1:1\npub:ABCD\npub\n") << listing << QString() << QStringList{"ABCD|0|||", "|0|||"};
    QTest::newRow("creation time not a number")
        << QByteArray("info:1:1\npub:AA:1:2048:soon::\n") << listing << QString() << QStringList{"AA|0|||"};
    // The carriage return must not stick to the last field: here it directly follows the flag "r"
    // on the pub line.
    QTest::newRow("CRLF line ends")
        << QByteArray("info:1:1\r\npub:AA:1:2048:5::r\r\nuid:Crlf:5::\r\n") << listing << QString()
        << QStringList{"AA|5|revoked|struck|Crlf"};
    // Unknown record types and blank lines are skipped without ending the listing.
    QTest::newRow("other records") << QByteArray("info:1:1\nsig:xx\n\nfoo:bar\npub:AA:1:2048:5::\n") << listing
                                   << QString() << QStringList{"AA|5|||"};
    QTest::newRow("no trailing line end")
        << QByteArray("info:1:1\npub:AA:1:2048:5::\nuid:Last::") << listing << QString() << QStringList{"AA|5|||Last"};
    // An empty reply is a listing without rows, not an error verdict.
    QTest::newRow("empty") << QByteArray() << listing << QString() << QStringList();
    QTest::newRow("info line only") << QByteArray("info:1:0\n") << listing << QString() << QStringList();
    // The info line is optional: a listing may begin with its first key.
    QTest::newRow("no info line") << QByteArray("pub:AA:1:2048:5::\nuid:First::\npub:BB:1:2048:6::\n") << listing
                                  << QString() << QStringList{"AA|5|||First", "BB|6|||"};
    QTest::newRow("no info line, CRLF, first key revoked")
        << QByteArray("pub:AA:1:2048:5::r\r\nuid:First::\r\n") << listing << QString()
        << QStringList{"AA|5|revoked|struck|First"};
    // An info line that comes later is skipped like an unknown record; it does not start the
    // listing over, so AA stays.
    QTest::newRow("info line only counts first") << QByteArray("pub:AA:1:2048:5::\ninfo:1:1\npub:BB:1:2048:6::\n")
                                                 << listing << QString() << QStringList{"AA|5|||", "BB|6|||"};

    // Servers give the expiration time in field 5 and often leave the flags empty; the listing
    // is read at the time `now` of parse().
    QTest::newRow("expiry in field 5")
        << QByteArray("info:1:7\n"
                      "pub:01:1:2048:1:1700000000:\n"       // expired, no flags
                      "pub:02:1:2048:1:1800000000:\n"       // expires later
                      "pub:03:1:2048:1:1750000000:\n"       // expires right now
                      "pub:04:1:2048:1:1700000000:r\n"      // revoked wins
                      "pub:05:1:2048:1:1700000000\n"        // no flags field at all
                      "pub:06:1:2048:1:never:\n"            // unreadable: no expiry
                      "pub:07:1:2048:1:0:\n")               // 0: no expiry
        << listing << QString()
        << QStringList{"01|1|expired|struck|", "02|1|||", "03|1|expired|struck|", "04|1|revoked|struck|",
                       "05|1|expired|struck|", "06|1|||", "07|1|||"};

    // The word "Error" in the first line makes the reply an error page. The line feed at the end
    // matters, because the text appended by the rows below has to begin the second line, from
    // which verdict and errorText are taken.
    const QByteArray errorHead = "<html><head><title>Error handling request</title></head><body>\n";
    // The plus binds tighter than the stream operator, so the joined QByteArray is what goes into
    // the reply column. The errorText may be a bare literal because Qt Test stores a const char
    // pointer as a QString.
    QTest::newRow("too many") << errorHead + "Too many responses\n" << KeyServerIndex::TooManyResponses
                              << "Too many responses" << QStringList();
    // The phrase is recognised inside its markup, and errorText keeps the line as sent, tags
    // included.
    QTest::newRow("no keys") << errorHead + "<p>No keys found</p>\n" << KeyServerIndex::NoKeysFound
                             << "<p>No keys found</p>" << QStringList();
    QTest::newRow("insufficient") << errorHead + "Insufficiently specific words\n"
                                  << KeyServerIndex::InsufficientlySpecific << "Insufficiently specific words"
                                  << QStringList();
    // An unknown message falls back to OtherError. Its text is the second line without the
    // carriage return, and "more" on the third line is ignored.
    QTest::newRow("other error") << errorHead + "Keyserver database busy\r\nmore\n" << KeyServerIndex::OtherError
                                 << "Keyserver database busy" << QStringList();
    // Without a second line there is nothing to report, so errorText is empty while the verdict is
    // still an error.
    QTest::newRow("error page of one line") << QByteArray("Error\n") << KeyServerIndex::OtherError << ""
                                            << QStringList();
    QTest::newRow("\"Error\" only counts on the first line")
        << QByteArray("info:1:1\npub:AA:1:2048:5::\nuid:Error Prone::\n") << listing << QString()
        << QStringList{"AA|5|||Error Prone"};
    // Read as a listing, both lines are unknown record types, so the result has no rows and the
    // phrase "No keys found" has no effect.
    QTest::newRow("\"error\" in lower case is no error page")
        << QByteArray("error\nNo keys found\n") << listing << QString() << QStringList();
}

void TestKeyServerIndex::parse()
{
    QFETCH(QByteArray, reply);
    QFETCH(KeyServerIndex::Verdict, verdict);
    QFETCH(QString, errorText);
    QFETCH(QStringList, rows);

    // Passing a fixed time keeps the expiry rows repeatable; read against the real clock, a key
    // expiring at 1800000000 would one day change its tag.
    const KeyServerIndex index = parseKeyServerIndex(reply, now);
    // The verdict is compared first, since it decides whether errorText counts. The rows are
    // compared for error pages too, which are expected to give none.
    QCOMPARE(index.verdict, verdict);
    if (verdict != KeyServerIndex::Listing)
        QCOMPARE(index.errorText, errorText);
    QCOMPARE(describe(index.rows), rows);
}

void TestKeyServerIndex::longLineIsReadWhole()
{
    // A user id longer than any fixed buffer: its tail must not come back as a record.
    const QByteArray name = QByteArray(3000, 'x') + "pub";
    // The first name ends in "pub" so that a reader working in pieces could mistake the rest of
    // the line for a new key. The second line is 4 + 1021 = 1025 bytes long before its line feed,
    // so pieces of 1024 would leave a lone "y" behind.
    const KeyServerIndex index =
        parseKeyServerIndex("info:1:1\npub:AA:1:2048:5::\nuid:" + name + "::\nuid:" + QByteArray(1021, 'y') + "\n");
    // One row and two uids together show that no piece of either line was taken for a further
    // record. A failed QCOMPARE leaves the function, so first() is not reached on an empty list.
    QCOMPARE(index.rows.size(), 1);
    QCOMPARE(index.rows.first().uids.size(), 2);
    QCOMPARE(index.rows.first().uids.first(), QString::fromLatin1(name));
}

void TestKeyServerIndex::keyIdSearchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mayBeKeyId");
    QTest::newRow("eight hex digits") << "4665A190" << true;
    QTest::newRow("lower case") << "deadbeef" << true;
    // Empty text holds no character that speaks against a key id, so the answer is "may be".
    QTest::newRow("empty") << "" << true;
    // The prefix is refused here because "x" is no hex digit, although keyServerGetUrl() takes ids
    // written with it.
    QTest::newRow("0x in front") << "0x4665A190" << false;
    QTest::newRow("name") << "alice" << false;
    QTest::newRow("hex with a blank") << "4665 A190" << false;
    // A regular expression ending in "$" would also match just before a final line feed, so the
    // check has to cover the whole text.
    QTest::newRow("trailing line feed") << "ABCD\n" << false;
}

void TestKeyServerIndex::keyIdSearchText()
{
    QFETCH(QString, text);
    QFETCH(bool, mayBeKeyId);
    QCOMPARE(searchTextMayBeKeyId(text), mayBeKeyId);
}

// Two empty URL columns stand for a keyserver that must be refused, with an invalid QUrl from both
// functions.
void TestKeyServerIndex::urls_data()
{
    QTest::addColumn<QString>("keyServer");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("searchUrl");
    QTest::addColumn<QString>("getUrl");  // for the id "A394A23E4665A190"

    QTest::newRow("hkp") << "hkp://pgp.mit.edu" << "alice"
                         << "http://pgp.mit.edu:11371/pks/lookup?search=alice&op=index&options=mr"
                         << "http://pgp.mit.edu:11371/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    // Plain http gets the port 11371 just as hkp does, not the usual 80 of the web.
    QTest::newRow("http") << "http://example.org" << "a" << "http://example.org:11371/pks/lookup?search=a&op=index&options=mr"
                          << "http://example.org:11371/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    // The secure schemes become https with port 443 written out, although it is the default there;
    // the comparison is by exact text, so the ":443" has to stay.
    QTest::newRow("hkps") << "hkps://keyserver.ubuntu.com" << "a"
                          << "https://keyserver.ubuntu.com:443/pks/lookup?search=a&op=index&options=mr"
                          << "https://keyserver.ubuntu.com:443/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    QTest::newRow("https, upper case scheme") << "HTTPS://keys.openpgp.org" << "a"
                                               << "https://keys.openpgp.org:443/pks/lookup?search=a&op=index&options=mr"
                                               << "https://keys.openpgp.org:443/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    // A port given by the user wins over the default, while the path is replaced by "/pks/lookup".
    QTest::newRow("written port kept, path dropped")
        << "hkp://127.0.0.1:8080/some/path" << "a" << "http://127.0.0.1:8080/pks/lookup?search=a&op=index&options=mr"
        << "http://127.0.0.1:8080/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    QTest::newRow("hkps with port") << "hkps://h.example:8443" << "a"
                                    << "https://h.example:8443/pks/lookup?search=a&op=index&options=mr"
                                    << "https://h.example:8443/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    // "&" and "=" must be encoded inside the value. Left as they are, "bob&op=get" would end the
    // search at "bob" and add a second op parameter to the request.
    QTest::newRow("search text is one value") << "hkp://h" << "bob&op=get"
                                              << "http://h:11371/pks/lookup?search=bob%26op%3Dget&op=index&options=mr"
                                              << "http://h:11371/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    // A bare "#" would start the fragment and cut off the rest of the query, and a bare "+" is
    // commonly read as a blank by servers. Hence %23 and %2B, with %20 for the real blank and the
    // two UTF-8 bytes C3 A9 for "é".
    QTest::newRow("hash, plus, blank, non-ASCII") << "hkp://h" << "x#y +é"
                                                  << "http://h:11371/pks/lookup?search=x%23y%20%2B%C3%A9&op=index&options=mr"
                                                  << "http://h:11371/pks/lookup?op=get&search=0xA394A23E4665A190&options=mr";
    QTest::newRow("other scheme") << "ftp://h" << "a" << "" << "";
    // A bare host name is not completed with a default scheme; it is refused like an unknown
    // scheme.
    QTest::newRow("no scheme") << "keyserver.ubuntu.com" << "a" << "" << "";
    QTest::newRow("empty") << "" << "a" << "" << "";
}

void TestKeyServerIndex::urls()
{
    QFETCH(QString, keyServer);
    QFETCH(QString, search);
    QFETCH(QString, searchUrl);
    QFETCH(QString, getUrl);

    const QUrl searching = keyServerSearchUrl(keyServer, search);
    const QUrl getting = keyServerGetUrl(keyServer, Fixtures::aliceId);
    // Validity is compared before the early return, so the rows with empty URLs still test
    // something.
    QCOMPARE(searching.isValid(), !searchUrl.isEmpty());
    QCOMPARE(getting.isValid(), !getUrl.isEmpty());
    if (searchUrl.isEmpty())
        return;
    // The encoded form is compared because other string forms of a QUrl may show some characters
    // decoded and hide a missing escape.
    QCOMPARE(QString::fromLatin1(searching.toEncoded()), searchUrl);
    QCOMPARE(QString::fromLatin1(getting.toEncoded()), getUrl);
    // An id that already starts with "0x" must give the same URL, not one with "0x0x" in it.
    QCOMPARE(keyServerGetUrl(keyServer, QString("0x") + Fixtures::aliceId), getting);
    // The server reads back exactly the text typed.
    QCOMPARE(QUrlQuery(searching).queryItemValue("search", QUrl::FullyDecoded), search);
}

// Both fingerprint lists have to be written in sorted order, since requestedKeys() sorts the
// results before comparing. That is why rows naming both keys say bob first, then alice.
void TestKeyServerIndex::requestedKeys_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QList<SignedData>>("signedData");  // of the signature that asked for the key
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("leftOut");

    const QByteArray both = TestAppDir::fixture("two-keys.pub.asc");  // alice + bob
    const QString bob = Fixtures::bobFpr;
    const QString alice = Fixtures::aliceFpr;
    // Stands for a request with no signature behind it. A key can then be matched by its primary
    // key alone.
    const QList<SignedData> none;
    QTest::newRow("key id") << both << QString(Fixtures::bobId) << none << QStringList{bob} << QStringList{alice};
    QTest::newRow("fingerprint") << both << QString(Fixtures::aliceFpr) << none << QStringList{alice}
                                 << QStringList{bob};
    // Without a signature that proves the link, the id of a subkey selects nothing, and even its
    // owner is left out.
    QTest::newRow("subkey id, no signature asked") << both << QString(Fixtures::bobSubId) << none << QStringList()
                                                   << QStringList{bob, alice};
    QTest::newRow("0x, lower case") << both << "0x" + QString(Fixtures::bobId).toLower() << none
                                    << QStringList{bob} << QStringList{alice};
    // The last eight digits are still enough to name a key; the row with four digits below shows
    // that a shorter tail is not.
    QTest::newRow("short id") << both << QString(Fixtures::bobId).right(8) << none << QStringList{bob}
                              << QStringList{alice};
    QTest::newRow("none asked for") << both << QString(Fixtures::carolId) << none << QStringList()
                                    << QStringList{bob, alice};
    QTest::newRow("a few digits name nothing") << both << QString(Fixtures::bobId).right(4) << none
                                               << QStringList() << QStringList{bob, alice};
    QTest::newRow("only the key") << TestAppDir::fixture("bob.pub.asc") << QString(Fixtures::bobId) << none
                                  << QStringList{bob} << QStringList();
    // Data without keys gives two empty lists, and requestedKeys() also expects no gpgError for
    // it.
    QTest::newRow("no key data") << QByteArray("<html>Not found</html>") << QString(Fixtures::bobId) << none
                                 << QStringList() << QStringList();
    QTest::newRow("empty") << QByteArray() << QString(Fixtures::bobId) << none << QStringList() << QStringList();

    // Mallory's key carries victor's primary key as a subkey, under victor's user id.
    const QByteArray victor = TestAppDir::fixture("victor.pub.asc");
    const QByteArray mallory = TestAppDir::fixture("mallory.pub.asc");
    const QString victorFpr = Fixtures::victorFpr, malloryFpr = Fixtures::malloryFpr;
    const QString signingFpr = Fixtures::victorSigningFpr;
    const QList<SignedData> byVictor = clearSigned("victor-signed.txt");
    const QList<SignedData> bySubkey = clearSigned("victor-subkey-signed.txt");
    // Victor's fingerprint occurs in both keys of this reply, as primary key in one and as subkey
    // in the other. The key that has it as primary is kept and the borrower is left out, even
    // though the signature at hand is victor's.
    QTest::newRow("borrowed subkey, victor's fingerprint")
        << victor + mallory << victorFpr << byVictor << QStringList{victorFpr} << QStringList{malloryFpr};
    QTest::newRow("borrowed subkey, victor's key id")
        << victor + mallory << QString(Fixtures::victorId) << byVictor << QStringList{victorFpr}
        << QStringList{malloryFpr};
    QTest::newRow("borrowed subkey, no signature asked")
        << victor + mallory << victorFpr << none << QStringList{victorFpr} << QStringList{malloryFpr};
    // The signature does verify with the borrowed key material, yet that must not be enough: the
    // fingerprint asked for is not mallory's primary key.
    QTest::newRow("borrowed subkey alone") << mallory << victorFpr << byVictor << QStringList()
                                           << QStringList{malloryFpr};
    // gpg then refuses victor's key in the temporary home ("doesn't match our copy"): nothing
    // of the reply is the key asked for.
    QTest::newRow("borrowing key first") << mallory + victor << victorFpr << byVictor << QStringList()
                                         << QStringList{malloryFpr};
    // Here the request names a subkey, and the signature made by that subkey is what lets the
    // owning key be kept. The result lists the fingerprint of the primary key, not the one
    // requested.
    QTest::newRow("signing subkey, its signature")
        << victor << signingFpr << bySubkey << QStringList{victorFpr} << QStringList();
    QTest::newRow("signing subkey's long key id, its signature")
        << victor + mallory << signingFpr.right(16) << bySubkey << QStringList{victorFpr}
        << QStringList{malloryFpr};
    QTest::newRow("signing subkey, detached signature")
        << victor << signingFpr << detached("victor-subkey-signed.txt") << QStringList{victorFpr}
        << QStringList();
    QTest::newRow("signing subkey, no signature asked") << victor << signingFpr << none << QStringList()
                                                        << QStringList{victorFpr};
    // The signature is good but comes from the primary key, so it says nothing about the subkey
    // that was requested, and the key is left out.
    QTest::newRow("signing subkey, the primary key's signature")
        << victor << signingFpr << byVictor << QStringList() << QStringList{victorFpr};
    // The replacement changes a letter of the text and keeps its length. It is case sensitive, so
    // the "SIGNED" of the armor line stays and the message can still be parsed; what fails is the
    // signature.
    QTest::newRow("signing subkey, a changed text")
        << victor << signingFpr
        << QList<SignedData>{SignedData{TestAppDir::fixture("victor-subkey-signed.txt").replace("Signed", "Signet"),
                                        {}, {}, {}}}
        << QStringList() << QStringList{victorFpr};
}

void TestKeyServerIndex::requestedKeys()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, requested);
    QFETCH(QList<SignedData>, signedData);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, leftOut);

    TestAppDir app;
    const RequestedKeys result = selectRequestedKeys(reply, requested, GpgRunLimits(), signedData);
    // Holds for all rows, including those with no key data: finding nothing is a result, not a
    // failure of gpg.
    QVERIFY(result.gpgError.isEmpty());
    QStringList keptFprs, leftOutFprs;
    for (const auto &key : result.kept)
        keptFprs << key.fpr;
    for (const auto &key : result.leftOut)
        leftOutFprs << key.fpr;
    // The order in which keys are returned is not part of what is tested, so both lists are sorted
    // to match the table.
    keptFprs.sort();
    leftOutFprs.sort();
    QCOMPARE(keptFprs, kept);
    QCOMPARE(leftOutFprs, leftOut);
    // Key data must be present exactly when at least one key is kept; a caller can then rely on
    // keys being empty when nothing matched.
    QCOMPARE(result.keys.isEmpty(), kept.isEmpty());
    if (kept.isEmpty())
        return;

    // What is passed on holds exactly the kept keys, as the engine sees it.
    QByteArray listing = app.gpg({"--with-colons", "--import-options", "show-only", "--import"}, result.keys);
    // The show-only option makes gpg list the key data without importing it. The comparison below
    // therefore sees what result.keys contains, unmixed with keys from a keyring.
    QStringList exported;
    for (const auto &key : keysOfColonListing(listing))
        exported << key.fpr;
    exported.sort();
    QCOMPARE(exported, kept);
    QVERIFY(result.keys.startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
}

// A detached signature over a file: the engine reads the file where it lies.
void TestKeyServerIndex::requestedKeysSignedFile()
{
    TestAppDir app;
    // The blank in the file name is deliberate: the path has to reach the engine as one argument.
    const QList<SignedData> signedFile = detached("victor-subkey-signed.txt", app.file("signed file.txt"));
    const RequestedKeys result = selectRequestedKeys(TestAppDir::fixture("victor.pub.asc"),
                                                     Fixtures::victorSigningFpr, GpgRunLimits(), signedFile);
    QCOMPARE(result.kept.size(), 1);
    QCOMPARE(result.kept.first().fpr, QString(Fixtures::victorFpr));
    // Signature and path stay the same and just the content changes. The second call must then
    // keep nothing, which shows that the file is read anew and not remembered from the first call.
    TestAppDir::writeFile(signedFile.first().dataPath, "another text");
    QVERIFY(selectRequestedKeys(TestAppDir::fixture("victor.pub.asc"), Fixtures::victorSigningFpr,
                                GpgRunLimits(), signedFile)
                .kept.isEmpty());
}

void TestKeyServerIndex::requestedKeysDropSecretParts()
{
    TestAppDir app;
    const RequestedKeys result = selectRequestedKeys(TestAppDir::fixture("bob.sec.asc"), Fixtures::bobId);
    QCOMPARE(result.kept.size(), 1);
    // Looks at the armor header in the text; the import that follows checks the same with the
    // engine.
    QVERIFY(!result.keys.contains("PRIVATE KEY"));
    app.gpg({"--import"}, result.keys);
    // An empty list of secret keys alone would also result from an import that did nothing, so the
    // next check makes sure that bob's public key did arrive.
    QVERIFY(app.gpg({"--with-colons", "--list-secret-keys"}).isEmpty());
    QVERIFY(app.gpg({"--with-colons", "--list-keys"}).contains(Fixtures::bobFpr));
}


// A status of 0 stands for a failure before any HTTP answer. The error goes into the table as an
// int and is cast back in failureReasons(), which spares a meta type declaration for the enum.
void TestKeyServerIndex::failureReasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<QString>("reason");

    // No error gives an empty reason, so callers can tell success by the empty text.
    QTest::newRow("no error") << int(QNetworkReply::NoError) << 200 << "OK" << "" << "";
    QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << 0 << "" << "Host x not found"
                                    << "The keyserver's host was not found.";
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << 0 << "" << "Connection refused"
                             << "The keyserver refused the connection.";
    QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << 0 << "" << ""
                            << "The keyserver closed the connection.";
    QTest::newRow("timed out") << int(QNetworkReply::TimeoutError) << 0 << "" << ""
                               << "The connection to the keyserver timed out.";
    // The library's message is appended after the fixed sentence because it names the actual
    // cause, and it gets no full stop of its own.
    QTest::newRow("TLS certificate rejected")
        << int(QNetworkReply::SslHandshakeFailedError) << 0 << ""
        << "SSL handshake failed: The certificate is self-signed, and untrusted"
        << "The secure connection failed; the keyserver's TLS certificate may have been rejected: SSL "
           "handshake failed: The certificate is self-signed, and untrusted";
    // Once the server has answered, status and phrase form the reason.
    QTest::newRow("HTTP status with phrase") << int(QNetworkReply::ContentNotFoundError) << 404 << "Not Found"
                                             << "" << "The keyserver answered 404 Not Found.";
    // A phrase of blanks counts as none, so the text ends in "500." and not in "500 ." with a
    // stray gap.
    QTest::newRow("HTTP status without phrase") << int(QNetworkReply::InternalServerError) << 500 << " " << ""
                                                << "The keyserver answered 500.";
    // The line feed becomes U+FFFD, whose UTF-8 bytes are EF BF BD, so the reason stays on one
    // line. In the literal, the escape \xBD ends because "n" is no hex digit; a following letter
    // from a to f would be read as part of it.
    QTest::newRow("a control in the phrase is shown as a mark")
        << int(QNetworkReply::ServiceUnavailableError) << 503 << "Busy\nnow" << ""
        << QString::fromUtf8("The keyserver answered 503 Busy\xEF\xBF\xBDnow.");
    // The library's text is passed on unchanged, without a full stop added.
    QTest::newRow("other error: the library's text") << int(QNetworkReply::ProxyNotFoundError) << 0 << ""
                                                     << "Proxy not found" << "Proxy not found";
    // With neither status nor text left, the number of the error is shown: UnknownNetworkError has
    // the value 99.
    QTest::newRow("other error without text") << int(QNetworkReply::UnknownNetworkError) << 0 << "" << ""
                                              << "Unknown network error 99.";
}

void TestKeyServerIndex::failureReasons()
{
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(QString, phrase);
    QFETCH(QString, errorString);
    QFETCH(QString, reason);
    QCOMPARE(networkFailureReason(QNetworkReply::NetworkError(error), status, phrase, errorString), reason);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestKeyServerIndex)
#include "tst_keyserverindex.moc"
