/*
 * Tests the reader that counts and splits OpenPGP packets before data is given to gpg, and the
 * limits on key server replies that rest on it. Small packets are built byte by byte to reach the
 * length forms, armour variants and cut-off cases, and describe() turns a count into a short
 * string to compare. On real fixtures and exports gpg is the reference: offsets, tags and
 * fingerprints must agree with what it reports. The refusal tests name an engine that does not
 * exist, so a refusal there cannot have come from gpg.
 */
#include <QtTest>

#include "Fixtures.h"
#include "PacketData.h"
#include "TestAppDir.h"
#include "keys/server/OpenPgpPackets.h"
#include "keys/server/RequestedKeys.h"

namespace {

// Takes int because values above 0x7F in a list of char would be a narrowing error where char is
// signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A new-format packet with a one-byte length.
QByteArray packet(int tag, const QByteArray &body)
{
    // 0xC0 marks the new format and the low six bits hold the tag, so packet(6, "k") is C6 01
    // followed by "k". The body must stay below 192 bytes, because larger first bytes begin the
    // longer length forms.
    return bytes({0xC0 | tag, int(body.size())}) + body;
}

using PacketData::armoured;

// "packets/primaryKeys" plus the flags that are set.
QString describe(const OpenPgpPacketCount &count)
{
    // A flag adds its word in a fixed order, so one comparison covers both numbers and all three
    // flags, as in "2/1 compressed".
    QString text = QStringLiteral("%1/%2").arg(count.packets).arg(count.primaryKeys);
    if (count.compressed)
        text += " compressed";
    if (count.overLimit)
        text += " over limit";
    if (count.malformed)
        text += " malformed";
    return text;
}

}  // namespace

class TestOpenPgpPackets : public QObject
{
    Q_OBJECT

private slots:
    void count_data();
    void count();
    void fixturesAsGpgSeesThem_data();
    void fixturesAsGpgSeesThem();
    void packetLimit();
    void refusedBeforeGpg_data();
    void refusedBeforeGpg();
    void keyBlocksByFingerprint();
};

void TestOpenPgpPackets::count_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    // A body of one byte is no real key, but counting depends on the packet headers and not on
    // what is inside.
    const QByteArray key = packet(6, "k");
    const QByteArray uid = packet(13, "Alice");
    QTest::newRow("empty") << QByteArray() << "0/0";
    QTest::newRow("text, no armour") << QByteArray("<html>No keys</html>") << "0/0 malformed";
    QTest::newRow("new format, one-byte length") << key + uid + packet(2, "sig") << "3/1";
    // The two-byte form gives (0xC0 - 192) * 256 + 0x08 + 192 = 200, the size of the body. A wrong
    // sum would miss the key that follows.
    QTest::newRow("new format, two-byte length")
        << bytes({0xC6, 0xC0, 0x08}) + QByteArray(200, 'x') + key << "2/2";
    QTest::newRow("new format, five-byte length")
        << bytes({0xC6, 0xFF, 0, 0, 0, 3}) + "abc" + key << "2/2";
    // The length claims far more than the three bytes present, and a packet that does not fit is
    // not counted.
    QTest::newRow("new format, length past the end") << bytes({0xC6, 0xFF, 0x7F, 0, 0, 0}) + "abc"
                                                     << "0/0 malformed";
    QTest::newRow("new format, cut length") << key + bytes({0xC6, 0xFF, 0}) << "1/1 malformed";
    // Partial lengths: 2^1, then 2^0, then a final length of 2.
    QTest::newRow("partial body lengths") << bytes({0xCB, 0xE1, 'a', 'b', 0xE0, 'c', 0x02, 'd', 'e'}) + key
                                          << "2/1";
    // 0xEA announces a part of 2^10 = 1024 bytes, and two follow.
    QTest::newRow("partial length past the end") << bytes({0xCB, 0xEA, 'a', 'b'}) << "0/0 malformed";
    // The part itself is complete, but a chain of parts has to end with an ordinary length.
    QTest::newRow("partial lengths without a last one") << bytes({0xCB, 0xE0, 'a'}) << "0/0 malformed";
    // In the old format bits 2 to 5 hold the tag and the lowest two the length form: 0x98 is tag 6
    // with a one-byte length, 0x99 with two bytes, 0x9A with four, and 0x9B with none.
    QTest::newRow("old format, one-byte length") << bytes({0x98, 0x01, 'k', 0xB4, 0x01, 'u'}) << "2/1";
    QTest::newRow("old format, two-byte length") << bytes({0x99, 0x00, 0x02, 'k', 'k'}) + key << "2/2";
    QTest::newRow("old format, four-byte length") << bytes({0x9A, 0, 0, 0, 1, 'k'}) + key << "2/2";
    QTest::newRow("old format, secret key") << bytes({0x94, 0x01, 's'}) << "1/1";
    // Without a length the packet runs to the end of the data, so the two keys after it are part
    // of its body and are not counted.
    QTest::newRow("old format, indeterminate length") << bytes({0x9B, 'k'}) + key + key << "1/1";
    QTest::newRow("old format, cut length") << bytes({0x99, 0x00}) << "0/0 malformed";
    // "j" lacks the high bit that a packet header must have. Reading stops there, and the key
    // after it does not count.
    QTest::newRow("no header byte after a packet") << key + "junk" + key << "1/1 malformed";
    QTest::newRow("compressed packet") << key + packet(8, "zzz") << "2/1 compressed";
    QTest::newRow("old-format compressed packet") << bytes({0xA3, 0x01}) + "zip" << "1/0 compressed";

    // The checksum line is put in before the END line and must not be read as packet data.
    QTest::newRow("armour with a checksum line")
        << armoured(key + uid + key, "Comment: two\nVersion: x\n").replace("-----END", "=abcd\n-----END")
        << "3/2";
    QTest::newRow("armour without headers") << armoured(key) << "1/1";
    QTest::newRow("armour with CRLF and text around")
        << "Here is the key:\r\n" + armoured(key + key).replace("\n", "\r\n") + "Bye\r\n" << "2/2";
    QTest::newRow("two armour blocks") << armoured(key) + armoured(key + key) << "3/3";
    // The armour is not recognised, so the text is read as binary, and "x" is no packet header.
    QTest::newRow("armour line not at a line start") << "x" + armoured(key) << "0/0 malformed";
    // The cut leaves the first packet whole and part of the second.
    QTest::newRow("cut armour") << armoured(key + key).left(45) << "1/1 malformed";
    // The "*" is skipped, and the missing END line is no error as long as the packets are
    // complete.
    QTest::newRow("armour with characters outside base64")
        << QByteArray("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nxgFr*xgFr\n") << "2/2";
    // Counting sets no limit on primary keys; that one belongs to selectRequestedKeys(). The row
    // also needs maxPackets to be at least 10001.
    QTest::newRow("10001 small primary keys") << armoured(key.repeated(10001)) << "10001/10001";
}

