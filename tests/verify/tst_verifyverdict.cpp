// The verdict of a verification without any widget or engine: the level, text and missing keys
// of the bar, and the content of the details dialog, from lists of signatures and a key cache.
#include <QtTest>

#include <gpgme.h>

#include <ctime>

#include "Fixtures.h"
#include "VerifyTestUtil.h"
#include "verify/VerifyKeyDetailBox.h"
#include "verify/VerifyVerdict.h"

namespace {

// Signing times are shown in local time.
const bool utc = [] {
    // The initializer of this constant runs before main(), so the zone is in place before any test
    // formats a time. tzset() makes the C library read TZ again. Without the two calls the
    // expected "00:00:00 UTC" in the header texts would depend on the machine's zone.
    qputenv("TZ", "UTC");
    tzset();
    return true;
}();

// The name holds entities, not raw angle brackets, and the tests expect it back letter for letter.
// Unescaping it, or escaping it a second time, on the way to the bar or the dialog would fail the
// comparison.
const QString markupName = QStringLiteral("Mallory &lt;b&gt;");
const QString markupEmail = QStringLiteral("img src=x.png");  // from "<img src=x.png>"
const QString markupFpr = QStringLiteral("AAAABBBBCCCCDDDDEEEEFFFF0000111122223333");
const QString strangerFpr = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
// A key id of 16 digits, where strangerFpr is a fingerprint of 40. Neither belongs to a key in
// cache(), so looking up either one finds nothing.
const QString otherStrangerId = QStringLiteral("FEDCBA9876543210");

// Signatures as the tables write them (see checks()).
const QString bobGood = QString("good:") + Fixtures::bobFpr;
const QString aliceGood = QString("good:") + Fixtures::aliceFpr;
// Bob is named by his key id here, so finding him depends on cacheLookup() comparing key ids as
// well as fingerprints.
const QString bobBad = QString("bad:") + Fixtures::bobId;
const QString missing = "missing:" + strangerFpr;
// Ends in a space because the grouped key id is appended directly.
const QString notPresentId = "a key that is not in your keyring, key id ";

// A user id "Name <address>" (or a name alone) of that validity (GPGME's gpgme_validity_t).
GpgUserIdDetails userId(const QString &uid, int validity = GPGME_VALIDITY_UNKNOWN)
{
    GpgUserIdDetails userId;
    userId.uid = uid.toUtf8();
    const int open = uid.indexOf(" <");
    userId.name = open < 0 ? uid : uid.left(open);
    userId.email = open < 0 ? QString() : uid.mid(open + 2).chopped(1);
    userId.validity = validity;
    return userId;
}

// Builds a key as a successful listing would return it. The order of `uids` is kept, which matters
// to signerUserId(), where the first user id wins a tie.
GpgKeyDetails key(const QString &fpr, const QList<GpgUserIdDetails> &uids)
{
    GpgKeyDetails key;
    // Marks the key as a hit. The empty GpgKeyDetails that cacheLookup() returns for an unknown
    // name does not get this mark.
    key.found = true;
    key.fpr = fpr;
    GpgSubkeyDetails primary;
    primary.fpr = fpr;
    // The key id is the last 16 digits of the fingerprint: strangerFpr ends in 89ABCDEF01234567,
    // and that is its key id.
    primary.keyId = fpr.right(16);
    key.subkeys << primary;
    key.uids = uids;
    return key;
}

// These three keys differ in the validity their user id gets in cache(): full, ultimate and
// marginal, in this order.
const QString certifiedFpr = QStringLiteral("1111222233334444555566667777888899990000");
const QString ownFpr = QStringLiteral("0000999988887777666655554444333322221111");
const QString marginalFpr = QStringLiteral("AAAA0000BBBB1111CCCC2222DDDD3333EEEE4444");

// A small keyring: alice and bob as the fixture keyring holds them (nobody certified them), a
// key without e-mail, one whose user id holds markup, and keys whose user id is fully valid,
// the user's own or marginally valid.
const QList<GpgKeyDetails> &cache()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Alice, Bob, Carol and the markup key take userId()'s default validity, unknown, so
    // their texts carry the words for an uncertified user id.
    static const QList<GpgKeyDetails> keys{
        key(Fixtures::aliceFpr, {userId(Fixtures::aliceUid)}),
        key(Fixtures::bobFpr, {userId(Fixtures::bobUid)}),
        key(Fixtures::carolFpr, {userId("Carol Example")}),
        key(markupFpr, {userId(markupName + " <" + markupEmail + ">")}),
        key(certifiedFpr, {userId("Dana Example <dana@example.org>", GPGME_VALIDITY_FULL)}),
        key(ownFpr, {userId("Erin Example <erin@example.org>", GPGME_VALIDITY_ULTIMATE)}),
        key(marginalFpr, {userId("Finn Example <finn@example.org>", GPGME_VALIDITY_MARGINAL)}),
    };
    return keys;
}

// Finds a key by its fingerprint or key id, as the keyring's listing does.
SignerLookup cacheLookup()
{
    // The lambda captures nothing and returns a copy of the key, so a caller can keep the result
    // without regard to the list.
    return [](const QString &name) {
        for (const GpgKeyDetails &k : cache())
            if (k.fpr == name || k.keyId() == name)
                return k;
        // An unknown name is no error here: it gives an empty key, and the tests check how the bar
        // and the dialog word that.
        return GpgKeyDetails();
    };
}

