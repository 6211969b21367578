/*
 * Tests the Mime parser from the recognition of a message through header parsing and multipart
 * splitting to quoted-printable decoding. The helpers flatten parsed fields into strings, so one
 * comparison covers name, value, parameters and order, and generate messages of a given number of
 * parts. Sizes at the limits are computed from the caps in Mime, so the rows follow when a cap
 * changes. Each test parses a local array of its own, which matters because parseHeader rewrites
 * the array it is given.
 */
#include <QtTest>

#include "mime/Mime.h"
#include "mime/MimeContent.h"

namespace {

// A header field as one line of text for comparisons: name|value|param=value,... (sorted).
QString describe(const HeadElem &field)
{
    QStringList params;
    for (auto it = field.parameters.cbegin(); it != field.parameters.cend(); ++it)
        params << it.key() + "=" + it.value();
    // Sorting makes the text independent of the order in which the parameters are stored. Expected
    // strings must therefore list them sorted too, with boundary before protected-headers.
    params.sort();
    // The bars stay when a piece is empty: a field X with neither value nor parameters reads
    // "X||".
    return field.fieldName + "|" + field.fieldValue + "|" + params.join(",");
}

// Keeps the order of the fields, so comparing two lists also checks their number and sequence.
QStringList describe(const Header &header)
{
    QStringList lines;
    for (const HeadElem &field : header.fields)
        lines << describe(field);
    return lines;
}

// A multipart message of `count` parts without header lines or body, as cheap as a part can be
// written, with or without its closing delimiter.
QByteArray emptyParts(int count, bool closed = true)
{
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"b\"\n";
    // Each part takes the six bytes of "\n--b\n\n" and the closing delimiter seven, so one
    // allocation is enough even for the row with a hundred times the cap.
    message.reserve(message.size() + count * 6 + 8);
    // The first line feed of a piece ends what came before: for the first part it is the empty
    // line after the message header, for later ones the end of an empty body. The two at the end
    // finish the delimiter line and a part header without fields.
    for (int i = 0; i < count; ++i)
        message += "\n--b\n\n";
    if (closed)
        message += "\n--b--\n";
    return message;
}

// The preamble and the epilogue stand outside the delimiters and must not turn up in any part. The
// first body has two lines, which shows that only its last line break is cut off.
const QByteArray twoParts =
    "Content-Type: multipart/mixed; boundary=\"XYZ\"\n"
    "\n"
    "This is the preamble.\n"
    "--XYZ\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "\n"
    "Hello\n"
    "world\n"
    "--XYZ\n"
    "Content-Type: application/pdf; name=\"a.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERg==\n"
    "--XYZ--\n"
    "epilogue\n";

}  // namespace

class TestMime : public QObject
{
    Q_OBJECT

private slots:
    void isMime_data();
    void isMime();
    void parseHeader_data();
    void parseHeader();
    void parseHeaderUnfoldsInPlace();
    void getHeader_data();
    void getHeader();
    void lookupsIgnoreCase();
    void splitParts_data();
    void splitParts();
    void twoPartsWithPreambleAndEpilogue();
    void nestedMultipartIsOnePart();
    void partCap_data();
    void partCap();
    void headerFieldCap_data();
    void headerFieldCap();
    void parseHeaderReadsUpToTheCap();
    void quotedPrintable_data();
    void quotedPrintable();
    void rikFindChar_data();
    void rikFindChar();
};