void TestOpenPgpPackets::count()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(describe(OpenPgpPackets::count(data)), expected);
}

void TestOpenPgpPackets::fixturesAsGpgSeesThem_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("alice") << "alice.pub.asc";
    QTest::newRow("two keys") << "two-keys.pub.asc";
    QTest::newRow("three user ids") << "three.pub.asc";
    QTest::newRow("secret key") << "bob.sec.asc";
    QTest::newRow("binary keyring") << "keyring.gpg";
    QTest::newRow("DSA and ElGamal") << "dsa.pub.asc";
    QTest::newRow("encrypted message, partial lengths") << "bomb-1g-bob.asc";
}

// The reader finds the packets and tags that gpg --list-packets reports, and its packets cover
// the data exactly. (gpg gives no whole size for a packet of partial lengths.)
void TestOpenPgpPackets::fixturesAsGpgSeesThem()
{
    QFETCH(QString, fixture);
    TestAppDir app;
    const QByteArray data = TestAppDir::fixture(fixture);
    const QByteArray binary = OpenPgpPackets::dearmor(data);
    // The binary keyring has no armour to compare; there dearmor() has to hand back data whose
    // packets still match gpg's list.
    if (data.startsWith("-----"))
        QCOMPARE(binary, app.gpg({"--dearmor"}, data));

    QStringList engine;
    for (const PacketData::GpgPacket &packet : PacketData::gpgPackets(app, binary))
        engine << QStringLiteral("%1:%2").arg(packet.offset).arg(packet.tag);
    QStringList ours;
    qsizetype covered = 0;
    bool adjacent = true;
    const OpenPgpPacketCount count = OpenPgpPackets::walk(binary, [&](const OpenPgpPacket &p) {
        ours << QStringLiteral("%1:%2").arg(p.offset).arg(p.tag);
        // The sum of the sizes so far must be where the next packet starts: after one of 51 bytes
        // at offset 0, the next has to be at 51. A gap or an overlap clears the flag for good.
        adjacent = adjacent && p.offset == covered;
        covered += p.size;
        return true;
    });
    QVERIFY(adjacent);
    QVERIFY(!count.malformed && !count.compressed);
    QCOMPARE(ours, engine);
    QCOMPARE(covered, binary.size());
    int primaryKeys = 0;
    for (const PacketData::GpgPacket &packet : PacketData::gpgPackets(app, binary))
        primaryKeys += packet.tag == OpenPgpPackets::publicKeyTag || packet.tag == OpenPgpPackets::secretKeyTag;
    QCOMPARE(count.primaryKeys, primaryKeys);
}

void TestOpenPgpPackets::packetLimit()
{
    const QByteArray trust = bytes({0xCC, 0x00});  // empty trust packets, two bytes each
    // Exactly maxPackets is still allowed. With one more the count stays at the limit and
    // overLimit tells that data was left unread.
    OpenPgpPacketCount count = OpenPgpPackets::count(trust.repeated(OpenPgpPacketCount::maxPackets));
    QCOMPARE(count.packets, OpenPgpPacketCount::maxPackets);
    QVERIFY(!count.overLimit);
    count = OpenPgpPackets::count(trust.repeated(OpenPgpPacketCount::maxPackets + 1));
    QCOMPARE(count.packets, OpenPgpPacketCount::maxPackets);
    QVERIFY(count.overLimit);

    // The visitor can stop the walk.
    int seen = 0;
    // The visitor returns false at its third call, and the packet it stopped at is still counted:
    // 3 of 10.
    count = OpenPgpPackets::walk(trust.repeated(10), [&seen](const OpenPgpPacket &) { return ++seen < 3; });
    QCOMPARE(seen, 3);
    QCOMPARE(count.packets, 3);
}

