// What the decrypt command decides without a window: what a page's text asks of the engine,
// and what the page shows of the message decrypted (the MIME policy, the line cap, the note
// and the attachments).
#include <QtTest>

#include "app/DecryptView.h"
#include "gpg/GpgContext.h"
#include "mime/Mime.h"

// Checks two static functions of DecryptView without an engine or a window: request() turns page
// text into the bytes to decrypt or a refusal, and view() turns decrypted bytes into text,
// attachments, a note or a refusal. Each test slot runs once per row of the slot with the same
// name plus _data, and the rows share the sample messages below. Declaring Policy as a metatype
// lets a row carry one through QFETCH.
Q_DECLARE_METATYPE(DecryptView::Policy)

namespace {

const QByteArray armoured = "-----BEGIN PGP MESSAGE-----\n\nhQEMA1234\n=ab12\n-----END PGP MESSAGE-----\n";
const QByteArray clearSigned = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nPay Carol 10 EUR\n"
                               "-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCAAdFiEE\n=ab12\n"
                               "-----END PGP SIGNATURE-----\n";

// The line break before a boundary belongs to the boundary, so the first part is "the text" with
// no newline at its end, as the split row expects.
const QByteArray mixed = "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
                         "the text\n--b\nContent-Type: application/pdf; name=\"report.pdf\"\n"
                         "Content-Transfer-Encoding: base64\n\nJVBERi0=\n--b--\n";
// Two things to decode: "=3D" stands for "=", and "=" at the end of a line joins it to the next,
// so the body becomes "a = b, joined".
const QByteArray quotedPrintable = "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n"
                                   "a =3D b, jo=\nined\n";

QStringList names(const QList<MimePart> &parts)
{
    QStringList list;
    for (const MimePart &part : parts)
        list << part.partHeader.parameterOf("Content-Type", "name");
    return list;
}

}  // namespace

class TestDecryptView : public QObject
{
    Q_OBJECT

private slots:
    void request_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("signedOnly");
        QTest::addColumn<QString>("refusal");
        const QString none = "This text holds no encrypted message.";
        QTest::newRow("a message") << QString::fromLatin1(armoured) << armoured << false << QString();
        // The armour header has to start a line, so the expected bytes have a line break after
        // "Here: ".
        QTest::newRow("a message after words on its line")
            << "Here: " + QString::fromLatin1(armoured) << "Here: \n" + armoured << false << QString();
        QTest::newRow("plain text") << QString("hello") << QByteArray("hello") << false << none;
        // Refused with the same words as plain text; only signedOnly tells the two apart.
        QTest::newRow("clear-signed text") << QString::fromLatin1(clearSigned) << clearSigned << true << none;
        // The message is Latin-1: ü and ß become the bytes fc and df, and the euro sign, which
        // Latin-1 lacks, becomes "?". The literal is split after \xdf because the following "e"
        // would otherwise be read as another hex digit.
        QTest::newRow("beyond Latin-1") << QString("Grüße \u20ac ") + QString::fromLatin1(armoured)
                                        << QByteArray("Gr\xfc\xdf" "e ? \n") + armoured << false << QString();
    }
    void request()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const DecryptView::Request request = DecryptView::request(text);
        // QTEST fetches the expected value from the named column itself, so message and signedOnly
        // need no QFETCH.
        QTEST(request.message, "message");
        QTEST(request.signedOnly, "signedOnly");
        QCOMPARE(request.refusal.text, refusal);
        QCOMPARE(request.refusal.title, refusal.isEmpty() ? QString() : QString("Error decrypting:"));
    }

    void view_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<DecryptView::Policy>("policy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QString>("note");  // the start of the note; empty for none
        // The first flag splits MIME parts, the second decodes quoted-printable in a message that
        // is not split.
        const DecryptView::Policy both{true, true}, neither{false, false}, qpOnly{false, true};
        QTest::newRow("plain UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e\n") << both << QString("Grüße\n")
                                     << QStringList() << QString();
        QTest::newRow("multipart, split") << mixed << both << QString("the text")
                                          << QStringList{"report.pdf"} << QString();
        QTest::newRow("multipart, not split") << mixed << qpOnly << QString::fromLatin1(mixed) << QStringList()
                                              << QString();
        QTest::newRow("quoted-printable, split") << quotedPrintable << both << QString("a = b, joined\n")
                                                 << QStringList() << QString();
        // Without splitting, the header lines stay in the text and only the encoding is undone.
        QTest::newRow("quoted-printable, decoded whole")
            << quotedPrintable << qpOnly
            << QString("Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\na = b, joined\n")
            << QStringList() << QString();
        QTest::newRow("quoted-printable, as it is")
            << quotedPrintable << neither << QString::fromLatin1(quotedPrintable) << QStringList() << QString();
        // Each repeat is a boundary, an empty header and an empty body, so the message is just one
        // part over the limit.
        const QByteArray manyParts = "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                                     + QByteArray("--b\n\n\n").repeated(Mime::maxParts + 1) + "--b--\n";
        QTest::newRow("too many parts") << manyParts << both << QString::fromLatin1(manyParts) << QStringList()
                                        << QString("This message has more than %1 parts").arg(Mime::maxParts);
        // The limit matters only when splitting: here the same bytes give no note.
        QTest::newRow("too many parts, not split") << manyParts << neither << QString::fromLatin1(manyParts)
                                                   << QStringList() << QString();
    }
    void view()
    {
        QFETCH(QByteArray, plaintext);
        QFETCH(DecryptView::Policy, policy);
        QFETCH(QString, note);
        const DecryptView::View view = DecryptView::view(plaintext, policy);
        QVERIFY(view.refusal.isNull());
        QTEST(view.text, "text");
        QTEST(names(view.attachments), "attachments");
        // Every string starts with an empty one, so a row that expects no note must test for
        // emptiness instead.
        QVERIFY2(note.isEmpty() ? view.note.isEmpty() : view.note.startsWith(note), qPrintable(view.note));
    }

    // A text of more lines than a page is given is refused whole, split or not.
    void tooManyLines_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::addColumn<qsizetype>("lines");
        const qsizetype cap = Crypto::GpgContext::maxDecryptedTextLines;
        // The cap itself is allowed, and the final newline does not count as a further line. A 0
        // in the lines column means no refusal.
        QTest::newRow("at the cap") << QByteArray("x\n").repeated(cap) << qsizetype(0);
        QTest::newRow("one line more") << QByteArray("x\n").repeated(cap + 1) << cap + 1;
        // Only the lines of the text part count: the headers and boundaries would push the number
        // in the refusal above cap + 1.
        QTest::newRow("the text part of a multipart message")
            << "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
                   + QByteArray("x\n").repeated(cap + 1) + "--b--\n"
            << cap + 1;
    }
    void tooManyLines()
    {
        QFETCH(QByteArray, plaintext);
        QFETCH(qsizetype, lines);
        const DecryptView::View view = DecryptView::view(plaintext, {true, true});
        if (lines == 0) {
            QVERIFY(view.refusal.isNull());
            return;
        }
        QCOMPARE(view.refusal.title, QString("Too many lines"));
        QVERIFY2(view.refusal.text.startsWith(QString("The decrypted text has %1 lines").arg(lines)),
                 qPrintable(view.refusal.text));
        // A refusal comes alone, with no shortened text and no attachments beside it.
        QVERIFY(view.text.isEmpty());
        QVERIFY(view.attachments.isEmpty());
    }
};

// The .moc include has to stay below the class, since a Q_OBJECT class declared in a .cpp file
// gets its meta-object code from there.
QTEST_MAIN(TestDecryptView)
#include "tst_decryptview.moc"
