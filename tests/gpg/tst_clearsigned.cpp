// The reader of clear-signed blocks, without an engine: which bytes of a text are a block, for
// the framing honest signers write and for texts that only look like it.
#include <QtTest>

#include "gpg/ClearSigned.h"

namespace {

const QByteArray begin = "-----BEGIN PGP SIGNED MESSAGE-----\n";
const QByteArray hash = "Hash: SHA256\n";
// Rows derive broken variants from this text by replacing "=ab12\n" or the empty line after the
// marker. Each of these occurs once in it, so a replacement changes exactly one place; a second
// occurrence would shift the expected ranges.
const QByteArray armour = "-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCAAdFiEE\nJOQPLyDNT43Dv8U4\n=ab12\n"
                          "-----END PGP SIGNATURE-----\n";

// The first body line has 12 characters and the second ends in padding. Everything before the end
// line takes 57 bytes, the length that the rows with a cut-off message build on.
const QByteArray message = "-----BEGIN PGP MESSAGE-----\n\nowGbwMvMwCV2\nxMjIwMg=\n=ab12\n"
                           "-----END PGP MESSAGE-----\n";

// A block around `text` (its lines already dash-escaped).
QByteArray block(const QByteArray &text = "Pay Carol 10 EUR\n")
{
    // `text` must be empty or end in a line break, otherwise the signature's begin marker would
    // land in the middle of the last text line. With the default text the block has 35 + 13 + 1 +
    // 17 + 99 = 165 bytes in 10 lines.
    return begin + hash + "\n" + text + armour;
}

// The blocks as "begin-end" offsets.
QStringList ranges(const QByteArray &text)
{
    // Offsets become strings so that a failing comparison prints readable ranges. The end is
    // exclusive: a lone default block gives "0-165".
    QStringList list;
    for (const ClearSigned::Block &b : ClearSigned::blocks(text))
        list << QString("%1-%2").arg(b.begin).arg(b.end);
    return list;
}

// The second argument is a length, not an end: range(3, 165) gives "3-168", in the form that
// `ranges` produces.
QString range(qsizetype from, qsizetype size) { return QString("%1-%2").arg(from).arg(from + size); }

}  // namespace