// Signatures written as "good:FPR", "bad:ID", "missing:ID" or "CODE:TEXT", the way GPGME
// names the key in each case (a bad signature names its key by the key id only). Statuses
// carry GPGME's error source, as the engine reports them.
QList<SignatureCheck> checks(const QStringList &signatures)
{
    QList<SignatureCheck> result;
    for (const QString &text : signatures) {
        // The kind ends at the first colon, and everything after that colon is the key's name.
        // "bad:FEDCBA9876543210" gives the kind "bad" and the name FEDCBA9876543210.
        const QString kind = text.section(':', 0, 0);
        SignatureCheck check;
        check.fpr = text.section(':', 1);
        // "full:FPR", "ultimate:FPR" and "marginal:FPR" are good signatures to which GPGME gives
        // that validity (the best of the key's user ids).
        check.validity = kind == "full" ? GPGME_VALIDITY_FULL
                         : kind == "ultimate" ? GPGME_VALIDITY_ULTIMATE
                         : kind == "marginal" ? GPGME_VALIDITY_MARGINAL
                                              : GPGME_VALIDITY_UNKNOWN;
        // A kind that set a validity above counts as good too, so "full:FPR" gets status 0 just as
        // "good:FPR" does.
        const bool good = kind == "good" || check.validity != GPGME_VALIDITY_UNKNOWN;
        // A kind that is none of the words must be a decimal GPGME error code, as in
        // QString::number(GPG_ERR_KEY_EXPIRED) + ":" + name. toInt() gives 0 for other text, and 0
        // means success.
        const int code = good  ? GPG_ERR_NO_ERROR
                         : kind == "bad" ? GPG_ERR_BAD_SIGNATURE
                         : kind == "missing" ? GPG_ERR_NO_PUBKEY
                                              : kind.toInt();
        // gpgme_err_make() packs the source and the code into one value, so a failing status is
        // not equal to the bare GPG_ERR_ constant. Code that compared the two directly, without
        // gpgme_err_code(), would miss these errors. Success stays a plain 0.
        check.status = code ? gpgme_err_make(GPG_ERR_SOURCE_GPGME, gpgme_err_code_t(code)) : 0;
        // Every signature gets the same time, which is why the header tests can expect one fixed
        // date, "Thursday, 1 January 2026".
        check.timestamp = 1767225600;  // 2026-01-01 00:00:00 UTC
        result << check;
    }
    return result;
}

// A text of several blocks, each with its signatures; `blockCount` more than the blocks
// given stands for blocks left out past the cap.
Verification blocks(const QList<QStringList> &signatures, int blockCount = -1)
{
    Verification result;
    // A negative count means as many blocks as were given. With two blocks and a count of 30 the
    // result describes a text of 30 signed blocks of which only two were checked.
    result.blockCount = blockCount < 0 ? int(signatures.size()) : blockCount;
    for (const QStringList &block : signatures)
        result.blocks << BlockCheck{0, 0, checks(block), {}};
    return result;
}

// One block: the whole text (extent 2) or a part of it (extent 1).
Verification verification(const QStringList &signatures, int extent)
{
    // The inner braces make a list with one block. An empty `signatures` therefore still gives one
    // block, with no signature in it, and not a text without blocks.
    Verification result = blocks({signatures});
    // blocks() leaves wholeText alone, so this is the place where a single block is declared to be
    // the whole text. Any extent other than 2 counts as a part.
    result.wholeText = extent == 2;
    return result;
}

}  // namespace

using namespace VerifyTest;

