// Care of an own key through the crypto context on the real engine: expiry, passphrase and
// owner trust, each checked from outside with gpg's own listing or command line.
#include <QtTest>

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include "ColonListing.h"
#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "FullDisk.h"
#include "GpgCommandLine.h"
#include "PasswordDialogs.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "engine/client/EngineClient.h"
#include "engine/shared/KeyEditOperations.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

// The colon lines of one key's public listing, split into fields.
QList<QList<QByteArray>> listing(const TestAppDir &dir, const QString &id)
{
    QList<QList<QByteArray>> lines;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--fixed-list-mode", "--list-keys", id}).split('\n'))
        if (line.startsWith("pub:") || line.startsWith("sub:"))
            lines << line.split(':');
    return lines;
}

// Expiry field of the primary key (index 0) or of the first subkey (index 1); 0 for never.
qint64 expiryOf(const TestAppDir &dir, const QString &id, int index)
{
    return listing(dir, id).value(index).value(6).toLongLong();
}

// The owner trust field of the primary key ("u", "f", "m", "n", "q", "-" ...).
QByteArray ownerTrustOf(const TestAppDir &dir, const QString &id)
{
    return listing(dir, id).value(0).value(8);
}

// A date at noon UTC some days from now, as the expiry dialog hands it over.
qint64 daysAhead(int days)
{
    return QDateTime(QDate::currentDate().addDays(days), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
}

// Alice's pair, her primary key expiring in PRIMARY and her subkey in SUBKEY (gpg's "10d").
void importAliceExpiring(const TestAppDir &dir, const QString &primary, const QString &subkey)
{
    dir.importFixture("alice.sec.asc");
    const QStringList loopback{"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase};
    dir.gpg(loopback + QStringList{"--quick-set-expire", Fixtures::aliceFpr, primary});
    dir.gpg(loopback + QStringList{"--quick-set-expire", Fixtures::aliceFpr, subkey, "*"});
}

// Alice's pair with her encryption subkey protected by "other" instead of her passphrase.
void importAliceWithOtherSubkey(const TestAppDir &dir)
{
    int code = -1;
    dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--import",
             TestAppDir::fixturePath("alice-subkey-other.sec.asc")},
            "other\n", &code);
    QCOMPARE(code, 0);
    dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--import",
             TestAppDir::fixturePath("alice.sec.asc")},
            QByteArray(Fixtures::alicePassphrase) + "\n", &code);
}

// The fingerprints of the key's subkeys, in listing order.
QStringList subkeyFprs(const TestAppDir &dir, const QString &id)
{
    QStringList fprs;
    bool inSubkey = false;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", id}).split('\n')) {
        if (line.startsWith("pub:") || line.startsWith("sub:"))
            inSubkey = line.startsWith("sub:");
        else if (inSubkey && line.startsWith("fpr:"))
            fprs << QString::fromLatin1(line.split(':').value(9));
    }
    return fprs;
}

// Three (unprotected) with a second subkey, for signing, beside its encryption subkey.
QStringList threeWithTwoSubkeys(const TestAppDir &dir)
{
    dir.importFixture("three.sec.asc");
    dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-add-key", Fixtures::threeFpr, "ed25519",
             "sign", "never"});
    return subkeyFprs(dir, Fixtures::threeId);
}

}  // namespace

class TestKeyCare : public QObject
{
    Q_OBJECT

private slots:
    void expiry_data()
    {
        QTest::addColumn<int>("days");  // 0: never
        QTest::addColumn<bool>("subkeysToo");
        QTest::addColumn<bool>("subkeyFollows");
        QTest::newRow("date, subkeys too") << 400 << true << true;
        QTest::newRow("date, primary only") << 400 << false << false;
        QTest::newRow("never, subkeys too") << 0 << true << true;
        QTest::newRow("never, primary only") << 0 << false << false;
    }

