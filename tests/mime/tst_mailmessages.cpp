// Messages as mail programs write them, made by Python's email package (tests/fixtures/mail/
// mails.py, with policy=SMTP and policy=default) and one written out literally as a mail program
// writes an encrypted mail with protected headers (thunderbird.eml): each is split into text
// and attachments and compared with what Python's own parser reads from it.
#include <QtTest>


#include "MailMessages.h"
#include "mime/AttachmentFile.h"
#include "mime/MimeContent.h"

class TestMailMessages : public QObject
{
    Q_OBJECT

private slots:
    void asPythonReadsThem_data();
    void asPythonReadsThem();
    void partsAreCappedAcrossLevels_data();
    void partsAreCappedAcrossLevels();
    void deeperNestingStaysOnePart();
};

void TestMailMessages::asPythonReadsThem_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");  // name and SHA-256 of the bytes
    const QList<MailMessage> messages = pythonMailMessages();
    QVERIFY(messages.size() >= 40);
    for (const MailMessage &m : messages)
        QTest::newRow(qPrintable(m.name)) << m.message << m.text << m.attachments;
}

void TestMailMessages::asPythonReadsThem()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QFETCH(QStringList, attachments);
    QVERIFY(Mime::isMime(&message));
    const MimeContent::Content content = MimeContent::extract(message);
    QVERIFY(content.split);
    QCOMPARE(content.text, text);
    QStringList got;
    for (const MimePart &part : content.attachments)
        got << attachmentEntry(AttachmentFile::fileName(part), MimeContent::attachmentData(part));
    QCOMPARE(got, attachments);
}

void TestMailMessages::partsAreCappedAcrossLevels_data()
{
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    QTest::addColumn<bool>("tooMany");
    // The inner multipart counts as one part, its parts each as one more.
    QTest::newRow("at the cap") << Mime::maxParts / 2 << Mime::maxParts / 2 << false;
    QTest::newRow("one past the cap") << Mime::maxParts / 2 << Mime::maxParts / 2 + 1 << true;
}

void TestMailMessages::partsAreCappedAcrossLevels()
{
    QFETCH(int, outer);
    QFETCH(int, inner);
    QFETCH(bool, tooMany);
    QByteArray message = "Content-Type: multipart/mixed; boundary=\"o\"\n\n--o\n"
                         "Content-Type: multipart/mixed; boundary=\"i\"\n\n";
    for (int i = 0; i < inner; ++i)
        message += "--i\nContent-Type: a/b\n\n\n";
    message += "--i--\n";
    for (int i = 1; i < outer; ++i)
        message += "--o\nContent-Type: a/b\n\n\n";
    message += "--o--\n";
    const MimeContent::Content content = MimeContent::extract(message);
    QCOMPARE(content.tooManyParts, tooMany);
    QCOMPARE(content.split, !tooMany);
    QCOMPARE(content.attachments.size(), tooMany ? 0 : outer - 1 + inner);
}

void TestMailMessages::deeperNestingStaysOnePart()
{
    const QByteArray message =
        "Content-Type: multipart/mixed; boundary=\"1\"\n\n"
        "--1\nContent-Type: multipart/mixed; boundary=\"2\"\n\n"
        "--2\nContent-Type: text/plain\n\nsecond level\n"
        "--2\nContent-Type: multipart/related; boundary=\"3\"\n\n"
        "--3\nContent-Type: text/plain\n\nthird level\n--3--\n"
        "--2--\n"
        "--1--\n";
    const MimeContent::Content content = MimeContent::extract(message);
    QVERIFY(content.split);
    QCOMPARE(content.text, QString("second level"));
    QCOMPARE(content.attachments.size(), 1);
    QCOMPARE(content.attachments[0].partHeader.getValue("Content-Type"), QString("multipart/related"));
}

QTEST_GUILESS_MAIN(TestMailMessages)
#include "tst_mailmessages.moc"
