// Certifications, their revocation, key revocation and stored revocation certificates through
// the crypto context on the real engine, each checked from outside with gpg's own listings.
#include <QtTest>

#include <QDir>
#include <QFile>

#include "CertifyHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "FullDisk.h"
#include "Latin1UserId.h"
#include "PasswordDialogs.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

// The fields of the first colon record of this type in a listing of one key.
QList<QByteArray> record(const QByteArray &listing, const QByteArray &type)
{
    for (const QByteArray &line : listing.split('\n'))
        if (line.startsWith(type + ':'))
            return line.split(':');
    return {};
}

}  // namespace

class TestGpgCertify : public QObject
{
    Q_OBJECT

private slots:
    void certify_data()
    {
        QTest::addColumn<bool>("exportable");
        QTest::addColumn<QString>("sigClass");
        QTest::newRow("local") << false << "10l";
        QTest::newRow("exportable") << true << "10x";
    }

    void certify()
    {
        QFETCH(bool, exportable);
        QFETCH(QString, sigClass);
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "f");

        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        QString reason;
        QVERIFY2(ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, exportable,
                                    &reason),
                 qPrintable(reason));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId), QStringList{sigClass});
        QCOMPARE(validityOf(dir, Fixtures::aliceFpr), QByteArray("f"));
        const GpgKeyState state = ctx.keyState(Fixtures::aliceFpr);
        QCOMPARE(state.validity, int(GPGME_VALIDITY_FULL));
        QCOMPARE(state.uids.first().certifiers, QStringList{Fixtures::bobId});
        QCOMPARE(state.uids.first().localCertifiers.size(), exportable ? 0 : 1);
    }

    // gpg would say nothing and GPGME report success: a second certification is refused with
    // words, and the keyring keeps one certification. Only a local one is made exportable:
    // gpg replaces it.
    void certifyAlreadyCertified_data()
    {
        QTest::addColumn<bool>("firstExportable");
        QTest::addColumn<bool>("secondExportable");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("sigClass");  // afterwards
        QTest::newRow("local, then local") << false << false << false << "10l";
        QTest::newRow("exportable, then exportable") << true << true << false << "10x";
        QTest::newRow("exportable, then local") << true << false << false << "10x";
        QTest::newRow("local, then exportable") << false << true << true << "10x";
    }

    void certifyAlreadyCertified()
    {
        QFETCH(bool, firstExportable);
        QFETCH(bool, secondExportable);
        QFETCH(bool, made);
        QFETCH(QString, sigClass);
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QString reason;
        QVERIFY(ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, firstExportable,
                                   &reason));
        QCOMPARE(ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, secondExportable,
                                    &reason),
                 made);
        if (made)
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
        else
            QVERIFY2(reason.contains("already certified"), qPrintable(reason));
        QCOMPARE(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId), QStringList{sigClass});
        const GpgKeyState state = ctx.keyState(Fixtures::aliceFpr);
        QCOMPARE(state.uids.first().certifiers, QStringList{Fixtures::bobId});
        QCOMPARE(state.uids.first().localCertifiers.isEmpty(), sigClass == "10x");
    }

    void certifyRefused_data()
    {
        QTest::addColumn<bool>("ownKey");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("words");
        QTest::newRow("no own key") << false << Fixtures::aliceUid << "no key of your own";
        QTest::newRow("user id not on the key") << true << "Alice Example <alice@example.net>"
                                                << "has no user ID";
    }

    void certifyRefused()
    {
        QFETCH(bool, ownKey);
        QFETCH(QString, userId);
        QFETCH(QString, words);
        TestAppDir dir;
        dir.importFixture(ownKey ? "bob.sec.asc" : "bob.pub.asc");
        dir.importFixture("alice.pub.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY(!ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {userId.toUtf8()}, false, &reason));
        QVERIFY2(reason.contains(words), qPrintable(reason));
        QVERIFY(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId).isEmpty());
    }

    // gpg cannot write the keyring: the certification and the revocation fail with gpg's
    // words, and the keyring is as it was.
    void failsOnAFullDisk()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QString certifyReason, revokeReason;
        bool certified = true, revoked = true;
        {
            FullDisk full(100);
            // The crypto engine, and every gpg it starts, must run under the limit: it starts
            // again with the next call.
            ctx.engineClient()->stop();
            certified = ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, true,
                                           &certifyReason);
            revoked = ctx.revokeKey(Fixtures::bobFpr, GpgContext::KeyCompromised, "lost", &revokeReason);
        }
        QVERIFY(!certified);
        QVERIFY2(certifyReason.contains("gpg"), qPrintable(certifyReason));
        QVERIFY(!revoked);
        QVERIFY2(revokeReason.contains("gpg"), qPrintable(revokeReason));
        QVERIFY(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId).isEmpty());
        QVERIFY(validityOf(dir, Fixtures::bobFpr) != "r");
    }

    // A protected own key asks for its passphrase, naming that key and its fingerprint.
    void certifyWithProtectedKey()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("bob.pub.asc");
        dir.gpg({"--import-ownertrust"}, QByteArray(Fixtures::aliceFpr) + ":6:\n");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.enterText("wrong").enterText(Fixtures::alicePassphrase);
        QString reason;
        QVERIFY2(ctx.certifyUserIds(Fixtures::aliceFpr, Fixtures::bobFpr, {Fixtures::bobUid}, false, &reason),
                 qPrintable(reason));
        QCOMPARE(countPasswordDialogs(answerer), 2);
        QVERIFY(answerer.seen().first().text.contains(GpgContext::beautifyFingerprint(Fixtures::aliceFpr)));
        QVERIFY(answerer.seen().last().text.contains("Wrong password"));
        QCOMPARE(validityOf(dir, Fixtures::bobFpr), QByteArray("f"));

        // Taking it back asks again, and again after a wrong passphrase.
        QTest::qWait(1100);
        DialogAnswerer again;
        again.enterText("wrong").enterText(Fixtures::alicePassphrase);
        QVERIFY2(ctx.revokeCertifications(Fixtures::aliceFpr, Fixtures::bobFpr, {Fixtures::bobUid}, &reason),
                 qPrintable(reason));
        QCOMPARE(countPasswordDialogs(again), 2);
        QVERIFY(again.seen().last().text.contains("Wrong password"));
        QVERIFY(validityOf(dir, Fixtures::bobFpr) != "f");
    }

    void revokeCertification()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QString reason;
        QVERIFY(ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, true, &reason));
        // gpg's trust model takes a revocation made within the same second as the certification
        // for older than it; a person never revokes that fast.
        QTest::qWait(1100);
        QVERIFY2(ctx.revokeCertifications(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, &reason),
                 qPrintable(reason));
        QStringList made = certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId);
        made.sort();
        QCOMPARE(made, (QStringList{"10x", "30x"}));
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "f");
        QVERIFY(ctx.keyState(Fixtures::aliceFpr).uids.first().certifiers.isEmpty());

        // GnuPG 2.2 makes no new certification where that key's revoked one stands, while
        // GPGME reports success: the failure comes with gpg's words and nothing is done.
        QTest::qWait(1100);
        QVERIFY(!ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, false, &reason));
        QVERIFY2(reason.startsWith("gpg: "), qPrintable(reason));
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "f");
    }

    // GPGME reports success for the revocation of a certification that does not exist.
    void revokeMissingCertification()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QString reason;
        QVERIFY(!ctx.revokeCertifications(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, &reason));
        QVERIFY2(reason.contains("no certification"), qPrintable(reason));
        QVERIFY(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId).isEmpty());
    }

    // A user id in Latin-1 is certified, and the certification revoked, by the bytes gpg
    // listed: a text decoded from them names no user id of the key, and GPGME would report
    // success all the same.
    void latin1UserId()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        const QString fpr = Latin1UserId::generate(dir, Latin1UserId::userId(), QByteArray(), true);
        QVERIFY(!fpr.isEmpty());
        GpgContext ctx;
        const GpgKeyState before = ctx.keyState(fpr);
        QCOMPARE(before.uids.size(), 1);
        QCOMPARE(before.uids.first().bytes, Latin1UserId::userId());
        QCOMPARE(before.uids.first().uid, Latin1UserId::shownUserId());

        QString reason;
        QVERIFY2(ctx.certifyUserIds(Fixtures::bobFpr, fpr, {Latin1UserId::userId()}, false, &reason),
                 qPrintable(reason));
        QCOMPARE(certificationClasses(dir, fpr, Fixtures::bobId), QStringList{"10l"});
        QCOMPARE(ctx.keyState(fpr).uids.first().certifiers, QStringList{Fixtures::bobId});

        QTest::qWait(1100);
        QVERIFY2(ctx.revokeCertifications(Fixtures::bobFpr, fpr, {Latin1UserId::userId()}, &reason),
                 qPrintable(reason));
        QCOMPARE(certificationClasses(dir, fpr, Fixtures::bobId), (QStringList{"10l", "30l"}));
        QVERIFY(ctx.keyState(fpr).uids.first().certifiers.isEmpty());
    }

    void revokeKey_data()
    {
        QTest::addColumn<int>("why");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("shownReason");
        QTest::newRow("compromised") << int(GpgContext::KeyCompromised) << "Laptop stolen"
                                     << "Key has been compromised";
        QTest::newRow("superseded, two lines") << int(GpgContext::KeySuperseded) << "New key\n\nsee web site"
                                               << "Key is superseded";
        QTest::newRow("no longer used") << int(GpgContext::KeyNoLongerUsed) << "" << "Key is no longer used";
    }

    void revokeKey()
    {
        QFETCH(int, why);
        QFETCH(QString, comment);
        QFETCH(QString, shownReason);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY2(ctx.revokeKey(Fixtures::bobFpr, GpgContext::KeyRevocationReason(why), comment, &reason),
                 qPrintable(reason));
        QCOMPARE(validityOf(dir, Fixtures::bobFpr), QByteArray("r"));
        QVERIFY(ctx.getKeyByFpr(Fixtures::bobFpr).revoked);
        // gpg's own listing of the revocation names the reason and the comment.
        const QString shown = QString::fromUtf8(
            dir.gpg({"--list-options", "show-sig-subpackets", "--list-sigs", Fixtures::bobFpr}));
        QVERIFY2(shown.contains(shownReason) || shown.contains(QString::number(why)), qPrintable(shown));
        for (const QString &line : comment.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(shown.contains(line), qPrintable(shown));

        QVERIFY(!ctx.revokeKey(Fixtures::bobFpr, GpgContext::KeyCompromised, QString(), &reason));
        QVERIFY(reason.contains("already revoked"));
    }

    void revokeKeyProtected()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.enterText("wrong").enterText(Fixtures::alicePassphrase);
        QString reason;
        QVERIFY2(ctx.revokeKey(Fixtures::aliceFpr, GpgContext::KeyNoLongerUsed, "bye", &reason),
                 qPrintable(reason));
        QCOMPARE(countPasswordDialogs(answerer), 2);
        QVERIFY(answerer.seen().first().text.contains("Alice Example"));
        QVERIFY(answerer.seen().first().text.contains(GpgContext::beautifyFingerprint(Fixtures::aliceFpr)));
        QVERIFY(answerer.seen().last().text.contains("Wrong password"));
        QCOMPARE(validityOf(dir, Fixtures::aliceFpr), QByteArray("r"));
    }

    void revokeKeyCancelled()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.cancelInput();
        QString reason;
        QVERIFY(!ctx.revokeKey(Fixtures::aliceFpr, GpgContext::KeyNoLongerUsed, "bye", &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "r");
    }

    void revokeKeyNotOwn()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY(!ctx.revokeKey(Fixtures::aliceFpr, GpgContext::KeyCompromised, QString(), &reason));
        QVERIFY(reason.contains("key of your own"));
    }

    // The certificate gpg writes when it generates a key: the way out when the passphrase is lost.
    void importRevocationCertificate()
    {
        TestAppDir dir;
        dir.gpg({"--passphrase", "lost", "--pinentry-mode", "loopback", "--quick-gen-key",
                 "Lost Passphrase <lost@example.org>", "default", "default", "never"});
        const QByteArray fpr = record(dir.gpg({"--with-colons", "--list-keys", "lost@example.org"}), "fpr").value(9);
        QCOMPARE(fpr.size(), 40);
        const QString revFile = dir.keydb() + "/openpgp-revocs.d/" + QString::fromLatin1(fpr) + ".rev";
        QFile file(revFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        QVERIFY(contents.contains(":-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        QVERIFY(GpgContext::revocationCertificate(contents).startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));

        GpgContext ctx;
        QString revoked, reason;
        QVERIFY2(ctx.importRevocation(contents, &revoked, &reason), qPrintable(reason));
        QCOMPARE(revoked, QString::fromLatin1(fpr));
        QCOMPARE(validityOf(dir, revoked), QByteArray("r"));
        // The stored file is left as it was.
        file.seek(0);
        QCOMPARE(file.readAll(), contents);

        // Without the key in the keyring the certificate revokes nothing, and says so.
        dir.gpg({"--yes", "--delete-secret-and-public-key", QString::fromLatin1(fpr)});
        QVERIFY(!ctx.importRevocation(contents, &revoked, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(!ctx.importRevocation("no certificate here", &revoked, &reason));
        QVERIFY(reason.contains("no revocation certificate"));
    }
};

QTEST_MAIN(TestGpgCertify)
#include "tst_gpgcertify.moc"
