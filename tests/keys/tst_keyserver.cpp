/*
 * Runs the keyserver dialog against an HKP server inside the test program, so that searches,
 * fetches, the check of a fetched reply and the import take their real path. The outcome is read
 * back from the dialog's table and message, from the requests the server recorded and from the
 * keyring. Starting an action does not finish it: the QTRY_ macros run the event loop until the
 * result shows, and a fixed wait then gives something unwanted the time to appear before its
 * absence is checked. Windows that open on the way are met by a DialogAnswerer, whose answers are
 * used up in the order they were queued, so they are queued before the action that opens the
 * window. A dialog that is hidden reports failures in a message box besides its message line,
 * which is why the number of queued answers depends on whether the test has shown it.
 */
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTcpServer>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "HkpTestServer.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "keys/server/KeyServerImportDialog.h"
#include "KeyServerFixture.h"
#include "PacketData.h"
#include "TestAppDir.h"

namespace {

using Fixture = KeyServerFixture;

// Closes the report of an import and records the fingerprints it lists.
DialogAnswerer::Answer recordReport(QStringList *fprs)
{
    // The pointer is captured, not the list, so the list has to live until the report has been
    // answered. Fingerprints are appended, which lets two reports fill one list.
    return [fprs](QWidget *w) {
        auto *table = w->findChild<QTableWidget *>();
        // On failure the macro returns from this lambda alone: the failure is recorded, but the
        // test function goes on and the window is not accepted here.
        QVERIFY2(table, qPrintable("no report but " + w->windowTitle()));
        // Column 3 of the report holds the fingerprint. Without its blanks it compares equal to
        // the constants in Fixtures, which are written without groups.
        for (int r = 0; r < table->rowCount(); ++r)
            *fprs << table->item(r, 3)->text().remove(QChar(0x20));  // the report groups fingerprints
        qobject_cast<QDialog *>(w)->accept();
    };
}

// `count` minimal public-key packets (new format, a one-byte body): primary keys for anything
// that counts packets, nothing the engine could use.
QByteArray primaryKeyPackets(int count)
{
    // 0xC6 is a new-format packet header with tag 6 (public key), 0x01 the length of the body and
    // 0x04 the body itself. A packet thus takes 3 bytes, and 10000 of them make 30,000 bytes
    // before armouring, so such a reply meets the limit on the number of keys and not the one on
    // its size.
    QByteArray packets;
    for (int i = 0; i < count; ++i)
        packets += QByteArray("\xC6\x01\x04", 3);
    return PacketData::armoured(packets);
}

// A reply that keeps the engine busy for a while: bob's key, then alice's key with its user id
// and self-signature repeated `copies` times (the engine checks and merges every copy). The
// packets are cut out where gpg --list-packets says they lie.
QByteArray busyReply(const TestAppDir &app, int copies)
{
    // The armour has to go first: gpg's offsets count bytes of the binary packets, and the cuts
    // below are made in the same array that was listed.
    const QByteArray alice = app.gpg({"--dearmor"}, TestAppDir::fixture("alice.pub.asc"));
    QList<QByteArray> packets;
    for (const PacketData::GpgPacket &packet : PacketData::gpgPackets(app, alice))
        packets << alice.mid(packet.offset, packet.size);
    // Packets 0, 1 and 2 are read below. A shorter listing gives an empty reply, with which the
    // calling test fails because nothing can be imported, instead of an access beyond the end of
    // the list.
    if (packets.size() < 3)
        return QByteArray();
    QByteArray key = packets.at(0);  // public key, user id, self-signature, ...
    const QByteArray uidAndSignature = packets.at(1) + packets.at(2);
    // The copies all follow one public-key packet, so they still belong to a single key. With 6000
    // copies the key has 1 + 2 * 6000 = 12001 packets, yet the whole reply counts as two keys and
    // stays below the limit that tooManyKeysRefused tests. The work lies in the merging, not in
    // the number of keys.
    for (int i = 0; i < copies; ++i)
        key += uidAndSignature;
    return TestAppDir::fixture("bob.pub.asc") + PacketData::armoured(key);
}

// Calls `action` when the dialog's first running reply has finished, after the dialog's own
// handling of it has returned.
template <typename Action>
void whenReplyFinished(KeyServerImportDialog *dialog, Action action)
{
    // The reply must already exist and still be running, so this is called right after import()
    // and before the event loop runs again. With several requests under way it would take
    // whichever child comes first; the callers start one.
    QNetworkReply *reply = dialog->findChild<QNetworkReply *>();
    QVERIFY(reply);
    // Qt calls the slots of a signal in the order they were connected, so the action comes after
    // the dialog's own handler, which was connected when the request was started. With the dialog
    // as context the connection ends when the dialog is deleted, and the action is then not
    // called.
    QObject::connect(reply, &QNetworkReply::finished, dialog, action);
}

// Names and values come fully decoded and in the order they were sent, so a comparison with a list
// also notices an item too many or one in another place.
QList<QPair<QString, QString>> queryItems(const QString &target)
{
    return HkpTestServer::queryOf(target).queryItems(QUrl::FullyDecoded);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared here, initTestCase once before the
// others. A slot named like a test with _data appended fills the table for it, and the test then
// runs once per row. The tests share no fixture; what one changes for the whole process, such as
// the default locale, it has to set back itself.
class TestKeyServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogWidgets();
    void comboBoxSelection_data();
    void comboBoxSelection();
    void threeMatches();
    void creationDateFollowsLocale_data();
    void creationDateFollowsLocale();
    void uidRowsAreTaller();
    void tags_data();
    void tags();
    void errorTexts_data();
    void errorTexts();
    void noKeysFoundRetry_data();
    void noKeysFoundRetry();
    void searchTextIsOneValue_data();
    void searchTextIsOneValue();
    void markupShownAsText();
    void doubleClickFetchesOneKey();
    void importWithoutCurrentRow();
    void importByIds();
    void keyServerEntries_data();
    void keyServerEntries();
    void importErrors_data();
    void importErrors();
    void onlyTheRequestedKeyIsImported();
    void noRequestedKeyInReply();
    void tooManyKeysRefused_data();
    void tooManyKeysRefused();
    void filteringKeepsWindowResponsive();
    void filteringTimesOut();
    void dialogClosedWhileFiltering_data();
    void dialogClosedWhileFiltering();
    void oversizedReplies_data();
    void oversizedReplies();
    void slowReplies();
    void keyServerRememberedOnlyWhenNew();
    void keyManagerOpensDialog();
    void listingsAsServersWrite_data();
    void listingsAsServersWrite();
    void returnInSearchFieldSearches_data();
    void returnInSearchFieldSearches();
    void failuresSayWhy_data();
    void failuresSayWhy();
    void staleRepliesDropped_data();
    void staleRepliesDropped();
    void backgroundImportOutlivesItsStarter();
    void emptySearchNotSent_data();
    void emptySearchNotSent();
    void busyWhileWorking_data();
    void busyWhileWorking();
    void cancelStopsTheRequest_data();
    void cancelStopsTheRequest();
    void keysInKeyringMarked();
    void noKeyserverAddress_data();
    void noKeyserverAddress();
};

// Dates and number formats would otherwise follow the machine's locale. Expected texts such as "15
// Nov 2023" in tags() are the short dates of the C locale.
void TestKeyServer::initTestCase() { QLocale::setDefault(QLocale::c()); }

void TestKeyServer::dialogWidgets()
{
    Fixture f;
    QCOMPARE(f.dialog->windowTitle(), QString("Import Keys from Keyserver"));
    QCOMPARE(f.dialog->size(), QSize(700, 300));
    QVERIFY(f.dialog->isModal());
    QVERIFY(!f.dialog->isVisible());
    QVERIFY(f.button("&Close") && f.button("&Import") && f.button("&Search"));

    QTableWidget *table = f.table();
    QCOMPARE(table->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"UID", "Creation date", "Key ID", "Tag"}));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(f.comboBox()->isEditable(), false);
    // The time is in milliseconds, so the default is 30 seconds. slowReplies() shows the unit too:
    // 300 appears in its message as 0.3 seconds.
    QCOMPARE(f.dialog->replyTimeout(), 30000);
}

