// User ids and subkeys of own keys through the context, on the real engine: add, revoke and set
// primary a user id, add a subkey; each result read from outside with gpg's colon listing and
// Sequoia, and every refusal leaving the key as it was.
#include <QtTest>

#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "FullDisk.h"
#include "Latin1UserId.h"
#include "PasswordDialogs.h"
#include "ShownFailure.h"
#include "SqInspect.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

// The user id records of one key as gpg lists them: the primary one first, each with its
// validity field ("r" for revoked).
struct ListedUid {
    QString uid;
    QString validity;
};

QList<ListedUid> listedUids(const TestAppDir &dir, const QString &fpr)
{
    QList<ListedUid> uids;
    for (const QList<QByteArray> &fields : ColonListing::records(dir, fpr, "uid"))
        uids.append({QString::fromUtf8(ColonListing::unescaped(fields.value(9))), QString::fromLatin1(fields.value(1))});
    return uids;
}

QStringList uidTexts(const QList<ListedUid> &uids)
{
    QStringList texts;
    for (const ListedUid &uid : uids)
        texts << uid.uid;
    return texts;
}

// The "sub" records: algorithm number, usage letters, expiry, in listing order.
QStringList listedSubkeys(const TestAppDir &dir, const QString &fpr)
{
    QStringList subs;
    for (const QList<QByteArray> &fields : ColonListing::records(dir, fpr, "sub"))
        subs << QString::fromLatin1(fields.value(3) + ":" + fields.value(11) + ":" + fields.value(16));
    return subs;
}

QByteArray bytes(const char *text) { return QByteArray(text); }

