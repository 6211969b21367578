/*
 * Runs MailText's decoders for encoded words, header parameters and flowed text over tables of
 * input and expected output. QtTest calls each _data slot first to fill a table, then runs the
 * slot named without _data once for each row; that slot fetches the columns by name and compares
 * one result. Parameter rows pass through a helper that turns name=value strings into the hash the
 * decoder takes. The test of the continuation cap has no table and builds its input from the cap
 * itself.
 */
#include <QtTest>

#include "mime/MailText.h"

// Header words, parameter values and flowed text as mail programs write them. The expected
// values of the cases taken from Python's email package are what its own decoders say
// (email.header.make_header(decode_header(...)), Message.get_filename()).

namespace {

// Parameters written "name=value", one per entry, as a header parser hands them over.
QHash<QString, QString> parametersOf(const QStringList &pairs)
{
    QHash<QString, QString> params;
    for (const QString &pair : pairs) {
        // Cuts at the first equals sign, so a value may hold more of them:
        // "filename==?UTF-8?B?..." gives the name "filename" and a value that starts with
        // "=?UTF-8". An entry without one would become a parameter whose name and value are both
        // the entire entry.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        params.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return params;
}

}  // namespace

// The class has no fields, so rows and tests cannot influence each other. A new test needs a
// private slot here, and its table a slot of the same name with _data added.
class TestMailText : public QObject
{
    Q_OBJECT

private slots:
    void encodedWords_data();
    void encodedWords();
    void parameterValues_data();
    void parameterValues();
    void continuationsAreCapped();
    void flowedText_data();
    void flowedText();
};

void TestMailText::encodedWords_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << QByteArray("Quarterly figures") << "Quarterly figures";
    // A null and an empty QString compare as equal, so this row checks that nothing comes back,
    // not which of the two it is.
    QTest::newRow("empty") << QByteArray() << QString();
    // email.header.Header('Grüße aus München – Quartalszahlen ...', 'utf-8').encode()
    QTest::newRow("python utf-8 q, folded")
        << QByteArray("=?utf-8?q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen_=E2=80=93_Quartalszahlen_f=C3=BCr?=\n"
                      " =?utf-8?q?_das_dritte_Quartal_2026=2C_bitte_lesen?=")
        << QString::fromUtf8("Grüße aus München – Quartalszahlen für das dritte Quartal 2026, bitte lesen");
    // A Subject written by EmailMessage(policy=SMTP), unfolded.
    QTest::newRow("python smtp policy b words among text")
        << QByteArray("=?utf-8?b?R3LDvMOfZSBhdXMgTcO8bmNoZW4s?= ein sehr langer Betreff mit Umlauten "
                      "=?utf-8?b?w6TDtsO8?= und noch mehr Text")
        << QString::fromUtf8("Grüße aus München, ein sehr langer Betreff mit Umlauten äöü und noch mehr Text");
    QTest::newRow("python iso-8859-1 q") << QByteArray("=?iso-8859-1?q?Gr=FC=DFe?=")
                                         << QString::fromUtf8("Grüße");
    // 5F, 3D and 3F are the codes of _, = and ?. They have to be escaped because a bare _ means a
    // space in this encoding, as after "und" here, and the other two belong to the syntax of the
    // word.
    QTest::newRow("q escapes of _ = ?") << QByteArray("=?iso-8859-1?q?Gr=FC=DFe=5Fund_=3DFragen=3F?=")
                                        << QString::fromUtf8("Grüße_und =Fragen?");
    // Header('Bericht ', 'us-ascii') with 'für' in utf-8 and ' Jänner' in iso-8859-1 appended.
    QTest::newRow("python mixed charsets")
        << QByteArray("Bericht =?utf-8?q?f=C3=BCr?= =?iso-8859-1?q?_J=E4nner?=")
        << QString::fromUtf8("Bericht für Jänner");
    // The examples of RFC 2047, section 8.
    QTest::newRow("rfc us-ascii name") << QByteArray("=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>")
                                       << "Keith Moore <moore@cs.utk.edu>";
    QTest::newRow("rfc word before text")
        << QByteArray("=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>")
        << QString::fromUtf8("André Pirard <PIRARD@vm1.ulg.ac.be>");
    // The line break and space between the words vanish although the charsets differ; the spaces
    // in the result come from inside the words.
    QTest::newRow("rfc two charsets b, folded")
        << QByteArray("=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n"
                      " =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=")
        << "If you can read this you understand the example.";
    QTest::newRow("rfc (a)") << QByteArray("(=?ISO-8859-1?Q?a?=)") << "(a)";
    // The space between a word and ordinary text is part of the text and stays, unlike the white
    // space between two words in the next rows.
    QTest::newRow("rfc (a b)") << QByteArray("(=?ISO-8859-1?Q?a?= b)") << "(a b)";
    // White space between two encoded words only separates them. One space, two spaces, or a line
    // break with four spaces all give "(ab)".
    QTest::newRow("rfc (ab) one space") << QByteArray("(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)") << "(ab)";
    QTest::newRow("rfc (ab) two spaces") << QByteArray("(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)") << "(ab)";
    QTest::newRow("rfc (ab) folded") << QByteArray("(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)") << "(ab)";
    // A visible space has to be coded inside a word, here as an underscore.
    QTest::newRow("rfc (a b) underscore") << QByteArray("(=?ISO-8859-1?Q?a_b?=)") << "(a b)";
    QTest::newRow("rfc (a b) two charsets") << QByteArray("(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)")
                                            << "(a b)";
    // Some writers cut a word inside a character: the bytes of both words make it whole.
    QTest::newRow("character split across words") << QByteArray("=?UTF-8?B?R3LD?= =?UTF-8?B?vMOfZQ==?=")
                                                   << QString::fromUtf8("Grüße");
    QTest::newRow("mixed case charset and encoding") << QByteArray("=?Utf-8?Q?Gr=c3=bc=C3=9Fe?=")
                                                     << QString::fromUtf8("Grüße");
    // The language tag behind the asterisk must be cut off before the charset is looked up, and it
    // leaves no trace in the text.
    QTest::newRow("language after charset") << QByteArray("=?UTF-8*de?Q?Gr=C3=BC=C3=9Fe?=")
                                            << QString::fromUtf8("Grüße");
    // Byte 80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so the row
    // fails if one charset is taken for the other.
    QTest::newRow("windows-1252") << QByteArray("=?windows-1252?Q?=80_5?=") << QString::fromUtf8("€ 5");
    // Three base64 characters carry 18 bits, enough for the two bytes of "Gr" even though the
    // fourth place is not filled with an equals sign.
    QTest::newRow("base64 without padding") << QByteArray("=?UTF-8?B?R3I?=") << "Gr";
    QTest::newRow("text between words kept") << QByteArray("=?UTF-8?Q?a?=-=?UTF-8?Q?b?=") << "a-b";
    QTest::newRow("space at the ends kept") << QByteArray(" =?UTF-8?Q?a?= ") << " a ";
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, and \x9fe would not fit in a byte.
    QTest::newRow("raw utf-8 outside words") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e =?UTF-8?Q?x?=")
                                             << QString::fromUtf8("Grüße x");
    // FC and DF before an e are not valid UTF-8, so the bytes are read as Latin-1 instead of being
    // replaced or dropped.
    QTest::newRow("raw latin-1 outside words") << QByteArray("Gr\xfc\xdf" "e") << QString::fromUtf8("Grüße");