// A message counts as MIME when a field named Content-Type stands in its header, in any case and
// at any place among the fields. The value is not looked at.
void TestMime::isMime_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("expected");
    QTest::newRow("content type") << QByteArray("Content-Type: text/plain\n\nx") << true;
    QTest::newRow("only the name") << QByteArray("Content-Type:") << true;
    QTest::newRow("lower case") << QByteArray("content-type: text/plain") << true;
    // isMime refuses the leading space, although parseHeader trims the spaces before the name of a
    // first line.
    QTest::newRow("leading space") << QByteArray(" Content-Type: text/plain") << false;
    QTest::newRow("other field first") << QByteArray("MIME-Version: 1.0\nContent-Type: x") << true;
    QTest::newRow("other field first, upper case")
        << QByteArray("From: a@b\r\nCONTENT-TYPE: x\r\n\r\nbody") << true;
    // The empty line ends the header, so a Content-Type line in the body does not count.
    QTest::newRow("header field without Content-Type") << QByteArray("Subject: hi\n\nContent-Type: x") << false;
    // What stands behind the first colon of a line is value text and cannot be a field name.
    QTest::newRow("text with a colon") << QByteArray("Dear Bob: Content-Type: x") << false;
    QTest::newRow("no colon") << QByteArray("Content-Type text/plain") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestMime::isMime()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, expected);
    QCOMPARE(Mime::isMime(&message), expected);
}

// Expected fields are written as describe() prints them: name|value|parameters.
void TestMime::parseHeader_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("plain value") << QByteArray("Content-Type: text/plain")
                                 << QStringList{"Content-Type|text/plain|"};
    QTest::newRow("trimmed, CR removed") << QByteArray("  Subject  :   hello there \r")
                                         << QStringList{"Subject|hello there|"};
    QTest::newRow("quoted file name without its quotes")
        << QByteArray("Content-Type: application/pdf; name=\"Rechnung 2026.pdf\"")
        << QStringList{"Content-Type|application/pdf|name=Rechnung 2026.pdf"};
    // Without the C++ escapes the parameter reads name="a\"b\\c.pdf". A backslash goes and the
    // character after it stays, so the inner quote does not close the value and the result is
    // a"b\c.pdf.
    QTest::newRow("escapes in a quoted value undone")
        << QByteArray("Content-Type: application/pdf; name=\"a\\\"b\\\\c.pdf\"")
        << QStringList{"Content-Type|application/pdf|name=a\"b\\c.pdf"};
    // Parameter names are lowered so that a lookup finds BOUNDARY as well. Values must keep their
    // case, since a lowered boundary would no longer match the delimiter lines in the body.
    QTest::newRow("parameter names in lower case, values keep their case")
        << QByteArray("Content-type: Multipart/Mixed; BOUNDARY=AbC; Protected-Headers=\"v1\"")
        << QStringList{"Content-type|Multipart/Mixed|boundary=AbC,protected-headers=v1"};
    QTest::newRow("colon in the value")
        << QByteArray("Date: Mon, 21 Dec 2026 11:25:36 +0000")
        << QStringList{"Date|Mon, 21 Dec 2026 11:25:36 +0000|"};
    QTest::newRow("folded field is one field, its parameter found")
        << QByteArray("Content-Type: multipart/mixed;\n boundary=\"XYZ\"\nMIME-Version: 1.0")
        << QStringList{"Content-Type|multipart/mixed|boundary=XYZ", "MIME-Version|1.0|"};
    QTest::newRow("tab continues a line")
        << QByteArray("Content-Type: text/plain;\n\tcharset=utf-8\nX: y")
        << QStringList{"Content-Type|text/plain|charset=utf-8", "X|y|"};
    QTest::newRow("boundary followed by further parameters on a folded line")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"--x8W\";\r\n protected-headers=\"v1\"\r\nTo: b")
        << QStringList{"Content-Type|multipart/mixed|boundary=--x8W,protected-headers=v1", "To|b|"};
    // The name ends at the first equals sign and the value is ==a=b==. describe() puts its own
    // equals sign between them, hence the three in a row.
    QTest::newRow("parameters split at the first equals sign")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"==a=b==\" ; x = 1 ")
        << QStringList{"Content-Type|multipart/mixed|boundary===a=b==,x=1"};
    QTest::newRow("later parameter of the same name wins")
        << QByteArray("Content-Type: text/plain; charset=a; charset=b")
        << QStringList{"Content-Type|text/plain|charset=b"};
    // A semicolon separates parameters only outside quotes; cutting here would leave the name as
    // "a" and lose the rest.
    QTest::newRow("semicolon inside a quoted name")
        << QByteArray("Content-Type: application/pdf; name=\"a;b.pdf\"; x=1")
        << QStringList{"Content-Type|application/pdf|name=a;b.pdf,x=1"};
    // "flowed" has no equals sign and "=x" has no name, so both are dropped like the empty pieces,
    // and the charset behind them is still read.
    QTest::newRow("piece without equals sign, empty pieces")
        << QByteArray("Content-Type: text/plain; flowed;; =x; charset=utf-8;")
        << QStringList{"Content-Type|text/plain|charset=utf-8"};
    // Neither a line without a colon nor an empty line stops parseHeader: B is read as well.
    // Finding the end of the header is the work of getHeader.
    QTest::newRow("line without colon gives no field")
        << QByteArray("stray line\nA: 1\n\nB: 2")
        << QStringList{"A|1|", "B|2|"};
    QTest::newRow("empty block") << QByteArray() << QStringList{};
    // A colon is enough to make a field, even with nothing before or after it.
    QTest::newRow("empty value and name") << QByteArray(":\nX:")
                                          << QStringList{"||", "X||"};
    // C3 and A9 become two characters and not one "é". With one character for each byte, the
    // original bytes can be recovered later, when the charset is known.
    QTest::newRow("bytes become Latin-1 characters")
        << QByteArray("Subject: caf\xc3\xa9") << QStringList{"Subject|caf\u00c3\u00a9|"};
}