// The field never stays empty while there is a keyserver: the default, found by its address,
// else the first; a default stored by an older version outside the list is offered too.
void TestKeyServer::comboBoxSelection_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("defaultServer");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("selected");
    const QStringList ab{"hkp://a", "hkp://b"};
    QTest::newRow("default second") << ab << "hkp://b" << ab << 1;
    // The default differs from the stored entry in the case of its host. It has to be recognised
    // as the same server, so index 1 is selected and no third entry appears.
    QTest::newRow("host in capitals") << ab << "hkp://B" << ab << 1;
    QTest::newRow("not in list") << QStringList{"hkp://a"} << "hkp://c" << QStringList{"hkp://a", "hkp://c"} << 1;
    QTest::newRow("typed earlier with a port")
        << ab << "hkp://127.0.0.1:11371" << QStringList{"hkp://a", "hkp://b", "hkp://127.0.0.1:11371"} << 2;
    // A default that is no address is treated like a missing one: it is not added to the offered
    // servers, and the first of them is selected.
    QTest::newRow("no keyserver address") << ab << "foo bar" << ab << 0;
    QTest::newRow("no default") << ab << "" << ab << 0;
    // -1 is the current index of a combo box without entries.
    QTest::newRow("nothing stored") << QStringList() << "" << QStringList() << -1;
}

void TestKeyServer::comboBoxSelection()
{
    QFETCH(QStringList, list);
    QFETCH(QString, defaultServer);
    QFETCH(QStringList, offered);
    QFETCH(int, selected);
    TestAppDir app;
    // The settings are written before the dialog is built, because the combo box is read straight
    // after its construction.
    QSettings settings;
    Settings::keyServerList.write(settings, list);
    Settings::defaultKeyServer.write(settings, defaultServer);
    Crypto::GpgContext ctx;
    KeyServerImportDialog dialog(&ctx, nullptr);
    auto *combo = dialog.findChild<QComboBox *>();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, offered);
    QCOMPARE(combo->currentIndex(), selected);
}

void TestKeyServer::threeMatches()
{
    Fixture f;
    for (const char *name : {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc", "dsa.pub.asc"})
        f.server.addKey(TestAppDir::fixture(name));
    f.search("Example ");  // not dsa@example.org
    QCOMPARE(f.table()->rowCount(), 3);
    QCOMPARE(f.message()->text(), QString("3 keys found. Double-click a key to import it."));
    QVERIFY(!f.messageIsError());
    QStringList ids, uids;
    for (int row = 0; row < 3; ++row) {
        ids << f.cell(row, 2);
        uids << f.cell(row, 0);
        QCOMPARE(f.cell(row, 3), QString());
        QVERIFY(!f.struck(row, 0));
    }
    // The rows are expected as alice, bob, carol, the order in which their keys were given to the
    // server; dsa's key was given too and must not be among them.
    QCOMPARE(ids, (QStringList{Fixtures::aliceId, Fixtures::bobId, Fixtures::carolId}));
    QCOMPARE(uids, (QStringList{Fixtures::aliceUid, Fixtures::bobUid, Fixtures::carolUid}));
    // The date's exact text is left to creationDateFollowsLocale(); here it is enough that it
    // parses as a short date of the C locale.
    QVERIFY(QDate::fromString(f.cell(0, 1), QLocale::c().dateFormat(QLocale::ShortFormat)).isValid());
}

// The creation date is a short date in the locale of the user interface (alice's key was made
// on 21 December 2026 at 08:25 UTC, the same day in every time zone from UTC-8 to UTC+15).
void TestKeyServer::creationDateFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/21/26";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "21.12.26";
}

void TestKeyServer::creationDateFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, date);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("alice.pub.asc"));
    // The locale is changed just for the search, during which the row and its date text are made.
    // It is set back before the comparisons, since a failing QCOMPARE returns from the function at
    // once and would leave the German locale to the tests that follow.
    QLocale::setDefault(locale);
    f.search("alice");
    QLocale::setDefault(QLocale::c());
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.cell(0, 1), date);
}

void TestKeyServer::uidRowsAreTaller()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("three.pub.asc"));
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.search("example.org");
    QCOMPARE(f.table()->rowCount(), 2);
    // The order of the two rows is not assumed: the row of the key with three user ids is looked
    // up by key ID. As there are two rows, the other one is 1 - threeRow.
    const int threeRow = f.cell(0, 2) == Fixtures::threeId ? 0 : 1;
    const int bobRow = 1 - threeRow;
    QCOMPARE(f.cell(threeRow, 0),
             QString("%1\n%2\n%3").arg(Fixtures::threeUid1, Fixtures::threeUid2, Fixtures::threeUid3));
    const int normal = f.table()->verticalHeader()->defaultSectionSize();
    QCOMPARE(f.table()->rowHeight(bobRow), normal);
    // A row with one user id keeps the table's normal height, while three user ids, shown on three
    // lines of one cell, make it 32 pixels taller. The height is compared with the default section
    // size and not with a fixed number, because that size depends on the style and font.
    QCOMPARE(f.table()->rowHeight(threeRow), normal + 32);
}

void TestKeyServer::tags_data()
{
    // A key gets one word however many flags it has: disabled goes before revoked, and revoked
    // before expired. "erd" therefore gives "disabled" and "er" gives "revoked". Any of the three
    // strikes the row through.
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("struck");
    QTest::newRow("none") << QByteArray("") << "" << false;
    QTest::newRow("r") << QByteArray("r") << "revoked" << true;
    QTest::newRow("e") << QByteArray("e") << "expired" << true;
    QTest::newRow("er") << QByteArray("er") << "revoked" << true;
    QTest::newRow("rd") << QByteArray("rd") << "disabled" << true;
    QTest::newRow("d") << QByteArray("d") << "disabled" << true;
    QTest::newRow("erd") << QByteArray("erd") << "disabled" << true;
}

void TestKeyServer::tags()
{
    QFETCH(QByteArray, flags);
    QFETCH(QString, tag);
    QFETCH(bool, struck);
    Fixture f;
    // Created 2023-11-15 12:00 UTC: the same day in every time zone near ours.
    f.server.setCannedReply(200, "info:1:1\npub:0123456789ABCDEF:1:2048:1700049600::" + flags
                                     + "\nuid:Tagged%20Key:1700049600::\nuid:Second::\n");
    // The expiration field of the reply is left empty, so the tag can come from the flags alone.
    // The blank in the first user id is sent as %20 and must arrive decoded, and the two uid lines
    // share one cell with a newline between them.
    f.search("Tagged");
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.cell(0, 0), QString("Tagged Key\nSecond"));
    QCOMPARE(f.cell(0, 1), QString("15 Nov 2023"));
    QCOMPARE(f.cell(0, 2), QString("0123456789ABCDEF"));
    QCOMPARE(f.cell(0, 3), tag);
    // The first three columns are struck through together. The tag column is not, so the word that
    // gives the reason stays legible.
    for (int column = 0; column < 3; ++column)
        QCOMPARE(f.struck(0, column), struck);
    QVERIFY(!f.struck(0, 3));
    QCOMPARE(f.message()->text(), QString("1 key found. Double-click it to import it."));
}

