/*
 * Checks how MimeContent turns a mail into the text to show and the attachments to offer. The
 * smaller steps are tested on single parts built by makePart(): whether a part is text, how its
 * text is decoded, and which bytes an attachment holds. The tests of extract() then give it whole
 * messages and look at the text, the list of attachments and the split and tooManyParts flags.
 * Nothing is shared between the tests, so they can run alone or in another order.
 */
#include <QtTest>

#include "mime/AttachmentFile.h"
#include "mime/MimeContent.h"

namespace {

// Builds a part without going through the splitting of a message, so body reaches the tested
// function byte for byte, with no boundary or line break taken off. The header is parsed from a
// local copy, which leaves the caller's bytes alone.
MimePart makePart(const QByteArray &header, const QByteArray &body)
{
    QByteArray block = header;
    return MimePart{Mime::parseHeader(&block), body};
}

}  // namespace

// QtTest runs the private slots as tests and finds the rows for a test by name: the slot with
// "_data" added. Renaming one without the other leaves the test without its rows.
class TestMimeContent : public QObject
{
    Q_OBJECT

private slots:
    void textPartDecoding_data();
    void textPartDecoding();
    void whichPartsAreText_data();
    void whichPartsAreText();
    void attachmentData_data();
    void attachmentData();
    void extractJoinsTextAndKeepsAttachments();
    void namedTextIsShownAndOffered_data();
    void namedTextIsShownAndOffered();
    void extractWithoutParts();
    void extractRefusesTooManyParts_data();
    void extractRefusesTooManyParts();
    void extractReadsCrlfMessages();
    void quotedPrintableMessage();
};

void TestMimeContent::textPartDecoding_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8 named") << QByteArray("Content-Type: text/plain; charset=utf-8")
                                 << QByteArray("caf\xc3\xa9") << QString("caf\u00e9");
    QTest::newRow("no charset is UTF-8") << QByteArray("Content-Type: text/plain")
                                         << QByteArray("caf\xc3\xa9") << QString("caf\u00e9");
    // A charset nobody knows must not lose the text, so it is read as if none were named.
    QTest::newRow("unknown charset is UTF-8") << QByteArray("Content-Type: text/plain; charset=x-none")
                                              << QByteArray("caf\xc3\xa9") << QString("caf\u00e9");
    QTest::newRow("quoted charset") << QByteArray("Content-Type: text/plain; charset=\"ISO-8859-1\"")
                                    << QByteArray("caf\xe9") << QString("caf\u00e9");
    QTest::newRow("Latin-1") << QByteArray("Content-Type: text/plain; charset=iso-8859-1")
                             << QByteArray("\xe9\xe8") << QString("\u00e9\u00e8");
    // The byte A4 tells the two charsets apart: it is the euro sign here but the currency sign
    // U+00A4 in ISO-8859-1.
    QTest::newRow("ISO-8859-15 euro") << QByteArray("Content-Type: text/plain; charset=ISO-8859-15")
                                      << QByteArray("5 \xa4") << QString("5 \u20ac");
    // In ISO-8859-1 the byte 80 would be a control character, so this row fails if windows-1252 is
    // treated as Latin-1.
    QTest::newRow("windows-1252 euro") << QByteArray("Content-Type: text/plain; charset=windows-1252")
                                       << QByteArray("5 \x80") << QString("5 \u20ac");
    QTest::newRow("KOI8-R") << QByteArray("Content-Type: text/plain; charset=koi8-r")
                            << QByteArray("\xc1") << QString("\u0430");
    // The length is given because the bytes contain zeros. FF FE says little endian and is not
    // part of the text. The zero bytes inside "h" and "i" must not end the text, so the end can be
    // looked for only after decoding.
    QTest::newRow("UTF-16 with byte order mark") << QByteArray("Content-Type: text/plain; charset=utf-16")
                                                 << QByteArray("\xff\xfe" "h\0i\0", 6) << QString("hi");
    QTest::newRow("invalid UTF-8 is replaced, not dropped")
        << QByteArray("Content-Type: text/plain") << QByteArray("a\xffz") << QString("a\ufffdz");
    // Two decodings in turn: =C3=A9 becomes the bytes C3 A9 and these then one character. =3D
    // becomes "=", and a "=" at the end of a line joins it to the next.
    QTest::newRow("quoted-printable, then the charset")
        << QByteArray("Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable")
        << QByteArray("caf=C3=A9 and a=3Db, one=\nline") << QString("caf\u00e9 and a=b, oneline");
    QTest::newRow("quoted-printable Latin-1")
        << QByteArray("Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable")
        << QByteArray("caf=E9") << QString("caf\u00e9");
    // Decoded as quoted-printable this would read "aA", so the encoding must be taken from the
    // header and not guessed from the body.
    QTest::newRow("8bit body as it is") << QByteArray("Content-Type: text/plain\nContent-Transfer-Encoding: 8bit")
                                        << QByteArray("a=41") << QString("a=41");
    // Without the length 5 the QByteArray itself would stop at the zero and the row would prove
    // nothing.
    QTest::newRow("text ends at a zero character") << QByteArray("Content-Type: text/plain")
                                                   << QByteArray("ab\0cd", 5) << QString("ab");
}

