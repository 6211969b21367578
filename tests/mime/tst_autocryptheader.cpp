// The reader of a mail's Autocrypt header: headers written by hand (odd folding, extra
// attributes, missing parts, other addresses) and by Python's email package.
#include <QtTest>

#include "AutocryptMail.h"
#include "mime/AutocryptHeader.h"

namespace {

// Some bytes standing for a key: the reader decodes them, the filter judges them later.
const QByteArray keyBytes = QByteArray("\x98\x33\x04key bytes of alice, any bytes at all \x00\xff", 40).repeated(5);
// 200 bytes, no multiple of 3, so the base64 is 268 characters ending in one "=". It is built from
// keyBytes, which must therefore stay defined above it: globals of one source file are initialised
// in the order they are written.
const QByteArray keyBase64 = keyBytes.toBase64();

// The base64 of the key in lines of LENGTH characters, each after a line break and INDENT.
QByteArray folded(int length, const QByteArray &indent)
{
    // The result starts with a line break, so "keydata=" ends its own line and the value begins on
    // the next. For the 268 characters a length of 76 gives lines of 76, 76, 76 and 40, as mid()
    // stops at the end of the data. A length of 0 would loop for ever.
    QByteArray out;
    for (qsizetype at = 0; at < keyBase64.size(); at += length)
        out += "\n" + indent + keyBase64.mid(at, length);
    return out;
}

}  // namespace

// The rows in the _data functions hold a whole mail, or the arguments to have Python write one,
// beside the expected outcome. A refused field shows only as a null key, without a reason, so each
// refused row should differ from an accepted one in a single point.
class TestAutocryptHeader : public QObject
{
    Q_OBJECT

private slots:
    // %K is the key's base64 on one line; %F folded in lines of 76 after a blank; %T folded
    // after a tab in lines of 20.
    void byHand_data()
    {
        QTest::addColumn<QByteArray>("mail");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("preferEncrypt");
        const QByteArray from = "From: Alice Example <alice@example.org>\n";
        const QByteArray body = "\nHello\n";
        QTest::newRow("one line") << from + "Autocrypt: addr=alice@example.org; keydata=%K\n" + body << true << false;
        QTest::newRow("folded at blanks, prefer-encrypt=mutual")
            << from + "Autocrypt: addr=alice@example.org; prefer-encrypt=mutual; keydata=%F\n" + body << true << true;
        QTest::newRow("CRLF line ends")
            << QByteArray(from + "Subject: x\nAutocrypt: addr=alice@example.org;\n keydata=%F\n" + body)
                   .replace("\n", "\r\n")
            << true << false;
        // The break may come before or after the ";", and the white space around it belongs to no
        // attribute. "nopreference" leaves the field valid and the preference false.
        QTest::newRow("odd folding: every attribute on a line of its own, tabs")
            << from + "Autocrypt:\n\taddr=alice@example.org\n\t;\tprefer-encrypt=nopreference\n\t;keydata=%T\n" + body
            << true << false;
        QTest::newRow("field name and address in another case")
            << "from: alice <Alice@Example.ORG>\nAUTOCRYPT: ADDR=alice@example.org; KeyData=%K\n" + body << true
            << false;
        QTest::newRow("an attribute with _ is ignored")
            << from + "Autocrypt: addr=alice@example.org; _extra=hello; keydata=%K\n" + body << true << false;
        QTest::newRow("an unknown attribute without _ makes the field invalid")
            << from + "Autocrypt: addr=alice@example.org; extra=hello; keydata=%K\n" + body << false << false;
        QTest::newRow("missing keydata") << from + "Autocrypt: addr=alice@example.org\n" + body << false << false;
        QTest::newRow("empty keydata") << from + "Autocrypt: addr=alice@example.org; keydata=\n" + body << false
                                       << false;
        QTest::newRow("missing addr") << from + "Autocrypt: keydata=%K\n" + body << false << false;
        QTest::newRow("keydata twice")
            << from + "Autocrypt: addr=alice@example.org; keydata=%K; keydata=%K\n" + body << false << false;
        QTest::newRow("an attribute without =")
            << from + "Autocrypt: addr=alice@example.org; mutual; keydata=%K\n" + body << false << false;
        QTest::newRow("another address than the From")
            << from + "Autocrypt: addr=mallory@example.org; keydata=%K\n" + body << false << false;
        // A field for another address is passed over and does not count as a second one; compare
        // the next row, where both fields match and neither is taken.
        QTest::newRow("another address first, then the From's")
            << from + "Autocrypt: addr=mallory@example.org; keydata=%K\nAutocrypt: addr=alice@example.org; keydata=%K\n"
                   + body
            << true << false;
        QTest::newRow("two fields for the From's address")
            << from + "Autocrypt: addr=alice@example.org; keydata=%K\nAutocrypt: addr=alice@example.org; keydata=%K\n"
                   + body
            << false << false;
        QTest::newRow("no From") << "Autocrypt: addr=alice@example.org; keydata=%K\n" + body << false << false;
        QTest::newRow("two From fields")
            << from + from + "Autocrypt: addr=alice@example.org; keydata=%K\n" + body << false << false;
        // The first address equals addr, yet the mail is refused: a From must name exactly one
        // address.
        QTest::newRow("two addresses in From")
            << "From: alice@example.org, bob@example.org\nAutocrypt: addr=alice@example.org; keydata=%K\n" + body
            << false << false;
        QTest::newRow("a From with encoded words in its name")
            << "From: =?utf-8?q?Al=C3=AFce?= <alice@example.org>\nAutocrypt: addr=alice@example.org; keydata=%K\n"
                   + body
            << true << false;
        QTest::newRow("keydata as encoded words")
            << from + "Autocrypt: addr=alice@example.org; keydata==?utf-8?q?%K?=\n" + body << false << false;
        QTest::newRow("keydata that is no base64")
            << from + "Autocrypt: addr=alice@example.org; keydata=%K!\n" + body << false << false;
        QTest::newRow("keydata cut short")
            << from + "Autocrypt: addr=alice@example.org; keydata=%K\n" + body << false << false;
        QTest::newRow("the field in the body, after the header")
            << from + "Subject: x\n\nAutocrypt: addr=alice@example.org; keydata=%K\n" << false << false;
        // The other mails end their header with the empty line that body begins with. Here the
        // text stops after the field, so the header may be incomplete and nothing is taken from
        // it.
        QTest::newRow("a header without its empty line")
            << from + "Autocrypt: addr=alice@example.org; keydata=%K\n" << false << false;
    }