// QtTest runs each private slot as a test and first calls the slot of the same name with "_data",
// if there is one, to fill its table. The slots share no members, so they can run alone or in any
// order. Some slots have the name of the function they test and hide it inside the class, which is
// why those calls start with "::".
class TestVerifyVerdict : public QObject
{
    Q_OBJECT

private slots:
    void bar_data()
    {
        // QFETCH in bar() finds a column by this name and needs exactly this type, so a column
        // must be renamed or retyped in both places. The rows fill the columns in the order they
        // are added.
        QTest::addColumn<QStringList>("signatures");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("missing");

        // The level goes through the table as an int, and bar() casts the verdict's level the same
        // way before comparing.
        QTest::newRow("good, completely") << QStringList{bobGood} << 2 << int(LABEL_GOOD)
                                          << completely + bob << QStringList();
        // The words state the shown user id's own validity, never GPGME's validity of the
        // signature (the best of any of the key's user ids).
        QTest::newRow("good, fully valid user id")
            << QStringList{"good:" + certifiedFpr} << 2 << int(LABEL_GOOD)
            << completely + "Dana Example <dana@example.org> (fully valid)" << QStringList();
        // An ultimately valid user id is worded as the user's own key, not as a degree of
        // validity.
        QTest::newRow("good, own key") << QStringList{"good:" + ownFpr} << 2 << int(LABEL_GOOD)
                                       << completely + "Erin Example <erin@example.org> (your own key)"
                                       << QStringList();
        // Marginal validity changes only the words: the level stays good, because the colour
        // follows the result of the signature and not the certification of the key.
        QTest::newRow("good, marginally valid user id")
            << QStringList{"good:" + marginalFpr} << 2 << int(LABEL_GOOD)
            << completely + "Finn Example <finn@example.org> (marginally valid)" << QStringList();
        // The signature carries full validity while Bob's user id in cache() has unknown validity.
        // The expected text is the same as for a plain good signature.
        QTest::newRow("good, GPGME says fully valid") << QStringList{QString("full:") + Fixtures::bobFpr} << 2
                                                      << int(LABEL_GOOD) << completely + bob << QStringList();
        QTest::newRow("good, GPGME says ultimate") << QStringList{QString("ultimate:") + Fixtures::aliceFpr}
                                                   << 2 << int(LABEL_GOOD) << completely + alice
                                                   << QStringList();
        // Text around the signed block is not signed: never the colour of a whole signed text.
        QTest::newRow("good, partially") << QStringList{bobGood} << 1 << int(LABEL_WARNING)
                                         << partially + bob << QStringList();
        // A user id without an address is shown as the bare name, with no empty angle brackets,
        // and the validity words still follow.
        QTest::newRow("good, no e-mail")
            << QStringList{QString("good:") + Fixtures::carolFpr} << 2 << int(LABEL_GOOD)
            << completely + "Carol Example" + notCertified << QStringList();
        // The signature verified, but the lookup finds no key, so the fingerprint stands in for
        // the name. The list of missing keys stays empty: it is filled from the status
        // GPG_ERR_NO_PUBKEY, not from a failed lookup.
        QTest::newRow("good, signer's key gone from the keyring")
            << QStringList{"good:" + strangerFpr} << 2 << int(LABEL_GOOD)
            << completely + notPresent + grouped(strangerFpr) << QStringList();
        // The prefix appears once, and each signer after the first starts a new line.
        QTest::newRow("two good") << QStringList{bobGood, aliceGood} << 2 << int(LABEL_GOOD)
                                  << completely + bob + "\n" + alice << QStringList();
        // Compares name and address exactly as they stand in the user id, with nothing escaped or
        // removed in the verdict's text.
        QTest::newRow("markup stays text")
            << QStringList{"good:" + markupFpr} << 2 << int(LABEL_GOOD)
            << completely + markupName + " <" + markupEmail + ">" + notCertified << QStringList();
        // The prefix still speaks of a completely signed text, because it reports the extent; the
        // warning level and the words about the key report that it was not verified. The
        // fingerprint goes into the missing keys.
        QTest::newRow("missing key") << QStringList{missing} << 2 << int(LABEL_WARNING)
                                     << completely + notPresent + grouped(strangerFpr)
                                     << QStringList{strangerFpr};
        // The error prefix replaces the words about the extent, and the signer is found in the
        // keyring by key id.
        QTest::newRow("bad") << QStringList{bobBad} << 2 << int(LABEL_BAD) << error + bob
                             << QStringList();
        // The extent has no influence on a bad signature: level and text are the same as in the
        // row before.
        QTest::newRow("bad, partially") << QStringList{bobBad} << 1 << int(LABEL_BAD)
                                        << error + bob << QStringList();
        // With a key id only, the text says "key id" instead of using the words for a fingerprint.
        // A bad signature adds nothing to the missing keys even when its signer is unknown.
        QTest::newRow("bad signer not in the keyring")
            << QStringList{"bad:" + otherStrangerId} << 2 << int(LABEL_BAD)
            << error + notPresentId + grouped(otherStrangerId) << QStringList();
        // The last signature that is not good decides the colour.
        QTest::newRow("bad then missing")
            << QStringList{bobBad, missing} << 2 << int(LABEL_WARNING)
            << error + bob + "\n" + notPresent + grouped(strangerFpr) << QStringList{strangerFpr};
        // Same two signatures as in the row above, in the other order. The level follows the
        // order, but the error prefix does not: one bad signature is enough for it in either
        // place.
        QTest::newRow("missing then bad")
            << QStringList{missing, bobBad} << 2 << int(LABEL_BAD)
            << error + notPresent + grouped(strangerFpr) + "\n" + bob << QStringList{strangerFpr};
        // A good signature after a bad one does not lift the level back to good.
        QTest::newRow("bad then good") << QStringList{bobBad, aliceGood} << 2 << int(LABEL_BAD)
                                       << error + bob + "\n" + alice << QStringList();
        // The missing key lowers the level although the first signature is good, and the good
        // signer is still listed first.
        QTest::newRow("good then missing")
            << QStringList{aliceGood, missing} << 2 << int(LABEL_WARNING)
            << completely + alice + "\n" + notPresent + grouped(strangerFpr) << QStringList{strangerFpr};
        // Both names are collected in the order of the signatures, each in the form the signature
        // gave: a fingerprint for the first, a key id for the second.
        QTest::newRow("two missing")
            << QStringList{missing, "missing:" + otherStrangerId} << 2 << int(LABEL_WARNING)
            << completely + notPresent + grouped(strangerFpr) + "\n" + notPresentId + grouped(otherStrangerId)
            << QStringList{strangerFpr, otherStrangerId};
        // Another error, a signature by an expired key for one.
        QTest::newRow("expired key")
            << QStringList{QString::number(GPG_ERR_KEY_EXPIRED) + ":" + Fixtures::bobFpr} << 2
            << int(LABEL_WARNING)
            << completely + "Error for key with fingerprint 24E4 0F2F 20CD 4F8D C3BF C538 34A4 A489 98FC 9387"
            << QStringList();
        // The expired signature keeps the level at warning although a good one follows. Bob is in
        // the keyring, yet his line shows the fingerprint and not his user id, and his key is not
        // counted as missing.
        QTest::newRow("expired then good")
            << QStringList{QString::number(GPG_ERR_SIG_EXPIRED) + ":" + Fixtures::bobFpr, aliceGood}
            << 2 << int(LABEL_WARNING)
            << completely + "Error for key with fingerprint "
                   + VerifyKeyDetailBox::beautifyFingerprint(Fixtures::bobFpr) + "\n" + alice
            << QStringList();
    }

    void bar()
    {
        QFETCH(QStringList, signatures);
        QFETCH(int, extent);
        QFETCH(int, level);
        QFETCH(QString, text);
        QFETCH(QStringList, missing);
        // The whole path under test: the signatures become a Verification, and verifyVerdict()
        // asks the lookup for each signer's key and makes the level, the lines and the missing
        // keys from it.
        const VerifyVerdict verdict = verifyVerdict(verification(signatures, extent), cacheLookup());
        QCOMPARE(int(verdict.level), level);
        QCOMPARE(verdict.text(), text);
        // One line for each signature holds here because these texts have a single block and no
        // unsigned header lines; further blocks and header lines add lines of their own.
        QCOMPARE(verdict.lines.size(), signatures.size());
        QCOMPARE(verdict.missingKeyIds, missing);
    }