void TestMimeContent::textPartDecoding()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(MimeContent::partText(makePart(header, body)), text);
}

void TestMimeContent::whichPartsAreText_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("text");
    QTest::newRow("text/plain") << QByteArray("Content-Type: text/plain") << true;
    QTest::newRow("with charset") << QByteArray("Content-Type: text/plain; charset=utf-8") << true;
    QTest::newRow("quoted-printable")
        << QByteArray("Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable") << true;
    // The transfer encoding has no say in whether a part is text, and the next row shows that its
    // case does not matter either.
    QTest::newRow("base64 text is text")
        << QByteArray("Content-Type: text/plain\nContent-Transfer-Encoding: base64") << true;
    QTest::newRow("Base64 text is text")
        << QByteArray("Content-Type: text/plain\nContent-Transfer-Encoding: Base64") << true;
    QTest::newRow("text/html") << QByteArray("Content-Type: text/html") << false;
    QTest::newRow("Text/Plain") << QByteArray("Content-Type: Text/Plain") << true;
    // MIME's default for a part that names no type.
    QTest::newRow("no content type is text/plain") << QByteArray("X: y") << true;
    QTest::newRow("inline text") << QByteArray("Content-Type: text/plain\nContent-Disposition: inline") << true;
    QTest::newRow("attached text")
        << QByteArray("Content-Type: text/plain\nContent-Disposition: Attachment") << false;
    // A file name is enough to make a part no text, even when it is marked inline. isTextPart()
    // sees one part alone; that the first text of a message is shown despite its name is decided
    // in extract().
    QTest::newRow("text with a file name")
        << QByteArray("Content-Type: text/plain\nContent-Disposition: inline; filename=notes.txt") << false;
    QTest::newRow("text with a name") << QByteArray("Content-Type: text/plain; name=\"notes.txt\"") << false;
}

// Messages shaped as mail programs send a text with a file name: the text part itself carries
// "Content-Disposition: inline; filename=..." or only "Content-Type: ...; name=...". The first
// text part of a message is its text even so, and stays offered as the file; later named text
// parts, and any part marked "attachment", are attachments only.
void TestMimeContent::namedTextIsShownAndOffered_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");
    // Both parts are named, but only the first gives the text, and it is listed as a file as well,
    // hence two equal names. The text has no line break at its end because the one before a
    // boundary line belongs to the boundary.
    QTest::newRow("inline with a file name, two parts")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\n\n"
                      "--BOUNDARY\nContent-Type: text/plain; charset=\"us-ascii\"\n"
                      "Content-Transfer-Encoding: 7bit\nContent-Disposition: inline; filename=\"msg.txt\"\n\n"
                      "a simple kind of mirror\nto reflect upon our own\n"
                      "--BOUNDARY\nContent-Type: text/plain; charset=\"us-ascii\"\n"
                      "Content-Transfer-Encoding: 7bit\nContent-Disposition: inline; filename=\"msg.txt\"\n\n"
                      "a little too much\n"
                      "--BOUNDARY--\n")
        << "a simple kind of mirror\nto reflect upon our own" << QStringList{"msg.txt", "msg.txt"};
    QTest::newRow("only a name in the Content-Type")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"=====\"\n\n"
                      "--=====\nContent-Type: text/plain; charset=\"iso-8859-1\"; name=\"Notiz.txt\"\n"
                      "Content-Transfer-Encoding: quoted-printable\n\nF=FCr dich\n"
                      "--=====\nContent-Type: application/pdf; name=\"a.pdf\"\n"
                      "Content-Transfer-Encoding: base64\n\nJVBERg==\n"
                      "--=====--\n")
        << QString::fromUtf8("F\u00fcr dich") << QStringList{"Notiz.txt", "a.pdf"};
    // A message that is no multipart counts as split too, with itself as its only part. The line
    // break at the end of the text stays this time, as it is in the base64 data.
    QTest::newRow("a whole message with a name")
        << QByteArray("Content-Type: text/plain; name=\"readme.txt\"\nContent-Transfer-Encoding: base64\n\n"
                      "UmVhZCBtZQo=\n")
        << "Read me\n" << QStringList{"readme.txt"};
    QTest::newRow("after the text, an attachment only")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                      "--b\nContent-Type: text/plain\n\nthe text\n"
                      "--b\nContent-Type: text/plain; name=\"notes.txt\"\nContent-Disposition: inline\n\nnotes\n"
                      "--b--\n")
        << "the text" << QStringList{"notes.txt"};
    // With no other text in the message the text stays empty; the marked part is not used in its
    // place.
    QTest::newRow("marked attachment, an attachment only")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                      "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=\"notes.txt\"\n\n"
                      "notes\n"
                      "--b--\n")
        << "" << QStringList{"notes.txt"};
}

