// Which user id the verification bar names as the signer, and the validity it states, on real
// gpg keyrings: the Signer's User ID a signature carries (read from gpg's NEWSIG status line)
// chooses among the key's valid user ids only; otherwise the user id with the highest own
// validity; the words state that user id's own validity, whatever GPGME says of the signature.
// gpg's colon listing says independently which user id is valid.
#include <QtTest>

#include <QLabel>

#include "ColonListing.h"
#include "OtherKeyring.h"
#include "TestAppDir.h"
#include "VerifyTestUtil.h"
#include "editor/EditorPage.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "verify/VerifyNotification.h"

using namespace VerifyTest;

namespace {

const QString mallory = "Mallory <mallory@example.net>";
const QString aliceTreasurer = "Alice Treasurer <alice@bank.example>";

// The user's keyring, with a key of the user's own (ultimately trusted, as gpg makes it for a
// key generated there).
struct UserKeyring {
    UserKeyring()
    {
        userGpg({"--quick-gen-key", "User <user@example.com>", "ed25519", "default", "never"});
        for (const auto &fields : ColonListing::records(dir, "user@example.com", "fpr"))
            if (userFpr.isEmpty())
                userFpr = QString::fromLatin1(fields.value(9));
    }

    QByteArray userGpg(const QStringList &args, const QByteArray &stdIn = QByteArray()) const
    {
        return dir.gpg(QStringList{"--pinentry-mode", "loopback", "--passphrase", ""} + args, stdIn);
    }
    void importKey(const QByteArray &key) const { userGpg({"--import"}, key); }
    // The user certifies one user id of a key with the own key.
    void certify(const QString &fpr, const QString &userId) const
    {
        userGpg({"--quick-sign-key", fpr, userId});
    }
    // gpg's validity of each user id of the key, as "VALIDITY UID".
    QStringList validities(const QString &fpr) const
    {
        QStringList shown;
        for (const auto &fields : ColonListing::records(dir, fpr, "uid"))
            shown << QString::fromUtf8(fields.value(1) + " " + ColonListing::unescaped(fields.value(9)));
        return shown;
    }

    // What the bar says about SIGNEDTEXT, verified on a page of the program.
    QString barText(const QByteArray &signedText)
    {
        Crypto::GpgContext ctx;
        KeyList keyList(&ctx);
        EditorPage page;
        page.getTextPage()->setPlainText(QString::fromUtf8(signedText));
        VerifyNotification *bar = verifyPage(&page, &ctx, &keyList);
        return bar ? bar->findChild<QLabel *>("verifyLabel")->text() : QString("no bar");
    }
    // The rows of the details dialog's box for the first signature of SIGNEDTEXT.
    QStringList detailRows(const QByteArray &signedText)
    {
        Crypto::GpgContext ctx;
        const QList<SignatureCheck> signatures = ctx.verify(signedText);
        if (signatures.isEmpty())
            return {"no signature"};
        QStringList rows;
        for (const auto &row : detailBoxContent(signatures.first(), signerLookup(&ctx)).rows)
            rows << row.first + "|" + row.second;
        return rows;
    }

    TestAppDir dir;
    QString userFpr;
};

const QByteArray payment = "Pay 5000 EUR to account 12345.\n";

}  // namespace

