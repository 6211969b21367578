// What a file holds, judged by its first bytes: key blocks, messages and signatures in armour
// and in binary, and the many files that are none of them, whatever their names.
#include <QtTest>

#include "files/FileContent.h"
#include "keys/server/OpenPgpPackets.h"
#include "TestAppDir.h"

using FileContent::Kind;

Q_DECLARE_METATYPE(FileContent::Kind)

namespace {

QByteArray binaryOf(const QString &fixture) { return OpenPgpPackets::dearmor(TestAppDir::fixture(fixture)); }

}  // namespace

class TestFileContent : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Kind>("kind");

        QTest::newRow("armoured public key") << TestAppDir::fixture("alice.pub.asc") << Kind::KeyBlock;
        QTest::newRow("armoured secret key") << TestAppDir::fixture("bob.sec.asc") << Kind::KeyBlock;
        QTest::newRow("binary keyring") << TestAppDir::fixture("keyring.gpg") << Kind::KeyBlock;
        QTest::newRow("binary secret key") << binaryOf("bob.sec.asc") << Kind::KeyBlock;
        // A key file named .txt is one by its content; its name does not reach the judgement.
        QTest::newRow("key after blank lines")
            << " \r\n\n\t\n" + TestAppDir::fixture("bob.pub.asc") << Kind::KeyBlock;
        // A key block counts only where the file begins with it: text that quotes one further
        // down (minutes with a key pasted in) is a text, secret keys and all.
        QTest::newRow("key after a preamble")
            << "Here is my key:\r\n\r\n" + TestAppDir::fixture("bob.pub.asc") << Kind::Other;
        QTest::newRow("secret key in minutes")
            << "Minutes of the meeting\n\n1. Budget\n\n" + TestAppDir::fixture("bob.sec.asc") << Kind::Other;
        QTest::newRow("binary key after a marker")
            << QByteArray("\xa8\x03PGP", 5) + binaryOf("bob.pub.asc") << Kind::Other;

        QTest::newRow("armoured message") << TestAppDir::fixture("bob-encrypted.asc") << Kind::Message;
        QTest::newRow("binary message") << binaryOf("bob-encrypted.asc") << Kind::Message;
        QTest::newRow("binary signed and encrypted") << binaryOf("bomb-1g-signed-bob.asc") << Kind::Message;
        QTest::newRow("clear-signed text") << TestAppDir::fixture("alice-signed.txt") << Kind::Message;
        QTest::newRow("message in parts") << QByteArray("-----BEGIN PGP MESSAGE, PART 1/2-----\n\nhQ==\n")
                                          << Kind::Message;
        // gpg --sign: compressed data first (old format, indeterminate length, ZIP).
        QTest::newRow("binary signed, compressed") << QByteArray("\xa3\x01\x9b\xc0\xcc", 5) << Kind::Message;
        // gpg --sign -z 0: a one-pass signature first.
        QTest::newRow("binary signed, one-pass") << QByteArray("\x90\x0d\x03\x00\x08\x01", 6) << Kind::Message;
        QTest::newRow("marker, then session key")
            << QByteArray("\xa8\x03PGP\x85\x01\x0c\x03", 9) << Kind::Message;

        QTest::newRow("armoured signature")
            << QByteArray("-----BEGIN PGP SIGNATURE-----\n\niQ==\n-----END PGP SIGNATURE-----\n")
            << Kind::Signature;
        QTest::newRow("binary signature") << QByteArray("\x89\x01\x33\x04\x00\x01\x08", 7) << Kind::Signature;

        // A text file named .asc, and other files that are no OpenPGP data.
        QTest::newRow("plain text") << QByteArray("Dear Bob,\nsee you on Monday.\n") << Kind::Other;
        QTest::newRow("armour marker inside a line")
            << QByteArray("quote: -----BEGIN PGP MESSAGE-----\n") << Kind::Other;
        QTest::newRow("other armour label") << QByteArray("-----BEGIN PGP ARMORED FILE-----\n") << Kind::Other;
        QTest::newRow("empty file") << QByteArray() << Kind::Other;
        QTest::newRow("shorter than a header") << QByteArray("\x99", 1) << Kind::Other;
        QTest::newRow("header without body") << QByteArray("\x99\x01\x0d", 3) << Kind::Other;
        // Its first byte reads as a signature packet's header; the body's first byte is no version.
        QTest::newRow("PNG image") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << Kind::Other;
        QTest::newRow("PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << Kind::Other;
        QTest::newRow("literal data alone") << QByteArray("\xcb\x0b" "b\x00\x00\x00\x00\x00hello", 13)
                                            << Kind::Other;
        QTest::newRow("only markers") << QByteArray("\xa8\x03PGP\xa8\x03PGP\xa8\x03PGP\xa8\x03PGP\xa8\x03PGP"
                                                    "\x85\x01\x0c\x03",
                                                    29)
                                      << Kind::Other;
    }
    void kinds()
    {
        QFETCH(QByteArray, content);
        QFETCH(Kind, kind);
        QCOMPARE(FileContent::kindOf(content), kind);
    }

    // Formats that hold compressed data, by their first bytes, at the edges of a short head.
    void compressed_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("bzip2") << QByteArray("BZh91AY&SY") << true;
        QTest::newRow("WebP") << QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16) << true;
        QTest::newRow("WAVE") << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16) << false;
        QTest::newRow("half a gzip magic") << QByteArray("\x1f", 1) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("binary message") << binaryOf("bob-encrypted.asc") << false;
        QTest::newRow("PDF") << QByteArray("%PDF-1.4\n") << false;
    }
    void compressed()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, compressed);
        QCOMPARE(FileContent::isCompressed(head), compressed);
    }

    // Armour far behind the head is not looked for: only the first bytes are read.
    void onlyTheHeadCounts()
    {
        const QByteArray late = QByteArray(FileContent::headSize, 'x') + "\n" + TestAppDir::fixture("bob.pub.asc");
        QCOMPARE(FileContent::kindOf(late), Kind::Other);

        TestAppDir dir(false);
        const QString path = dir.file("big.txt");
        TestAppDir::writeFile(path, late);
        QByteArray head;
        QString error;
        QVERIFY(FileContent::readHead(path, &head, &error));
        QCOMPARE(head.size(), FileContent::headSize);

        QVERIFY(!FileContent::readHead(dir.file("missing"), &head, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!FileContent::readHead(dir.path(), &head, &error));
        QCOMPARE(error, QString("Is a directory"));
    }
};

QTEST_MAIN(TestFileContent)
#include "tst_filecontent.moc"