    // The primary key and, with the box checked, the subkeys that would expire first get the
    // new date; the protected key asks for its passphrase once, naming the key.
    void expiry()
    {
        QFETCH(int, days);
        QFETCH(bool, subkeysToo);
        QFETCH(bool, subkeyFollows);
        TestAppDir dir;
        // Both parts expire in ten days to begin with.
        importAliceExpiring(dir, "10d", "10d");
        const qint64 subBefore = expiryOf(dir, Fixtures::aliceId, 1);
        QVERIFY(subBefore > 0);

        GpgContext ctx;
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        DialogAnswerer answerer;
        answerer.enterText(Fixtures::alicePassphrase);
        const qint64 wanted = days ? daysAhead(days) : 0;
        QString reason;
        QVERIFY2(ctx.setKeyExpiry(Fixtures::aliceFpr, wanted, subkeysToo, &reason), qPrintable(reason));
        QCOMPARE(countPasswordDialogs(answerer), 1);
        QVERIFY(answerer.seen().value(0).text.contains("Alice Example"));
        QVERIFY(changed.count() >= 1);

        const qint64 primary = expiryOf(dir, Fixtures::aliceId, 0);
        if (days)
            QVERIFY(qAbs(primary - wanted) <= GpgContext::expiryTolerance);
        else
            QCOMPARE(primary, 0);
        const qint64 sub = expiryOf(dir, Fixtures::aliceId, 1);
        if (subkeyFollows && days)  // two gpg runs, each counting from its own start
            QVERIFY(qAbs(sub - primary) <= GpgContext::expiryTolerance);
        else if (subkeyFollows)
            QCOMPARE(sub, 0);
        else
            QCOMPARE(sub, subBefore);
        // The key cache has the new date at once.
        QCOMPARE(ctx.getKeyById(Fixtures::aliceId).expires, primary);
    }

    // An expired own key with its expired subkey is extended and can be encrypted to again.
    void expiredKeyExtendedIsUsable()
    {
        TestAppDir dir;
        dir.importFixture("expired.sec.asc");
        GpgContext ctx;
        QVERIFY(ctx.getKeyById(Fixtures::expiredId).expired);
        {
            DialogAnswerer answerer;
            answerer.press(QMessageBox::Ok);
            QVERIFY(encryptedFor(ctx, Fixtures::expiredId, "x").isEmpty());
        }
        QString reason;
        QVERIFY2(ctx.setKeyExpiry(Fixtures::expiredFpr, daysAhead(365), true, &reason), qPrintable(reason));
        QVERIFY(!ctx.getKeyById(Fixtures::expiredId).expired);
        QVERIFY(listing(dir, Fixtures::expiredId).value(0).value(1) != "e");
        QVERIFY(listing(dir, Fixtures::expiredId).value(1).value(1) != "e");
        DialogAnswerer none;
        const QByteArray cipher = encryptedFor(ctx, Fixtures::expiredId, "Hello again\n");
        QVERIFY(!cipher.isEmpty());
        QCOMPARE(none.seen().size(), 0);
        QByteArray plain;
        QCOMPARE(decryptsWith(dir, cipher, QString(), &plain), 0);
        QCOMPARE(plain, QByteArray("Hello again\n"));
    }