void TestMime::parseHeader()
{
    QFETCH(QByteArray, block);
    QFETCH(QStringList, fields);
    // The address given is that of the fetched copy, so unfolding does not alter the data of the
    // row.
    QCOMPARE(describe(Mime::parseHeader(&block)), fields);
}

// Folded lines are joined in the caller's own array: the line feed goes and the space after it
// stays, so "A: 1;\n x=2" becomes "A: 1; x=2". A caller that still needs the old bytes, or
// positions in them, has to pass a copy.
void TestMime::parseHeaderUnfoldsInPlace()
{
    QByteArray block("A: 1;\n x=2\nB: 3");
    Mime::parseHeader(&block);
    QCOMPARE(block, QByteArray("A: 1; x=2\nB: 3"));
}

void TestMime::getHeader_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("up to the empty line")
        << QByteArray("Content-Type: text/plain\nX: 1\n\nBody: not a field\n")
        << QStringList{"Content-Type|text/plain|", "X|1|"};
    QTest::newRow("no empty line: the whole message")
        << QByteArray("Content-Type: text/plain\nX: 1\n") << QStringList{"Content-Type|text/plain|", "X|1|"};
    // The message begins with its empty line, so the header has no fields and "A: 1" already
    // belongs to the body.
    QTest::newRow("empty line at the start") << QByteArray("\n\nA: 1") << QStringList{};
}

void TestMime::getHeader()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, fields);
    // The copy shares its data with the message until one of them is written to, and then keeps
    // the old bytes. The last comparison therefore shows that getHeader, unlike parseHeader,
    // leaves the message alone.
    const QByteArray before = message;
    QCOMPARE(describe(Mime::getHeader(&message)), fields);
    QCOMPARE(message, before);
}

// Two rules for duplicates meet here. Of two fields with the same name the first is found, so the
// value is text/plain and not text/html; of two parameters in one field the last wins, so the name
// is "b" and neither "a" nor the "c" of the second field.
void TestMime::lookupsIgnoreCase()
{
    QByteArray block("content-type: text/plain; Name=a; NAME=b\nContent-Type: text/html; name=c\n"
                     "Subject: Re: x; y");
    const Header header = Mime::parseHeader(&block);
    QCOMPARE(header.getValue("Content-Type"), QString("text/plain"));
    QCOMPARE(header.getValue("content-type"), QString("text/plain"));
    QCOMPARE(header.getValue("CONTENT-TYPE"), QString("text/plain"));
    QCOMPARE(header.parameterOf("Content-Type", "name"), QString("b"));
    QCOMPARE(header.parameterOf("Content-Type", "Name"), QString("b"));
    // parametersOf returns the parameters under their lower-case names, so a lookup in its result
    // has to use "name", while parameterOf takes any case.
    QCOMPARE(header.parametersOf("CONTENT-TYPE").value("name"), QString("b"));
    // fieldText holds the text behind the colon with its semicolon, which a Subject needs because
    // it has no parameters.
    QCOMPARE(header.fields.at(2).fieldText, QString("Re: x; y"));
    // An absent parameter gives an empty string, and so does a field that has no parameters at
    // all.
    QCOMPARE(header.parameterOf("Content-Type", "charset"), QString());
    QCOMPARE(header.parameterOf("Subject", "name"), QString());
}