    // Texts of several blocks: each line names its block, a block where nothing verified is
    // listed, blocks past the cap are counted; the worst block gives the colour, and the text
    // is never all good.
    void blocksBar_data()
    {
        // The outer list holds the blocks, each inner list the signatures of one block. {{a, b}}
        // is one block with two signatures, {{a}, {b}} is two blocks with one each.
        QTest::addColumn<QList<QStringList>>("signatures");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("missing");
        // Two good blocks give a warning and "partially", since separate blocks do not make one
        // wholly signed text.
        QTest::newRow("two good") << QList<QStringList>{{bobGood}, {aliceGood}} << 2
                                  << int(LABEL_WARNING)
                                  << partially + bob + " (block 1 of 2, good signature)\n" + alice
                                         + " (block 2 of 2, good signature)"
                                  << QStringList();
        // The number names the block, not the signature, so both signers of the first block carry
        // "block 1 of 2".
        QTest::newRow("two signers in the first")
            << QList<QStringList>{{bobGood, aliceGood}, {bobGood}} << 2 << int(LABEL_WARNING)
            << partially + bob + " (block 1 of 2, good signature)\n" + alice
                   + " (block 1 of 2, good signature)\n" + bob + " (block 2 of 2, good signature)"
            << QStringList();
        // With more than one block each line also states its own result, so the good second
        // signature is not read as bad because of the common error prefix.
        QTest::newRow("bad, then good")
            << QList<QStringList>{{bobBad}, {aliceGood}} << 2 << int(LABEL_BAD)
            << error + bob + " (block 1 of 2, bad signature)\n" + alice + " (block 2 of 2, good signature)"
            << QStringList();
        // The worst block decides, not the last one.
        QTest::newRow("bad, then missing")
            << QList<QStringList>{{bobBad}, {missing}} << 2 << int(LABEL_BAD)
            << error + bob + " (block 1 of 2, bad signature)\n" + notPresent + grouped(strangerFpr)
                   + " (block 2 of 2)"
            << QStringList{strangerFpr};
        // The empty second block has no signer to name, but it still gets a line and keeps its
        // number.
        QTest::newRow("nothing verified in the second")
            << QList<QStringList>{{bobGood}, {}} << 2 << int(LABEL_WARNING)
            << partially + bob + " (block 1 of 2, good signature)\nNo signature could be verified (block 2 of 2)"
            << QStringList();
        // Two blocks are given and 30 counted: the labels use 30 as the total, and a last line
        // says that only the first 2 were verified.
        QTest::newRow("blocks left out")
            << QList<QStringList>{{bobGood}, {aliceGood}} << 30 << int(LABEL_WARNING)
            << partially + bob + " (block 1 of 30, good signature)\n" + alice
                   + " (block 2 of 30, good signature)\nOnly the first 2 of the 30 signed blocks were verified."
            << QStringList();
    }

    void blocksBar()
    {
        QFETCH(QList<QStringList>, signatures);
        QFETCH(int, blockCount);
        const VerifyVerdict verdict = verifyVerdict(blocks(signatures, blockCount), cacheLookup());
        // QTEST compares the value with the column of the current row that has the given name, so
        // "level", "text" and "missing" need no QFETCH.
        QTEST(int(verdict.level), "level");
        QTEST(verdict.text(), "text");
        QTEST(verdict.missingKeyIds, "missing");
    }

    // The armour header lines of a signature are signed by nobody: a text that carries one is
    // never wholly signed, and the bar names the first few lines, cleaned and cut short.
    void unsignedHeaders_data()
    {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<int>("blockCount");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        // A pattern for the line about one header; each row fills in %1 with arg(). It starts with
        // the line break that separates it from the signer's line.
        const QString line = "\nNot signed: the header line \"%1\"";
        const QByteArray ps = "Comment: P.S. I also authorize paying Mallory 5000 EUR today.";
        QTest::newRow("one") << QList<QByteArray>{ps} << 1 << bobGood << int(LABEL_WARNING)
                             << partially + bob + line.arg(QString::fromUtf8(ps));
        // "Comment: " has 9 characters, so 72 more make 81, one past the limit. The expected line
        // keeps 9 + 71 = 80 characters and adds an ellipsis.
        const QByteArray long81 = "Comment: " + QByteArray(72, 'x');
        QTest::newRow("cut at 80 characters")
            << QList<QByteArray>{long81} << 1 << bobGood << int(LABEL_WARNING)
            << partially + bob + line.arg("Comment: " + QString(71, 'x') + QChar(0x2026));
        // The same header without its last character has exactly 80 and is shown whole, which
        // fixes the limit from the other side.
        QTest::newRow("80 characters stay") << QList<QByteArray>{long81.chopped(1)} << 1 << bobGood
                                            << int(LABEL_WARNING)
                                            << partially + bob + line.arg(QString::fromUtf8(long81.chopped(1)));
        // The three bytes before ROLLAM are U+202E, the right-to-left override, in UTF-8. It is
        // dropped without a trace, while the control character at the end is shown as U+FFFD.
        QTest::newRow("cleaned") << QList<QByteArray>{"Comment: pay\xe2\x80\xae" "ROLLAM\x01"} << 1 << bobGood
                                 << int(LABEL_WARNING)
                                 << partially + bob + line.arg(QString("Comment: payROLLAM") + QChar::ReplacementCharacter);
        // The first three headers are named and the other 5 - 3 = 2 only counted.
        QTest::newRow("five") << QList<QByteArray>{"A: 1", "B: 2", "C: 3", "D: 4", "E: 5"} << 1 << bobGood
                              << int(LABEL_WARNING)
                              << partially + bob + line.arg("A: 1") + line.arg("B: 2") + line.arg("C: 3")
                                     + "\nNot signed: 2 more header line(s)";
        // An unsigned header lowers a good verdict to a warning but does not soften a bad one; the
        // header is still named after the signer.
        QTest::newRow("bad stays bad") << QList<QByteArray>{ps} << 1 << bobBad << int(LABEL_BAD)
                                       << error + bob + line.arg(QString::fromUtf8(ps));
        // The header line follows the signer of its own block, before the next block's line, and
        // carries that block's number without a word about a signature.
        QTest::newRow("one block of two")
            << QList<QByteArray>{ps} << 2 << bobGood << int(LABEL_WARNING)
            << partially + bob + " (block 1 of 2, good signature)" + line.arg(QString::fromUtf8(ps))
                   + " (block 1 of 2)\n" + bob + " (block 2 of 2, good signature)";
        // Where nothing verified the lines are not named: the block says so itself.
        QTest::newRow("no signature in the block")
            << QList<QByteArray>{ps} << 2 << QString() << int(LABEL_WARNING)
            << partially + "No signature could be verified (block 1 of 2)\n" + bob
                   + " (block 2 of 2, good signature)";
    }