void TestKeyServer::errorTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    QTest::newRow("too many") << 200 << HkpTestServer::errorPage("Too many responses")
                              << "Too many responses from keyserver!";
    QTest::newRow("insufficient") << 200 << HkpTestServer::errorPage("Insufficiently specific words")
                                  << "Insufficiently specific search string!";
    // A text the dialog has no wording of its own for is shown as the server wrote it, with its
    // tags as plain characters.
    QTest::newRow("other text") << 200 << HkpTestServer::errorPage("Database <b>locked</b>")
                                << "Database <b>locked</b>";
    // The test searches for "alice", which is not a hexadecimal number, so the second search with
    // 0x in front, tested in noKeysFoundRetry(), does not come into play here.
    QTest::newRow("no keys, not hex") << 200 << HkpTestServer::errorPage("No keys found")
                                      << "No keys found containing the search string!";
    QTest::newRow("HTTP error, empty body")
        << 500 << QByteArray() << "Couldn't contact keyserver! The keyserver answered 500 Internal Server Error.";
    // What the body says goes before the HTTP status: an error page that is understood gives its
    // own message even with a 503. The status is named when the body says nothing usable, as in
    // the row before and the one after.
    QTest::newRow("HTTP error, error page") << 503 << HkpTestServer::errorPage("Too many responses")
                                            << "Too many responses from keyserver!";
    QTest::newRow("HTTP error, a page that lists no key")
        << 502 << QByteArray("<html>\n<body>Bad gateway</body>\n</html>\n")
        << "Couldn't contact keyserver! The keyserver answered 502 Bad Gateway.";
    QTest::newRow("HTTP error that still lists a key")
        << 500 << QByteArray("info:1:1\npub:AA:1:2048:5::\n") << "1 key found. Double-click it to import it.";
}

void TestKeyServer::errorTexts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    Fixture f;
    f.server.setCannedReply(status, body);
    f.search("alice");
    QCOMPARE(f.message()->text(), message);
    // The colour or mark of an error is expected for every row but the one that finds a key. The
    // longer phrase is needed for this: "No keys found containing" also has the word "found", but
    // not "found. Double-click".
    QCOMPARE(f.messageIsError(), !message.contains("found. Double-click"));
}

void TestKeyServer::noKeysFoundRetry_data()
{
    // searches holds the values the server must receive, in this order. Its last entry is also
    // what the search field must show in the end.
    QTest::addColumn<bool>("errorPage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QStringList>("searches");
    QTest::addColumn<QString>("message");

    const QString notFound = "No keys found containing the search string!";
    // The last 8 of the 16 hexadecimal digits form the short key ID: text that looks like a key ID
    // but lacks the 0x that marks it as one.
    const QString shortId = QString(Fixtures::aliceId).right(8);
    // Servers report "nothing found" in two ways, as an error page or as a plain 404. Both must
    // lead to the same searches and messages, so the four rows are made for each kind, eight in
    // all.
    for (const bool page : {true, false}) {
        const char *kind = page ? "error page" : "404";
        QTest::addRow("%s, hex text: one retry", kind) << page << shortId << false
                                                       << QStringList{shortId, "0x" + shortId} << notFound;
        QTest::addRow("%s, the retry finds the key", kind)
            << page << shortId << true << QStringList{shortId, "0x" + shortId}
            << "1 key found. Double-click it to import it.";
        QTest::addRow("%s, name: no retry", kind) << page << "nobody" << false << QStringList{"nobody"} << notFound;
        QTest::addRow("%s, already 0x: no retry", kind)
            << page << "0xABCDEF01" << false << QStringList{"0xABCDEF01"} << notFound;
    }
}

void TestKeyServer::noKeysFoundRetry()
{
    QFETCH(bool, errorPage);
    QFETCH(QString, text);
    QFETCH(bool, withKey);
    QFETCH(QStringList, searches);
    QFETCH(QString, message);
    Fixture f;
    f.server.setNotFoundAsErrorPage(errorPage);
    if (withKey)
        f.server.addKey(TestAppDir::fixture("alice.pub.asc"));

    f.searchEdit()->setText(text);
    f.button("&Search")->click();
    QTRY_COMPARE(int(f.server.requests().size()), int(searches.size()));
    QTRY_COMPARE(f.message()->text(), message);
    // The expected requests have arrived by now. The extra time lets one that should not come,
    // such as a second retry, reach the server before the list is compared.
    QTest::qWait(100);
    QStringList sent;
    for (const QString &target : f.server.requests())
        sent << HkpTestServer::queryOf(target).queryItemValue("search", QUrl::FullyDecoded);
    QCOMPARE(sent, searches);
    QCOMPARE(f.searchEdit()->text(), searches.last());
    QCOMPARE(f.table()->rowCount(), withKey ? 1 : 0);
}

void TestKeyServer::searchTextIsOneValue_data()
{
    QTest::addColumn<QString>("text");
    // Each row holds something that would change the meaning of the query if it were sent
    // unencoded: & would begin another item, # would cut off the rest as a fragment, + may be read
    // as a blank, and %25 would be decoded to a single percent sign.
    QTest::newRow("ampersand") << "bob&op=get";
    QTest::newRow("hash") << "x#y";
    QTest::newRow("plus and blank") << "a+b c";
    QTest::newRow("percent") << "100%25";
    QTest::newRow("non-ASCII") << "Jürgen";
}

void TestKeyServer::searchTextIsOneValue()
{
    QFETCH(QString, text);
    Fixture f;
    f.search(text);
    QCOMPARE(f.server.requests().size(), 1);
    const QString target = f.server.requests().first();
    QVERIFY(target.startsWith("/pks/lookup?"));
    using Item = QPair<QString, QString>;
    // The whole list is compared, not just the search value. If "bob&op=get" were split at the
    // ampersand, the value would be "bob" and a second op item would stand in the list.
    QCOMPARE(queryItems(target), (QList<Item>{{"search", text}, {"op", "index"}, {"options", "mr"}}));
}

void TestKeyServer::markupShownAsText()
{
    Fixture f;
    // Percent-encoding is part of the listing format and is decoded, so %3Cb%3E becomes <b>. HTML
    // entities are not part of it, so &lt; stays as it is. Either way the result is text to show,
    // not markup to render.
    f.server.setCannedReply(200, "info:1:1\npub:AA:1:2048:5::\nuid:Mallory &lt;b&gt;::\nuid:<img src=x>%3Cb%3E::\n");
    f.search("Mallory");
    QCOMPARE(f.cell(0, 0), QString("Mallory &lt;b&gt;\n<img src=x><b>"));

    f.server.setCannedReply(200, HkpTestServer::errorPage("<img src=x> &lt;"));
    f.search("Mallory");
    QCOMPARE(f.message()->text(), QString("<img src=x> &lt;"));
    // With its default format a QLabel guesses whether a text is rich text and could render what
    // the server sent. The fixed plain format rules that out.
    QCOMPARE(f.message()->textFormat(), Qt::PlainText);
}

void TestKeyServer::doubleClickFetchesOneKey()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("alice.pub.asc"));
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.search("example.org");
    QCOMPARE(f.table()->rowCount(), 2);
    const int bobRow = f.cell(0, 2) == Fixtures::bobId ? 0 : 1;
    // The search is dropped from the record, so the count of 1 further down is the fetch alone.
    f.server.clearRequests();

    QStringList reported;
    DialogAnswerer answerer;
    answerer.then([](QWidget *) {})  // the keyserver dialog itself, modal
        .then(recordReport(&reported));
    f.dialog->show();  // activation needs a visible table
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // The first answer must go to the keyserver dialog, not to the report that comes later.
    QTRY_COMPARE(answerer.seen().size(), 1);
    QWidget *viewport = f.table()->viewport();
    // visualRect() gives viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the table.
    const QPoint pos = f.table()->visualRect(f.table()->model()->index(bobRow, 2)).center();
    // A single click comes first and a double click after it on the same cell. Together they must
    // lead to one fetch, which the wait and the count of requests below confirm.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
    QTRY_COMPARE(reported, QStringList{Fixtures::bobFpr});
    QTRY_COMPARE(f.message()->text(), QString("Key imported"));
    QTest::qWait(100);
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(queryItems(f.server.requests().first()),
             (QList<QPair<QString, QString>>{{"op", "get"}, {"search", QString("0x") + Fixtures::bobId},
                                             {"options", "mr"}}));
    QVERIFY(f.hasKey(Fixtures::bobId));
    QVERIFY(!f.hasKey(Fixtures::aliceId));
    QCOMPARE(answerer.unexpected(), 0);
    f.dialog->hide();
}

