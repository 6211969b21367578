// Text written by others is shown as it is: no control character and no bidirectional control
// reaches the screen.
#include <QtTest>

#include "base/DisplayText.h"

class TestDisplayText : public QObject
{
    Q_OBJECT

private slots:
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString fffd(QChar::ReplacementCharacter);
        QTest::newRow("plain") << "Bob Example" << "Bob Example";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("non-ASCII letters") << QString::fromUtf8("Jürgen Ñandú 山田 Ωμέγα")
                                           << QString::fromUtf8("Jürgen Ñandú 山田 Ωμέγα");
        QTest::newRow("markup stays text") << "<b>Bob</b> & co" << "<b>Bob</b> & co";
        QTest::newRow("right-to-left override") << QString::fromUtf8("Bob\u202Egro.elpmaxe@bob")
                                                << "Bobgro.elpmaxe@bob";
        QTest::newRow("every embedding and override")
            << QString::fromUtf8("a\u202Ab\u202Bc\u202Cd\u202De\u202Ef") << "abcdef";
        QTest::newRow("isolates") << QString::fromUtf8("a\u2066b\u2067c\u2068d\u2069e") << "abcde";
        QTest::newRow("marks") << QString::fromUtf8("a\u200Eb\u200Fc\u061Cd") << "abcd";
        QTest::newRow("only controls") << QString::fromUtf8("\u202E\u2066\u200F") << "";
        // Right-to-left letters themselves are no trick: they stay.
        QTest::newRow("hebrew and arabic") << QString::fromUtf8("שלום سلام") << QString::fromUtf8("שלום سلام");
        // U+200D sits right before the marks U+200E and U+200F that are dropped. It has to stay,
        // since it joins the two emoji into one picture.
        QTest::newRow("zero width joiner stays") << QString::fromUtf8("👩\u200D💻") << QString::fromUtf8("👩\u200D💻");
        QTest::newRow("line feed") << "Alice\nBob <bob@example.org>" << "Alice" + fffd + "Bob <bob@example.org>";
        QTest::newRow("carriage return") << "a\r\nb" << "a" + fffd + fffd + "b";
        QTest::newRow("tab") << "a\tb" << "a b";
        QTest::newRow("escape sequence") << "\x1b[31mred" << fffd + "[31mred";
        QTest::newRow("C0 ends") << QString(QChar(0x01)) + "x" + QChar(0x1F) << fffd + "x" + fffd;
        QTest::newRow("delete") << QString("a") + QChar(0x7F) << "a" + fffd;
        // 0x80 and 0x9F are the ends of the C1 range. 0xA0, the no-break space just past it, must
        // come through unchanged.
        QTest::newRow("C1") << QString(QChar(0x80)) + QChar(0x85) + QChar(0x9B) + QChar(0x9F) + QChar(0xA0)
                            << fffd + fffd + fffd + fffd + QChar(0xA0);
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf8("a\u2028b\u2029c") << "a" + fffd + "b" + fffd + "c";
    }

    void displayText()
    {
        QFETCH(QString, text);
        // The leading :: reaches the free function; without it the name would find this slot,
        // which takes no argument. QTEST fetches the "expected" column itself.
        QTEST(::displayText(text), "expected");
    }

    // A user id's bytes: UTF-8 where they are UTF-8, every other byte as the Latin-1 letter of
    // its value, never a replacement character for a byte that was written.
    void userIdText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ASCII") << QByteArray("Bob <bob@example.org>") << "Bob <bob@example.org>";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("UTF-8") << QByteArray("J\xC3\xBCrgen \xE5\xB1\xB1 \xF0\x9F\x91\xA9")
                               << QString::fromUtf8("Jürgen 山 👩");
        QTest::newRow("Latin-1") << QByteArray("Ren\xE9 Latin") << QString::fromUtf8("René Latin");
        QTest::newRow("Latin-1 at the end") << QByteArray("Ren\xE9") << QString::fromUtf8("René");
        QTest::newRow("both in one") << QByteArray("Ren\xE9 M\xC3\xBCller") << QString::fromUtf8("René Müller");
        QTest::newRow("cut sequence") << QByteArray("a\xE5\xB1") << QString::fromUtf8("aå±");
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QString(QChar(0xED)) + QChar(0xA0) + QChar(0x80);
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80")
                                         << QString(QChar(0xF4)) + QChar(0x90) + QChar(0x80) + QChar(0x80);
        QTest::newRow("stray continuation") << QByteArray("\x80x") << QString(QChar(0x80)) + "x";
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QString(QChar('a')) + QChar(0) + "b";
    }

    void userIdText()
    {
        QFETCH(QByteArray, bytes);
        QTEST(::userIdText(bytes), "expected");
    }

    void displayHtml()
    {
        QCOMPARE(::displayHtml(QString::fromUtf8("<i>Eve\u202E</i> & \"x\"\n")),
                 QString::fromUtf8("&lt;i&gt;Eve&lt;/i&gt; &amp; &quot;x&quot;\uFFFD"));
    }
};

QTEST_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