// Each part as "Content-Type value|body".
void TestMime::splitParts_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("no boundary") << QByteArray("Content-Type: multipart/mixed\n\n--XYZ\nA: 1\n\nx\n")
                                 << QStringList{};
    QTest::newRow("unquoted boundary")
        << QByteArray("Content-Type: multipart/mixed; boundary=XYZ\n\n--XYZ\nA: 1\n\nx\n--XYZ--\n")
        << QStringList{"|x"};
    QTest::newRow("boundary followed by a semicolon and a folded parameter")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\";\n protected-headers=\"v1\"\n"
                      "From: a\n\n--XYZ\ncontent-type: a/b\n\nx\n--XYZ--\n")
        << QStringList{"a/b|x"};
    // The name may be in any case, but the value XYZ is what the delimiter lines have to match.
    QTest::newRow("boundary in any case, media type too")
        << QByteArray("Content-Type: Multipart/Mixed; BOUNDARY=\"XYZ\"\n\n--XYZ\nA: 1\n\nx\n--XYZ--\n")
        << QStringList{"|x"};
    // Only the parsed header can declare a boundary. Searching the entire message for the word
    // would let body text cause a split.
    QTest::newRow("a boundary word in the body is no declaration")
        << QByteArray("Content-Type: multipart/mixed\n\nboundary=\"XYZ\"\n--XYZ\nA: 1\n\nx\n")
        << QStringList{};
    // --XYZW goes on after the boundary, so it stays in the first body as "x\n--XYZW\ny". --XYZ
    // followed only by a space and a tab is a delimiter and starts the second part.
    QTest::newRow("a longer line starting with the boundary is no delimiter")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ\nA: 1\n\nx\n--XYZW\ny\n"
                      "--XYZ \t\nB: 2\n\nz\n--XYZ--\n")
        << QStringList{"|x\n--XYZW\ny", "|z"};
    // With an empty boundary a bare "--" line would act as a delimiter, so it counts as no
    // boundary.
    QTest::newRow("empty boundary")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"\"\n\n--\nA: 1\n\nx\n----\n")
        << QStringList{};
    QTest::newRow("unterminated boundary")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ") << QStringList{};
    QTest::newRow("no delimiter line")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\nonly text\n")
        << QStringList{};
    // A closing delimiter ends the splitting even when no part was opened; what follows is
    // epilogue, although it looks like a part.
    QTest::newRow("closing delimiter first")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ--\nA: 1\n\nx\n")
        << QStringList{};
    // A message that was cut off keeps its last part, with everything up to the end as the body.
    QTest::newRow("without closing delimiter the last part runs to the end")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ\n"
                      "Content-Type: a/b\n\none\n--XYZ\nContent-Type: c/d\n\ntwo\nlast line")
        << QStringList{"a/b|one", "c/d|two\nlast line"};
    // The second part never reaches an empty line, so its header has no end and the part is left
    // out. The part before it is kept.
    QTest::newRow("a part header without its empty line ends the splitting")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ\n"
                      "Content-Type: a/b\n\none\n--XYZ\nContent-Type: c/d\ntwo\n")
        << QStringList{"a/b|one"};
    QTest::newRow("part without header lines")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ\n\nbare\n--XYZ--\n")
        << QStringList{"|bare"};
    // After the Content-Type line come the empty line that ends the header and then the line break
    // that belongs to the closing delimiter, so nothing is left for the body.
    QTest::newRow("empty body")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ\nContent-Type: a/b\n"
                      "\n\n--XYZ--\n")
        << QStringList{"a/b|"};
    QTest::newRow("boundary text inside a body is not a delimiter")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n--XYZ\nContent-Type: a/b\n"
                      "\nsee XYZ here\n--XYZ--\n")
        << QStringList{"a/b|see XYZ here"};
    // The first empty line of this message lies inside the part. Looking for delimiters only
    // behind that line would miss the opening --b. The closing one has no line break after it and
    // still counts.
    QTest::newRow("delimiter right after the declaration line")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"b\"\n--b\nContent-Type: a/b\n\nx\n--b--")
        << QStringList{"a/b|x"};
    // The delimiter has nothing behind it, not even a header, so it opens no part.
    QTest::newRow("delimiter at the very end")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"b\"\n\n--b") << QStringList{};
}

