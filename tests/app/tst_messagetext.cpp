// The main window's text tools for armoured messages, as plain functions.
#include <QtTest>

#include "app/MessageText.h"

namespace {
const QString kBegin = "-----BEGIN PGP MESSAGE-----";
const QString kEnd = "-----END PGP MESSAGE-----";
const QString kData = "hQEMA/wl4I6CY9DrAQf/bm9ise\nZm9vYmFy\n=AbCd";
}  // namespace

class TestMessageText : public QObject
{
    Q_OBJECT

private slots:
    void cutPgpHeader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << kBegin + "\n\n" + kData + "\n" + kEnd + "\n" << kData;
        QTest::newRow("version line")
            << kBegin + "\nVersion: GnuPG v2\nComment: x\n\n" + kData + "\n" + kEnd << kData;
        QTest::newRow("text around") << "Hi,\n\n" + kBegin + "\n\n" + kData + "\n" + kEnd + "\nBye"
                                     << "Hi,\n\n" + kData + "\n\nBye";
        QTest::newRow("no begin") << kData + "\n" + kEnd << kData + "\n" + kEnd;
        QTest::newRow("no end") << kBegin + "\n\n" + kData << kBegin + "\n\n" + kData;
        // Without the empty line only the begin line goes; the data stays whole.
        QTest::newRow("no empty line") << kBegin + "\n" + kData + "\n" + kEnd << kData;
        QTest::newRow("empty line only after the end")
            << kBegin + "\n" + kData + "\n" + kEnd + "\n\nPS" << kData + "\n\n\nPS";
        // A quoted reply: the end line of a quoted message stands before a begin line that has
        // no end of its own. Nothing is removed rather than the wrong line.
        QTest::newRow("end before begin")
            << "> " + kEnd + "\n\nNew text\n" + kBegin + "\n\n" + kData
            << "> " + kEnd + "\n\nNew text\n" + kBegin + "\n\n" + kData;
        QTest::newRow("end only before begin, no empty line")
            << kEnd + "\n" + kBegin + "\n" + kData << kEnd + "\n" + kBegin + "\n" + kData;
        // With an end line after the begin line too, that pair is the message.
        QTest::newRow("quoted end, then a whole message")
            << "> " + kEnd + "\n" + kBegin + "\nVersion: x\n\n" + kData + "\n" + kEnd + "\nBye"
            << "> " + kEnd + "\n" + kData + "\n\nBye";
    }

    void cutPgpHeader()
    {
        QFETCH(QString, text);
        QTEST(MessageText::cutPgpHeader(text), "expected");
    }

    void roundTrip()
    {
        const QString message = kBegin + "\nVersion: GnuPG v2\n\n" + kData + "\n" + kEnd;
        QCOMPARE(MessageText::addPgpHeader(MessageText::cutPgpHeader(message)),
                 kBegin + "\n\n" + kData + "\n" + kEnd);
        QCOMPARE(MessageText::addPgpHeader("  \n" + kData + "\n\n"), kBegin + "\n\n" + kData + "\n" + kEnd);
    }

    void cleanDoubleLinebreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pair") << "a\n\nb" << "a\nb";
        QTest::newRow("four") << "a\n\n\n\nb" << "a\n\nb";
        QTest::newRow("three") << "a\n\n\nb" << "a\n\nb";
        QTest::newRow("single") << "a\nb" << "a\nb";
        QTest::newRow("signed") << "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\na\n\nb\n"
                                << "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\na\n\nb\n";
        QTest::newRow("signature") << "a\n\n-----BEGIN PGP SIGNATURE-----\n" << "a\n\n-----BEGIN PGP SIGNATURE-----\n";
        QTest::newRow("lower case marker") << "-----begin pgp signature-----\n\nx" << "-----begin pgp signature-----\nx";
    }

    void cleanDoubleLinebreaks()
    {
        QFETCH(QString, text);
        QTEST(MessageText::cleanDoubleLinebreaks(text), "expected");
    }
};

QTEST_MAIN(TestMessageText)
#include "tst_messagetext.moc"