    // Left as written.
    QTest::newRow("unknown charset") << QByteArray("=?x-bogus?Q?abc?=") << "=?x-bogus?Q?abc?=";
    // The first word stays as text, so the space behind it now stands between text and a word and
    // must be kept.
    QTest::newRow("unknown charset, then a word") << QByteArray("=?x-bogus?Q?a?= =?UTF-8?Q?b?=")
                                                  << "=?x-bogus?Q?a?= b";
    QTest::newRow("unknown encoding") << QByteArray("=?UTF-8?X?abc?=") << "=?UTF-8?X?abc?=";
    // One bad escape leaves the entire word as written. Nothing is decoded in part, so the reader
    // sees what was sent.
    QTest::newRow("q escape without hex") << QByteArray("=?UTF-8?Q?a=Zb?=") << "=?UTF-8?Q?a=Zb?=";
    QTest::newRow("q escape cut short") << QByteArray("=?UTF-8?Q?a=4?=") << "=?UTF-8?Q?a=4?=";
    // The @ is not a base64 character. A decoder that skips such characters, as
    // QByteArray::fromBase64 does by default, would return nothing and lose the text.
    QTest::newRow("bad base64") << QByteArray("=?UTF-8?B?@@@@?=") << "=?UTF-8?B?@@@@?=";
    QTest::newRow("unclosed") << QByteArray("=?UTF-8?Q?abc") << "=?UTF-8?Q?abc";
    QTest::newRow("space inside") << QByteArray("=?UTF-8?Q?a b?=") << "=?UTF-8?Q?a b?=";
    QTest::newRow("empty charset") << QByteArray("=??Q?a?=") << "=??Q?a?=";
    QTest::newRow("bare =?") << QByteArray("a =? b ?= c") << "a =? b ?= c";
    // The first =? opens no valid word and stays as text, yet the word that starts right behind it
    // is still found and gives the x.
    QTest::newRow("malformed, then a word") << QByteArray("=?=?UTF-8?Q?x?=") << "=?x";
}

