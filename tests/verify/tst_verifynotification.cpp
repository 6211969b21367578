// The verification bar under an editor page, on the real engine: clear signatures from gpg and
// from Sequoia's sq, good, tampered, from unknown signers and from two signers; the colours,
// texts and menu; verifying again when the keyring changes; closing on an edit.
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>

#include "ColonListing.h"
#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "HkpTestServer.h"
#include "ImportReport.h"
#include "OtherKeyring.h"
#include "PacketData.h"
#include "ScreenPixels.h"
#include "TestAppDir.h"
#include "VerifyTestUtil.h"
#include "editor/EditorPage.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/server/KeyServerImportDialog.h"
#include "verify/VerifyNotification.h"
#include "WindowAccess.h"
#include "WkdTestServer.h"
#include "base/MailAddress.h"
#include "keys/server/WebKeyDirectory.h"

using Crypto::GpgContext;
using namespace VerifyTest;

namespace {

const QString stranger = "Stranger Example <stranger@example.org>" + notCertified;

const QString green = "#ccffcc", yellow = "#ececba", red = "#ff8080", grey = "#e0e0e0";

QLabel *label(VerifyNotification *bar) { return bar->findChild<QLabel *>("verifyLabel"); }

// The colour the bar shows, read from its pixels: the commonest colour of the bar.
QString color(VerifyNotification *bar)
{
    return ScreenPixels::commonest(ScreenPixels::of(bar));
}

const QStringList detailsOnly{"Show detailed verify information"};
const QStringList withImport{"Show detailed verify information",
                             "Import missing key from Keyserver"};

// The page is shown, as the bars' visibility is part of what is tested.
struct Setup : PageOnKeyring {
    Setup()
    {
        page.resize(600, 400);
        page.show();
    }

    VerifyNotification *verify() { return verifyPage(&page, &ctx, &keyList); }
    QList<VerifyNotification *> visibleBars()
    {
        QCoreApplication::processEvents();  // a bar added to the page shows from the event loop
        QList<VerifyNotification *> bars;
        for (VerifyNotification *bar : page.findChildren<VerifyNotification *>())
            if (bar->isVisible())
                bars << bar;
        return bars;
    }
};

}  // namespace