    // A wrong passphrase is asked for again, saying so; the second try sets the date.
    void expiryAfterAWrongPassphrase()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.enterText("not hers").enterText(Fixtures::alicePassphrase);
        QString reason;
        QVERIFY2(ctx.setKeyExpiry(Fixtures::aliceFpr, daysAhead(90), false, &reason), qPrintable(reason));
        QCOMPARE(countPasswordDialogs(answerer), 2);
        QVERIFY(answerer.seen().value(1).text.contains("Wrong password"));
        QVERIFY(qAbs(expiryOf(dir, Fixtures::aliceId, 0) - daysAhead(90)) <= GpgContext::expiryTolerance);
    }

    // One subkey gets its own date (or never again expires); the primary key keeps its date
    // and the other subkey its own. A protected key asks for its passphrase once.
    void subkeyExpiry_data()
    {
        QTest::addColumn<int>("days");  // 0: never
        QTest::newRow("a date") << 400;
        QTest::newRow("never") << 0;
    }
    void subkeyExpiry()
    {
        QFETCH(int, days);
        TestAppDir dir;
        importAliceExpiring(dir, "20d", "10d");
        const qint64 primaryBefore = expiryOf(dir, Fixtures::aliceId, 0);
        const QString subkey = subkeyFprs(dir, Fixtures::aliceId).value(0);
        QCOMPARE(subkey.right(16), QString(Fixtures::aliceSubId));

        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.enterText(Fixtures::alicePassphrase);
        const qint64 wanted = days ? daysAhead(days) : 0;
        QString reason;
        QVERIFY2(ctx.setSubkeyExpiry(Fixtures::aliceFpr, subkey, wanted, &reason), qPrintable(reason));
        QCOMPARE(countPasswordDialogs(answerer), 1);
        QVERIFY(answerer.seen().value(0).text.contains("Alice Example"));
        const qint64 sub = expiryOf(dir, Fixtures::aliceId, 1);
        if (days)
            QVERIFY(qAbs(sub - wanted) <= GpgContext::expiryTolerance);
        else
            QCOMPARE(sub, 0);
        QCOMPARE(expiryOf(dir, Fixtures::aliceId, 0), primaryBefore);
        QCOMPARE(ctx.getKeyDetails(Fixtures::aliceId).subkeys.value(1).expires, sub);
    }

    // Refused before gpg runs: a date that has passed, the primary key named as a subkey, a
    // subkey of another key. The keyring stays as it was and no passphrase is asked for.
    void subkeyExpiryRefused_data()
    {
        QTest::addColumn<QString>("subkey");
        QTest::addColumn<int>("days");
        QTest::newRow("date passed") << QString() << -1;
        QTest::newRow("the primary key") << QString(Fixtures::aliceFpr) << 100;
        QTest::newRow("another key's subkey") << "8BB85CEEDB6B3A31B9A2B239B8A009E3B2088658" << 100;
    }
    void subkeyExpiryRefused()
    {
        QFETCH(QString, subkey);
        QFETCH(int, days);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("carol.pub.asc");
        if (subkey.isEmpty())
            subkey = subkeyFprs(dir, Fixtures::aliceId).value(0);
        const QByteArray before = dir.gpg({"--with-colons", "--list-keys"});
        GpgContext ctx;
        DialogAnswerer none;
        QString reason;
        QVERIFY(!ctx.setSubkeyExpiry(Fixtures::aliceFpr, subkey, daysAhead(days), &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(dir.gpg({"--with-colons", "--list-keys"}), before);
        QCOMPARE(none.seen().size(), 0);
    }

    // The subkey is revoked for the reason chosen, with the comment, as gpg's listing shows the
    // revocation; the primary key and the other subkey stay valid.
    void revokeSubkey_data()
    {
        QTest::addColumn<int>("why");
        QTest::addColumn<QByteArray>("classAndReason");
        // OpenPGP's codes: 0x02 compromised, 0x01 superseded, 0x03 retired, 0x00 none.
        QTest::newRow("compromised") << int(GpgContext::KeyCompromised) << QByteArray("28x,02");
        QTest::newRow("superseded") << int(GpgContext::KeySuperseded) << QByteArray("28x,01");
        QTest::newRow("no longer used") << int(GpgContext::KeyNoLongerUsed) << QByteArray("28x,03");
        QTest::newRow("no reason") << int(GpgContext::NoReasonSpecified) << QByteArray("28x,00");
    }
    void revokeSubkey()
    {
        QFETCH(int, why);
        QFETCH(QByteArray, classAndReason);
        TestAppDir dir;
        const QStringList subkeys = threeWithTwoSubkeys(dir);
        QCOMPARE(subkeys.size(), 2);
        GpgContext ctx;
        DialogAnswerer none;
        QString reason;
        QVERIFY2(ctx.revokeSubkey(Fixtures::threeFpr, subkeys.at(0), GpgContext::KeyRevocationReason(why),
                                  "Replaced by the new one.\nSee my web page.", &reason),
                 qPrintable(reason));
        QCOMPARE(none.seen().size(), 0);
        const QList<QList<QByteArray>> lines = listing(dir, Fixtures::threeId);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).value(1) != "r");
        QCOMPARE(lines.at(1).value(1), QByteArray("r"));
        QVERIFY(lines.at(2).value(1) != "r");
        const QList<ColonListing::Revocation> revocations = ColonListing::revocations(dir, Fixtures::threeFpr);
        QCOMPARE(revocations.size(), 1);
        QCOMPARE(revocations.first().of, subkeys.at(0).right(16).toLatin1());
        QCOMPARE(revocations.first().classAndReason, classAndReason);
        QCOMPARE(revocations.first().comment, QByteArray("Replaced by the new one.\nSee my web page."));
        QVERIFY(ctx.getKeyDetails(Fixtures::threeId).subkeys.value(1).revoked);
        QVERIFY(!ctx.getKeyById(Fixtures::threeId).revoked);
    }

    // Never the whole key: the primary key named as a subkey, another key's subkey, a subkey
    // already revoked are refused by the program, the first two (and a fingerprint of no key)
    // by the engine too when it is asked directly; the keyring stays as it was.
    void revokeSubkeyRefused()
    {
        TestAppDir dir;
        const QStringList subkeys = threeWithTwoSubkeys(dir);
        dir.importFixture("carol.pub.asc");
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--command-fd", "0", "--edit-key",
                 Fixtures::threeFpr},
                "key " + subkeys.at(1).toLatin1() + "\nrevkey\ny\n0\n\ny\nsave\n");
        QCOMPARE(listing(dir, Fixtures::threeId).value(2).value(1), QByteArray("r"));
        const QByteArray before = dir.gpg({"--with-colons", "--list-sigs"});
        GpgContext ctx;
        DialogAnswerer none;
        for (const QString &subkey : {QString(Fixtures::threeFpr), QString("8BB85CEEDB6B3A31B9A2B239B8A009E3B2088658"),
                                      subkeys.at(1), QString()}) {
            QString reason;
            QVERIFY(!ctx.revokeSubkey(Fixtures::threeFpr, subkey, GpgContext::KeyCompromised, QString(), &reason));
            QVERIFY(!reason.isEmpty());
        }
        for (const QString &subkey : {QString(Fixtures::threeFpr), QString("8BB85CEEDB6B3A31B9A2B239B8A009E3B2088658"),
                                      QString("0000")}) {
            const Engine::RevokeKey::Reply reply =
                ctx.engineClient()->call<Engine::RevokeKey>({Fixtures::threeFpr, 0, QString(), subkey});
            QVERIFY(!reply.lost);
            QVERIFY(reply.error != 0);
        }
        QCOMPARE(dir.gpg({"--with-colons", "--list-sigs"}), before);
        QCOMPARE(none.seen().size(), 0);
    }

    // Only the subkeys that would expire before the new date follow it.
    void subkeysExpiringFirst()
    {
        TestAppDir dir;
        dir.importFixture("subexp.pub.asc");
        GpgContext ctx;
        const GpgKeyDetails key = ctx.relistKeyDetails(Fixtures::subexpFpr);
        QVERIFY(key.found);
        QCOMPARE(GpgContext::subkeysExpiringFirst(key, Fixtures::subexpSubExpires - 100).size(), 0);
        QCOMPARE(GpgContext::subkeysExpiringFirst(key, Fixtures::subexpSubExpires + 100).size(), 1);
        QCOMPARE(GpgContext::subkeysExpiringFirst(key, 0).size(), 1);
        dir.importFixture("primexp.pub.asc");
        const GpgKeyDetails other = ctx.relistKeyDetails(Fixtures::primexpFpr);
        QVERIFY(other.found);
        QCOMPARE(GpgContext::subkeysExpiringFirst(other, 0).size(), 0);
    }

    void expiryFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("cancelled passphrase") << "cancel";
        QTest::newRow("date in the past") << "past";
        QTest::newRow("public key only") << "public";
        QTest::newRow("unknown key") << "unknown";
    }

    // Nothing changes, and the caller hears why (nothing for a cancelled question).
    void expiryFailures()
    {
        QFETCH(QString, what);
        TestAppDir dir;
        dir.importFixture(what == "public" ? "alice.pub.asc" : "alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        answerer.cancelInput();
        const qint64 wanted = what == "past" ? QDateTime::currentSecsSinceEpoch() - 86400 : daysAhead(100);
        QString reason;
        QVERIFY(!ctx.setKeyExpiry(what == "unknown" ? QString("0123456789ABCDEF0123456789ABCDEF01234567")
                                                    : QString(Fixtures::aliceFpr),
                                  wanted, true, &reason));
        QCOMPARE(reason.isEmpty(), what == "cancel");
        QCOMPARE(expiryOf(dir, Fixtures::aliceId, 0), 0);
    }

    // gpg cannot write the keyring or the trust database: nothing is reported done, and the
    // reason is gpg's own.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("trust");
        QTest::newRow("expiry") << false;
        QTest::newRow("owner trust") << true;
    }

    void fullDisk()
    {
        QFETCH(bool, trust);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QByteArray trustBefore = ownerTrustOf(dir, Fixtures::bobId);
        QString reason;
        {
            FullDisk full(1);
            // The engine process and its gpg get the limit when they start: inside the scope.
            ctx.engineClient()->stop();
            QVERIFY(trust ? !ctx.setOwnerTrust(Fixtures::bobFpr, GpgContext::TrustMarginal, &reason)
                          : !ctx.setKeyExpiry(Fixtures::bobFpr, daysAhead(50), true, &reason));
        }
        QVERIFY2(reason.contains("gpg: "), qPrintable(reason));  // gpg's own words
        QCOMPARE(expiryOf(dir, Fixtures::bobId, 0), 0);
        QCOMPARE(ownerTrustOf(dir, Fixtures::bobId), trustBefore);
    }

    // Afterwards only the new passphrase opens the key, on gpg's own command line.
    void passphraseChange()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        const QByteArray cipher = encryptedByGpg(dir, Fixtures::aliceId, "For Alice\n");
        GpgContext ctx;
        DialogAnswerer answerer;
        QString reason;
        QVERIFY2(ctx.changePassphrase(Fixtures::aliceFpr, Fixtures::alicePassphrase, "neue Lösung 7", &reason),
                 qPrintable(reason));
        QCOMPARE(answerer.seen().size(), 0);
        QByteArray plain;
        QCOMPARE(decryptsWith(dir, cipher, "neue Lösung 7", &plain), 0);
        QCOMPARE(plain, QByteArray("For Alice\n"));
        QVERIFY(decryptsWith(dir, cipher, Fixtures::alicePassphrase) != 0);
        // Signing with the primary key needs the new one as well.
        int code = -1;
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase, "--clearsign"}, "x", &code);
        QVERIFY(code != 0);
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "neue Lösung 7", "--clearsign"}, "x", &code);
        QCOMPARE(code, 0);
    }

    // A key without passphrase gets one for all its parts.
    void passphraseForUnprotectedKey()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QByteArray cipher = encryptedByGpg(dir, Fixtures::bobId, "For Bob\n");
        QCOMPARE(decryptsWith(dir, cipher, "anything"), 0);
        GpgContext ctx;
        QString reason;
        QVERIFY2(ctx.changePassphrase(Fixtures::bobFpr, QString(), "bob-new", &reason), qPrintable(reason));
        QCOMPARE(decryptsWith(dir, cipher, "bob-new"), 0);
        QVERIFY(decryptsWith(dir, cipher, "anything") != 0);
    }

    void passphraseFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong old passphrase") << "wrong";
        QTest::newRow("subkey with a passphrase of its own") << "subkey";
        QTest::newRow("public key only") << "public";
    }

    // Nothing changes: the old passphrases still open every part, the new one none.
    void passphraseFailures()
    {
        QFETCH(QString, what);
        TestAppDir dir;
        if (what == "subkey")
            importAliceWithOtherSubkey(dir);
        else
            dir.importFixture(what == "public" ? "alice.pub.asc" : "alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answerer;
        QString reason;
        QVERIFY(!ctx.changePassphrase(Fixtures::aliceFpr, what == "wrong" ? "not-alice" : Fixtures::alicePassphrase,
                                      "brand-new", &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(answerer.seen().size(), 0);
        if (what == "public")
            return;
        QVERIFY2(reason.contains(what == "subkey" ? Fixtures::aliceSubId : "primary"), qPrintable(reason));
        int code = -1;
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase, "--clearsign"}, "x", &code);
        QCOMPARE(code, 0);
        const QByteArray cipher = encryptedByGpg(dir, Fixtures::aliceId, "x\n");
        QCOMPARE(decryptsWith(dir, cipher, what == "subkey" ? "other" : Fixtures::alicePassphrase), 0);
        QVERIFY(decryptsWith(dir, cipher, "brand-new") != 0);
    }

    // The passphrase cache is empty after a change, even when passwords are remembered.
    void passphraseCacheCleared()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(true);
        GpgContext ctx;
        const QByteArray cipher = encryptedByGpg(dir, Fixtures::aliceId, "x\n");
        QByteArray plain;
        {
            DialogAnswerer answerer;
            answerer.enterText(Fixtures::alicePassphrase);
            QVERIFY(ctx.decrypt(cipher, &plain, nullptr, ShownFailure()));
        }
        QString reason;
        QVERIFY2(ctx.changePassphrase(Fixtures::aliceFpr, Fixtures::alicePassphrase, "fresh", &reason),
                 qPrintable(reason));
        DialogAnswerer answerer;
        answerer.enterText("fresh");
        QVERIFY(ctx.decrypt(cipher, &plain, nullptr, ShownFailure()));
        QCOMPARE(countPasswordDialogs(answerer), 1);
    }

    void ownerTrust_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("exported");  // gpg --export-ownertrust value
        QTest::newRow("I don't know") << int(GpgContext::TrustUnknown) << QByteArray("q") << QByteArray("2");
        QTest::newRow("I do NOT trust") << int(GpgContext::TrustNever) << QByteArray("n") << QByteArray("3");
        QTest::newRow("marginally") << int(GpgContext::TrustMarginal) << QByteArray("m") << QByteArray("4");
        QTest::newRow("fully") << int(GpgContext::TrustFull) << QByteArray("f") << QByteArray("5");
        QTest::newRow("ultimately") << int(GpgContext::TrustUltimate) << QByteArray("u") << QByteArray("6");
    }

    void ownerTrust()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, exported);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY2(ctx.setOwnerTrust(Fixtures::bobFpr, GpgContext::OwnerTrustLevel(level), &reason), qPrintable(reason));
        QCOMPARE(ownerTrustOf(dir, Fixtures::bobId), field);
        QVERIFY(dir.gpg({"--export-ownertrust"}).contains(QByteArray(Fixtures::bobFpr) + ":" + exported + ":"));
        QCOMPARE(GpgContext::ownerTrustLevel(ctx.getKeyById(Fixtures::bobId).ownerTrust), GpgContext::OwnerTrustLevel(level));
    }

    // Ultimate trust is for own keys only: a public key is refused and keeps its trust.
    void ultimateTrustOnlyForOwnKeys()
    {
        TestAppDir dir;
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY(!ctx.setOwnerTrust(Fixtures::carolFpr, GpgContext::TrustUltimate, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(ownerTrustOf(dir, Fixtures::carolId) != "u");
        QVERIFY2(ctx.setOwnerTrust(Fixtures::carolFpr, GpgContext::TrustMarginal, &reason), qPrintable(reason));
        QCOMPARE(ownerTrustOf(dir, Fixtures::carolId), QByteArray("m"));
    }
};

QTEST_MAIN(TestKeyCare)
#include "tst_keycare.moc"