void TestMailText::encodedWords()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(MailText::decodeEncodedWords(value), expected);
}

// All rows ask for "filename". In the parameter names, *0, *1 and so on number the segments of a
// cut value, and a star at the end marks a percent-coded segment, the first of which begins with
// charset'language'.
void TestMailText::parameterValues_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    // msg.add_header('Content-Disposition', 'attachment', filename=('utf-8', '', 'Grüße.pdf'))
    QTest::newRow("python extended") << QStringList{"filename*=utf-8''Gr%C3%BC%C3%9Fe.pdf"}
                                     << QString::fromUtf8("Grüße.pdf");
    // EmailMessage(policy=SMTP).add_attachment(..., filename='Quartalsübersicht für ...'): a
    // long name folded into continuations, one of them cutting "ü" (%C3 | %BC) in two.
    QTest::newRow("python smtp continuations")
        << QStringList{"filename*0*=utf-8''Quartals%C3%BCbersicht%20f%C3%BCr%20die%20Gesch%C3%A4ftsl",
                       "filename*1*=eitung%20und%20den%20Aufsichtsrat%202026%20%E2%80%93%20endg",
                       "filename*2*=%C3%BCltige%20Fassung.pdf"}
        << QString::fromUtf8(
               "Quartalsübersicht für die Geschäftsleitung und den Aufsichtsrat 2026 – endgültige Fassung.pdf");
    // The bytes of the coded segments must be joined before the charset is applied: C3 ends the
    // first segment and BC starts the second, and only together are they the "ü".
    QTest::newRow("character cut between segments")
        << QStringList{"filename*0*=UTF-8''Gr%C3", "filename*1*=%BC%C3%9Fe.pdf"} << QString::fromUtf8("Grüße.pdf");
    QTest::newRow("python smtp long ascii name")
        << QStringList{"filename*0*=us-ascii''a-very-long-plain-ascii-file-name-that-must-be-folded-",
                       "filename*1*=somewhere-for-sure-because-it-is-long.tar.gz"}
        << "a-very-long-plain-ascii-file-name-that-must-be-folded-somewhere-for-sure-because-it-is-long.tar.gz";
    // The examples of RFC 2231.
    QTest::newRow("rfc plain continuations")
        << QStringList{"filename*0=ftp://", "filename*1=cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar"}
        << "ftp://cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar";
    QTest::newRow("rfc extended with language")
        << QStringList{"filename*=us-ascii'en-us'This%20is%20%2A%2A%2Afun%2A%2A%2A"} << "This is ***fun***";
    // The last segment has no star at its end, so its apostrophe is text and not a mark around a
    // language.
    QTest::newRow("rfc mixed continuations")
        << QStringList{"filename*0*=us-ascii'en'This%20is%20even%20more%20", "filename*1*=%2A%2A%2Afun%2A%2A%2A%20",
                       "filename*2=isn't it!"}
        << "This is even more ***fun*** isn't it!";
    // The first segment is coded and turns 100%25 into "100%". The second is plain and keeps
    // %25.txt as it stands, so the joined name is "100%%25.txt".
    QTest::newRow("plain segment is not percent-decoded")
        << QStringList{"filename*0*=UTF-8''100%25", "filename*1=%25.txt"} << "100%%25.txt";
    QTest::newRow("iso-8859-1") << QStringList{"filename*=iso-8859-1''Gr%FC%DFe.pdf"} << QString::fromUtf8("Grüße.pdf");
    QTest::newRow("lower-case hex") << QStringList{"filename*=UTF-8''Gr%c3%bc"} << QString::fromUtf8("Grü");
    // %G1 has a digit that is not hex and %4 is cut short; both stay, percent sign included.
    QTest::newRow("bad percent kept") << QStringList{"filename*=UTF-8''a%G1b%4"} << "a%G1b%4";
    QTest::newRow("no charset") << QStringList{"filename*=''Gr%C3%BC"} << QString::fromUtf8("Grü");
    QTest::newRow("no apostrophes") << QStringList{"filename*=Gr%C3%BC"} << QString::fromUtf8("Grü");
    // FC alone is not valid UTF-8 and still comes out as "ü", its Latin-1 character. An unknown
    // charset therefore costs neither the name nor the character.
    QTest::newRow("unknown charset") << QStringList{"filename*=x-bogus''Gr%FC"} << QString::fromUtf8("Grü");
    // Segments are taken from 0 upwards until a number is absent. Here 2 is absent, so the "d" of
    // segment 3 is left out.
    QTest::newRow("gap ends the segments")
        << QStringList{"filename*0=a", "filename*1=b", "filename*3=d"} << "ab";
    // The coded form wins over the plain one, which writers add for readers that don't know the
    // other. A QHash keeps no order, so the form decides and not the place in the list.
    QTest::newRow("extended before plain")
        << QStringList{"filename=fallback.pdf", "filename*=UTF-8''Gr%C3%BC.pdf"} << QString::fromUtf8("Grü.pdf");
    QTest::newRow("continued before plain")
        << QStringList{"filename=fallback.pdf", "filename*0=a", "filename*1=b"} << "ab";
    QTest::newRow("other parameter ignored")
        << QStringList{"name*=UTF-8''other", "filename=plain.pdf"} << "plain.pdf";
    QTest::newRow("plain") << QStringList{"filename=clock.bmp"} << "clock.bmp";
    QTest::newRow("plain with encoded word")
        << QStringList{"filename==?UTF-8?B?R3LDvMOfZS5wZGY=?="} << QString::fromUtf8("Grüße.pdf");
    QTest::newRow("plain with q word") << QStringList{"filename==?ISO-8859-1?Q?Gr=FC=DFe.pdf?="}
                                       << QString::fromUtf8("Grüße.pdf");
    // fromLatin1 makes one character of each byte, the way Mime::parseHeader hands over raw header
    // bytes. The decoder has to turn the characters back into bytes before it can read them as
    // UTF-8.
    QTest::newRow("plain raw utf-8 bytes")
        << QStringList{QString::fromLatin1("filename=Gr\xc3\xbc\xc3\x9f" "e.pdf")} << QString::fromUtf8("Grüße.pdf");
    QTest::newRow("plain raw latin-1 bytes")
        << QStringList{QString::fromLatin1("filename=Gr\xfc\xdf" "e.pdf")} << QString::fromUtf8("Grüße.pdf");
    // The euro sign lies outside Latin-1, so these characters cannot stand for raw bytes. Sending
    // them through Latin-1 would lose it; the value must come back unchanged.
    QTest::newRow("plain already characters")
        << QStringList{QString::fromUtf8("filename=Übersicht €.pdf")} << QString::fromUtf8("Übersicht €.pdf");
    // A "name" parameter is no substitute for "filename" here; a caller that wants such a fallback
    // has to ask for it itself.
    QTest::newRow("absent") << QStringList{"name=a.pdf"} << QString();
    QTest::newRow("none") << QStringList{} << QString();
}

