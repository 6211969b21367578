/*
 * Tests an editor page as a widget, and the codec that turns file bytes into text and back. The
 * notification test puts labels under the page's text, closes them by key and reads their
 * visibility to see which ones went. A key ends up as a boolean property on the widget, so the
 * test also sets it by hand. The codec test needs no page: each row is decoded, checked and
 * encoded again, and must give back its own bytes.
 */
#include <QtTest>

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editor/EditorPage.h"
#include "editor/TextFileCodec.h"

class TestEditorPage : public QObject
{
    Q_OBJECT

private slots:
    void pageBasics();
    void notificationsByClassKey();
    void codec_data();
    void codec();
};

void TestEditorPage::pageBasics()
{
    EditorPage page("/tmp/x/letter.txt");
    QCOMPARE(page.getFilePath(), QString("/tmp/x/letter.txt"));
    // Qt deletes a widget with this attribute when it closes. This page is on the stack, so
    // nothing in the function may close it.
    QVERIFY(page.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!page.getTextPage()->acceptRichText());
    page.setFilePath("/tmp/y.txt");
    QCOMPARE(page.getFilePath(), QString("/tmp/y.txt"));
}

void TestEditorPage::notificationsByClassKey()
{
    EditorPage page;
    page.resize(400, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Nothing shown: closing any key changes nothing.
    page.closeNoteByClass("verifyNotification");
    QVERIFY(page.getTextPage()->isVisible());

    auto *first = new QLabel("first");
    auto *other = new QLabel("other");
    page.showNotificationWidget(first, "verifyNotification");
    page.showNotificationWidget(other, "otherNotification");
    QCOMPARE(first->parentWidget(), &page);
    QCOMPARE(first->property("verifyNotification"), QVariant(true));
    QTRY_VERIFY(first->isVisible());
    QTRY_VERIFY(other->isVisible());
    // Shown one under the other, below the text, the earlier one higher.
    auto *layout = qobject_cast<QVBoxLayout *>(page.layout());
    QCOMPARE(layout->indexOf(page.getTextPage()), 0);
    QCOMPARE(layout->indexOf(first), 1);
    QCOMPARE(layout->indexOf(other), 2);
    QTRY_VERIFY(first->geometry().top() >= page.getTextPage()->geometry().bottom());
    QVERIFY(other->geometry().top() >= first->geometry().bottom());

    // A widget deeper inside the page with the key, and one whose property is not the boolean.
    auto *holder = new QWidget;
    auto *nested = new QLabel("nested", holder);
    nested->setProperty("verifyNotification", true);
    auto *textValued = new QLabel("text valued");
    page.showNotificationWidget(holder, "holderNotification");
    page.showNotificationWidget(textValued, "textValued");
    // The string "true" converts to a true boolean, so a lookup by toBool() would match this label
    // too. Closing has to look at the property's type.
    textValued->setProperty("verifyNotification", QString("true"));
    QTRY_VERIFY(nested->isVisible());
    QTRY_VERIFY(textValued->isVisible());

    page.closeNoteByClass("verifyNotification");
    // Read straight after the close, without waiting: the bars must be hidden before
    // closeNoteByClass returns, and not yet deleted, since these pointers are still used.
    QVERIFY(!first->isVisible());
    QVERIFY(!nested->isVisible());
    QVERIFY(other->isVisible());
    QVERIFY(holder->isVisible());
    QVERIFY(textValued->isVisible());
    QVERIFY(page.getTextPage()->isVisible());

    // A newer bar of the same kind replaces the earlier one.
    auto *second = new QLabel("second");
    page.showNotificationWidget(second, "verifyNotification");
    QTRY_VERIFY(second->isVisible());
    int visibleVerify = 0;
    for (QWidget *w : page.findChildren<QWidget *>())
        if (w->property("verifyNotification").typeId() == QMetaType::Bool && w->isVisible())
            ++visibleVerify;
    QCOMPARE(visibleVerify, 1);
}

void TestEditorPage::codec_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("latin1");
    QTest::newRow("ascii") << QByteArray("plain\n") << "plain\n" << false;
    QTest::newRow("empty") << QByteArray() << "" << false;
    QTest::newRow("utf-8") << QByteArray("\xc3\xbc\xe2\x82\xac") << QString::fromUtf8("\u00fc\u20ac")
                           << false;
    QTest::newRow("latin-1") << QByteArray("\xfc\xe9\xff") << QString::fromUtf8("\u00fc\u00e9\u00ff")
                             << true;
    // C0 AF is a two-byte form of '/' that UTF-8 forbids. It must not decode to "a/" but fall back
    // to Latin-1, one character per byte, three in all.
    QTest::newRow("overlong utf-8") << QByteArray("a\xc0\xaf") << QString::fromLatin1("a\xc0\xaf")
                                    << true;
    // The mark stays in the text as U+FEFF, so encoding writes EF BB BF again before the x.
    QTest::newRow("bom kept") << QByteArray("\xef\xbb\xbfx") << QChar(0xfeff) + QString("x")
                              << false;
}

void TestEditorPage::codec()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, latin1);
    const TextFileCodec::Decoded decoded = TextFileCodec::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding == TextFileCodec::Encoding::Latin1, latin1);
    TextFileCodec::Encoding used;
    // encode reports its encoding through `used`, which has no value before this call, so the
    // comparison below must come after it.
    QCOMPARE(TextFileCodec::encode(decoded.text, decoded.encoding, &used), bytes);
    QCOMPARE(used, decoded.encoding);
}

QTEST_MAIN(TestEditorPage)
#include "tst_editorpage.moc"