void TestOpenPgpPackets::refusedBeforeGpg_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("primaryKeys");

    const QByteArray bob = TestAppDir::fixture("bob.pub.asc");
    const QByteArray alice = TestAppDir::fixture("alice.pub.asc");
    QTest::newRow("the key alone") << bob << int(RequestedKeys::NotRefused) << 1;
    // Bob's key and 99 copies of Alice's make 100, the most accepted; the next row goes one over.
    QTest::newRow("100 keys") << bob + alice.repeated(99) << int(RequestedKeys::NotRefused) << 100;
    QTest::newRow("101 keys") << bob + alice.repeated(100) << int(RequestedKeys::TooManyKeys) << 101;
    QTest::newRow("10001 small keys") << bob + armoured(packet(6, "k").repeated(10000))
                                      << int(RequestedKeys::TooManyKeys) << 10001;
    QTest::newRow("compressed") << bob + armoured(packet(8, "zzz")) << int(RequestedKeys::CompressedData) << 1;
    // These packets are not keys, so the packet limit is reached with no primary key counted.
    QTest::newRow("too many packets") << armoured(bytes({0xCC, 0x00}).repeated(OpenPgpPacketCount::maxPackets + 1))
                                      << int(RequestedKeys::TooManyPackets) << 0;
}

void TestOpenPgpPackets::refusedBeforeGpg()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, refusal);
    QFETCH(int, primaryKeys);
    TestAppDir app;
    GpgRunLimits limits;
    // A refused reply never reaches the engine: with no engine at all it is refused the same.
    if (refusal != RequestedKeys::NotRefused)
        limits.gpgPath = app.file("bin/no-such-gpg");
    const RequestedKeys result = selectRequestedKeys(reply, Fixtures::bobId, limits);
    QCOMPARE(int(result.refusal), refusal);
    QCOMPARE(result.primaryKeys, primaryKeys);
    QVERIFY(result.gpgError.isEmpty());
    QCOMPARE(result.keys.isEmpty(), refusal != RequestedKeys::NotRefused);
    // Even among 100 accepted keys just the requested one is kept.
    QCOMPARE(result.kept.size(), refusal == RequestedKeys::NotRefused ? 1 : 0);
}

// The blocks of an engine's export, each with the primary fingerprint gpg lists for it: an
// export by victor's fingerprint holds mallory's key too, whose subkey has that fingerprint.
void TestOpenPgpPackets::keyBlocksByFingerprint()
{
    TestAppDir app;
    app.importFixture("victor.pub.asc");
    app.importFixture("mallory.pub.asc");
    app.importFixture("dsa.pub.asc");
    const QByteArray exported = app.gpg({"--export", Fixtures::victorFpr, Fixtures::dsaFpr});
    const QList<OpenPgpKeyBlock> blocks = OpenPgpPackets::keyBlocks(exported);
    QStringList fprs;
    for (const OpenPgpKeyBlock &block : blocks)
        fprs << block.fpr;
    QCOMPARE(fprs, (QStringList{Fixtures::victorFpr, Fixtures::malloryFpr, Fixtures::dsaFpr}));
    QByteArray joined;
    for (const OpenPgpKeyBlock &block : blocks) {
        // Joining the blocks must give the export back byte for byte, so none was cut, repeated or
        // put in another order.
        joined += block.data;
        const QByteArray listed =
            app.gpg({"--with-colons", "--import-options", "show-only", "--import"}, block.data);
        // The search with a line break misses a record at the very start of the output, so that
        // one is added. The sum must be 1, a single primary key in the block.
        QCOMPARE(listed.count("\npub:") + int(listed.startsWith("pub:")), 1);
        QVERIFY(listed.contains("fpr:::::::::" + block.fpr.toLatin1() + ":"));
    }
    QCOMPARE(joined, exported);

    // Cut inside the last key: that block is not whole and is left out; bytes before the
    // first key belong to none.
    QCOMPARE(OpenPgpPackets::keyBlocks(exported.left(exported.size() - 10)).size(), 2);
    // The user id packet before the key makes no block of its own.
    QCOMPARE(OpenPgpPackets::keyBlocks(packet(13, "a user id") + blocks.last().data).size(), 1);
    QVERIFY(OpenPgpPackets::keyBlocks(QByteArray()).isEmpty());
    // A version 3 key gives no fingerprint.
    QCOMPARE(OpenPgpPackets::keyBlocks(packet(6, bytes({3, 0, 0, 0, 0}))).first().fpr, QString());
}

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestOpenPgpPackets)
#include "tst_openpgppackets.moc"