void TestMimeContent::namedTextIsShownAndOffered()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QFETCH(QStringList, attachments);
    const MimeContent::Content content = MimeContent::extract(message);
    QVERIFY(content.split);
    QCOMPARE(content.text, text);
    QStringList names;
    for (const MimePart &part : content.attachments)
        names << AttachmentFile::fileName(part);
    // Compares the order too: attachments are listed as they stand in the message.
    QCOMPARE(names, attachments);
}

void TestMimeContent::whichPartsAreText()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, text);
    QCOMPARE(MimeContent::isTextPart(makePart(header, "x")), text);
}

void TestMimeContent::attachmentData_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("data");
    // Line breaks of both kinds and a blank within a group of four are skipped, so the groups are
    // aGVs bG8g d29y bGQ=.
    QTest::newRow("base64 across lines") << QByteArray("Content-Transfer-Encoding: base64")
                                         << QByteArray("aGVs\nbG8g\r\nd29y bGQ=\n") << QByteArray("hello world");
    // Bytes outside the base64 alphabet are dropped and do not end the decoding: what remains is
    // aGVsbG8=, "hello".
    QTest::newRow("base64 with stray bytes") << QByteArray("Content-Transfer-Encoding: base64")
                                             << QByteArray("aG*V$sbG8=") << QByteArray("hello");
    QTest::newRow("quoted-printable") << QByteArray("Content-Transfer-Encoding: quoted-printable")
                                      << QByteArray("<p>a=3Db</p>=\n</p>") << QByteArray("<p>a=b</p></p>");
    // The line break at the end is part of the file and must survive, or a patch sent this way
    // would change.
    QTest::newRow("7bit as it is") << QByteArray("Content-Transfer-Encoding: 7bit")
                                   << QByteArray("diff --git a b\n") << QByteArray("diff --git a b\n");
    QTest::newRow("no encoding as it is") << QByteArray("Content-Type: text/html")
                                          << QByteArray("<b>x</b>") << QByteArray("<b>x</b>");
}

void TestMimeContent::attachmentData()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, data);
    QCOMPARE(MimeContent::attachmentData(makePart(header, body)), data);
}

void TestMimeContent::extractJoinsTextAndKeepsAttachments()
{
    // Three texts, each with its own charset and encoding, around an image. The literal is broken
    // after \x9f because the "e" that follows is a hex digit and would be read as part of the
    // escape.
    const QByteArray message =
        "Content-Type: multipart/mixed; boundary=\"XYZ\"\n\n"
        "--XYZ\nContent-Type: text/plain; charset=utf-8\n\nGr\xc3\xbc\xc3\x9f" "e\n"
        "--XYZ\nContent-Type: image/png; name=\"p.png\"\nContent-Transfer-Encoding: base64\n\niVBORw==\n"
        "--XYZ\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
        "=E9t=E9\n"
        "--XYZ\nContent-Type: text/plain\nContent-Transfer-Encoding: base64\n\naGk=\n"
        "--XYZ--\n";
    const MimeContent::Content content = MimeContent::extract(message);
    QVERIFY(content.split);
    // The texts are joined in their order with nothing between them: "Grüße", "été" and "hi", the
    // last from aGk=.
    QCOMPARE(content.text, QString("Gr\u00fc\u00dfe\u00e9t\u00e9hi"));
    QCOMPARE(content.attachments.size(), 1);
    QCOMPARE(content.attachments[0].partHeader.parameterOf("Content-Type", "name"), QString("p.png"));
}