void TestMime::splitParts()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, parts);
    const Mime mime(&message);
    QStringList got;
    // A part without a Content-Type shows nothing before the bar, as in "|x".
    for (const MimePart &part : mime.parts)
        got << part.partHeader.getValue("Content-Type") + "|" + QString::fromLatin1(part.partBody);
    QCOMPARE(got, parts);
}

void TestMime::twoPartsWithPreambleAndEpilogue()
{
    QByteArray message = twoParts;
    const Mime mime(&message);
    QCOMPARE(mime.parts.size(), 2);
    // The line break before a delimiter belongs to the delimiter, so the body ends with "world"
    // and has no line feed at its end.
    QCOMPARE(mime.parts[0].partBody, QByteArray("Hello\nworld"));
    QCOMPARE(mime.parts[0].partHeader.parameterOf("Content-Type", "charset"), QString("utf-8"));
    // Splitting leaves the transfer encoding alone: the body is still base64, and the header tells
    // the caller how to decode it.
    QCOMPARE(mime.parts[1].partBody, QByteArray("JVBERg=="));
    QCOMPARE(mime.parts[1].partHeader.getValue("Content-Transfer-Encoding"), QString("base64"));
    QCOMPARE(mime.parts[1].partHeader.parameterOf("Content-Type", "name"), QString("a.pdf"));
}

// The lines with --inner are no delimiters for the outer boundary, so the entire inner multipart
// is the body of one part, with its delimiters unchanged. Mime goes one level deep, and a caller
// that wants the next level has to split that body itself.
void TestMime::nestedMultipartIsOnePart()
{
    QByteArray message =
        "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
        "--outer\n"
        "Content-Type: multipart/alternative; boundary=\"inner\"\n\n"
        "--inner\nContent-Type: text/plain\n\nplain\n"
        "--inner\nContent-Type: text/html\n\n<p>html</p>\n"
        "--inner--\n"
        "--outer\n"
        "Content-Type: image/png; name=\"p.png\"\n\n"
        "iVBORw0KGgo=\n"
        "--outer--\n";
    const Mime mime(&message);
    QCOMPARE(mime.parts.size(), 2);
    QCOMPARE(mime.parts[0].partHeader.getValue("Content-Type"), QString("multipart/alternative"));
    // The body ends with --inner-- and no line feed, because that line feed belongs to the --outer
    // line.
    QCOMPARE(mime.parts[0].partBody,
             QByteArray("--inner\nContent-Type: text/plain\n\nplain\n"
                        "--inner\nContent-Type: text/html\n\n<p>html</p>\n--inner--"));
    QCOMPARE(mime.parts[1].partHeader.getValue("Content-Type"), QString("image/png"));

    // The inner body splits like a message of its own.
    QByteArray inner = "Content-Type: multipart/alternative; boundary=\"inner\"\n\n" + mime.parts[0].partBody;
    // The body alone does not name its boundary, so the header line above had to be put in front
    // of it again.
    const Mime innerMime(&inner);
    QCOMPARE(innerMime.parts.size(), 2);
    QCOMPARE(innerMime.parts[1].partBody, QByteArray("<p>html</p>"));
}