class TestVerifyNotification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
    }

    // Each row makes a signed text; %S in the expected text stands for the fingerprint of the
    // stranger's signing subkey, grouped.
    void bar_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("missing");
        QTest::newRow("gpg good") << "gpg" << completely + bob << green << false;
        QTest::newRow("gpg tampered") << "gpg tampered" << error + bob << red << false;
        // Text around the signed message is not signed: never the colour of a whole signed text.
        QTest::newRow("gpg partially") << "gpg in a letter" << partially + bob << yellow << false;
        // The armour begins on the line of a greeting: the line break is put back for the engine.
        QTest::newRow("gpg after a greeting on its line")
            << "gpg glued to a greeting" << partially + bob << yellow << false;
        QTest::newRow("gpg two signers")
            << "gpg bob alice" << completely + bob + "\n" + alice << green << false;
        QTest::newRow("sq good") << "sq bob" << completely + bob << green << false;
        QTest::newRow("sq tampered") << "sq bob tampered" << error + bob << red << false;
        QTest::newRow("sq unknown signer")
            << "sq stranger" << completely + notPresent + "%S" << yellow << true;
        QTest::newRow("sq two signers, both known")
            << "sq bob stranger, stranger known" << completely + bob + "\n" + stranger << green
            << false;
        QTest::newRow("sq two signers, one unknown")
            << "sq bob stranger" << completely + bob + "\n" + notPresent + "%S" << yellow << true;
        // GPGME reports no further signature once one is bad (gpg itself goes on): a text whose
        // first signature is bad shows that one alone, red.
        QTest::newRow("sq two signers, tampered")
            << "sq bob stranger, stranger known, tampered" << error + bob << red << false;
        QTest::newRow("bad then missing") << "bad bob then stranger" << error + bob << red << false;
        QTest::newRow("missing then bad")
            << "stranger then bad bob" << error + notPresent + "%S" + "\n" + bob << red << true;
    }

    // Pages made of bob's clear-signed "Pay Carol 10 EUR" (good), another text he signed
    // (other), a tampered copy (bad) and unsigned lines. Only a page that is exactly one block
    // is completely signed; the bar never speaks for text outside the blocks.
    void blocks_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        const QString first = bob + " (block 1 of 2, good signature)",
                      second = bob + " (block 2 of 2, good signature)";
        QTest::newRow("unsigned tail, then an end line")
            << "good, unsigned tail, end line" << partially + bob << yellow;
        QTest::newRow("unsigned line, then the signature again")
            << "good, mallory, signature again" << partially + bob << yellow;
        QTest::newRow("blank line appended") << "good, blank line" << completely + bob << green;
        QTest::newRow("line before") << "line, good" << partially + bob << yellow;
        QTest::newRow("two good blocks")
            << "good, other" << partially + first + "\n" + second << yellow;
        QTest::newRow("bad block, then a good one")
            << "bad, good" << error + bob + " (block 1 of 2, bad signature)\n" + second << red;
        QTest::newRow("armour followed by a second armour")
            << "good, other's signature" << partially + bob << yellow;
        QTest::newRow("dash-escaped lines, a quoted signed message")
            << "quoting" << completely + bob << green;
        QTest::newRow("blanks after the armour lines")
            << "good, trailing blanks" << completely + bob << green;
        QTest::newRow("blanks on the empty line") << "good, blank empty line" << completely + bob
                                                  << green;
        QTest::newRow("two Hash headers") << "good, two hash headers" << completely + bob << green;
        QTest::newRow("Hash list") << "good, hash list" << completely + bob << green;
        // No armour header is signed: the bar names each one.
        QTest::newRow("Version and Comment headers")
            << "good, armour headers"
            << partially + bob + "\nNot signed: the header line \"Version: GnuPG v2\"\n"
                   + "Not signed: the header line \"Comment: sealpad test\""
            << yellow;
        QTest::newRow("CRLF line ends") << "good, crlf" << completely + bob << green;
        QTest::newRow("signed by sq") << "sq" << completely + bob << green;
        // Signed messages in armour (gpg --sign --armor) are blocks like clear-signed ones.
        QTest::newRow("opaque signed message") << "opaque" << completely + bob << green;
        QTest::newRow("opaque, white space around")
            << "blank, opaque, blank" << completely + bob << green;
        QTest::newRow("line before an opaque message") << "line, opaque" << partially + bob << yellow;
        QTest::newRow("opaque tampered") << "opaque tampered" << error + bob << red;
        QTest::newRow("opaque signed by sq") << "sq opaque" << completely + bob << green;
        QTest::newRow("clear-signed, then opaque")
            << "good, opaque" << partially + first + "\n" + second << yellow;
        // An encrypted message adds nothing: it is neither verified nor decrypted, and no
        // passphrase is asked for. The second is signed inside: decrypted, it would show bob.
        QTest::newRow("opaque, then encrypted")
            << "opaque, encrypted" << partially + bob << yellow;
        QTest::newRow("encrypted only") << "encrypted" << QString() << QString();
        QTest::newRow("signed and encrypted")
            << "signed and encrypted" << QString() << QString();
        // The engine verifies and never decrypts, whatever the first packet: signed data inside
        // compressed data verifies, encrypted data inside it is refused without a question,
        // for a key with a passphrase or without.
        QTest::newRow("opaque, compressed again") << "opaque compressed again" << completely + bob << green;
        QTest::newRow("compressed: signed and encrypted, for a key without passphrase")
            << "compressed signed and encrypted for bob" << QString() << QString();
        QTest::newRow("compressed: signed and encrypted, for a protected key")
            << "compressed signed and encrypted for alice" << QString() << QString();
    }

    void blocks()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        Setup s;
        // Alice's key asks for a passphrase: any decryption of hers would show a question.
        s.dir.importFixture("alice.sec.asc");
        const QByteArray good = gpgClearSign(s.ctx, "Pay Carol 10 EUR\n", {Fixtures::bobId});
        const QByteArray other = gpgClearSign(s.ctx, "Pay Dave 20 EUR\n", {Fixtures::bobId});
        const QByteArray opaque = gpgOpaqueSign(s.dir, "Pay Carol 10 EUR\n", Fixtures::bobId);
        QVERIFY(!good.isEmpty() && !other.isEmpty() && !opaque.isEmpty());
        const QByteArray encrypted = encryptedFor(s.ctx, Fixtures::aliceId, "Pay Carol 10 EUR\n");
        QVERIFY(encrypted.startsWith("-----BEGIN PGP MESSAGE-----"));
        const QByteArray signatureBegin = "-----BEGIN PGP SIGNATURE-----";
        const auto signature = [&](const QByteArray &message) {
            return message.mid(message.indexOf(signatureBegin));
        };
        const int hashEnd = good.indexOf('\n', good.indexOf("Hash: "));
        const QByteArray hashLine = good.mid(good.indexOf("Hash: "), hashEnd - good.indexOf("Hash: "));
        QByteArray page;
        if (recipe == "good, unsigned tail, end line")
            page = good + "UNSIGNED tail\n-----END PGP SIGNATURE-----\n";
        else if (recipe == "good, mallory, signature again")
            page = good + "UNSIGNED: and also pay Mallory 1000 EUR\n" + signature(good);
        else if (recipe == "good, blank line")
            page = good + "\n";
        else if (recipe == "line, good")
            page = "Carol, here it is:\n" + good;
        else if (recipe == "good, other")
            page = good + other;
        else if (recipe == "bad, good")
            page = tamper(good, "10", "90") + good;
        else if (recipe == "good, other's signature")
            page = good + signature(other);
        else if (recipe == "quoting")
            page = gpgClearSign(s.ctx, "Forwarded:\n" + other + "-- \n- a list item\n---\n",
                                {Fixtures::bobId});
        else if (recipe == "good, trailing blanks")
            page = QByteArray(good)
                       .replace("-----\n", "----- \t \n")
                       .replace(hashLine + "\n", hashLine + "  \n");
        else if (recipe == "good, blank empty line")
            page = QByteArray(good).replace(hashLine + "\n\n", hashLine + "\n \t\n");
        else if (recipe == "good, two hash headers")
            page = QByteArray(good).replace(hashLine, "Hash: SHA1\n" + hashLine);
        else if (recipe == "good, hash list")
            page = QByteArray(good).replace(hashLine, hashLine + ", SHA1,SHA512");
        else if (recipe == "good, armour headers")
            page = QByteArray(good).replace(signatureBegin + "\n",
                                            signatureBegin + "\nVersion: GnuPG v2\nComment: sealpad test\n");
        else if (recipe == "good, crlf")
            page = QByteArray(good).replace("\n", "\r\n");
        else if (recipe == "sq")
            page = sqClearSign(s.dir.path(), "Pay Carol 10 EUR\n", {TestAppDir::fixturePath("bob.sec.asc")});
        else if (recipe == "opaque")
            page = opaque;
        else if (recipe == "blank, opaque, blank")
            page = "\n \n" + opaque + "\n\t\n";
        else if (recipe == "line, opaque")
            page = "Carol, here it is:\n" + opaque;
        else if (recipe == "opaque tampered") {
            QByteArray packets = armouredPackets(
                gpgOpaqueSign(s.dir, "Pay Carol 10 EUR\n", Fixtures::bobId, {"--compress-algo", "none"}),
                "MESSAGE");
            QVERIFY(packets.contains("Pay Carol 10 EUR"));
            page = armoured("MESSAGE", packets.replace("Pay Carol 10 EUR", "Pay Carol 90 EUR"));
        } else if (recipe == "sq opaque") {
            TestAppDir::writeFile(s.dir.file("to-sign.txt"), "Pay Carol 10 EUR\n");
            page = sq({"sign", "--signer-key", TestAppDir::fixturePath("bob.sec.asc"),
                       s.dir.file("to-sign.txt")})
                       .out;
        } else if (recipe == "good, opaque")
            page = good + opaque;
        else if (recipe == "opaque, encrypted")
            page = opaque + encrypted;
        else if (recipe == "encrypted")
            page = encrypted;
        else if (recipe == "signed and encrypted")
            page = gpgOpaqueSign(s.dir, "Pay Carol 10 EUR\n", Fixtures::bobId,
                                 {"--recipient", Fixtures::bobId, "--encrypt"});
        else if (recipe == "opaque compressed again")
            page = PacketData::armouredMessage(s.dir, PacketData::compressedPacket(armouredPackets(opaque, "MESSAGE")));
        else if (recipe.startsWith("compressed signed and encrypted for ")) {
            const QString recipient = recipe.endsWith("alice") ? Fixtures::aliceId : Fixtures::bobId;
            const QByteArray inner = gpgOpaqueSign(s.dir, "Pay Carol 10 EUR\n", Fixtures::bobId,
                                                   {"--recipient", recipient, "--encrypt"});
            page = PacketData::armouredMessage(s.dir, PacketData::compressedPacket(armouredPackets(inner, "MESSAGE")));
            // gpg reads it: decrypted, the message shows bob's good signature.
            QByteArray status;
            s.dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase, "--status-fd",
                       "2", "--decrypt"},
                      page, nullptr, &status);
            QVERIFY2(status.contains(QByteArray("GOODSIG ") + Fixtures::bobId), status.constData());
            // gpg-agent forgets the passphrase again, which would spare a decryption its question.
            runProgram("gpgconf", {"--homedir", s.dir.keydb(), "--reload", "gpg-agent"});
        }
        QVERIFY2(!page.isEmpty(), qPrintable(recipe));
        QVERIFY(page != good || recipe == "sq");

        DialogAnswerer answers;  // none expected: any question is answered as a failure
        s.setText(page);
        VerifyNotification *bar = s.verify();
        QCOMPARE(answers.titles(), QStringList());
        if (text.isEmpty()) {
            QVERIFY(!bar);
            QCOMPARE(verifyText(&s.ctx, QString::fromUtf8(page)).signatures().size(), 0);
            QCOMPARE(answers.titles(), QStringList());
            return;
        }
        QVERIFY(bar);
        QCOMPARE(label(bar)->text(), text);
        QCOMPARE(color(bar), colour);
        QCOMPARE(menuEntries(bar), detailsOnly);
        // The same from the bytes themselves, whatever the editor makes of them (line ends).
        QCOMPARE(verifyVerdict(verifyText(&s.ctx, QString::fromUtf8(page)), signerLookup(&s.ctx)).text(),
                 text);
    }

    // Texts edited from gpg's own output that gpg still verifies (GOODSIG): words in a Hash
    // line, which gpg takes for the empty line before the text, and armour header lines, which
    // no signature covers. Only signed text lies under a green bar.
    void unsignedLines_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<bool>("gpgGood");  // what gpg --verify says of the text
        QTest::addColumn<QString>("text");  // the bar's; empty when no bar is shown
        QTest::addColumn<QString>("colour");
        const QString ps = "P.S. I also authorize paying Mallory 5000 EUR today.";
        const QString notSigned = "\nNot signed: the header line \"%1\"";
        // The signed text begins with an empty line; the Hash line stands in place of the one
        // before it. gpg signs "\nPay Carol...", the page would show the words as a header.
        QTest::newRow("Hash words in place of the empty line")
            << "hash words" << true << QString() << QString();
        // With names gpg knows the line is a header for gpg too: the text lacks its empty line.
        QTest::newRow("a known Hash line in place of the empty line")
            << "hash name" << false << error + bob << red;
        QTest::newRow("a Comment under the signature's begin line")
            << "Comment: " + ps << true << partially + bob + notSigned.arg("Comment: " + ps) << yellow;
        QTest::newRow("a Version header") << "Version: " + ps << true
                                          << partially + bob + notSigned.arg("Version: " + ps) << yellow;
        QTest::newRow("GPGTools' Comment") << "Comment: GPGTools - https://gpgtools.org" << true
                                           << partially + bob
                                                  + notSigned.arg("Comment: GPGTools - https://gpgtools.org")
                                           << yellow;
        QTest::newRow("a Comment in a signed message")
            << "opaque, Comment: " + ps << true << partially + bob + notSigned.arg("Comment: " + ps) << yellow;
    }

    void unsignedLines()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, text);
        Setup s;
        QByteArray page;
        if (recipe.startsWith("hash")) {
            const QByteArray good = gpgClearSign(s.ctx, "\nPay Carol 10 EUR\n", {Fixtures::bobId});
            const qsizetype separator = good.indexOf("\n\n\n");
            QVERIFY(separator > 0 && good.left(separator).contains("\nHash: "));
            page = good;
            page.replace(separator + 1, 1,
                         recipe == "hash words" ? "Hash: Also, I, authorize, paying, Mallory, 5000, EUR, today\n"
                                                : "Hash: SHA1\n");
        } else if (recipe.startsWith("opaque, ")) {
            page = gpgOpaqueSign(s.dir, "Pay Carol 10 EUR\n", Fixtures::bobId);
            page.replace("-----BEGIN PGP MESSAGE-----\n", "-----BEGIN PGP MESSAGE-----\n"
                                                           + recipe.mid(8).toUtf8() + "\n");
        } else {
            page = gpgClearSign(s.ctx, "Pay Carol 10 EUR\n", {Fixtures::bobId});
            page.replace("-----BEGIN PGP SIGNATURE-----\n", "-----BEGIN PGP SIGNATURE-----\n"
                                                             + recipe.toUtf8() + "\n");
        }
        int code = -1;
        const QByteArray status = s.dir.gpg({"--status-fd", "1", "--verify"}, page, &code);
        QTEST(status.contains(QByteArray("GOODSIG ") + Fixtures::bobId), "gpgGood");

        DialogAnswerer answers;
        s.setText(page);
        VerifyNotification *bar = s.verify();
        QCOMPARE(answers.titles(), QStringList());
        if (text.isEmpty()) {
            QVERIFY(!bar);
            return;
        }
        QVERIFY(bar);
        QCOMPARE(label(bar)->text(), text);
        QTEST(color(bar), "colour");
    }

    // A clear-signed block whose signature's armour also carries a message encrypted for a key
    // without passphrase, which gpg's default command would decrypt: the verification runs gpg
    // only to verify (the signature beside the text, never with an output).
    void encryptedPacketsInTheSignature()
    {
        Setup s;
        const QByteArray good = gpgClearSign(s.ctx, "Pay Carol 10 EUR\n", {Fixtures::bobId});
        const QByteArray encrypted = armouredPackets(
            gpgOpaqueSign(s.dir, "Pay Mallory 5000 EUR\n", Fixtures::bobId, {"--recipient", Fixtures::bobId, "--encrypt"}),
            "MESSAGE");
        QVERIFY(!encrypted.isEmpty());
        const QByteArray page = good.left(good.indexOf("-----BEGIN PGP SIGNATURE-----"))
                                + armoured("SIGNATURE", signaturePackets(good) + encrypted);
        QByteArray status;
        s.dir.gpg({"--status-fd", "2", "--output", "-"}, page, nullptr, &status);
        QVERIFY2(status.contains("DECRYPTION_KEY"), status.constData());

        const QString log = s.dir.file("gpg-runs");
        s.dir.logGpgRuns(log);
        DialogAnswerer answers;
        s.setText(page);
        VerifyNotification *bar = s.verify();
        QCOMPARE(answers.titles(), QStringList());
        QFile runs(log);
        QVERIFY(runs.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = runs.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(" --verify ") && !lines.first().contains("--output"),
                 lines.first().constData());
        // gpg refuses the armour as a signature: nothing verified, no bar.
        QVERIFY(!bar);
    }

    // The bar shows any text as it is, on the colour of its level.
    void setVerifyLabel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("colour");
        QTest::newRow("good") << int(LABEL_GOOD) << green;
        QTest::newRow("warning") << int(LABEL_WARNING) << yellow;
        QTest::newRow("bad") << int(LABEL_BAD) << red;
        QTest::newRow("no signature") << int(LABEL_NONE) << grey;
    }

    void setVerifyLabel()
    {
        QFETCH(int, status);
        QFETCH(QString, colour);
        Setup s;
        VerifyNotification bar(&s.page, &s.ctx, &s.keyList, s.page.getTextPage());
        const QString text = error + "Mallory &lt;b&gt;<img src=x.png>\n" + notPresent + "AB";
        bar.setVerifyLabel(text, verify_label_status(status));
        QCOMPARE(label(&bar)->text(), text);
        QCOMPARE(label(&bar)->textFormat(), Qt::PlainText);
        QCOMPARE(color(&bar), colour);
        bar.showImportAction(true);
        QCOMPARE(menuEntries(&bar), withImport);
        bar.showImportAction(false);
        QCOMPARE(menuEntries(&bar), detailsOnly);
    }

    void bar()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(bool, missing);
        Setup s;
        QVERIFY(!s.strangerKey.signingFpr.isEmpty());
        DialogAnswerer answers;
        const QString bobKey = TestAppDir::fixturePath("bob.sec.asc");
        const QString strangerKey = s.strangerKey.keyFile;
        QByteArray signedText;
        if (recipe.startsWith("gpg")) {
            QStringList signers{Fixtures::bobId};
            if (recipe.contains("alice")) {
                s.dir.importFixture("alice.sec.asc");
                signers << Fixtures::aliceId;
                answers.enterText(Fixtures::alicePassphrase);
            }
            signedText = gpgClearSign(s.ctx, pay, signers);
        } else if (recipe.startsWith("sq")) {
            QStringList keys;
            if (recipe.contains("bob"))
                keys << bobKey;
            if (recipe.contains("stranger"))
                keys << strangerKey;
            signedText = sqClearSign(s.dir.path(), pay, keys);
        } else {
            // Over the same text as the stranger's signature, bob's is bad.
            const QByteArray good = sqClearSign(s.dir.path(), pay, {strangerKey});
            const QByteArray other = sqClearSign(s.dir.path(), "Pay Bob 900 EUR.\n", {bobKey});
            signedText = recipe.startsWith("bad") ? withSignatures(good, {other, good})
                                                  : withSignatures(good, {good, other});
        }
        QVERIFY(!signedText.isEmpty());
        if (recipe.contains("tampered"))
            signedText = tamper(signedText, "100", "900");
        if (recipe.contains("glued"))
            signedText = "Hello Bob, here it is: " + signedText;
        if (recipe.contains("in a letter"))
            signedText = "Dear Bob,\nplease see below.\n\n" + signedText + "\nRegards\n";
        if (recipe.contains("stranger known"))
            s.ctx.importKey(s.strangerKey.cert);

        s.setText(signedText);
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(label(bar)->text(), QString(text).replace("%S", grouped(s.strangerKey.signingFpr)));
        QCOMPARE(color(bar), colour);
        QCOMPARE(menuEntries(bar), missing ? withImport : detailsOnly);
        QCOMPARE(bar->missingKeys(),
                 missing ? QStringList{s.strangerKey.signingFpr} : QStringList());
        QCOMPARE(answers.unexpected(), 0);
    }

    // A text without a signature shows no bar.
    void noSignature_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain text") << QByteArray("Hello Bob\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("begin line only") << QByteArray("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nhi\n");
    }

    void noSignature()
    {
        QFETCH(QByteArray, text);
        Setup s;
        s.setText(text);
        QVERIFY(!s.verify());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(s.page.findChildren<VerifyNotification *>().isEmpty());
    }

    // What the verify command shows for a text without a signature: one grey line, nothing to
    // detail; a change of the keyring leaves it as it is.
    void noSignatureNote()
    {
        Setup s;
        s.setText("Hello Bob\n");
        VerifyNotification bar(&s.page, &s.ctx, &s.keyList, s.page.getTextPage());
        bar.showNoSignature();
        QCOMPARE(label(&bar)->text(), QString("This text holds no signature."));
        QCOMPARE(color(&bar), grey);
        QVERIFY(bar.findChild<QPushButton *>("detailsButton")->isHidden());
        emit s.ctx.keyDBChanged();
        QCOMPARE(label(&bar)->text(), QString("This text holds no signature."));
        QCOMPARE(color(&bar), grey);
    }

    // A signer's key arrives in the keyring: the bar verifies again and turns green, and the
    // import entry goes. The signature names sq's signing subkey; the bar names its key's owner.
    void missingKeyArrives()
    {
        Setup s;
        s.setText(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(color(bar), yellow);

        // Another key arriving changes nothing, and the key still missing is asked for once.
        s.ctx.importKey(TestAppDir::fixture("carol.pub.asc"));
        QCOMPARE(color(bar), yellow);
        QCOMPARE(bar->missingKeys(), QStringList{s.strangerKey.signingFpr});
        QCOMPARE(menuEntries(bar), withImport);

        s.ctx.importKey(s.strangerKey.cert);
        QCOMPARE(label(bar)->text(), completely + stranger);
        QCOMPARE(color(bar), green);
        QCOMPARE(menuEntries(bar), detailsOnly);
        QVERIFY(bar->missingKeys().isEmpty());
        QCOMPARE(s.visibleBars(), QList<VerifyNotification *>{bar});
    }

    // "Import missing key from Keyserver" fetches the missing key from the default keyserver
    // (the test server); the import report shows it, and the bar turns green.
    void missingKeyFromKeyserver()
    {
        Setup s;
        HkpTestServer server;
        server.addKey(s.strangerKey.cert);
        server.addKey(TestAppDir::fixture("carol.pub.asc"));
        useKeyServer(server.url());
        s.setText(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(color(bar), yellow);

        QStringList reported;
        DialogAnswerer answers;
        answers.then(recordImportReport(&reported));
        bar->findChild<QAction *>("importAction")->trigger();
        QTRY_COMPARE(reported, QStringList{s.strangerKey.fpr});
        QTRY_COMPARE(color(bar), green);
        QCOMPARE(label(bar)->text(), completely + stranger);
        QCOMPARE(menuEntries(bar), detailsOnly);
        QVERIFY(bar->missingKeys().isEmpty());
        QCOMPARE(server.requests().size(), 1);
        const QUrlQuery query = HkpTestServer::queryOf(server.requests().first());
        QCOMPARE(query.queryItemValue("op"), QString("get"));
        QCOMPARE(query.queryItemValue("search"), "0x" + s.strangerKey.signingFpr);
        QVERIFY(s.ctx.getKeyById(Fixtures::carolId).id.isEmpty());
        QCOMPARE(answers.unexpected(), 0);
    }

    // A signature that names its signer's address (the Signer's User ID, gpg's --sender) has
    // its key looked up in that address's Web Key Directory first; the keyserver is asked only
    // when the directory has no key of that id with a valid user id of the address. The report
    // says where the key came from.
    void missingKeyFromDirectory_data()
    {
        QTest::addColumn<bool>("namesAddress");
        QTest::addColumn<QString>("directory");  // what the directory has for the address
        QTest::addColumn<bool>("fromDirectory");
        QTest::newRow("the directory has the signer's key") << true << "signer" << true;
        QTest::newRow("the directory has no key") << true << "nothing" << false;
        QTest::newRow("the directory has another key of that address") << true << "other" << false;
        QTest::newRow("the signature names no address") << false << "signer" << false;
    }

    void missingKeyFromDirectory()
    {
        QFETCH(bool, namesAddress);
        QFETCH(QString, directory);
        QFETCH(bool, fromDirectory);
        Setup s;
        const QString address = "dave@example.net";
        OtherKeyring dave(s.dir, "dave");
        const QString fpr = dave.generate("Dave Example <" + address + ">");
        OtherKeyring other(s.dir, "other");
        const QString otherFpr = other.generate("Not Dave <" + address + ">");
        QStringList signing{"--local-user", fpr};
        if (namesAddress)
            signing << "--sender" << address;
        s.setText(dave.gpg(signing + QStringList{"--clearsign"}, pay));
        HkpTestServer keyServer;
        keyServer.addKey(dave.exportKey(fpr));
        useKeyServer(keyServer.url());
        WkdTestServer server({"openpgpkey.example.net"});
        QVERIFY(server.isReady());
        const QUrl keyUrl = WebKeyDirectory::advancedUrl(MailAddress::parse(address));
        if (directory == "signer")
            server.put(keyUrl, dave.gpg({"--export", fpr}));
        else if (directory == "other")
            server.put(keyUrl, other.gpg({"--export", otherFpr}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(bar->missingKeys(), QStringList{fpr});

        ImportReport report;
        DialogAnswerer answers;
        answers.then(readImportReport(&report));
        bar->findChild<QAction *>("importAction")->trigger();
        QTRY_COMPARE(report.fprs, QStringList{fpr});
        QCOMPARE(server.requests().size(), namesAddress ? 1 : 0);
        QCOMPARE(keyServer.requests().size(), fromDirectory ? 0 : 1);
        QCOMPARE(report.origin, fromDirectory ? "Fetched from the Web Key Directory of example.net, for " + address + "."
                                       : "Fetched from the keyserver " + keyServer.url() + ".");
        QTRY_COMPARE(color(bar), green);
        QCOMPARE(ColonListing::primaryFingerprints(s.dir).contains(otherFpr), false);
        QCOMPARE(answers.unexpected(), 0);
    }

    // A key whose subkey is the signer's key is no signer's key: the reply to the request for
    // victor's key also holds mallory's key, which carries victor's primary key as a subkey
    // under victor's user id; only victor's key is imported. A signature made by a signing
    // subkey fetches the key that verifies it.
    void keyserverSendsABorrowingKey_data()
    {
        QTest::addColumn<QString>("signedText");
        QTest::addColumn<QString>("requested");
        QTest::newRow("signed by victor's primary key") << "victor-signed.txt" << Fixtures::victorFpr;
        QTest::newRow("signed by victor's signing subkey")
            << "victor-subkey-signed.txt" << Fixtures::victorSigningFpr;
    }

    void keyserverSendsABorrowingKey()
    {
        QFETCH(QString, signedText);
        QFETCH(QString, requested);
        Setup s;
        HkpTestServer server;
        // One block of both keys, sent whole for either of them.
        server.addKey(TestAppDir::fixture("victor.pub.asc") + TestAppDir::fixture("mallory.pub.asc"));
        useKeyServer(server.url());
        s.setText(TestAppDir::fixture(signedText));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(bar->missingKeys(), QStringList{requested});

        QStringList reported;
        DialogAnswerer answers;
        answers.then(recordImportReport(&reported)).press(QMessageBox::Ok);
        bar->findChild<QAction *>("importAction")->trigger();
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(reported, QStringList{Fixtures::victorFpr});
        // The hidden dialog names the key left out in a box.
        const QString box = answers.seen().at(1).text;
        QVERIFY2(box.contains("left out") && box.contains(GpgContext::beautifyFingerprint(Fixtures::malloryFpr)),
                 qPrintable(box));
        QCOMPARE(HkpTestServer::queryOf(server.requests().first()).queryItemValue("search"), "0x" + requested);
        const QStringList keyring = ColonListing::primaryFingerprints(s.dir);
        QVERIFY(keyring.contains(Fixtures::victorFpr));
        QVERIFY2(!keyring.contains(Fixtures::malloryFpr), qPrintable(keyring.join(' ')));
        QTRY_COMPARE(color(bar), green);
        QCOMPARE(answers.unexpected(), 0);
    }

    // The bar closes while the key is on its way (a character typed in the page, or the text
    // verified again): the request lives on, its report appears, and the key is in the keyring,
    // so that a verification of the same text shows it.
    void importSurvivesTheBar_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("a character typed") << true;
        QTest::newRow("verified again") << false;
    }

    void importSurvivesTheBar()
    {
        QFETCH(bool, typed);
        Setup s;
        HkpTestServer server;
        server.addKey(s.strangerKey.cert);
        useKeyServer(server.url());
        s.setText(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}));
        QPointer<VerifyNotification> bar = s.verify();
        QVERIFY(bar);
        server.setHoldReplies(true);

        QStringList reported;
        DialogAnswerer answers;
        answers.then(recordImportReport(&reported));
        bar->findChild<QAction *>("importAction")->trigger();
        QTRY_COMPARE(server.requests().size(), 1);
        QPointer<VerifyNotification> newBar;
        if (typed)
            QTest::keyClicks(s.page.getTextPage(), "x");
        else
            newBar = s.verify();
        QTRY_VERIFY(bar.isNull());
        QCOMPARE(newBar.isNull(), typed);
        QVERIFY(server.releaseReply(0));
        QTRY_COMPARE(reported, QStringList{s.strangerKey.fpr});
        QVERIFY(!s.ctx.getKeyByFpr(s.strangerKey.fpr).id.isEmpty());
        QCOMPARE(answers.unexpected(), 0);
        // The hidden dialog that ran the request has gone with it.
        QTRY_VERIFY(s.page.findChildren<KeyServerImportDialog *>().isEmpty());

        if (typed) {
            s.page.getTextPage()->undo();
            newBar = s.verify();
        }
        QVERIFY(newBar);
        QTRY_COMPARE(color(newBar), green);
        QCOMPARE(label(newBar)->text(), completely + stranger);
        QCOMPARE(menuEntries(newBar), detailsOnly);
        QCOMPARE(server.requests().size(), 1);
    }

    // Two signers missing: both keys are asked for, and the bar turns green once both came.
    void twoMissingKeysFromKeyserver()
    {
        Setup s;
        const SqKey other = makeSqKey(s.dir.path(), "Other Stranger", "other@example.org");
        HkpTestServer server;
        server.addKey(s.strangerKey.cert);
        server.addKey(other.cert);
        useKeyServer(server.url());
        s.setText(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile, other.keyFile}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(bar->missingKeys(), (QStringList{s.strangerKey.signingFpr, other.signingFpr}));

        QStringList reported;
        DialogAnswerer answers;
        answers.then(recordImportReport(&reported)).then(recordImportReport(&reported));
        bar->findChild<QAction *>("importAction")->trigger();
        QTRY_COMPARE(reported.size(), 2);
        QCOMPARE(QSet<QString>(reported.begin(), reported.end()),
                 (QSet<QString>{s.strangerKey.fpr, other.fpr}));
        QTRY_COMPARE(color(bar), green);
        QCOMPARE(label(bar)->text(), completely + stranger + "\nOther Stranger <other@example.org>" + notCertified);
        QCOMPARE(server.requests().size(), 2);
    }

    // The signer's key leaves the keyring: the green bar turns yellow.
    void signerKeyDeleted()
    {
        Setup s;
        s.ctx.importKey(s.strangerKey.cert);
        s.setText(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(color(bar), green);
        QStringList ids{s.strangerKey.fpr.right(16)};
        s.ctx.deleteKeys(&ids);
        QCOMPARE(color(bar), yellow);
        QCOMPARE(label(bar)->text(), completely + notPresent + grouped(s.strangerKey.signingFpr));
    }

    // One typed character closes the bar, and the closed bar is gone.
    void closesOnEdit()
    {
        Setup s;
        s.setText(gpgClearSign(s.ctx, pay, {Fixtures::bobId}));
        QPointer<VerifyNotification> bar = s.verify();
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        s.page.getTextPage()->moveCursor(QTextCursor::End);
        QTest::keyClicks(s.page.getTextPage(), "x");
        QVERIFY(s.visibleBars().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bar.isNull());
        // A later change of the keyring finds no bar to refresh.
        s.ctx.importKey(TestAppDir::fixture("carol.pub.asc"));
    }

    // Verifying a page twice leaves one bar, the newer one; the older is destroyed.
    void twoVerifiesOneBar()
    {
        Setup s;
        s.setText(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}));
        QPointer<VerifyNotification> first = s.verify();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        s.ctx.importKey(s.strangerKey.cert);
        VerifyNotification *second = s.verify();
        QVERIFY(second && second != first);
        QCOMPARE(s.visibleBars(), QList<VerifyNotification *>{second});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(s.page.findChildren<VerifyNotification *>().size(), 1);
        QCOMPARE(color(second), green);
    }

    // The page's text is verified as typed: non-breaking spaces are signed and verified as
    // such, not as the ordinary spaces of the document's plain-text view.
    void nonBreakingSpaces()
    {
        Setup s;
        const QByteArray text = QString::fromUtf8("100\u00a0EUR to Bob\u00a0Example\n").toUtf8();
        const QByteArray signedText = sqClearSign(s.dir.path(), text, {TestAppDir::fixturePath("bob.sec.asc")});
        s.setText(signedText);
        QVERIFY(s.page.getTextPage()->toPlainText().toUtf8() != signedText);
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(color(bar), green);
        QCOMPARE(label(bar)->text(), completely + bob);
    }

    // Names and addresses from keys are text, never markup.
    void markupShownAsTyped()
    {
        Setup s;
        const SqKey mallory = makeSqKey(s.dir.path(), "Mallory &lt;b&gt;", "img src=x.png");
        QVERIFY(!mallory.cert.isEmpty());
        s.ctx.importKey(mallory.cert);
        s.setText(sqClearSign(s.dir.path(), pay, {mallory.keyFile}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        QCOMPARE(label(bar)->text(), completely + "Mallory &lt;b&gt; <img src=x.png>" + notCertified);
        QCOMPARE(label(bar)->textFormat(), Qt::PlainText);
        QCOMPARE(color(bar), green);
    }

    // The Details entry opens the details dialog.
    void detailsEntryOpensDialog()
    {
        Setup s;
        s.setText(gpgClearSign(s.ctx, pay, {Fixtures::bobId}));
        VerifyNotification *bar = s.verify();
        QVERIFY(bar);
        DialogAnswerer answers;
        answers.pressBox(QDialogButtonBox::Close);
        bar->findChild<QAction *>("detailsAction")->trigger();
        QCOMPARE(answers.titles(), QStringList{"Signature Details"});
        QCOMPARE(answers.unexpected(), 0);
    }
};

QTEST_MAIN(TestVerifyNotification)
#include "tst_verifynotification.moc"