    void byHand()
    {
        QFETCH(QByteArray, mail);
        QFETCH(bool, found);
        QFETCH(bool, preferEncrypt);
        // A copy, because one row shortens it and the other rows need the whole key.
        QByteArray base64 = keyBase64;
        // The row is found by its name, so the two strings must change together. Cutting 3 of 268
        // characters leaves 265, one more than a multiple of 4, which no base64 can have.
        if (QString(QTest::currentDataTag()) == "keydata cut short")
            base64.chop(3);
        // The order of the replacements does not matter, since base64 contains no "%" and so
        // cannot bring in a new placeholder. Only %K takes the shortened copy; folded() works on
        // the whole keyBase64.
        mail.replace("%K", base64).replace("%F", folded(76, " ")).replace("%T", folded(20, "\t"));
        const AutocryptHeader::Key key = AutocryptHeader::fromMessage(mail);
        QCOMPARE(!key.isNull(), found);
        if (!found)
            return;
        QCOMPARE(key.address.text(), QString("alice@example.org"));
        QCOMPARE(key.keyData, keyBytes);
        QCOMPARE(key.preferEncrypt, preferEncrypt);
    }

    // Python's email package folds the keydata at the blanks it is given, in either policy; a
    // token longer than a line it writes as RFC 2047 encoded words, which are refused.
    void byPythonsEmail_data()
    {
        // args holds the From, the addr attribute, the form of the keydata ("split" or "long") and
        // the name of the policy, in the order in which byPythonsEmail() takes them apart.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("found");
        const QString from = "Alice Example <alice@example.org>";
        QTest::newRow("split, LF") << QStringList{from, "alice@example.org", "split", "default"} << true;
        QTest::newRow("split, CRLF") << QStringList{from, "alice@example.org", "split", "smtp"} << true;
        QTest::newRow("split, the address in another case")
            << QStringList{from, "ALICE@example.org", "split", "default"} << true;
        QTest::newRow("one long token: encoded words")
            << QStringList{from, "alice@example.org", "long", "default"} << false;
        QTest::newRow("another address than the From")
            << QStringList{from, "bob@example.org", "split", "default"} << false;
    }

    void byPythonsEmail()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, found);
        const QByteArray mail = autocryptMail(args.at(0), args.at(1), keyBytes, args.mid(2));
        // If Python made no mail, the test ends here instead of reading, say, an empty one as a
        // mail whose key was refused.
        QVERIFY(mail.startsWith("From: "));
        // Makes sure that the mail has the shape its row is about before the reader sees it. For
        // split keydata at least 268 / 76 = 3 folds are expected; "\n " also finds them after
        // CRLF.
        if (args.at(2) == "long")
            QVERIFY2(mail.contains("=?utf-8?q?"), mail.constData());  // what Python made of it
        else
            QVERIFY2(mail.count("\n ") >= keyBase64.size() / 76, mail.constData());
        const AutocryptHeader::Key key = AutocryptHeader::fromMessage(mail);
        QCOMPARE(!key.isNull(), found);
        if (found) {
            QCOMPARE(key.keyData, keyBytes);
            // There is no column for this: every mail made here with an accepted key is expected
            // to ask for encryption.
            QVERIFY(key.preferEncrypt);
        }
    }

    // Far more key data than a key of a header holds is no key.
    void tooLarge()
    {
        // Three bytes more always make the base64 4 characters longer. With one byte more its
        // length could stay the same, because padding fills the last group, and a limit on the
        // encoded length would not notice.
        const QByteArray large = QByteArray(AutocryptHeader::maxKeyBytes + 3, 'k').toBase64();
        QVERIFY(AutocryptHeader::fromMessage("From: a@example.org\nAutocrypt: addr=a@example.org; keydata=" + large
                                             + "\n\n")
                    .isNull());
        // The limit itself is still allowed. As the mail is otherwise built alike, this also shows
        // that the one above is refused for its size alone.
        const QByteArray fits = QByteArray(AutocryptHeader::maxKeyBytes, 'k').toBase64();
        QVERIFY(!AutocryptHeader::fromMessage("From: a@example.org\nAutocrypt: addr=a@example.org; keydata=" + fits
                                              + "\n\n")
                     .isNull());
    }
};

QTEST_MAIN(TestAutocryptHeader)
#include "tst_autocryptheader.moc"