class TestSignerUserId : public QObject
{
    Q_OBJECT

private slots:
    // The user certified only Mallory's user id; Mallory then added "Alice Treasurer" as his
    // key's primary user id and sent the key again. Whatever Signer's User ID his signature
    // carries, the bar names Mallory, and says his user id is fully valid.
    void addedPrimaryUserId_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::newRow("no Signer's User ID") << QString();
        QTest::newRow("Signer's User ID: the added address") << "alice@bank.example";
        QTest::newRow("Signer's User ID: Mallory's address") << "mallory@example.net";
    }

    void addedPrimaryUserId()
    {
        QFETCH(QString, sender);
        UserKeyring user;
        const OtherKeyring malloryKeyring(user.dir, "m");
        const QString fpr = malloryKeyring.generate(mallory);
        QVERIFY(!fpr.isEmpty());
        user.importKey(malloryKeyring.exportKey(fpr));
        user.certify(fpr, mallory);
        malloryKeyring.gpg({"--quick-add-uid", fpr, aliceTreasurer});
        malloryKeyring.gpg({"--quick-set-primary-uid", fpr, aliceTreasurer});
        user.importKey(malloryKeyring.exportKey(fpr));
        // gpg's own view: the added user id is primary and not valid, Mallory's fully valid.
        QCOMPARE(user.validities(fpr), (QStringList{"- " + aliceTreasurer, "f " + mallory}));

        QStringList signing{"--local-user", fpr};
        if (!sender.isEmpty())
            signing << "--sender" << sender;
        const QByteArray signedText = malloryKeyring.gpg(signing << "--clearsign", payment);
        QVERIFY(signedText.startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
        QCOMPARE(user.barText(signedText), completely + mallory + " (fully valid)");
        QCOMPARE(user.detailRows(signedText).mid(0, 3),
                 (QStringList{"Name:|Mallory", "Email:|mallory@example.net", "Validity:|fully valid"}));
    }

    // A key with two certified user ids: the signature's Signer's User ID names the one the
    // signer signed as; without one the bar names the first (the primary one).
    void signersOwnUserId_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the second user id's address") << "ann@work.example"
                                                       << "Ann at work <ann@work.example>";
        QTest::newRow("the first user id's address") << "ann@example.org" << "Ann <ann@example.org>";
        QTest::newRow("no Signer's User ID") << QString() << "Ann <ann@example.org>";
    }

    void signersOwnUserId()
    {
        QFETCH(QString, sender);
        QFETCH(QString, shown);
        UserKeyring user;
        const OtherKeyring ann(user.dir, "a");
        const QString fpr = ann.generate("Ann <ann@example.org>");
        ann.gpg({"--quick-add-uid", fpr, "Ann at work <ann@work.example>"});
        ann.gpg({"--quick-set-primary-uid", fpr, "Ann <ann@example.org>"});
        user.importKey(ann.exportKey(fpr));
        user.certify(fpr, "Ann <ann@example.org>");
        user.certify(fpr, "Ann at work <ann@work.example>");
        QCOMPARE(user.validities(fpr),
                 (QStringList{"f Ann <ann@example.org>", "f Ann at work <ann@work.example>"}));
        QStringList signing{"--local-user", fpr};
        if (!sender.isEmpty())
            signing << "--sender" << sender;
        const QByteArray signedText = ann.gpg(signing << "--clearsign", payment);
        QCOMPARE(user.barText(signedText), completely + shown + " (fully valid)");
    }

    // The words after the signer state the user id's own validity as gpg computes it: the
    // user's own key, a key certified by a key the user trusts marginally, a key nobody
    // certified (still green: the text is unchanged since that key signed it).
    void validityWords()
    {
        UserKeyring user;
        const QByteArray own = user.userGpg({"--local-user", user.userFpr, "--clearsign"}, payment);
        QCOMPARE(user.barText(own), completely + "User <user@example.com> (your own key)");

        const OtherKeyring introducer(user.dir, "i");
        const QString introducerFpr = introducer.generate("Ivo <ivo@example.org>");
        const OtherKeyring xena(user.dir, "x");
        const QString xenaFpr = xena.generate("Xena <xena@example.org>");
        const QByteArray xenaSigned = xena.gpg({"--local-user", xenaFpr, "--clearsign"}, payment);
        user.importKey(xena.exportKey(xenaFpr));
        QCOMPARE(user.validities(xenaFpr), QStringList{"- Xena <xena@example.org>"});
        QCOMPARE(user.barText(xenaSigned), completely + "Xena <xena@example.org>" + notCertified);

        // Ivo, whom the user certified and trusts marginally, certified Xena.
        user.importKey(introducer.exportKey(introducerFpr));
        user.certify(introducerFpr, "Ivo <ivo@example.org>");
        user.userGpg({"--import-ownertrust"}, introducerFpr.toLatin1() + ":4:\n");
        introducer.importKey(xena.exportKey(xenaFpr));
        introducer.gpg({"--quick-sign-key", xenaFpr, "Xena <xena@example.org>"});
        user.importKey(introducer.exportKey(xenaFpr));
        QCOMPARE(user.validities(xenaFpr), QStringList{"m Xena <xena@example.org>"});
        QCOMPARE(user.barText(xenaSigned), completely + "Xena <xena@example.org> (marginally valid)");
    }
};

QTEST_MAIN(TestSignerUserId)
#include "tst_signeruserid.moc"