void TestKeyServer::importWithoutCurrentRow()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    DialogAnswerer answerer;
    f.button("&Import")->click();  // empty table
    f.search("bob");
    QCOMPARE(f.table()->rowCount(), 1);
    // A search leaves the table without a current row, even when it finds a single key. "&Import"
    // therefore has nothing to act on, and no key is fetched that the user did not choose.
    QCOMPARE(f.table()->currentRow(), -1);
    f.button("&Import")->click();
    QTest::qWait(200);
    QCOMPARE(f.server.requests().size(), 1);  // the search only
    QCOMPARE(answerer.seen().size(), 0);

    // With a current row "&Import" fetches that key.
    QStringList reported;
    answerer.then(recordReport(&reported));
    f.table()->setCurrentCell(0, 0);
    f.button("&Import")->click();
    QTRY_COMPARE(reported, QStringList{Fixtures::bobFpr});
    QCOMPARE(f.server.requests().size(), 2);
}

void TestKeyServer::importByIds()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("alice.pub.asc"));
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    QStringList reported;
    DialogAnswerer answerer;
    answerer.then(recordReport(&reported)).then(recordReport(&reported));
    // A 16-digit key ID and a 40-digit fingerprint are both accepted. Each entry gets its own
    // request, with 0x put in front, and its own report.
    f.dialog->import(QStringList{Fixtures::aliceId, Fixtures::bobFpr});
    QTRY_COMPARE(reported.size(), 2);
    // The two replies may come in either order, so the reports and the requests are sorted before
    // they are compared.
    reported.sort();
    QCOMPARE(reported, (QStringList{Fixtures::bobFpr, Fixtures::aliceFpr}));
    QCOMPARE(f.server.requests().size(), 2);
    QStringList searched;
    for (const QString &target : f.server.requests())
        searched << HkpTestServer::queryOf(target).queryItemValue("search");
    searched.sort();
    QCOMPARE(searched, (QStringList{QString("0x") + Fixtures::bobFpr, QString("0x") + Fixtures::aliceId}));
    QVERIFY(f.hasKey(Fixtures::aliceId));
    QVERIFY(f.hasKey(Fixtures::bobId));
    QCOMPARE(answerer.unexpected(), 0);
}

void TestKeyServer::keyServerEntries_data()
{
    QTest::addColumn<QString>("entry");  // %1: the test server's port
    QTest::newRow("hkp") << "hkp://127.0.0.1:%1";
    QTest::newRow("http") << "http://127.0.0.1:%1";
    // The scheme may be in capitals, and a path in the entry is dropped: the request must still
    // begin with /pks/lookup and not with /ignored/path.
    QTest::newRow("with a path") << "HKP://127.0.0.1:%1/ignored/path";
}

void TestKeyServer::keyServerEntries()
{
    QFETCH(QString, entry);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    QStringList reported;
    DialogAnswerer answerer;
    answerer.then(recordReport(&reported));
    // The second argument names the server for this import, in place of the one selected in the
    // dialog.
    f.dialog->import(QStringList{Fixtures::bobId}, QUrl(entry.arg(f.server.port())));
    QTRY_COMPARE(reported, QStringList{Fixtures::bobFpr});
    QVERIFY(f.server.requests().first().startsWith("/pks/lookup?"));
}

void TestKeyServer::importErrors_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    // The message shows the key ID in groups of four digits; the request itself is made with the
    // ungrouped ID.
    QTest::newRow("key not on the server (404)")
        << false << "The keyserver has no key 34A4 A489 98FC 9387.";
    QTest::newRow("nobody listening")
        << true << "Error while contacting keyserver! The keyserver refused the connection.";
}

void TestKeyServer::importErrors()
{
    QFETCH(bool, refused);
    QFETCH(QString, message);
    Fixture f;
    QString server = f.server.url();
    if (refused) {
        // Listening on port 0 makes the system choose a free port. The server is destroyed at the
        // end of this block, so nobody listens on that port when the import runs, and the
        // connection is refused at once instead of running into the timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        server = QString("hkp://127.0.0.1:%1").arg(closed.serverPort());
    }
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    f.dialog->import(QStringList{Fixtures::bobId}, QUrl(server));
    QTRY_COMPARE(f.message()->text(), message);
    QVERIFY(f.messageIsError());
    QTest::qWait(100);
    // No report, since nothing was imported; the hidden dialog says what failed in a box.
    QCOMPARE(answerer.titles(), QStringList{"Import Keys from Keyserver"});
    QCOMPARE(answerer.seen().first().text, message);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(!f.hasKey(Fixtures::bobId));
}

void TestKeyServer::onlyTheRequestedKeyIsImported()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("two-keys.pub.asc"));  // a get for bob sends alice too
    QStringList reported;
    DialogAnswerer answerer;
    // Two windows are expected in this order: the report of the import, then the box that names
    // the key left out.
    answerer.then(recordReport(&reported)).press(QMessageBox::Ok);
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_COMPARE(answerer.seen().size(), 2);
    QCOMPARE(reported, QStringList{Fixtures::bobFpr});
    // Used hidden, the dialog says so in a box as well as in its message.
    const QString box = answerer.seen().at(1).text;
    QVERIFY2(box.contains("left out"), qPrintable(box));
    QVERIFY(box.contains(Crypto::GpgContext::beautifyFingerprint(Fixtures::aliceFpr)));
    QVERIFY(box.contains(Fixtures::aliceUid));
    QCOMPARE(f.message()->text(), box);
    QVERIFY(f.hasKey(Fixtures::bobId));
    QVERIFY(!f.hasKey(Fixtures::aliceId));
}

void TestKeyServer::noRequestedKeyInReply()
{
    Fixture f;
    // The reply holds two good keys, alice's and bob's, but neither is the one asked for. This
    // differs from a 404: the server did answer with keys, and still none of them may reach the
    // keyring.
    f.server.setCannedReply(200, TestAppDir::fixture("two-keys.pub.asc"));
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
    f.dialog->import(QStringList{Fixtures::carolId});
    QTRY_COMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).text, QString("No keys found to import"));
    QVERIFY(answerer.seen().at(1).text.contains("nothing was imported"));
    QVERIFY(f.messageIsError());
    QVERIFY(!f.hasKey(Fixtures::aliceId));
    QVERIFY(!f.hasKey(Fixtures::bobId));
}