// Past the cap there are no parts at all and tooManyParts is set, so a caller cannot take the
// first maxParts for the complete message. Rows with and without a closing delimiter are both
// needed, since the last part ends in a different way in each.
void TestMime::partCap_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("tooMany");
    QTest::newRow("at the cap") << emptyParts(Mime::maxParts) << Mime::maxParts << false;
    QTest::newRow("at the cap, no closing delimiter")
        << emptyParts(Mime::maxParts, false) << Mime::maxParts << false;
    QTest::newRow("one past the cap") << emptyParts(Mime::maxParts + 1) << 0 << true;
    QTest::newRow("one past the cap, no closing delimiter")
        << emptyParts(Mime::maxParts + 1, false) << 0 << true;
    QTest::newRow("a hundred times the cap") << emptyParts(100 * Mime::maxParts) << 0 << true;
    QTest::newRow("a few") << emptyParts(3) << 3 << false;
}

void TestMime::partCap()
{
    QFETCH(QByteArray, message);
    QFETCH(int, parts);
    QFETCH(bool, tooMany);
    const Mime mime(&message);
    QCOMPARE(mime.parts.size(), parts);
    QCOMPARE(mime.tooManyParts, tooMany);
    // Shows that the counted parts are the empty ones that were written and that no delimiter text
    // slipped into a body or a header.
    for (const MimePart &part : mime.parts)
        QVERIFY(part.partBody.isEmpty() && part.partHeader.fields.isEmpty());
}

// The cap applies to the fields of all part headers added together. The message's own Content-Type
// is not counted, or the rows at the cap would fail.
void TestMime::headerFieldCap_data()
{
    QTest::addColumn<QList<int>>("fieldsPerPart");
    QTest::addColumn<bool>("tooMany");
    QTest::newRow("one part at the cap") << QList<int>{Mime::maxHeaderFields} << false;
    QTest::newRow("one part past the cap") << QList<int>{Mime::maxHeaderFields + 1} << true;
    QTest::newRow("two parts at the cap together")
        << QList<int>{Mime::maxHeaderFields / 2, Mime::maxHeaderFields / 2} << false;
    // Relies on an even cap: with 10 the halves are 5 and 6, one past it, but with 11 they would
    // also be 5 and 6 and just reach it.
    QTest::newRow("two parts past the cap together")
        << QList<int>{Mime::maxHeaderFields / 2, Mime::maxHeaderFields / 2 + 1} << true;
}

void TestMime::headerFieldCap()
{
    QFETCH(QList<int>, fieldsPerPart);
    QFETCH(bool, tooMany);
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"b\"\n";
    for (int fields : fieldsPerPart) {
        message += "\n--b\n";
        for (int i = 0; i < fields; ++i)
            message += "a:b\n";
        // The line feed is the empty line that ends the part header. The one that ends the body
        // comes from the next delimiter.
        message += "\nbody";
    }
    message += "\n--b--\n";
    const Mime mime(&message);
    QCOMPARE(mime.tooManyHeaderFields, tooMany);
    // The two limits are reported separately, so too many fields must not look like too many
    // parts.
    QCOMPARE(mime.tooManyParts, false);
    QCOMPARE(mime.parts.size(), tooMany ? 0 : fieldsPerPart.size());
    // Past the cap there are no parts and the loop does not run; the size check above covers that
    // case.
    for (qsizetype i = 0; i < mime.parts.size(); ++i) {
        QCOMPARE(mime.parts[i].partHeader.fields.size(), fieldsPerPart[i]);
        QCOMPARE(mime.parts[i].partBody, QByteArray("body"));
    }
}

void TestMime::parseHeaderReadsUpToTheCap()
{
    // A header of its own is read up to the cap; the fields before it are all there.
    QByteArray block = "Content-Type: text/plain\n";
    // Together with the Content-Type line this makes eleven fields more than the cap allows.
    for (int i = 0; i < Mime::maxHeaderFields + 10; ++i)
        block += "X-" + QByteArray::number(i) + ": v\n";
    const Header header = Mime::parseHeader(&block);
    QCOMPARE(header.fields.size(), Mime::maxHeaderFields);
    QCOMPARE(header.getValue("Content-Type"), QString("text/plain"));
    // Content-Type takes the first place, so X-0 is at index 1 and the field at the last index,
    // maxHeaderFields - 1, is X-(maxHeaderFields - 2).
    QCOMPARE(header.fields.last().fieldName, "X-" + QString::number(Mime::maxHeaderFields - 2));
    // getHeader stops at the same cap. A single header is cut there and its first fields stay
    // usable, while a multipart message past the cap gives no parts.
    QCOMPARE(Mime::getHeader(&block).fields.size(), Mime::maxHeaderFields);
}