void TestMimeContent::extractWithoutParts()
{
    // The type says multipart but no boundary is given, so the lines that look like one must not
    // be used. split stays false, and nothing is handed out as text or attachment.
    const MimeContent::Content content =
        MimeContent::extract("Content-Type: multipart/mixed\n\n--XYZ\n"
                             "Content-Type: text/plain\n\nx\n--XYZ--\n");
    QVERIFY(!content.split);
    QVERIFY(content.text.isEmpty());
    QVERIFY(content.attachments.isEmpty());
}

void TestMimeContent::extractRefusesTooManyParts_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("count");
    QTest::newRow("LF, at the cap") << QByteArray("\n") << Mime::maxParts;
    QTest::newRow("LF, past the cap") << QByteArray("\n") << Mime::maxParts + 1;
    QTest::newRow("CRLF, past the cap") << QByteArray("\r\n") << Mime::maxParts + 1;
}

void TestMimeContent::extractRefusesTooManyParts()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, count);
    // One text part and attachments up to `count` parts in all.
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"b\"" + lineEnd + lineEnd
                         + "--b" + lineEnd + "Content-Type: text/plain" + lineEnd + lineEnd + "text";
    // Starts at 1 because the text part is already there. These parts have empty bodies and still
    // count, both towards the cap and as attachments.
    for (int i = 1; i < count; ++i)
        message += lineEnd + "--b" + lineEnd + "Content-Type: a/b" + lineEnd + lineEnd;
    message += lineEnd + "--b--" + lineEnd;

    const MimeContent::Content content = MimeContent::extract(message);
    // The cap itself is still allowed. One part more and the whole result is empty, the text
    // included; the message is not cut down to the first parts.
    const bool tooMany = count > Mime::maxParts;
    QCOMPARE(content.tooManyParts, tooMany);
    QCOMPARE(content.split, !tooMany);
    QCOMPARE(content.text, tooMany ? QString() : QString("text"));
    QCOMPARE(content.attachments.size(), tooMany ? 0 : count - 1);
}

void TestMimeContent::extractReadsCrlfMessages()
{
    const QByteArray message =
        "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
        "--XYZ\r\nContent-Type: text/plain\r\n\r\nline one\r\nline two\r\n"
        "--XYZ\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "JVBE\r\nRg==\r\n"
        "--XYZ--\r\n";
    const MimeContent::Content content = MimeContent::extract(message);
    // CRLF within the text becomes LF, and the last line break goes with the boundary.
    QCOMPARE(content.text, QString("line one\nline two"));
    QCOMPARE(content.attachments.size(), 1);
    // The base64 is broken by CRLF after its first group: JVBE gives "%PD" and Rg== the "F".
    QCOMPARE(MimeContent::attachmentData(content.attachments[0]), QByteArray("%PDF"));
}

void TestMimeContent::quotedPrintableMessage()
{
    // The whole message is decoded here, header and body in one go, unlike partText(), which is
    // given a part with its header already parsed.
    const QByteArray message = "Content-Type: text/plain; charset=iso-8859-1\n"
                               "Content-Transfer-Encoding: quoted-printable\n\n"
                               "a=3Db caf=E9 joined=\nline\n";
    // The header lines are decoded too ("=is" is no escape: the "=" goes); the charset is
    // read from the header as it was.
    QCOMPARE(MimeContent::quotedPrintableMessageText(message),
             QString("Content-Type: text/plain; charsetiso-8859-1\n"
                     "Content-Transfer-Encoding: quoted-printable\n\n"
                     "a=b caf\u00e9 joinedline\n"));
    // No transfer encoding is named and the escapes are decoded all the same, so a caller has to
    // know beforehand that the message is quoted-printable. With no charset C3 A9 is read as
    // UTF-8.
    QCOMPARE(MimeContent::quotedPrintableMessageText("Content-Type: text/plain\n\nx=C3=A9"),
             QString("Content-Type: text/plain\n\nx\u00e9"));
}

// Needs no display, as only a QCoreApplication is created. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMimeContent)
#include "tst_mimecontent.moc"