void TestKeyServer::tooManyKeysRefused_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("hidden: a box") << false;
    QTest::newRow("shown: the message line") << true;
}

void TestKeyServer::tooManyKeysRefused()
{
    QFETCH(bool, shown);
    Fixture f;
    // The asked-for key among 10,000 others, within the size limit.
    f.server.setCannedReply(200, TestAppDir::fixture("bob.pub.asc") + primaryKeyPackets(10000));
    DialogAnswerer answerer;
    if (shown) {
        answerer.then([](QWidget *) {});  // the keyserver dialog itself
        f.dialog->show();
        QTRY_COMPARE(answerer.seen().size(), 1);
    } else {
        answerer.press(QMessageBox::Ok);
    }
    // 10001 is bob's key plus the 10000 packets. The key asked for is among them, but the reply is
    // refused as a whole and not searched for it.
    const QString text = "The keyserver sent 10001 keys for one key id; nothing was imported.";
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_COMPARE(f.message()->text(), text);
    QVERIFY(f.messageIsError());
    QTest::qWait(100);
    // The count is 1 in both rows for different reasons: shown, it is the keyserver dialog itself;
    // hidden, it is the box with the error.
    QCOMPARE(answerer.seen().size(), 1);  // no report: nothing was imported
    if (!shown)
        QCOMPARE(answerer.seen().first().text, text);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(!f.hasKey(Fixtures::bobId));

    // A hundred keys in all are still read (copies of one key count one by one), and only the
    // one asked for is imported; one more is refused.
    const QByteArray alice = TestAppDir::fixture("alice.pub.asc");
    // 1 + 100 copies make 101 keys, one above what is still read; the 1 + 99 sent further down
    // make exactly 100.
    f.server.setCannedReply(200, TestAppDir::fixture("bob.pub.asc") + alice.repeated(100));
    if (!shown)
        answerer.press(QMessageBox::Ok);
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_COMPARE(f.message()->text(), QString("The keyserver sent 101 keys for one key id; nothing was imported."));
    // The box about the refusal has to be answered before new answers are queued. In the shown
    // dialog no box comes and nothing is pending, so this passes at once.
    QTRY_COMPARE(answerer.pending(), 0);
    QStringList reported;
    answerer.then(recordReport(&reported));
    if (!shown)
        answerer.press(QMessageBox::Ok);  // the box naming the key left out
    f.server.setCannedReply(200, TestAppDir::fixture("bob.pub.asc") + alice.repeated(99));
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_COMPARE(reported, QStringList{Fixtures::bobFpr});
    // The 99 copies counted one by one towards the limit, but they are one key with one
    // fingerprint, so the message speaks of 1 other key.
    QTRY_VERIFY(f.message()->text().startsWith("Key imported. The keyserver also sent 1 other key"));
    QTRY_COMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(f.hasKey(Fixtures::bobId));
    QVERIFY(!f.hasKey(Fixtures::aliceId));
    f.dialog->hide();
}

void TestKeyServer::filteringKeepsWindowResponsive()
{
    Fixture f;
    f.server.setCannedReply(200, busyReply(f.app, 6000));

    // The event loop goes on while the reply is checked: a timer keeps firing between the
    // reply's arrival and the import report.
    int ticks = 0;
    // -1 stands for "has not happened yet". The wait below needs both values to be 0 or more,
    // whichever of the two events comes first.
    int ticksAtReply = -1;
    int ticksAtReport = -1;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks]() { ++ticks; });
    ticker.start(10);
    QStringList reported;
    DialogAnswerer answerer;
    answerer.then([&](QWidget *w) {
        ticksAtReport = ticks;
        recordReport(&reported)(w);
    });
    f.dialog->import(QStringList{Fixtures::bobId});
    // This comes after import(), since the helper looks for a reply that is already running.
    whenReplyFinished(f.dialog.get(), [&]() { ticksAtReply = ticks; });
    QTRY_VERIFY_WITH_TIMEOUT(ticksAtReport >= 0 && ticksAtReply >= 0, 60000);
    // While an event loop is blocked, a timer does not collect its missed timeouts; at most one
    // follows when the loop runs again. Three ticks of 10 ms between the reply and the report
    // therefore mean that the loop kept running during the check.
    QVERIFY2(ticksAtReport - ticksAtReply >= 3,
             qPrintable(QString("%1 ticks while the reply was checked").arg(ticksAtReport - ticksAtReply)));
    QCOMPARE(reported, QStringList{Fixtures::bobFpr});
    QTRY_VERIFY(f.message()->text().startsWith("Key imported"));
    QVERIFY(f.hasKey(Fixtures::bobId));
    QVERIFY(!f.hasKey(Fixtures::aliceId));
}

void TestKeyServer::filteringTimesOut()
{
    Fixture f;
    QCOMPARE(f.dialog->filterTimeout(), KeyServerImportDialog::defaultFilterTimeoutMs);
    // 200 ms is far too short for a key with 6000 copies of its signature, and the message shows
    // it as 0.2 seconds. The wait below is much longer because the reply must first be fetched.
    f.dialog->setFilterTimeout(200);
    f.server.setCannedReply(200, busyReply(f.app, 6000));
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    f.dialog->import(QStringList{Fixtures::bobId});
    const QString text = "The keyserver's reply could not be checked within 0.2 seconds; nothing was imported.";
    QTRY_COMPARE_WITH_TIMEOUT(f.message()->text(), text, 30000);
    QVERIFY(f.messageIsError());
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, text);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(!f.hasKey(Fixtures::bobId));
}

void TestKeyServer::dialogClosedWhileFiltering_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("closed: the living dialog still imports") << false;
    QTest::newRow("deleted: the check stops, nothing is imported") << true;
}

void TestKeyServer::dialogClosedWhileFiltering()
{
    QFETCH(bool, deleted);
    Fixture f;
    f.server.setCannedReply(200, busyReply(f.app, 6000));
    DialogAnswerer answerer;
    answerer.then([](QWidget *) {});  // the keyserver dialog itself
    QStringList reported;
    if (!deleted)  // the report, then, the dialog being hidden now, a box naming alice's key
        answerer.then(recordReport(&reported)).press(QMessageBox::Ok);
    f.dialog->show();
    QTRY_COMPARE(answerer.seen().size(), 1);
    bool finished = false;
    f.dialog->import(QStringList{Fixtures::bobId});
    whenReplyFinished(f.dialog.get(), [&finished]() { finished = true; });
    // The reply has arrived now and its check is under way. Closing earlier would test an
    // interrupted download and not an interrupted check.
    QTRY_VERIFY(finished);
    // While its reply is being checked:
    f.dialog->close();
    // In the deleted case f.dialog is null after the reset, so the second branch below asks the
    // answerer and the keyring and does not touch the dialog or its message.
    if (deleted)
        f.dialog.reset();
    if (!deleted) {
        QTRY_COMPARE_WITH_TIMEOUT(reported, QStringList{Fixtures::bobFpr}, 60000);
        QTRY_COMPARE(answerer.pending(), 0);
        QVERIFY(f.message()->text().startsWith("Key imported. The keyserver also sent 1 other key"));
        QVERIFY(f.hasKey(Fixtures::bobId));
    } else {
        // Nothing signals that something did not happen, so a fixed time is given in which a check
        // that wrongly went on could still import the key or open a window.
        QTest::qWait(3000);
        QCOMPARE(answerer.seen().size(), 1);  // no report and no box of a gone dialog
        QVERIFY(!f.hasKey(Fixtures::bobId));
    }
    QCOMPARE(answerer.unexpected(), 0);
}