// Runs gpg on Alice's protected key with her passphrase; then stops the agent, which would
// otherwise keep the passphrase in its cache for the program.
void gpgAsAlice(const TestAppDir &dir, const QStringList &args)
{
    dir.gpg(QStringList{"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase} + args);
    runProgram(dir.file("bin/gpgconf"), {"--homedir", dir.keydb(), "--kill", "gpg-agent"});
}

// The key as gpg lists it, without the trust database's record (gpg may check the database
// between two listings).
QByteArray keyListing(const TestAppDir &dir, const QString &fpr)
{
    QByteArrayList lines = dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n');
    lines.removeIf([](const QByteArray &line) { return line.startsWith("tru:"); });
    return lines.join('\n');
}

}  // namespace

class TestUserIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setRememberPassword(false); }

    // gpg makes an added user id primary; the one that was primary before is set back unless
    // the new one is wanted as primary. One passphrase question serves both steps, and it names
    // the key by its user id and fingerprint.
    void addUserId_data()
    {
        QTest::addColumn<bool>("makePrimary");
        QTest::newRow("previous primary kept") << false;
        QTest::newRow("new one made primary") << true;
    }

    void addUserId()
    {
        QFETCH(bool, makePrimary);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        int changes = 0;
        connect(&ctx, &GpgContext::keyDBChanged, this, [&changes] { ++changes; });
        const QString added = QString::fromUtf8("Alice Zweit (Büro) <alice@work.example>");

        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase);
        QString reason;
        QVERIFY2(ctx.addUserId(Fixtures::aliceFpr, added.toUtf8(), makePrimary, &reason), qPrintable(reason));
        QVERIFY(reason.isEmpty());
        QCOMPARE(countPasswordDialogs(answers), 1);
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(answers.seen().first().text.contains("Alice Example &lt;alice@example.org&gt;"));
        QVERIFY(answers.seen().first().text.contains(GpgContext::beautifyFingerprint(Fixtures::aliceFpr)));
        QVERIFY(changes >= 1);

        const QStringList uids = uidTexts(listedUids(dir, Fixtures::aliceFpr));
        const QStringList expected = makePrimary ? QStringList{added, Fixtures::aliceUid}
                                                 : QStringList{Fixtures::aliceUid, added};
        QCOMPARE(uids, expected);
        QCOMPARE(ctx.getKeyById(Fixtures::aliceId).name, makePrimary ? QString("Alice Zweit") : QString("Alice Example"));
    }

    // Which user id is primary after an add depends on the key: with the primary flag on the
    // old one, the new one stays second; without (as --quick-gen-key makes keys), the newest
    // self-signature wins. The flag is set either way, on the new user id or the old one, and
    // gpg's key editor tells. The agent caches nothing: the add and the flag each ask gpg for
    // the passphrase, and the user is asked once.
    void addUserIdPrimaryFlag_data()
    {
        QTest::addColumn<bool>("flaggedBefore");
        QTest::addColumn<bool>("makePrimary");
        QTest::newRow("flagged primary kept") << true << false;
        QTest::newRow("flagged primary replaced") << true << true;
        QTest::newRow("unflagged primary kept") << false << false;
        QTest::newRow("unflagged primary replaced") << false << true;
    }

    void addUserIdPrimaryFlag()
    {
        QFETCH(bool, flaggedBefore);
        QFETCH(bool, makePrimary);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        if (flaggedBefore)
            gpgAsAlice(dir, {"--quick-set-primary-uid", Fixtures::aliceFpr, Fixtures::aliceUid});
        QCOMPARE(Latin1UserId::flaggedPrimary(dir, Fixtures::aliceFpr), QByteArray(Fixtures::aliceUid));
        // The new self-signature is younger than the old ones.
        QTest::qWait(1100);
        GpgContext ctx;
        const QByteArray added = "Alice Next <alice@next.example>";
        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase);
        QString reason;
        QVERIFY2(ctx.addUserId(Fixtures::aliceFpr, added, makePrimary, &reason), qPrintable(reason));
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QCOMPARE(countPasswordDialogs(answers), 1);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(Latin1UserId::flaggedPrimary(dir, Fixtures::aliceFpr),
                 makePrimary ? added : QByteArray(Fixtures::aliceUid));
        QCOMPARE(ctx.getKeyById(Fixtures::aliceId).name, makePrimary ? QString("Alice Next") : QString("Alice Example"));
    }

    void addUserIdRefused_data()
    {
        QTest::addColumn<QStringList>("passwords");  // "" cancels the question
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("reason");         // part of it; empty: none expected
        QTest::newRow("wrong passphrase three times")
            << QStringList{"wrong", "wrong", "wrong"} << "New Uid <new@example.org>" << "Bad passphrase";
        QTest::newRow("question cancelled") << QStringList{""} << "New Uid <new@example.org>" << "";
        QTest::newRow("user id the key has") << QStringList() << QString(Fixtures::aliceUid)
                                             << "already has the user ID";
    }

    void addUserIdRefused()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QString, userId);
        QFETCH(QString, reason);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        GpgContext ctx;
        DialogAnswerer answers;
        for (const QString &password : passwords) {
            if (password.isEmpty())
                answers.cancelInput();
            else
                answers.enterText(password);
        }
        QString why = "stale";
        QVERIFY(!ctx.addUserId(Fixtures::aliceFpr, userId.toUtf8(), false, &why));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        if (reason.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(uidTexts(listedUids(dir, Fixtures::aliceFpr)), QStringList{Fixtures::aliceUid});
    }

    // The revocation carries the reason and the comment chosen, as gpg's listing shows them.
    void revokeUserId_data()
    {
        QTest::addColumn<int>("why");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QByteArray>("classAndReason");
        QTest::addColumn<QByteArray>("listedComment");
        QTest::newRow("no longer used") << int(GpgContext::UserIdNoLongerValid) << "I left the club.\n\nsince May"
                                        << QByteArray("30x,20") << QByteArray("I left the club.\nsince May");
        QTest::newRow("no reason") << int(GpgContext::UserIdNoReasonSpecified) << "" << QByteArray("30x,00")
                                   << QByteArray();
    }
    void revokeUserId()
    {
        QFETCH(int, why);
        QFETCH(QString, comment);
        QFETCH(QByteArray, classAndReason);
        QFETCH(QByteArray, listedComment);
        TestAppDir dir;
        dir.importFixture("three.sec.asc");
        GpgContext ctx;
        DialogAnswerer none;
        QString reason;
        QVERIFY2(ctx.revokeUserId(Fixtures::threeFpr, bytes(Fixtures::threeUid2),
                                  GpgContext::UserIdRevocationReason(why), comment, &reason),
                 qPrintable(reason));
        const QList<ListedUid> uids = listedUids(dir, Fixtures::threeFpr);
        QCOMPARE(uids.size(), 3);
        for (const ListedUid &uid : uids)
            QCOMPARE(uid.validity == "r", uid.uid == Fixtures::threeUid2);
        const QList<ColonListing::Revocation> revocations = ColonListing::revocations(dir, Fixtures::threeFpr);
        QCOMPARE(revocations.size(), 1);
        QCOMPARE(revocations.first().of, QByteArray(Fixtures::threeUid2));
        QCOMPARE(revocations.first().classAndReason, classAndReason);
        QCOMPARE(revocations.first().comment, listedComment);
        QCOMPARE(none.seen().size(), 0);
    }

    // The last valid user id is kept: gpg is not even asked.
    void revokeLastValidUserIdRefused_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("fpr");
        QTest::addColumn<QStringList>("revokedFirst");
        QTest::addColumn<QString>("userId");
        QTest::newRow("the only user id") << "bob.sec.asc" << Fixtures::bobFpr << QStringList()
                                          << Fixtures::bobUid;
        QTest::newRow("the others revoked")
            << "three.sec.asc" << Fixtures::threeFpr
            << QStringList{Fixtures::threeUid2, Fixtures::threeUid3} << Fixtures::threeUid1;
        QTest::newRow("already revoked") << "three.sec.asc" << Fixtures::threeFpr
                                         << QStringList{Fixtures::threeUid2} << Fixtures::threeUid2;
    }

    void revokeLastValidUserIdRefused()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, fpr);
        QFETCH(QStringList, revokedFirst);
        QFETCH(QString, userId);
        TestAppDir dir;
        dir.importFixture(fixture);
        for (const QString &uid : revokedFirst)
            dir.gpg({"--quick-revoke-uid", fpr, uid});
        const QByteArray listing = keyListing(dir, fpr);
        GpgContext ctx;
        DialogAnswerer none;
        QString reason;
        QVERIFY(!ctx.revokeUserId(fpr, userId.toUtf8(), GpgContext::UserIdNoLongerValid, QString(), &reason));
        QVERIFY(reason.contains(userId));
        QCOMPARE(keyListing(dir, fpr), listing);
        QCOMPARE(none.seen().size(), 0);
    }

    void setPrimaryUserId()
    {
        TestAppDir dir;
        dir.importFixture("three.sec.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY2(ctx.setPrimaryUserId(Fixtures::threeFpr, bytes(Fixtures::threeUid3), &reason), qPrintable(reason));
        QCOMPARE(uidTexts(listedUids(dir, Fixtures::threeFpr)).value(0), QString(Fixtures::threeUid3));
        QCOMPARE(ctx.getKeyById(Fixtures::threeId).name, QString("Third Uid"));
    }

    // GPGME reports success although gpg says "Bad passphrase": the question comes again, three
    // times as for every edit, and the change is made with the right passphrase only.
    void setPrimaryUserIdAsksAgain_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("done");
        QTest::newRow("right at the third try") << QStringList{"wrong", "wrong", Fixtures::alicePassphrase} << true;
        QTest::newRow("wrong three times") << QStringList{"wrong", "wrong", "wrong"} << false;
    }

    void setPrimaryUserIdAsksAgain()
    {
        QFETCH(QStringList, passwords);
        QFETCH(bool, done);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        const QByteArray second = "Alice Second <alice2@example.org>";
        gpgAsAlice(dir, {"--quick-add-uid", Fixtures::aliceFpr, QString::fromLatin1(second)});
        gpgAsAlice(dir, {"--quick-set-primary-uid", Fixtures::aliceFpr, Fixtures::aliceUid});
        QCOMPARE(Latin1UserId::flaggedPrimary(dir, Fixtures::aliceFpr), QByteArray(Fixtures::aliceUid));
        GpgContext ctx;
        DialogAnswerer answers;
        for (const QString &password : passwords)
            answers.enterText(password);
        QString reason;
        const bool made = ctx.setPrimaryUserId(Fixtures::aliceFpr, second, &reason);
        QCOMPARE(made, done);
        QCOMPARE(countPasswordDialogs(answers), 3);
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(answers.seen().last().text.contains("Wrong password"));
        if (done)
            QVERIFY2(reason.isEmpty(), qPrintable(reason));
        else
            QVERIFY2(reason.contains("Bad passphrase"), qPrintable(reason));
        QCOMPARE(Latin1UserId::flaggedPrimary(dir, Fixtures::aliceFpr), done ? second : QByteArray(Fixtures::aliceUid));
    }

    // GPGME reports success when gpg finds no such user id; the listing tells, and gpg's words
    // reach the user.
    void setUnknownUserIdPrimaryRefused()
    {
        TestAppDir dir;
        dir.importFixture("three.sec.asc");
        const QByteArray listing = keyListing(dir, Fixtures::threeFpr);
        GpgContext ctx;
        QString reason;
        // A display-cleaned form of a user id is not the user id.
        QVERIFY(!ctx.setPrimaryUserId(Fixtures::threeFpr, "Third Uid  <three@example.org>", &reason));
        QVERIFY2(reason.contains("No user ID"), qPrintable(reason));
        QCOMPARE(keyListing(dir, Fixtures::threeFpr), listing);
    }

    // A subkey of each kind with the right passphrase: gpg lists it with its algorithm and
    // usage, Sequoia reads the same. With a wrong passphrase (GPGME says "General error") the
    // question comes again, and after the third the user reads gpg's words; nothing is added.
    void addSubkey_data()
    {
        QTest::addColumn<QByteArray>("algorithm");
        QTest::addColumn<unsigned>("usage");
        QTest::addColumn<bool>("expires");
        QTest::addColumn<QString>("listed");  // algorithm number and usage letter
        QTest::addColumn<QString>("sqAlgorithm");
        QTest::addColumn<QString>("sqFlags");
        QTest::addColumn<bool>("rightPassphrase");

        const struct {
            const char *name;
            const char *algorithm;
            unsigned usage;
            bool expires;
            const char *listed, *sqAlgorithm, *sqFlags;
        } kinds[] = {
            {"RSA signing", "rsa2048", GPGME_CREATE_SIGN, false, "1:s", "RSA", "signing"},
            {"RSA encryption, expiring", "rsa2048", GPGME_CREATE_ENCR, true, "1:e", "RSA",
             "transport encryption, data-at-rest encryption"},
            {"ed25519 signing", "ed25519", GPGME_CREATE_SIGN, false, "22:s", "EdDSA", "signing"},
            {"ed25519 authentication", "ed25519", GPGME_CREATE_AUTH, false, "22:a", "EdDSA", "authentication"},
            {"cv25519 encryption", "cv25519", GPGME_CREATE_ENCR, false, "18:e", "ECDH",
             "transport encryption, data-at-rest encryption"},
        };
        for (const auto &kind : kinds) {
            QTest::newRow(kind.name) << QByteArray(kind.algorithm) << kind.usage << kind.expires
                                     << kind.listed << kind.sqAlgorithm << kind.sqFlags << true;
        }
        for (const auto &kind : {kinds[0], kinds[2], kinds[4]}) {
            QTest::newRow((QByteArray(kind.name) + ", wrong passphrase").constData())
                << QByteArray(kind.algorithm) << kind.usage << kind.expires << kind.listed
                << kind.sqAlgorithm << kind.sqFlags << false;
        }
    }

    void addSubkey()
    {
        QFETCH(QByteArray, algorithm);
        QFETCH(unsigned, usage);
        QFETCH(bool, expires);
        QFETCH(QString, listed);
        QFETCH(QString, sqAlgorithm);
        QFETCH(QString, sqFlags);
        QFETCH(bool, rightPassphrase);

        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        const QStringList subsBefore = listedSubkeys(dir, Fixtures::aliceFpr);
        GpgContext ctx;
        DialogAnswerer answers;
        if (rightPassphrase) {
            answers.enterText(Fixtures::alicePassphrase);
        } else {
            answers.enterText("wrong").enterText("wrong").enterText("wrong");
        }
        const QDateTime expiry(QDate(2031, 3, 15), QTime(12, 0), Qt::UTC);
        QString reason;
        const bool added = ctx.addSubkey(Fixtures::aliceFpr, algorithm, usage,
                                         expires ? expiry.toSecsSinceEpoch() : 0, &reason);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        const QStringList subs = listedSubkeys(dir, Fixtures::aliceFpr);
        if (!rightPassphrase) {
            QVERIFY(!added);
            QVERIFY2(reason.contains("Bad passphrase"), qPrintable(reason));
            QCOMPARE(countPasswordDialogs(answers), 3);
            QVERIFY(answers.seen().last().text.contains("Wrong password"));
            QCOMPARE(subs, subsBefore);
            return;
        }
        QVERIFY2(added, qPrintable(reason));
        QCOMPARE(subs.size(), subsBefore.size() + 1);
        const QStringList fields = subs.last().split(':');
        QCOMPARE(fields.value(0) + ":" + fields.value(1), listed);

        QByteArray publicKey;
        QStringList ids{Fixtures::aliceId};
        QVERIFY(ctx.exportKeys(&ids, &publicKey, ShownFailure()));
        TestAppDir::writeFile(dir.file("cert.asc"), publicKey);
        QByteArray errors;
        const QList<SqInspect::Part> parts = SqInspect::parts(dir.file("cert.asc"), &errors);
        QVERIFY2(parts.size() == 3, errors.constData());
        // sq orders subkeys its own way: find the new one by what it is.
        bool found = false;
        for (const SqInspect::Part &part : parts.mid(1))
            found |= part.algorithm == sqAlgorithm && part.flags == sqFlags
                     && (part.expires.startsWith("2031-03-15") == expires);
        QVERIFY2(found, qPrintable(sqAlgorithm + " / " + sqFlags));
    }

    // gpg cannot write the keyring: the user reads its words, and the key stays as it was.
    void changesOnAFullDisk_data()
    {
        QTest::addColumn<int>("operation");  // 0 add user id, 1 set primary, 2 add subkey
        QTest::newRow("add user id") << 0;
        QTest::newRow("set primary") << 1;
        QTest::newRow("add subkey") << 2;
    }

    void changesOnAFullDisk()
    {
        QFETCH(int, operation);
        TestAppDir dir;
        dir.importFixture("three.sec.asc");
        const QByteArray listing = keyListing(dir, Fixtures::threeFpr);
        GpgContext ctx;
        // The agent runs already, as it does after any use of a secret key.
        runProgram(dir.file("bin/gpgconf"), {"--homedir", dir.keydb(), "--launch", "gpg-agent"});
        QString reason;
        bool done = true;
        DialogAnswerer none;
        {
            FullDisk full(100);
            // The engine process and its gpg get the limit when they start: inside the scope.
            ctx.engineClient()->stop();
            if (operation == 0)
                done = ctx.addUserId(Fixtures::threeFpr, "New Uid <new@example.org>", false, &reason);
            else if (operation == 1)
                done = ctx.setPrimaryUserId(Fixtures::threeFpr, Fixtures::threeUid2, &reason);
            else
                done = ctx.addSubkey(Fixtures::threeFpr, "ed25519", GPGME_CREATE_SIGN, 0, &reason);
        }
        QVERIFY(!done);
        QVERIFY2(!reason.isEmpty(), "no reason");
        qInfo() << reason << none.titles();
        QCOMPARE(keyListing(dir, Fixtures::threeFpr), listing);
        QCOMPARE(none.seen().size(), 0);
    }

    // gpg asks for a passphrase even for a key without one: no question reaches the user, and
    // the new subkey is unprotected like the key.
    void addSubkeyToUnprotectedKey()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        DialogAnswerer none;
        QString reason;
        QVERIFY2(ctx.addSubkey(Fixtures::bobFpr, "cv25519", GPGME_CREATE_ENCR, 0, &reason), qPrintable(reason));
        QCOMPARE(none.seen().size(), 0);
        const QStringList subs = listedSubkeys(dir, Fixtures::bobFpr);
        QCOMPARE(subs.size(), 2);
        QVERIFY(subs.last().startsWith("18:e"));
        // The new subkey decrypts without a passphrase.
        TestAppDir::writeFile(dir.file("plain"), "for the new subkey\n");
        const QString subkey = QString::fromLatin1(ColonListing::records(dir, Fixtures::bobFpr, "sub").last().value(4));
        const QByteArray cipher = dir.gpg({"--armor", "--trust-model", "always", "--output", "-", "--encrypt",
                                           "--recipient", subkey + "!", dir.file("plain")});
        QVERIFY(cipher.startsWith("-----BEGIN PGP MESSAGE-----"));
        QByteArray plain;
        QVERIFY(ctx.decrypt(cipher, &plain, nullptr, ShownFailure()));
        QCOMPARE(plain, QByteArray("for the new subkey\n"));
        QCOMPARE(none.seen().size(), 0);
    }

    void addSubkeyWithPastExpiryRefused()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        QString reason;
        QVERIFY(!ctx.addSubkey(Fixtures::bobFpr, "rsa2048", GPGME_CREATE_SIGN, 1000, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(listedSubkeys(dir, Fixtures::bobFpr).size(), 1);
    }
};

QTEST_MAIN(TestUserIds)
#include "tst_userids.moc"