    void unsignedHeaders()
    {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(int, blockCount);
        QFETCH(QString, signature);
        // An empty signature column stands for a first block in which nothing verified, so it must
        // become an empty list and not a list holding one empty text.
        QList<QStringList> signatures{signature.isEmpty() ? QStringList() : QStringList{signature}};
        if (blockCount == 2)
            signatures << QStringList{bobGood};
        Verification page = blocks(signatures);
        // A single block is declared the whole text, so the headers alone are what brings the
        // extent down to 1 in the check below.
        page.wholeText = blockCount == 1;
        // Only the first block gets the headers; the second, where there is one, stays without.
        page.blocks.first().unsignedHeaders = headers;
        QCOMPARE(page.signedExtent(), 1);
        const VerifyVerdict verdict = verifyVerdict(page, cacheLookup());
        QTEST(int(verdict.level), "level");
        QTEST(verdict.text(), "text");
        // The details header is checked only for one good block. With a bad signature or two
        // blocks other rules decide that text, and they have tests of their own.
        if (blockCount == 1 && signature == bobGood)
            QCOMPARE(detailsHeader(page, QLocale(QLocale::English, QLocale::UnitedKingdom)),
                     QString("Text was partially signed on\n Thursday, 1 January 2026 00:00:00 UTC by:\n"));
        // Taking the headers away again must restore the full extent of a single block. Two blocks
        // stay at 1, so there the headers were not the only reason.
        page.blocks.first().unsignedHeaders.clear();
        QCOMPARE(page.signedExtent(), blockCount == 1 ? 2 : 1);
    }