void TestKeyServer::oversizedReplies_data()
{
    // With Content-Length the excess can be seen from the header before the body is read. Without
    // it the bytes have to be counted as they arrive, so both ways need a row.
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("importing");
    QTest::newRow("search, with Content-Length") << true << false;
    QTest::newRow("search, without Content-Length") << false << false;
    QTest::newRow("import, with Content-Length") << true << true;
    QTest::newRow("import, without Content-Length") << false << true;
}

void TestKeyServer::oversizedReplies()
{
    QFETCH(bool, announced);
    QFETCH(bool, importing);
    Fixture f;
    // The reply is 1 MiB above the limit, so 17 MiB with the limit of 16 MiB that the message
    // names.
    f.server.setOversizedReply(KeyServerImportDialog::maxReplyBytes + 1024 * 1024, announced);
    DialogAnswerer answerer;
    if (importing) {
        answerer.press(QMessageBox::Ok);  // used hidden, the dialog says it in a box too
        f.dialog->import(QStringList{Fixtures::bobId});
    } else {
        f.searchEdit()->setText("bob");
        f.button("&Search")->click();
    }
    QTRY_COMPARE(f.message()->text(), QString("The keyserver's reply is larger than 16 MiB; it was stopped."));
    QVERIFY(f.messageIsError());
    QCOMPARE(f.table()->rowCount(), 0);
    QTRY_COMPARE(answerer.seen().size(), importing ? 1 : 0);
    if (importing)
        QCOMPARE(answerer.seen().first().text, f.message()->text());
    QCOMPARE(answerer.unexpected(), 0);
}

void TestKeyServer::slowReplies()
{
    Fixture f;
    QCOMPARE(f.dialog->replyTimeout(), 30000);
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.server.setDelay(3000);
    f.dialog->setReplyTimeout(300);

    // The program goes on while it waits: a timer of the event loop keeps firing.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks]() { ++ticks; });
    ticker.start(20);
    f.searchEdit()->setText("bob");
    f.button("&Search")->click();
    QTRY_COMPARE(f.message()->text(),
                 QString("The keyserver did not answer within 0.3 seconds; the request was stopped."));
    // 300 ms allow for about 15 ticks of 20 ms. Five are asked for, which leaves room for a slow
    // machine but not for a wait that blocks the event loop.
    QVERIFY(ticks >= 5);
    QCOMPARE(f.table()->rowCount(), 0);

    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);  // used hidden, the dialog says it in a box too
    // The search has left a message that begins with the same words. If it stayed, the wait below
    // would be over before the import had failed.
    f.message()->clear();
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_VERIFY(f.message()->text().startsWith("The keyserver did not answer within"));
    QTRY_COMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.seen().first().text.startsWith("The keyserver did not answer within"));
    QVERIFY(!f.hasKey(Fixtures::bobId));

    // A slow answer that comes in time is read.
    f.server.setDelay(200);
    f.dialog->setReplyTimeout(KeyServerImportDialog::defaultReplyTimeoutMs);
    f.search("bob");
    QCOMPARE(f.table()->rowCount(), 1);
}

void TestKeyServer::keyServerRememberedOnlyWhenNew()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    QStringList reported;
    DialogAnswerer answerer;
    // A report, the box of the failed import (the dialog is hidden), a report.
    answerer.then(recordReport(&reported)).press(QMessageBox::Ok).then(recordReport(&reported));

    // Already listed: the list stays as it is.
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_COMPARE(reported.size(), 1);
    QSettings settings;
    QCOMPARE(Settings::keyServerListInDialogs.read(settings), QStringList{f.server.url()});

    // An error reply remembers nothing.
    Settings::keyServerList.write(settings, QStringList{"hkp://other.example"});
    // The server does not have carol's key, so this import fails. The dialog goes on asking the
    // test server, although the stored list now names another one.
    f.dialog->import(QStringList{Fixtures::carolId});
    QTRY_COMPARE(f.message()->text(), QString("The keyserver has no key 6D8B C31B 6667 FEFA."));
    QCOMPARE(Settings::keyServerListInDialogs.read(settings), QStringList{"hkp://other.example"});

    // The server chosen in the dialog, no longer in the stored list, is appended once.
    f.dialog->import(QStringList{Fixtures::bobId});
    QTRY_COMPARE(reported.size(), 2);
    QCOMPARE(Settings::keyServerListInDialogs.read(settings), (QStringList{"hkp://other.example", f.server.url()}));
}

void TestKeyServer::keyManagerOpensDialog()
{
    TestAppDir app;
    Crypto::GpgContext ctx;
    KeyMgmt keyMgmt(&ctx);
    keyMgmt.importKeyFromKeyServer();
    auto dialogs = keyMgmt.findChildren<KeyServerImportDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(dialogs.first()->isModal());
    QCOMPARE(dialogs.first()->parentWidget(), &keyMgmt);
    dialogs.first()->close();
    keyMgmt.importKeyFromKeyServer();  // a new one each time
    // The first dialog is closed but is still a child of the key manager here, hence two. Children
    // are listed in the order they were created, so last() is the new one.
    QCOMPARE(keyMgmt.findChildren<KeyServerImportDialog *>().size(), 2);
    keyMgmt.findChildren<KeyServerImportDialog *>().last()->close();
}

// Listings as servers write them today: with or without the "info" line, and with the expiry
// of a key given only by its expiration time (SKS, Hockeypuck) or also by the "e" flag.
void TestKeyServer::listingsAsServersWrite_data()
{
    QTest::addColumn<bool>("infoLine");
    QTest::addColumn<bool>("expiredFlag");
    QTest::newRow("info line, e flag") << true << true;
    QTest::newRow("no info line") << false << true;
    // The server leaves out the "e" flag, so the dialog has to compare the expiration time with
    // the current time. The expected table is the same in all four rows.
    QTest::newRow("expiry only in field 5") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestKeyServer::listingsAsServersWrite()
{
    QFETCH(bool, infoLine);
    QFETCH(bool, expiredFlag);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("alice.pub.asc"));
    f.server.addKey(TestAppDir::fixture("expired.pub.asc"));
    f.server.setInfoLine(infoLine);
    f.server.setExpiredFlag(expiredFlag);
    f.search("Example");
    QCOMPARE(f.table()->rowCount(), 2);
    QCOMPARE(f.message()->text(), QString("2 keys found. Double-click a key to import it."));
    QCOMPARE(f.cell(0, 2), QString(Fixtures::aliceId));
    QCOMPARE(f.cell(0, 3), QString());
    QVERIFY(!f.struck(0, 0));
    QCOMPARE(f.cell(1, 2), QString(Fixtures::expiredId));
    QCOMPARE(f.cell(1, 0), QString(Fixtures::expiredUid));
    QCOMPARE(f.cell(1, 3), QString("expired"));
    for (int column = 0; column < 3; ++column)
        QVERIFY(f.struck(1, column));
}