// Malformed input never makes the decoder fail: the equals sign goes and the bytes after it are
// read as ordinary input. The rows fix the exact bytes that result.
void TestMime::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain bytes are copied") << QByteArray("abc \t\n\x01\xff") << QByteArray("abc \t\n\x01\xff");
    QTest::newRow("=41 is A") << QByteArray("x=41y") << QByteArray("xAy");
    QTest::newRow("=3D is the equals sign") << QByteArray("a=3Db") << QByteArray("a=b");
    QTest::newRow("high byte") << QByteArray("caf=C3=A9") << QByteArray("caf\xc3\xa9");
    // The length is given because a QByteArray made from a plain literal ends at the first zero
    // byte.
    QTest::newRow("=00 gives a zero byte") << QByteArray("a=00b") << QByteArray("a\0b", 3);
    QTest::newRow("soft break LF") << QByteArray("long=\nline") << QByteArray("longline");
    QTest::newRow("soft break CRLF") << QByteArray("long=\r\nline") << QByteArray("longline");
    // With one byte left after the equals sign, only the sign goes and that byte stays, a line
    // feed here and the digit in "x=4" below. CR and LF are two bytes and are removed as a soft
    // break in the next row.
    QTest::newRow("= LF at the end keeps the LF") << QByteArray("end=\n") << QByteArray("end\n");
    QTest::newRow("= CRLF at the end") << QByteArray("end=\r\n") << QByteArray("end");
    QTest::newRow("= and one digit at the end gives the digit") << QByteArray("x=4") << QByteArray("x4");
    QTest::newRow("final = disappears") << QByteArray("x=") << QByteArray("x");
    QTest::newRow("only =") << QByteArray("=") << QByteArray();
    // Only 0 to 9 and A to F count as digits here, whereas the encoded words of MailText accept
    // lower-case hex as well.
    QTest::newRow("lower-case hex is no digit") << QByteArray("=3d") << QByteArray("3d");
    QTest::newRow("invalid escape keeps both bytes") << QByteArray("a=G1b") << QByteArray("aG1b");
    QTest::newRow("= before CR without LF") << QByteArray("a=\rb") << QByteArray("a\rb");
    // The first equals sign is dropped alone, and the second is then read afresh as the start of
    // an escape, which gives the A.
    QTest::newRow("escape after an invalid one") << QByteArray("==41") << QByteArray("A");
    // The literal is split because \01 would be read as one octal escape, not as a zero byte and
    // the digit 1.
    QTest::newRow("zero byte is no digit") << QByteArray("=\0" "1x", 4) << QByteArray("\0" "1x", 3);
}

void TestMime::quotedPrintable()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    // Starts with old content to show that the decoder replaces its output and does not append to
    // it. The rows with empty output depend on this.
    QByteArray got("left over");
    Mime::quotedPrintableDecode(input, got);
    QCOMPARE(got, output);
}

// The index of a digit is also its value, from 0 to 15, and 16 means that the character was not
// found.
void TestMime::rikFindChar_data()
{
    QTest::addColumn<char>("c");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << '0' << 0;
    QTest::newRow("F") << 'F' << 15;
    QTest::newRow("lower case") << 'f' << 16;
    // The zero byte that ends the digit string must not pass for a digit. A search like strchr
    // would find it, but an index of 16 still reads as not found.
    QTest::newRow("zero") << '\0' << 16;
}

void TestMime::rikFindChar()
{
    QFETCH(char, c);
    QFETCH(int, index);
    // The leading :: is needed because inside the class the name rikFindChar means the test slot,
    // which hides the free function.
    QCOMPARE(::rikFindChar("0123456789ABCDEF", c), index);
}

// Runs the slots under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMime)
#include "tst_mime.moc"