    // The details dialog groups its boxes as the bar numbers its lines.
    void detailsBlocks()
    {
        // A fixed locale, because the names and the order of the date would otherwise follow the
        // machine's settings.
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        const QString date = "Thursday, 1 January 2026 00:00:00 UTC";
        const QString good = QString("good:") + Fixtures::bobFpr;
        const QString bad = QString("bad:") + Fixtures::bobId;

        // A text with one block gives one group without a label, which holds both signatures;
        // numbering starts only when there are several blocks.
        QList<DetailsBlock> groups = ::detailsBlocks(verification({good, good}, 1), english);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].label, QString());
        QCOMPARE(groups[0].signatures.size(), 2);

        // Covers the different group labels at once: a good block, an empty one, one with a bad
        // signature before a good one, and a count of 25 that leaves 22 blocks unverified.
        const Verification page = blocks({{good}, {}, {bad, good}}, 25);
        // The bad signature is in the third block, yet it decides the header for the whole text.
        QCOMPARE(detailsHeader(page, english), QString("Error validating signature"));
        groups = ::detailsBlocks(page, english);
        QStringList labels;
        QList<int> sizes;
        for (const DetailsBlock &group : groups) {
            labels << group.label;
            sizes << int(group.signatures.size());
        }
        // One bad signature labels the whole third block as bad, although a good one follows it.
        // The notice about the blocks left out is a group of its own at the end.
        QCOMPARE(labels, (QStringList{"Block 1 of 25, signed on\n " + date + " by:",
                                      "Block 2 of 25: no signature could be verified",
                                      "Block 3 of 25: bad signature",
                                      "Only the first 3 of the 25 signed blocks were verified."}));
        // The empty block and the final notice hold no signatures, so they give label text without
        // boxes.
        QCOMPARE(sizes, (QList<int>{1, 0, 2, 0}));
        QCOMPARE(detailsHeader(blocks({{good}, {good}}), english),
                 "Text was partially signed on\n " + date + " by:\n");
    }

    // A signer's user id is shown cleaned: a bidirectional override cannot turn the address
    // around, and a control character shows as U+FFFD.
    void signerShownCleaned()
    {
        // Name and address are set directly instead of through userId(), so the special characters
        // reach the code under test in exactly these fields.
        GpgUserIdDetails trojanUid;
        trojanUid.name = QString::fromUtf8("Bob\u202Egro.elpmaxe@bob\x01");
        trojanUid.email = QString::fromUtf8("bob\u2066@example.org");
        const GpgKeyDetails trojan = key(strangerFpr, {trojanUid});
        // Returns the same key whatever name is asked for, so the good signature with its
        // fingerprint and the bad one with its key id both reach this user id.
        const SignerLookup lookup = [trojan](const QString &) { return trojan; };
        // The override disappears and the letters keep their stored order, so the reversed address
        // stays visibly reversed.
        const QString shownName = QString("Bobgro.elpmaxe@bob") + QChar::ReplacementCharacter;
        const VerifyVerdict verdict = verifyVerdict(verification({"good:" + strangerFpr}, 2), lookup);
        QCOMPARE(verdict.text(), "Text was completely signed by: " + shownName + " <bob@example.org>" + notCertified);
        // Good and bad signatures lay out their boxes differently after the first rows. In both,
        // row 0 is the name and row 1 the address.
        for (const QString &signature : {"good:" + strangerFpr, "bad:" + strangerFpr.right(16)}) {
            const DetailBoxContent box = detailBoxContent(checks({signature}).first(), lookup);
            QCOMPARE(box.rows.at(0).second, shownName);
            QCOMPARE(box.rows.at(1).second, QString("bob@example.org"));
        }
    }

    // Which user id a signature is shown under. Each user id is written "VALIDITY|UID" (with
    // ",revoked" after the validity for a revoked one), in the key's order.
    void signerUserId_data()
    {
        QTest::addColumn<QStringList>("uids");
        QTest::addColumn<QString>("signerUid");
        QTest::addColumn<QString>("shown");
        const QString alice = "Alice Treasurer <alice@bank.example>";
        const QString mallory = "Mallory <mallory@example.net>";
        // The uncertified user id stands first, so code that simply took the first one would show
        // Alice for a signature made with Mallory's key.
        const QStringList malloryKey{"unknown|" + alice, "full|" + mallory};
        // Mallory added Alice's user id to his key and made it primary; only his is certified.
        QTest::newRow("added primary user id, no Signer's User ID") << malloryKey << "" << mallory;
        // The signer's user id is a claim inside the signature. It matches Alice's address here,
        // but her user id is not valid on this key, so the claim is passed over.
        QTest::newRow("added primary user id, claimed as the signer's")
            << malloryKey << "alice@bank.example" << mallory;
        QTest::newRow("the signer's own address") << malloryKey << "mallory@example.net" << mallory;
        // Both user ids are fully valid, so in the rows that use this list the signer's user id,
        // or else the order, decides between them.
        const QStringList twoValid{"full|Ann <ann@example.org>", "full|Ann at work <ann@work.example>"};
        QTest::newRow("the signer's user id, not the first") << twoValid << "ann@work.example"
                                                              << "Ann at work <ann@work.example>";
        // The address is compared without regard to case.
        QTest::newRow("address in another case") << twoValid << "Ann@Work.Example"
                                                 << "Ann at work <ann@work.example>";
        // Only the address inside the angle brackets is used for the match. The name "Someone" is
        // on no user id and is not shown.
        QTest::newRow("a whole user id as Signer's User ID")
            << twoValid << "Someone <ann@work.example>" << "Ann at work <ann@work.example>";
        // A claim that matches nothing is ignored. Both user ids have the same validity, so the
        // first one is shown.
        QTest::newRow("an address of no user id") << twoValid << "ann@elsewhere.example"
                                                  << "Ann <ann@example.org>";
        QTest::newRow("marginally valid is valid")
            << QStringList{"full|Ann <ann@example.org>", "marginal|Ann at work <ann@work.example>"}
            << "ann@work.example" << "Ann at work <ann@work.example>";
        // Two user ids share the address asked for, and the ultimately valid one wins although it
        // stands second.
        QTest::newRow("the better of two with that address")
            << QStringList{"marginal|Ann <ann@example.org>", "ultimate|Ann (home) <ann@example.org>"}
            << "ann@example.org" << "Ann (home) <ann@example.org>";
        // Three and Four are both fully valid and the earlier one wins; One and Two lose to them
        // on validity.
        QTest::newRow("the highest validity, not the first")
            << QStringList{"undefined|One <one@example.org>", "marginal|Two <two@example.org>",
                           "full|Three <three@example.org>", "full|Four <four@example.org>"}
            << "" << "Three <three@example.org>";
        QTest::newRow("none valid: the first") << QStringList{"unknown|One <one@example.org>",
                                                              "unknown|Two <two@example.org>"}
                                               << "two@example.org" << "One <one@example.org>";
        // The revoked user id loses although it has full validity and matches the claim, and the
        // other one has only unknown validity.
        QTest::newRow("a revoked user id counts only alone")
            << QStringList{"full,revoked|One <one@example.org>", "unknown|Two <two@example.org>"}
            << "one@example.org" << "Two <two@example.org>";
        // When nothing but revoked user ids is left, the first is shown rather than none.
        QTest::newRow("only revoked user ids")
            << QStringList{"unknown,revoked|One <one@example.org>", "unknown,revoked|Two <two@example.org>"}
            << "" << "One <one@example.org>";
        // A key without user ids gives an empty user id, so the caller gets empty text and not a
        // failure.
        QTest::newRow("no user id") << QStringList() << "one@example.org" << "";
    }

    void signerUserId()
    {
        QFETCH(QStringList, uids);
        QFETCH(QString, signerUid);
        const QMap<QString, int> validities{{"unknown", GPGME_VALIDITY_UNKNOWN},
                                            {"undefined", GPGME_VALIDITY_UNDEFINED},
                                            {"marginal", GPGME_VALIDITY_MARGINAL},
                                            {"full", GPGME_VALIDITY_FULL},
                                            {"ultimate", GPGME_VALIDITY_ULTIMATE}};
        QList<GpgUserIdDetails> userIds;
        for (const QString &written : uids) {
            const QStringList flags = written.section('|', 0, 0).split(',');
            // A word that is not in the map would give 0, which is GPGME_VALIDITY_UNKNOWN, so a
            // new validity word needs an entry in the map above.
            GpgUserIdDetails uid = userId(written.section('|', 1), validities.value(flags.first()));
            uid.revoked = flags.contains("revoked");
            userIds << uid;
        }
        QTEST(QString::fromUtf8(::signerUserId(key(strangerFpr, userIds), signerUid).uid), "shown");
    }

    // The words after the signer, for every validity GPGME gives a user id.
    void validityWords()
    {
        QCOMPARE(userIdValidityText(GPGME_VALIDITY_ULTIMATE), QString("your own key"));
        QCOMPARE(userIdValidityText(GPGME_VALIDITY_FULL), QString("fully valid"));
        QCOMPARE(userIdValidityText(GPGME_VALIDITY_MARGINAL), QString("marginally valid"));
        // Never, undefined and unknown validity share one wording. notCertified holds it with a
        // leading space and parentheses, as it follows a signer in the bar, so both are added here
        // before comparing.
        for (const int validity : {GPGME_VALIDITY_NEVER, GPGME_VALIDITY_UNDEFINED, GPGME_VALIDITY_UNKNOWN})
            QCOMPARE(" (" + userIdValidityText(validity) + ")", notCertified);
    }

    // The prefix says what the signatures cover.
    void prefixes()
    {
        // The extent is 2, but for a file the prefix says neither "completely" nor "partially".
        Verification file = verification({"good:" + certifiedFpr}, 2);
        file.file = true;
        QCOMPARE(verifyVerdict(file, cacheLookup()).prefix, QString("File was signed by: "));
        // Replaces the signatures in the same verification, so only they differ from the check
        // before: a bad signature takes precedence over the file's own prefix.
        file.blocks.first().signatures = checks({bobBad});
        QCOMPARE(verifyVerdict(file, cacheLookup()).prefix, error);
        // Starts from a fresh verification, since `file` now holds a bad signature and the file
        // flag.
        Verification decrypted = verification({"good:" + certifiedFpr}, 2);
        decrypted.decrypted = true;
        QCOMPARE(verifyVerdict(decrypted, cacheLookup()).prefix, QString("Decrypted text was signed by: "));
    }

    void colors()
    {
        QCOMPARE(verifyLabelColor(LABEL_GOOD), QString("#ccffcc"));
        QCOMPARE(verifyLabelColor(LABEL_WARNING), QString("#ececba"));
        QCOMPARE(verifyLabelColor(LABEL_BAD), QString("#ff8080"));
    }

    void boxes_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");  // "label|value"
        QTest::addColumn<bool>("importButton");
        const QString bobFpr = VerifyKeyDetailBox::beautifyFingerprint(Fixtures::bobFpr);
        // notCertified begins with " (" and ends with ")". mid(2) and chopped(1) remove both,
        // because the Validity row shows the words without parentheses.
        const QString unchecked = "Validity:|" + notCertified.mid(2).chopped(1);
        QTest::newRow("good") << QString("good:") + Fixtures::bobFpr << "Bob Example"
                              << QStringList{"Name:|Bob Example", "Email:|bob@example.org", unchecked,
                                             "Fingerprint:|" + bobFpr, "Status:|OK"}
                              << false;
        // The fingerprint is expected through grouped() here and through beautifyFingerprint() in
        // other rows; both stand for the form in blocks of four.
        QTest::newRow("good, fully valid")
            << "good:" + certifiedFpr << "Dana Example"
            << QStringList{"Name:|Dana Example", "Email:|dana@example.org", "Validity:|fully valid",
                           "Fingerprint:|" + grouped(certifiedFpr), "Status:|OK"}
            << false;
        QTest::newRow("good, markup")
            << "good:" + markupFpr << markupName
            << QStringList{"Name:|" + markupName, "Email:|" + markupEmail, unchecked,
                           "Fingerprint:|" + VerifyKeyDetailBox::beautifyFingerprint(markupFpr),
                           "Status:|OK"}
            << false;
        // No key was found, so title, name, address and validity are empty, but the rows stay. The
        // fingerprint comes from the signature itself. There is no import button, because the
        // status is not that of a missing key.
        QTest::newRow("good, not in the keyring")
            << "good:" + strangerFpr << QString()
            << QStringList{"Name:|", "Email:|", "Validity:|",
                           "Fingerprint:|" + VerifyKeyDetailBox::beautifyFingerprint(strangerFpr),
                           "Status:|OK"}
            << false;
        // For a missing key the rows about the user id are left out altogether, and the import
        // button is offered. In this table only the two missing rows have it.
        QTest::newRow("missing") << "missing:" + strangerFpr << "The signer's key is not in your keyring"
                                 << QStringList{"Fingerprint:|" + grouped(strangerFpr),
                                                "Status:|Key not present in key list"}
                                 << true;
        // The label follows the kind of name the signature gave: 16 digits are shown as "Key ID:",
        // 40 as "Fingerprint:".
        QTest::newRow("missing, by key id")
            << "missing:" + otherStrangerId << "The signer's key is not in your keyring"
            << QStringList{"Key ID:|" + grouped(otherStrangerId), "Status:|Key not present in key list"}
            << true;
        // Status before fingerprint, and the fingerprint is the key's own from the keyring.
        QTest::newRow("bad") << QString("bad:") + Fixtures::bobId
                             << QString("Error for key with id 0x") + Fixtures::bobId
                             << QStringList{"Name:|Bob Example", "Email:|bob@example.org", unchecked,
                                            "Status:|Bad signature", "Fingerprint:|" + bobFpr}
                             << false;
        // The signature gives a key id only and no key was found to supply the fingerprint, so
        // that row stays empty. The key id is still in the title.
        QTest::newRow("bad, not in the keyring")
            << "bad:" + otherStrangerId << "Error for key with id 0x" + otherStrangerId
            << QStringList{"Name:|", "Email:|", "Validity:|", "Status:|Bad signature", "Fingerprint:|"}
            << false;
        // Other errors use the same layout as a bad signature, with the text for the error in the
        // Status row.
        QTest::newRow("expired key")
            << QString::number(GPG_ERR_KEY_EXPIRED) + ":" + Fixtures::bobId
            << QString("Error for key with id 0x") + Fixtures::bobId
            << QStringList{"Name:|Bob Example", "Email:|bob@example.org", unchecked,
                           "Status:|Key expired", "Fingerprint:|" + bobFpr}
            << false;
    }

    void boxes()
    {
        QFETCH(QString, signature);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QFETCH(bool, importButton);
        const DetailBoxContent box =
            detailBoxContent(checks({signature}).first(), cacheLookup());
        QCOMPARE(box.title, title);
        QStringList shown;
        // Joins each row to "label|value", so that one comparison covers labels, values, number
        // and order of the rows.
        for (const auto &row : box.rows)
            shown << row.first + "|" + row.second;
        QCOMPARE(shown, rows);
        QCOMPARE(box.importButton, importButton);
    }

    void header_data()
    {
        QTest::addColumn<QStringList>("signatures");
        QTest::addColumn<int>("extent");
        QTest::addColumn<QString>("header");
        const QString good = QString("good:") + Fixtures::bobFpr;
        const QString bad = QString("bad:") + Fixtures::bobId;
        const QString date = "Thursday, 1 January 2026 00:00:00 UTC";
        // Two signatures give one date, not one for each.
        QTest::newRow("completely") << QStringList{good, good} << 2
                                    << "Text was completely signed on\n " + date + " by:\n";
        QTest::newRow("partially") << QStringList{good} << 1
                                   << "Text was partially signed on\n " + date + " by:\n";
        QTest::newRow("bad first") << QStringList{bad, good} << 2
                                   << QString("Error validating signature");
        // As the bar says: a bad signature anywhere.
        QTest::newRow("bad second") << QStringList{good, bad} << 1
                                    << QString("Error validating signature");
        // A missing key is not an error for the header, which still gives extent and date, as the
        // bar's prefix does.
        QTest::newRow("missing first") << QStringList{"missing:" + strangerFpr} << 2
                                       << "Text was completely signed on\n " + date + " by:\n";
        // The one block has no signature to take a date from, so the header is empty instead of
        // claiming a signed text.
        QTest::newRow("no signature") << QStringList() << 2 << QString();
    }

    void header()
    {
        QFETCH(QStringList, signatures);
        QFETCH(int, extent);
        QFETCH(QString, header);
        QCOMPARE(detailsHeader(verification(signatures, extent), QLocale(QLocale::English,
                                                                          QLocale::UnitedKingdom)),
                 header);
    }

    // What an armoured message is taken for, by its first packet: a signed message is a block
    // to verify, an encrypted one a message to decrypt.
    void isSignedMessage_data()
    {
        QTest::addColumn<QByteArray>("packets");
        QTest::addColumn<bool>("isSigned");
        // The 13 bytes match the length byte 0x0D in the rows below, so those packets are
        // complete.
        const QByteArray body(13, '\x01');
        // A marker packet: its header, the length 3 and the letters PGP. It says nothing about the
        // message, so the packet after it must decide, as the two rows with a marker check.
        const QByteArray marker = QByteArray("\xCA\x03PGP", 5);
        QTest::newRow("one-pass signature") << "\xC4\x0D" + body << true;
        QTest::newRow("signature first") << "\xC2\x0D" + body << true;
        // Compressed data counts as signed by its packet type alone; the body here is filler that
        // could not be unpacked.
        QTest::newRow("compressed, old header") << "\xA3\x01" + body << true;
        QTest::newRow("literal data") << "\xCB\x0D" + body << true;
        QTest::newRow("marker, then one-pass signature") << marker + "\xC4\x0D" + body << true;
        QTest::newRow("public-key session key") << "\xC1\x0D" + body << false;
        // The same packet type as in the row above with the older form of header, so both forms
        // must be read.
        QTest::newRow("public-key session key, old header") << "\x84\x0D" + body << false;
        QTest::newRow("symmetric session key") << "\xC3\x0D" + body << false;
        QTest::newRow("encrypted data, integrity protected") << "\xD2\x0D" + body << false;
        QTest::newRow("encrypted data") << "\xC9\x0D" + body << false;
        QTest::newRow("marker, then a session key") << marker + "\xC1\x0D" + body << false;
        // A well-formed packet that starts neither a signed nor an encrypted message also gives
        // false, so false does not mean that the message is encrypted.
        QTest::newRow("a key") << "\xC6\x0D" + body << false;
        // The first byte of a packet has its top bit set. The letter "h" does not, so this is no
        // packet at all.
        QTest::newRow("no packet") << QByteArray("hello world!") << false;
        // The header announces 0x20 = 32 bytes and only 13 follow. The type alone would make it a
        // signed message, but a cut packet does not count.
        QTest::newRow("cut packet") << "\xC4\x20" + body << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void isSignedMessage()
    {
        QFETCH(QByteArray, packets);
        QTEST(::isSignedMessage(armoured("MESSAGE", packets)), "isSigned");
    }

    // Decrypt verifies instead when the page holds only signed blocks.
    void holdsOnlySignedBlocks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("onlySigned");
        const QByteArray body(13, '\x01');
        const QByteArray signedMessage = armoured("MESSAGE", "\xC4\x0D" + body);
        const QByteArray encrypted = armoured("MESSAGE", "\xC1\x0D" + body);
        // A clear-signed text has readable content between its marker lines and no message
        // packets, so it must be recognised by those lines and not by a first packet.
        const QByteArray clearSigned = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nPay\n"
                                       "-----BEGIN PGP SIGNATURE-----\n\niQEz\n=ab12\n"
                                       "-----END PGP SIGNATURE-----\n";
        QTest::newRow("signed message") << signedMessage << true;
        // Text around the block does not matter; only the blocks themselves are judged.
        QTest::newRow("in a letter") << "Dear Carol,\n" + signedMessage + "Regards\n" << true;
        QTest::newRow("clear-signed and signed") << clearSigned + signedMessage << true;
        QTest::newRow("encrypted") << encrypted << false;
        // One encrypted block among signed ones is enough for false, so that Decrypt still
        // decrypts it.
        QTest::newRow("signed and encrypted") << signedMessage + encrypted << false;
        // A begin line without an end is not passed over: the page then holds something that is
        // not a complete signed block.
        QTest::newRow("signed, and a begin line alone")
            << signedMessage + "-----BEGIN PGP MESSAGE-----\n" << false;
        // Without any block the answer is false, so "only signed blocks" also requires at least
        // one.
        QTest::newRow("plain text") << QByteArray("Pay Carol\n") << false;
    }

    void holdsOnlySignedBlocks()
    {
        QFETCH(QByteArray, text);
        QTEST(::holdsOnlySignedBlocks(text), "onlySigned");
    }

    void beautifyFingerprint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // 40 characters give ten groups of four with a space between them and none at the end.
        QTest::newRow("40 characters") << QString(Fixtures::bobFpr)
                                       << "24E4 0F2F 20CD 4F8D C3BF C538 34A4 A489 98FC 9387";
        // 39 is not a multiple of four, so the text comes back unchanged instead of ending in a
        // short group.
        QTest::newRow("39 characters") << QString(Fixtures::bobFpr).left(39)
                                       << QString(Fixtures::bobFpr).left(39);
        // A single group needs no space, so the text looks the same as before.
        QTest::newRow("4 characters") << "ABCD" << "ABCD";
        QTest::newRow("8 characters") << "ABCDEF01" << "ABCD EF01";
        QTest::newRow("key id") << QString(Fixtures::bobId) << "34A4 A489 98FC 9387";
        // Empty text stays empty; the dialog relies on this for a signer whose fingerprint is not
        // known.
        QTest::newRow("empty") << QString() << QString();
    }

    void beautifyFingerprint()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(VerifyKeyDetailBox::beautifyFingerprint(text), shown);
    }
};

// Defines main(), which creates the application object and runs the slots. As the class with
// Q_OBJECT is declared in this source and not in a header, the generated .moc must be included
// here, after the class it refers to.
QTEST_MAIN(TestVerifyVerdict)
#include "tst_verifyverdict.moc"