// In the shown dialog the search field has the focus, "&Search" is the default button, and
// Return (or Enter) in the field searches without closing the dialog.
void TestKeyServer::returnInSearchFieldSearches_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestKeyServer::returnInSearchFieldSearches()
{
    QFETCH(int, key);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // focusWidget() names the field that has the focus within this dialog. It does not need the
    // dialog to be the active window, which a test cannot rely on under every window system.
    QCOMPARE(f.dialog->focusWidget(), f.searchEdit());

    QTest::keyClicks(f.searchEdit(), "bob");
    QTest::keyClick(f.searchEdit(), Qt::Key(key));
    QVERIFY(f.dialog->isVisible());
    QTRY_COMPARE(f.server.requests().size(), 1);
    QCOMPARE(HkpTestServer::queryOf(f.server.requests().first()).queryItemValue("search"), QString("bob"));
    QTRY_COMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.cell(0, 2), QString(Fixtures::bobId));
    // In a QDialog, Return presses the default button. If that were "&Close", the key pressed
    // above would have closed the dialog instead of leaving it open with its results.
    QVERIFY(f.button("&Search")->isDefault());
    QVERIFY(!f.button("&Close")->isDefault());
}

// A search that fails says why after "Couldn't contact keyserver!".
void TestKeyServer::failuresSayWhy_data()
{
    QTest::addColumn<int>("status");  // 0: nobody listening
    QTest::addColumn<QString>("message");
    QTest::newRow("connection refused") << 0 << "Couldn't contact keyserver! The keyserver refused the connection.";
    QTest::newRow("service unavailable")
        << 503 << "Couldn't contact keyserver! The keyserver answered 503 Service Unavailable.";
}

void TestKeyServer::failuresSayWhy()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const QString refusing = QString("hkp://127.0.0.1:%1").arg(closed.serverPort());
    // Listening was just a way to get a free port. It must be closed before the search, or the
    // connection would be accepted and the request would wait for an answer that never comes.
    closed.close();
    Fixture f(status == 0 ? QStringList{refusing} : QStringList{});
    if (status != 0)
        f.server.setCannedReply(status, QByteArray());
    f.searchEdit()->setText("alice");
    f.button("&Search")->click();
    QTRY_COMPARE(f.message()->text(), message);
    QVERIFY(f.messageIsError());
}

// Two searches whose answers arrive in either order: the table shows the text searched last.
void TestKeyServer::staleRepliesDropped_data()
{
    QTest::addColumn<bool>("newerFirst");
    QTest::newRow("older answer overtaken, arrives last") << true;
    QTest::newRow("answers in order") << false;
}

void TestKeyServer::staleRepliesDropped()
{
    QFETCH(bool, newerFirst);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("alice.pub.asc"));
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.server.setHoldReplies(true);
    // The second search starts without waiting for the first, and the server holds both answers
    // back. Which of them the dialog sees first is then decided by releaseReply() below and not by
    // chance.
    for (const char *text : {"alice", "bob"}) {
        f.searchEdit()->setText(text);
        f.button("&Search")->click();
    }
    QTRY_COMPARE(f.server.heldReplies(), 2);
    // The two requests may reach the server in either order.
    const auto requestFor = [&f](const QString &text) {
        const QStringList requests = f.server.requests();
        for (int i = 0; i < requests.size(); ++i)
            if (HkpTestServer::queryOf(requests.at(i)).queryItemValue("search") == text)
                return i;
        return -1;
    };
    // A reply is released by the index of its request, so the index is looked up by the text
    // searched for. -1 would mean that the request never reached the server.
    const int older = requestFor("alice"), newer = requestFor("bob");
    QVERIFY(older >= 0 && newer >= 0);
    const QList<int> order = newerFirst ? QList<int>{newer, older} : QList<int>{older, newer};
    int left = 2;
    for (int request : order) {
        QVERIFY(f.server.releaseReply(request));
        --left;
        // Waiting until the reply object is gone makes sure that one answer is fully handled
        // before the next is released. The number left goes from 1 to 0.
        QTRY_COMPARE(f.dialog->findChildren<QNetworkReply *>().size(), left);
    }
    // In the row with newerFirst, alice's answer comes after bob's is already in the table. It
    // must be dropped, leaving bob's single row.
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.cell(0, 2), QString(Fixtures::bobId));
    QCOMPARE(f.message()->text(), QString("1 key found. Double-click it to import it."));
}

// A background import belongs to the outermost window above the widget that started it: that
// widget may go at once, the report still comes, and the dialog goes after its last request.
void TestKeyServer::backgroundImportOutlivesItsStarter()
{
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.server.addKey(TestAppDir::fixture("alice.pub.asc"));
    f.server.setHoldReplies(true);
    QWidget window;
    // inner is declared after window and so is destroyed before it. A child on the stack must go
    // before its parent, which would otherwise delete it.
    QDialog inner(&window);  // a dialog opened from the window, as the verify details are
    auto *starter = new QWidget(&inner);
    KeyServerImportDialog *dialog = KeyServerImportDialog::importInBackground(
        f.ctx.get(), f.keyList.get(), {Fixtures::bobId, Fixtures::aliceId}, starter);
    QCOMPARE(dialog->parentWidget(), &window);
    QVERIFY(!dialog->isVisible());
    QPointer<KeyServerImportDialog> alive = dialog;
    // The starter goes while both requests still wait for their answers. As the dialog is a child
    // of window, neither it nor its requests go with the starter.
    delete starter;
    QTRY_COMPARE(f.server.heldReplies(), 2);

    QStringList reported;
    DialogAnswerer answerer;
    answerer.then(recordReport(&reported)).then(recordReport(&reported));
    QVERIFY(f.server.releaseReply(0));
    QTRY_COMPARE(reported.size(), 1);
    // A deletion that came too early would happen in the event loop, so the loop gets some time
    // before the dialog is checked to be still there.
    QTest::qWait(50);
    QVERIFY(alive);  // one request still runs
    QVERIFY(f.server.releaseReply(1));
    QTRY_COMPARE(reported.size(), 2);
    // The two requests may have reached the server in either order, so request 0 may be bob's or
    // alice's; the comparison as sets allows for both.
    QCOMPARE(QSet<QString>(reported.begin(), reported.end()), (QSet<QString>{Fixtures::bobFpr, Fixtures::aliceFpr}));
    QTRY_VERIFY(alive.isNull());
    QVERIFY(f.hasKey(Fixtures::bobId) && f.hasKey(Fixtures::aliceId));
    QCOMPARE(answerer.unexpected(), 0);
}

// An empty search text is not sent; a search that is sent clears what an earlier one said.
void TestKeyServer::emptySearchNotSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
}

void TestKeyServer::emptySearchNotSent()
{
    QFETCH(QString, text);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    f.searchEdit()->setText(text);
    f.button("&Search")->click();
    QTest::qWait(100);
    QVERIFY(f.server.requests().isEmpty());
    QCOMPARE(f.message()->text(), QString("Type a name, an e-mail address or a key ID to search for."));
    QVERIFY(!f.messageIsError());
    QVERIFY(f.idle());
}

// A search or an import shows that it runs until its answer is handled; a new search starts
// without the error of the last one.
void TestKeyServer::busyWhileWorking_data()
{
    QTest::addColumn<bool>("importing");
    QTest::newRow("search") << false;
    QTest::newRow("import") << true;
}