void TestMailText::parameterValues()
{
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    QCOMPARE(MailText::parameterValue(parametersOf(params), "filename"), expected);
}

// The loop runs up to and including the cap, which makes one segment more than may be joined. Each
// segment is a single x, so the length of the result is the number of segments read: the extra one
// is left out and those before it are kept.
void TestMailText::continuationsAreCapped()
{
    QHash<QString, QString> params;
    for (int i = 0; i <= MailText::maxContinuations; ++i)
        params.insert("filename*" + QString::number(i), "x");
    QCOMPARE(MailText::parameterValue(params, "filename"), QString(MailText::maxContinuations, 'x'));
}

// In flowed text a line ending in a space goes on in the next line. The delSp column says whether
// that space was added only to mark the break and has to be removed on joining.
void TestMailText::flowedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("delSp");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fixed lines") << "one\ntwo\n\nthree" << false << "one\ntwo\n\nthree";
    QTest::newRow("soft break") << "Hello \nworld" << false << "Hello world";
    QTest::newRow("paragraph of three lines") << "This is \na flowed \nparagraph.\nNext."
                                              << false << "This is a flowed paragraph.\nNext.";
    QTest::newRow("delsp") << "Thisisaverylong \nword\nhere" << true << "Thisisaverylongword\nhere";
    // Just one space marks the break; the other belongs to the text and stays.
    QTest::newRow("delsp only one space") << "two  \nspaces" << true << "two spaces";
    // The carriage return must not hide the space before it, or the first line would not count as
    // soft. The result has plain line feeds.
    QTest::newRow("crlf") << "a \r\nb\r\nc" << false << "a b\nc";
    QTest::newRow("trailing line break kept") << "a \nb\n" << false << "a b\n";
    // One leading space is taken off each line, so two spaces leave one. The last line becomes
    // ">x" and not "> x", the form a quoted line gets, which shows that a stuffed > is text.
    QTest::newRow("space-stuffing undone") << " From here\n  two\n >x" << false << "From here\n two\n>x";
    // The stuffed space of the second line has to go before the lines are joined, or two spaces
    // would stand before "here".
    QTest::newRow("stuffed soft break") << " From \n here" << false << "From here";
    QTest::newRow("quoted paragraph") << "> quoted \n> text\nreply" << false << "> quoted text\nreply";
    QTest::newRow("quote without space") << ">quoted \n>text" << false << "> quoted text";
    QTest::newRow("nested quotes") << ">> deep \n>> er\n> shallow \n> too" << false << ">> deep er\n> shallow too";
    // The space in "> " is the one that follows the quote mark, not a soft break, so this line
    // does not join the next.
    QTest::newRow("empty quoted lines") << ">\n> \n>>" << false << ">\n>\n>>";
    // A change of quote depth ends the paragraph even after a soft break, and the space at the end
    // then stays, with delSp too as the next row shows.
    QTest::newRow("never joined across depths") << "> quoted \nnot quoted" << false << "> quoted \nnot quoted";
    QTest::newRow("deeper never joined") << "> a \n>> b" << true << "> a \n>> b";
    QTest::newRow("soft break at the end kept") << "a \nb " << false << "a b ";
    // Only the space at a joined break is removed. The last line has nothing to join, so its space
    // survives delSp.
    QTest::newRow("soft break at the end kept, delsp") << "a \nb " << true << "ab ";
    // "-- " ends in a space but is no soft line: it takes in nothing from below and is not joined
    // to "Regards " above. Flowing starts again behind it.
    QTest::newRow("signature separator") << "Regards \n-- \nAlice \nExample" << false
                                         << "Regards \n-- \nAlice Example";
    QTest::newRow("signature separator with delsp") << "-- \nAlice" << true << "-- \nAlice";
    // Stuffing is undone before the line is compared with the separator.
    QTest::newRow("stuffed signature separator") << " -- \nAlice" << false << "-- \nAlice";
    QTest::newRow("quoted signature separator") << "> Bob \n> -- \n> Bob B." << false << "> Bob \n> -- \n> Bob B.";
    // Two hyphens and exactly one space make a separator. With two spaces the line is an ordinary
    // soft one and joins the x.
    QTest::newRow("not a separator") << "--  \nx" << false << "--  x";
    QTest::newRow("empty") << QString() << false << QString();
}

void TestMailText::flowedText()
{
    QFETCH(QString, text);
    QFETCH(bool, delSp);
    QFETCH(QString, expected);
    QCOMPARE(MailText::unflow(text, delSp), expected);
}

// The moc include below is needed because a class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestMailText)
#include "tst_mailtext.moc"