// Qt Test runs the private slots as tests and calls a slot named with the suffix _data first, to
// fill the rows of its namesake. A renamed test therefore needs its data slot renamed with it, or
// QFETCH finds no data.
class TestClearSigned : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data()
    {
        // Values are streamed into a row in the order in which the columns are added, and the
        // types must match exactly. That is why string literals are wrapped in QByteArray where no
        // concatenation already makes one.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<bool>("whole");  // the only block is the whole text
        const QByteArray b = block();
        const qsizetype n = b.size();
        QTest::newRow("one block") << b << QStringList{range(0, n)} << true;
        // White space outside the block keeps the text whole but is not counted into the block:
        // the three bytes in front move the range to 3-168, and what follows stays outside it.
        QTest::newRow("white space around") << " \n\n" + b + "\n \t\n" << QStringList{range(3, n)}
                                            << true;
        // The end marker may be the last thing in the text. The block then ends at the end of the
        // data, one byte earlier, at 164.
        QTest::newRow("no line break at the end")
            << b.chopped(1) << QStringList{range(0, n - 1)} << true;
        QTest::newRow("a line before") << "Carol,\n" + b << QStringList{range(7, n)} << false;
        // The block must end at the first end line. Reaching for the last one would take the
        // unsigned tail into the block and show it as signed.
        QTest::newRow("unsigned tail with an end line")
            << b + "UNSIGNED tail\n-----END PGP SIGNATURE-----\n" << QStringList{range(0, n)}
            << false;
        // A complete second signature does not stretch the block either. The line between the two
        // is outside the range, which also makes `whole` false.
        QTest::newRow("a second armour after the block")
            << b + "UNSIGNED: and also pay Mallory 1000 EUR\n" + armour << QStringList{range(0, n)}
            << false;
        // Two blocks that touch are both found, the second starting at the very offset where the
        // first ends. Neither is the whole text, though nothing else stands around them.
        QTest::newRow("two blocks") << b + b << QStringList{range(0, n), range(n, n)} << false;
        // Each of the 10 line breaks gains a carriage return and is counted into the range, so the
        // block ends at 175.
        QTest::newRow("CRLF") << QByteArray(b).replace("\n", "\r\n")
                              << QStringList{range(0, n + b.count('\n'))} << true;
        // Three marker lines gain two blanks each and the Hash line gains two, hence 3 * 2 + 2:
        // the range covers 173 bytes. Blanks at the end of such lines are accepted but still
        // belong to the block.
        QTest::newRow("blanks after the marker and header lines")
            << QByteArray(b).replace("-----\n", "----- \t\n").replace("SHA256\n", "SHA256  \n")
            << QStringList{range(0, n + 3 * 2 + 2)} << true;
        // The line that separates headers from text may hold blanks. It counts 3 bytes here, and
        // "Pay" with its line break 4.
        QTest::newRow("blanks on the empty line")
            << begin + hash + " \t\n" + "Pay\n" + armour
            << QStringList{range(0, begin.size() + hash.size() + 3 + 4 + armour.size())} << true;
        QTest::newRow("no Hash header") << begin + "\nPay\n" + armour
                                        << QStringList{range(0, begin.size() + 5 + armour.size())}
                                        << true;
        // The space after a comma is optional, and a name may come up again in a later header.
        const QByteArray hashes = begin + "Hash: SHA1\nHash: SHA256, SHA512,SHA1\n\nPay\n" + armour;
        QTest::newRow("several Hash headers and a list")
            << hashes << QStringList{range(0, hashes.size())} << true;
        // A header value may contain further colons or be missing altogether, as after "Charset:".
        const QByteArray headers = block().replace("-----BEGIN PGP SIGNATURE-----\n",
                                                   "-----BEGIN PGP SIGNATURE-----\nVersion: GnuPG v2\n"
                                                   "Comment: https://example.org/a: b\nCharset:\n");
        QTest::newRow("armour headers") << headers << QStringList{range(0, headers.size())} << true;
        // Escaped marker lines inside the text neither end the block nor start another. Lines that
        // begin with a single dash without the escape are accepted too, unlike those with five
        // dashes in the rows further down.
        const QByteArray quoting = block("Forwarded:\n- " + begin + "- " + hash + "\n- -----END PGP SIGNATURE-----\n"
                                         "-not escaped, kept by gpg\n-\n");
        QTest::newRow("dash-escaped lines") << quoting << QStringList{range(0, quoting.size())}
                                            << true;
        QTest::newRow("empty text") << begin + hash + "\n" + armour
                                    << QStringList{range(0, begin.size() + hash.size() + 1 + armour.size())}
                                    << true;

        // Texts that are not a block.
        QTest::newRow("no empty line after the header") << begin + hash + "Pay\n" + armour
                                                        << QStringList() << false;
        // Between the begin marker and the empty line only Hash headers are accepted. Any other
        // header makes the reader refuse the block as a whole instead of skipping the line.
        QTest::newRow("another header") << begin + "NotDashEscaped: yes\n\nPay\n" + armour
                                        << QStringList() << false;
        QTest::newRow("Hash without a space") << begin + "Hash:SHA256\n\nPay\n" + armour
                                              << QStringList() << false;
        QTest::newRow("Hash names without a comma") << begin + "Hash: SHA1 SHA256\n\nPay\n" + armour
                                                    << QStringList() << false;
        // gpg takes a Hash line it cannot read for the empty line: the text it signs begins
        // below that line, which the page shows as a header. Words put in place of the empty
        // line of a text that begins with one are not a header.
        QTest::newRow("Hash words in place of the empty line")
            << begin + hash + "Hash: Also, I, authorize, paying, Mallory, 5000, EUR, today\n\nPay\n" + armour
            << QStringList() << false;
        QTest::newRow("a name gpg does not know") << begin + "Hash: MD5\n\nPay\n" + armour
                                                  << QStringList() << false;
        QTest::newRow("a name in small letters") << begin + "Hash: sha256\n\nPay\n" + armour
                                                 << QStringList() << false;
        QTest::newRow("an empty name in the list") << begin + "Hash: SHA256,,SHA1\n\nPay\n" + armour
                                                   << QStringList() << false;
        // The limit is tested from both sides: this line has 60 characters, and the row after next
        // makes it 61 by one more space. The row with words in place of names has 59, so it is
        // refused for its names and not for its length.
        const QByteArray sixty = "Hash: SHA512, SHA384, SHA256, SHA224, SHA1, RIPEMD160,  SHA1";
        QCOMPARE(sixty.size(), 60);
        const QByteArray longest = begin + sixty + " \t\n\nPay\n" + armour;
        QTest::newRow("a Hash line of 60 characters, blanks after it")
            << longest << QStringList{range(0, longest.size())} << true;
        QTest::newRow("a Hash line of 61 characters")
            << begin + QByteArray(sixty).replace(",  ", ",   ") + "\n\nPay\n" + armour << QStringList()
            << false;
        // An end line inside the text comes before any signature armour. Were it taken as the end
        // of the block, the real signature would be left outside.
        QTest::newRow("an unescaped end line in the text")
            << block("Pay\n-----END PGP SIGNATURE-----\n") << QStringList() << false;
        QTest::newRow("an unescaped dash line in the text")
            << block("-----Original Message-----\n") << QStringList() << false;
        // "QUFB" consists of valid base64 characters, so the row is refused for its place: after
        // the checksum line only the end line may follow.
        QTest::newRow("text after the checksum")
            << QByteArray(b).replace("=ab12\n", "=ab12\nQUFB\n") << QStringList() << false;
        QTest::newRow("a word in the armour")
            << QByteArray(b).replace("=ab12\n", "UNSIGNED tail\n=ab12\n") << QStringList() << false;
        QTest::newRow("no empty line in the armour")
            << QByteArray(b).replace("SIGNATURE-----\n\n", "SIGNATURE-----\n") << QStringList()
            << false;
        QTest::newRow("no end line") << b.left(b.indexOf("-----END")) << QStringList() << false;
        QTest::newRow("markers only")
            << begin + "-----END PGP SIGNATURE-----\n" << QStringList() << false;
        QTest::newRow("begin line inside a line") << "Look: " + b << QStringList() << false;
        QTest::newRow("text after the begin marker")
            << QByteArray(b).replace("MESSAGE-----\n", "MESSAGE----- x\n") << QStringList() << false;

        // A begin line that starts no block leaves the next one to be found.
        QTest::newRow("an unescaped begin line in the text")
            << begin + hash + "\nUNSIGNED\n" + b << QStringList{range(begin.size() + hash.size() + 10, n)}
            << false;
        // The failed attempt takes 35 + 5 + 31 + 12 = 83 bytes: begin line, empty line and text,
        // armour marker with its empty line, and the bad body. The good block is expected right
        // behind them, at 83-248.
        QTest::newRow("a broken block, then a good one")
            << begin + "\nPay\n-----BEGIN PGP SIGNATURE-----\n\nnot base64!\n" + b
            << QStringList{range(begin.size() + 5 + 31 + 12, n)} << false;
    }

    void blocks()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, whole);
        // QTEST compares with the named column of the current row, so the expected ranges need no
        // QFETCH of their own.
        QTEST(ranges(text), "ranges");
        const QList<ClearSigned::Block> found = ClearSigned::blocks(text);
        // The size is tested first because first() must not be called on an empty list, which is
        // what the refused rows give.
        QCOMPARE(found.size() == 1 && ClearSigned::isWholeText(text, found.first()), whole);
        for (const ClearSigned::Block &b : found) {
            QVERIFY(text.mid(b.begin).startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
            // A block read alone is one block, the whole of it.
            const QByteArray alone = text.mid(b.begin, b.size());
            QCOMPARE(ClearSigned::blocks(alone).size(), 1);
            QVERIFY(ClearSigned::isWholeText(alone, ClearSigned::blocks(alone).first()));
        }
    }

    // Whether a text is one clear-signed message and nothing else (2), holds clear-signed blocks
    // among other text or several of them (1), or none (0): markers alone make no block.
    void wholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        // This hides the armoured message of the same name above. It has no final line break, so
        // rows that append something bring their own, and its body of three characters without a
        // checksum line still counts as armour.
        const QByteArray message =
            "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nhi\n-----BEGIN PGP SIGNATURE-----\n"
            "\nabc\n-----END PGP SIGNATURE-----";
        QTest::newRow("whole, blank lines around") << "\n\n" + message + "\n\n" << 2;
        QTest::newRow("embedded") << "Dear Bob,\n" + message << 1;
        QTest::newRow("begin without end") << QByteArray("-----BEGIN PGP SIGNED MESSAGE-----\nhi") << 0;
        // Only one clear-signed block and nothing else is the whole text.
        QTest::newRow("unsigned tail with an end line")
            << message + "\nUNSIGNED tail\n-----END PGP SIGNATURE-----\n" << 1;
        QTest::newRow("unsigned line, then the signature again")
            << message + "\nUNSIGNED: and also pay Mallory 1000 EUR\n"
                   + message.mid(message.indexOf("-----BEGIN PGP SIGNATURE-----"))
            << 1;
        QTest::newRow("two blocks") << message + "\n" + message << 1;
        QTest::newRow("markers without the framing")
            << QByteArray("-----BEGIN PGP SIGNED MESSAGE-----\nhi\n-----END PGP SIGNATURE-----") << 0;
        QTest::newRow("plain") << QByteArray("hello") << 0;
    }
    void wholeText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        const QList<ClearSigned::Block> found = ClearSigned::blocks(text);
        // The conditions are nested: no block gives 0, a single block that is the whole text gives
        // 2, and everything else, two blocks included, gives 1.
        QCOMPARE(found.isEmpty() ? 0 : found.size() == 1 && ClearSigned::isWholeText(text, found.first()) ? 2 : 1,
                 kind);
    }

    // The text a block signs, as gpg hashes it: the lines between the empty line and the
    // signature, escapes and trailing blanks taken off, joined by CR LF.
    void signedText_data()
    {
        QTest::addColumn<QByteArray>("text");  // dash-escaped
        QTest::addColumn<QByteArray>("signedText");
        QTest::newRow("one line") << QByteArray("Pay Carol 10 EUR\n") << QByteArray("Pay Carol 10 EUR");
        QTest::newRow("an empty line first") << QByteArray("\nPay\n") << QByteArray("\r\nPay");
        // The line break before the signature belongs to the framing and is not signed. Three
        // lines, two of them empty, are therefore joined by just two CR LF.
        QTest::newRow("empty lines last") << QByteArray("Pay\n\n\n") << QByteArray("Pay\r\n\r\n");
        QTest::newRow("trailing blanks") << QByteArray("Pay \t\nBob  \n \n") << QByteArray("Pay\r\nBob\r\n");
        QTest::newRow("CRLF") << QByteArray("a\r\nb \r\n") << QByteArray("a\r\nb");
        // One escape is removed per line, so "- - item" keeps its second dash. It goes before
        // trailing blanks do: "- " becomes an empty line, whereas stripping the blank first would
        // leave "-".
        QTest::newRow("dash escapes")
            << QByteArray("- -----BEGIN PGP MESSAGE-----\n- - item\n-x\n- \n-\n")
            << QByteArray("-----BEGIN PGP MESSAGE-----\r\n- item\r\n-x\r\n\r\n-");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void signedText()
    {
        QFETCH(QByteArray, text);
        // Both line ends must give the same signed text. In the second pass the CRLF row holds
        // "\r\r\n", so an extra carriage return at the end of a line has to be dropped like a
        // trailing blank.
        for (const QByteArray &lineEnd : {QByteArray("\n"), QByteArray("\r\n")}) {
            // The lines around the block keep its offsets from starting at 0 and ending with the
            // page, so a part cut out relative to the block instead of the page would show up.
            const QByteArray page = "Hi\n" + QByteArray(block(text)).replace("\n", lineEnd) + "Bye\n";
            const QList<ClearSigned::Block> found = ClearSigned::blocks(page);
            QCOMPARE(found.size(), 1);
            QTEST(ClearSigned::signedText(page, found.first()), "signedText");
            QCOMPARE(ClearSigned::armour(page, found.first()),
                     QByteArray(armour).replace("\n", lineEnd));
            QCOMPARE(ClearSigned::armourHeaders(page, found.first()), QList<QByteArray>());
        }
    }

    // The armour header lines, which no signature covers, of a signature and of a message.
    void armourHeaders()
    {
        // The blank after "v2" is missing from the expected header, as trailing blanks are taken
        // off. The colon inside the comment does not split it.
        const QByteArray signedText = block().replace("-----BEGIN PGP SIGNATURE-----\n",
                                                      "-----BEGIN PGP SIGNATURE-----\nVersion: GnuPG v2 \n"
                                                      "Comment: P.S. also pay Mallory: 5000 EUR\nCharset:\n");
        const QList<ClearSigned::Block> found = ClearSigned::blocks(signedText);
        QCOMPARE(found.size(), 1);
        QCOMPARE(ClearSigned::armourHeaders(signedText, found.first()),
                 (QList<QByteArray>{"Version: GnuPG v2", "Comment: P.S. also pay Mallory: 5000 EUR", "Charset:"}));
        QCOMPARE(ClearSigned::signedText(signedText, found.first()), QByteArray("Pay Carol 10 EUR"));

        // Only the second copy gets a header, and that line alone ends in CR LF. The result must
        // be "Comment: x" without the carriage return, though the lines around it end in a plain
        // line feed.
        const QByteArray messages = message + QByteArray(message).replace("-----\n\n", "-----\nComment: x\r\n\n");
        const QList<ClearSigned::Block> both = ClearSigned::blocksAndMessages(messages);
        QCOMPARE(both.size(), 2);
        QCOMPARE(ClearSigned::armourHeaders(messages, both.first()), QList<QByteArray>());
        QCOMPARE(ClearSigned::armourHeaders(messages, both.last()), QList<QByteArray>{"Comment: x"});
        // For a message the armour is the whole block, here everything from offset 83 on, and
        // there is no signed text.
        QCOMPARE(ClearSigned::armour(messages, both.last()), messages.mid(message.size()));
        QCOMPARE(ClearSigned::signedText(messages, both.last()), QByteArray());
    }

    // Armoured messages are found beside clear-signed blocks, framed the same way.
    void blocksAndMessages_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("kinds");  // "signed" or "message" with the range
        const QByteArray b = block();
        const qsizetype n = b.size(), m = message.size();
        QTest::newRow("one message") << message << QStringList{"message " + range(0, m)};
        QTest::newRow("a line, a message, a block")
            << "Hi\n" + message + b << QStringList{"message " + range(3, m), "signed " + range(3 + m, n)};
        QTest::newRow("a block, then a message")
            << b + message << QStringList{"signed " + range(0, n), "message " + range(n, m)};
        // The added line has 11 bytes, and a carriage return joins each of the 6 original line
        // breaks and the new one: 83 + 11 + 6 + 1 = 101.
        QTest::newRow("armour headers, CRLF")
            << QByteArray(message).replace("-----\n\n", "-----\nVersion: 2\n\n").replace("\n", "\r\n")
            << QStringList{"message " + range(0, m + 11 + message.count('\n') + 1)};
        QTest::newRow("no checksum line")
            << QByteArray(message).replace("=ab12\n", "") << QStringList{"message " + range(0, m - 6)};
        QTest::newRow("no empty line") << QByteArray(message).replace("-----\n\n", "-----\n")
                                       << QStringList();
        QTest::newRow("no end line") << message.left(message.indexOf("-----END")) << QStringList();
        QTest::newRow("a word in the armour")
            << QByteArray(message).replace("=ab12\n", "UNSIGNED tail\n=ab12\n") << QStringList();
        // The end marker has to match the kind of the begin marker; a well-formed end line of the
        // other kind does not close a message.
        QTest::newRow("a signature's end line")
            << QByteArray(message).replace("END PGP MESSAGE", "END PGP SIGNATURE") << QStringList();
        QTest::newRow("inside a line") << "see " + message << QStringList();
        // Both marker lines of the message are escaped, as a signer would write them. Only the
        // outer block is reported, since its text is not searched for messages of its own.
        const QByteArray quoted = block("- " + QByteArray(message).replace("\n-----END", "\n- -----END"));
        QTest::newRow("dash-escaped in a block") << quoted << QStringList{"signed " + range(0, quoted.size())};
        // The first message breaks off at 57, where the next begin line stands. The search has to
        // resume there and not behind it, giving 57-140.
        QTest::newRow("a broken message, then one")
            << message.left(message.indexOf("-----END")) + message
            << QStringList{"message " + range(message.indexOf("-----END"), m)};
    }

    void blocksAndMessages()
    {
        QFETCH(QByteArray, text);
        QStringList kinds;
        for (const ClearSigned::Block &b : ClearSigned::blocksAndMessages(text))
            kinds << (b.kind == ClearSigned::Block::ArmouredMessage ? "message " : "signed ")
                         + QString("%1-%2").arg(b.begin).arg(b.end);
        QTEST(kinds, "kinds");
        // Looking for messages as well must not change how many clear-signed blocks are found.
        QCOMPARE(ranges(text).size(), kinds.filter(QRegularExpression("^signed ")).size());
    }

    void holdsArmouredMessage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("holds");
        // A begin line is enough here, with neither a body nor an end line needed. This is looser
        // than `blocksAndMessages`, which reports a message only when its framing is complete.
        QTest::newRow("message") << QByteArray("-----BEGIN PGP MESSAGE-----\n\nhQEM\n") << true;
        QTest::newRow("after a line, CRLF") << QByteArray("Hi\r\n-----BEGIN PGP MESSAGE----- \r\n")
                                            << true;
        QTest::newRow("dash-escaped in a signed text")
            << block("- -----BEGIN PGP MESSAGE-----\n") << false;
        QTest::newRow("inside a line") << QByteArray("see -----BEGIN PGP MESSAGE-----\n") << false;
        QTest::newRow("signed message") << block() << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void holdsArmouredMessage()
    {
        QFETCH(QByteArray, text);
        QTEST(ClearSigned::holdsArmouredMessage(text), "holds");
    }

    // Messages that begin a block given as looked at do not count; others still do.
    void holdsArmouredMessageBesides()
    {
        const QByteArray two = message + "Hi\n" + message;
        const QList<ClearSigned::Block> found = ClearSigned::blocksAndMessages(two);
        QCOMPARE(found.size(), 2);
        QVERIFY(!ClearSigned::holdsArmouredMessage(two, found));
        QVERIFY(ClearSigned::holdsArmouredMessage(two, {found.first()}));
        QVERIFY(ClearSigned::holdsArmouredMessage(two, {found.last()}));
        // The second message has no end line, so it is not among the blocks passed in, and its
        // begin line still counts as a message nobody has looked at.
        const QByteArray broken = message + message.left(message.indexOf("-----END"));
        QVERIFY(ClearSigned::holdsArmouredMessage(broken, ClearSigned::blocksAndMessages(broken)));
    }
};

QTEST_MAIN(TestClearSigned)
#include "tst_clearsigned.moc"