void TestKeyServer::busyWhileWorking()
{
    QFETCH(bool, importing);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    QVERIFY(f.idle());
    // This search leaves an error message behind, so that the later part of the test can show it
    // being cleared.
    f.server.setCannedReply(503, QByteArray());
    f.search("bob");
    QVERIFY(f.messageIsError());
    QVERIFY(f.idle());

    f.server.clearCannedReply();
    f.server.setHoldReplies(true);
    QStringList reported;
    DialogAnswerer answerer;
    if (importing) {
        answerer.then(recordReport(&reported));
        f.dialog->import(QStringList{Fixtures::bobId});
    } else {
        f.searchEdit()->setText("bob");
        f.button("&Search")->click();
        // Compared without waiting: the old message has to be cleared when the search starts and
        // not when its answer comes, which is still held back.
        QCOMPARE(f.message()->text(), QString());  // the old error went with the new search
    }
    QTRY_COMPARE(f.server.heldReplies(), 1);
    QVERIFY(f.busy());
    // The record also holds the failed search from the beginning, so the held request is not
    // number 0: with two requests recorded, its index is 2 - 1 = 1.
    QVERIFY(f.server.releaseReply(int(f.server.requests().size()) - 1));
    if (importing) {
        QTRY_COMPARE(reported, QStringList{Fixtures::bobFpr});
        QCOMPARE(f.message()->text(), QString("Key imported"));
    } else {
        QTRY_COMPARE(f.message()->text(), QString("1 key found. Double-click it to import it."));
    }
    QTRY_VERIFY(f.idle());
    QCOMPARE(answerer.unexpected(), 0);
}

// Cancel stops a search, a fetch, and the check of a fetched reply: nothing more is shown or
// imported, and the dialog says it stopped.
void TestKeyServer::cancelStopsTheRequest_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("search") << "search";
    QTest::newRow("fetch") << "fetch";
    QTest::newRow("check of the reply") << "check";
}

void TestKeyServer::cancelStopsTheRequest()
{
    QFETCH(QString, stage);
    Fixture f;
    f.server.addKey(TestAppDir::fixture("bob.pub.asc"));
    DialogAnswerer answerer;
    answerer.then([](QWidget *) {});  // the keyserver dialog itself
    f.dialog->show();
    QTRY_COMPARE(answerer.seen().size(), 1);
    if (stage == "search") {
        f.server.setHoldReplies(true);
        f.searchEdit()->setText("bob");
        f.button("&Search")->click();
        QTRY_COMPARE(f.server.heldReplies(), 1);
    } else if (stage == "fetch") {
        f.server.setHoldReplies(true);
        f.dialog->import(QStringList{Fixtures::bobId});
        QTRY_COMPARE(f.server.heldReplies(), 1);
    } else {
        f.server.setCannedReply(200, busyReply(f.app, 6000));
        bool fetched = false;
        f.dialog->import(QStringList{Fixtures::bobId});
        whenReplyFinished(f.dialog.get(), [&fetched]() { fetched = true; });
        // No request is running any more at this point. Cancel has to stop the check of a reply
        // that has already arrived.
        QTRY_VERIFY(fetched);
    }
    QVERIFY(f.busy());
    QTest::mouseClick(f.dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    // The message must be there when the click returns; the reply objects and the busy state may
    // take a turn of the event loop longer, so those are waited for.
    QCOMPARE(f.message()->text(), QString("The request was cancelled."));
    QVERIFY(!f.messageIsError());
    QTRY_VERIFY(f.idle());
    QTRY_VERIFY(f.dialog->findChildren<QNetworkReply *>().isEmpty());
    // In the "check" stage the server held nothing back, so there is no reply to release. In the
    // other two stages the answer is sent after the cancelling and must change nothing.
    if (stage != "check")
        f.server.releaseReply(0);  // too late: nobody is waiting for it
    QTest::qWait(300);
    QCOMPARE(f.message()->text(), QString("The request was cancelled."));
    QCOMPARE(f.table()->rowCount(), 0);
    // The one window seen is the keyserver dialog shown at the start.
    QCOMPARE(answerer.seen().size(), 1);  // no report
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(!f.hasKey(Fixtures::bobId));
    f.dialog->hide();
}

// Keys found that the keyring holds say so; a key imported from the table gets the mark too.
void TestKeyServer::keysInKeyringMarked()
{
    Fixture f;
    // These two keys go into the keyring directly and before the search, so the marks come from
    // what the keyring holds and not from an import made by this dialog.
    f.ctx->importKey(TestAppDir::fixture("bob.pub.asc"));
    f.ctx->importKey(TestAppDir::fixture("revoked.pub.asc"));
    for (const char *name : {"alice.pub.asc", "bob.pub.asc", "revoked.pub.asc"})
        f.server.addKey(TestAppDir::fixture(name));
    f.search("Example");
    QCOMPARE(f.table()->rowCount(), 3);
    // The tags are collected by key ID, so the order of the rows does not matter here.
    QMap<QString, QString> tags;
    for (int row = 0; row < 3; ++row)
        tags.insert(f.cell(row, 2), f.cell(row, 3));
    QCOMPARE(tags.value(Fixtures::aliceId), QString());
    QCOMPARE(tags.value(Fixtures::bobId), QString("in your keyring"));
    // The mark is added after the key's state, with a comma between them, and does not replace it.
    QCOMPARE(tags.value(Fixtures::revokedId), QString("revoked, in your keyring"));

    int aliceRow = 0;
    while (f.cell(aliceRow, 2) != Fixtures::aliceId)
        ++aliceRow;
    QStringList reported;
    DialogAnswerer answerer;
    answerer.then(recordReport(&reported));
    f.table()->setCurrentCell(aliceRow, 0);
    f.button("&Import")->click();
    QTRY_COMPARE(reported, QStringList{Fixtures::aliceFpr});
    // The mark has to appear in the row that is already shown, without a new search. It is waited
    // for because the report is answered before the dialog has finished with the import.
    QTRY_COMPARE(f.cell(aliceRow, 3), QString("in your keyring"));
}

// A keyserver that is no keyserver address is not asked: the dialog says where keyservers are
// set up, instead of the network library's 'Protocol "" is unknown'.
void TestKeyServer::noKeyserverAddress_data()
{
    QTest::addColumn<QString>("keyServer");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << ""
                          << "No keyserver is set up. Keyservers are set up in the settings, on the Keyserver tab.";
    QTest::newRow("no address") << "foo bar"
                                << "\"foo bar\" is not a keyserver address. Keyservers are set up in the "
                                   "settings, on the Keyserver tab.";
}

void TestKeyServer::noKeyserverAddress()
{
    QFETCH(QString, keyServer);
    QFETCH(QString, message);
    // The fixture provides the context and the test environment. Its own dialog was built with
    // another list, so the settings are rewritten and a second dialog is built from them.
    Fixture f(QStringList{"hkp://unused.example"});
    {
        QSettings settings;
        Settings::keyServerList.write(settings, keyServer.isEmpty() ? QStringList() : QStringList{keyServer});
        Settings::defaultKeyServer.write(settings, keyServer);
    }
    KeyServerImportDialog dialog(f.ctx.get(), nullptr);
    dialog.findChild<QLineEdit *>()->setText("bob");
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == "&Search")
            button->click();
    // Compared right after the click, with no waiting: the address is rejected before any request
    // is made, so no event loop is needed for the message.
    QCOMPARE(dialog.findChild<QLabel *>("message")->text(), message);

    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);  // hidden, it says so in a box too
    // Key list and starting widget are both null here; the failure still has to reach the user,
    // through a box without a window above it.
    KeyServerImportDialog::importInBackground(f.ctx.get(), nullptr, {Fixtures::bobId}, nullptr);
    QTRY_COMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, message);
    QCOMPARE(answerer.unexpected(), 0);
}

// Makes the main function with a QApplication, which the widgets need. The .moc file is included
// below because a class with Q_OBJECT that is defined in a .cpp file needs its generated code in
// the same file.
QTEST_MAIN(TestKeyServer)
#include "tst_keyserver.moc"
