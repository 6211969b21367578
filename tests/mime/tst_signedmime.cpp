// PGP/MIME signed entities read from decrypted bytes: which are signed entities, the signed
// part's exact bytes and their canonical CRLF form, and the signature.
#include <QtTest>

#include "mime/SignedMime.h"

namespace {

// Serves both as input to entity() and as the expected result, so its closing CRLF has to survive
// the split.
const QByteArray part = "Content-Type: text/plain\r\n\r\nhello\r\n";
const QByteArray signature = "-----BEGIN PGP SIGNATURE-----\r\n\r\nAAAA\r\n-----END PGP SIGNATURE-----\r\n";

// The CRLF added after part belongs to the delimiter that follows, so the part keeps its own. The
// protocol and the type of the second part are separate arguments so that a row can make them
// disagree.
QByteArray entity(const QByteArray &type, const QByteArray &protocol, const QByteArray &secondType,
                  bool third = false)
{
    QByteArray m = "Content-Type: " + type + "; protocol=\"" + protocol + "\"; boundary=\"b\"\r\n\r\n"
                   "preamble\r\n--b\r\n" + part + "\r\n--b\r\nContent-Type: " + secondType + "\r\n\r\n"
                   + signature + "\r\n";
    if (third)
        m += "--b\r\nContent-Type: text/plain\r\n\r\nextra\r\n";
    return m + "--b--\r\n";
}

}  // namespace

class TestSignedMime : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("found");
        const QByteArray sig = "application/pgp-signature";
        // The accepted row; the refused entities below each change one thing about it: the
        // protocol, the outer type, the second part's type or the number of parts.
        QTest::newRow("signed") << entity("multipart/signed", sig, sig) << true;
        QTest::newRow("types in any case")
            << entity("Multipart/Signed", "Application/PGP-Signature", "application/PGP-signature") << true;
        QTest::newRow("S/MIME protocol") << entity("multipart/signed", "application/pkcs7-signature", sig) << false;
        QTest::newRow("mixed") << entity("multipart/mixed", sig, sig) << false;
        QTest::newRow("second part not a signature") << entity("multipart/signed", sig, "text/plain") << false;
        QTest::newRow("three parts") << entity("multipart/signed", sig, sig, true) << false;
        QTest::newRow("not MIME") << QByteArray("hello\r\n") << false;
    }

    void split()
    {
        QFETCH(QByteArray, message);
        const SignedMime::Signed found = SignedMime::split(message);
        QTEST(found.found, "found");
        if (!found.found)
            return;
        // The signed part exactly: its last line break stays, the one before the delimiter goes.
        QCOMPARE(found.entity, part);
        // The part already uses CRLF throughout, so making it canonical changes nothing.
        QCOMPARE(found.canonical, found.entity);
        QCOMPARE(found.signature, signature);
    }

    void lineFeedsBecomeCrlf()
    {
        QByteArray message = entity("multipart/signed", "application/pgp-signature", "application/pgp-signature");
        message.replace("\r\n", "\n");
        const SignedMime::Signed found = SignedMime::split(message);
        QVERIFY(found.found);
        // The exact bytes keep their bare LF; only the canonical form, compared next with part,
        // gets CRLF.
        QCOMPARE(found.entity, QByteArray("Content-Type: text/plain\n\nhello\n"));
        QCOMPARE(found.canonical, part);
        // An existing CRLF is not doubled, the bare LF after "b" gains a CR, and the extra CR
        // after "c" stays.
        QCOMPARE(SignedMime::canonicalLineEnds("a\r\nb\nc\r\r\n"), QByteArray("a\r\nb\r\nc\r\r\n"));
    }
};

QTEST_MAIN(TestSignedMime)
#include "tst_signedmime.moc"
