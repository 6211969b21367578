// A key as plain values: copied from the engine's listing field by field, and the same after a
// trip through a data stream, on keys the real engine lists.
#include <QtTest>

#include <algorithm>
#include <memory>

#include <gpgme.h>

#include "Fixtures.h"
#include "base/AppPaths.h"
#include "engine/shared/EngineGpgme.h"
#include "gpg/GpgContext.h"
#include "records/GpgKeyDetails.h"
#include "TestAppDir.h"
#include "TrickyUserId.h"

using Crypto::GpgContext;

namespace {

QString latin1(const char *text)
{
    return text ? QString::fromLatin1(text) : QString();
}

// Every field of `details` as GPGME's record of the same listing has it; empty when all agree,
// else the first that differs.
QString differenceFrom(const GpgKeyDetails &details, gpgme_key_t key)
{
    if (!details.found || details.fpr != latin1(key->fpr) || details.secret != bool(key->secret)
        || details.revoked != bool(key->revoked) || details.expired != bool(key->expired)
        || details.disabled != bool(key->disabled) || details.invalid != bool(key->invalid)
        || details.canEncrypt != bool(key->can_encrypt) || details.canSign != bool(key->can_sign)
        || details.canCertify != bool(key->can_certify) || details.canAuthenticate != bool(key->can_authenticate)
        || details.ownerTrust != int(key->owner_trust))
        return "key";
    int i = 0;
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next, ++i) {
        if (i >= details.subkeys.size())
            return "subkey count";
        const GpgSubkeyDetails &s = details.subkeys.at(i);
        if (s.keyId != latin1(sub->keyid) || s.fpr != latin1(sub->fpr) || s.pubkeyAlgo != int(sub->pubkey_algo)
            || s.algorithm != latin1(gpgme_pubkey_algo_name(sub->pubkey_algo)) || s.length != sub->length
            || s.curve != latin1(sub->curve) || s.created != qint64(sub->timestamp)
            || s.expires != qint64(sub->expires) || s.revoked != bool(sub->revoked)
            || s.expired != bool(sub->expired) || s.disabled != bool(sub->disabled)
            || s.invalid != bool(sub->invalid) || s.canEncrypt != bool(sub->can_encrypt)
            || s.canSign != bool(sub->can_sign) || s.canCertify != bool(sub->can_certify)
            || s.canAuthenticate != bool(sub->can_authenticate) || s.secret != bool(sub->secret)
            || s.isCardKey != bool(sub->is_cardkey))
            return "subkey " + QString::number(i);
    }
    if (i != details.subkeys.size())
        return "subkey count";
    i = 0;
    for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next, ++i) {
        if (i >= details.uids.size())
            return "user id count";
        const GpgUserIdDetails &u = details.uids.at(i);
        if (u.uid != QByteArray(uid->uid) || u.name != QString::fromUtf8(uid->name)
            || u.email != QString::fromUtf8(uid->email) || u.comment != QString::fromUtf8(uid->comment)
            || u.validity != int(uid->validity) || u.revoked != bool(uid->revoked) || u.invalid != bool(uid->invalid))
            return "user id " + QString::number(i);
    }
    if (i != details.uids.size())
        return "user id count";
    return QString();
}

// GPGME's own record of the key FPR (the secret listing with SECRET), listed on a context of
// the test's, apart from the engine process; null when the keyring has no such key.
struct KeyUnref {
    void operator()(gpgme_key_t key) const
    {
        if (key)
            gpgme_key_unref(key);
    }
};
using KeyRef = std::unique_ptr<_gpgme_key, KeyUnref>;

KeyRef gpgmeListing(const QString &fpr, bool secret)
{
    gpgme_ctx_t ctx = Engine::newContext(AppPaths::gpgPath(), AppPaths::keydbDir(), nullptr, nullptr);
    if (!ctx)
        return KeyRef();
    gpgme_key_t key = nullptr;
    if (!gpgme_op_keylist_start(ctx, fpr.toLatin1().constData(), secret ? 1 : 0)) {
        if (gpgme_op_keylist_next(ctx, &key))
            key = nullptr;
        gpgme_op_keylist_end(ctx);
    }
    gpgme_release(ctx);
    return KeyRef(key);
}

QByteArray written(const GpgKeyDetails &details)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << details;
    return bytes;
}

GpgKeyDetails readBack(const QByteArray &bytes, QDataStream::Status *status = nullptr)
{
    QDataStream in(bytes);
    GpgKeyDetails details;
    details.found = true;  // reading replaces whatever was there
    in >> details;
    if (status)
        *status = in.status();
    return details;
}

}  // namespace

class TestGpgKeyDetails : public QObject
{
    Q_OBJECT

private slots:
    // Each fixture as GPGME lists it, public and secret, copied and then streamed: every field
    // is GPGME's, and the key read back writes the same bytes and matches the listing too.
    void copiedAndStreamed_data()
    {
        QTest::addColumn<QString>("fixture");  // empty: an ed25519 key with a crafted user id
        QTest::addColumn<QString>("fpr");
        QTest::addColumn<int>("subkeys");
        QTest::addColumn<int>("uids");
        QTest::addColumn<QString>("algorithm");  // of the primary key
        QTest::addColumn<bool>("secret");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("revoked");
        QTest::newRow("alice secret") << "alice.sec.asc" << Fixtures::aliceFpr << 2 << 1 << "RSA" << true << false
                                      << false;
        QTest::newRow("three user ids") << "three.sec.asc" << Fixtures::threeFpr << 2 << 3 << "RSA" << true << false
                                        << false;
        QTest::newRow("dsa elgamal") << "dsa.pub.asc" << Fixtures::dsaFpr << 2 << 1 << "DSA" << false << false << false;
        QTest::newRow("expired") << "expired.pub.asc" << Fixtures::expiredFpr << 2 << 1 << "RSA" << false << true
                                 << false;
        QTest::newRow("revoked") << "revoked.pub.asc" << Fixtures::revokedFpr << 2 << 1 << "RSA" << false << false
                                 << true;
        QTest::newRow("subkey expiry") << "subexp.pub.asc" << Fixtures::subexpFpr << 2 << 1 << "RSA" << false
                                       << false << false;
        QTest::newRow("ed25519 crafted") << QString() << QString() << 1 << 2 << "EdDSA" << true << false << false;
    }

    void copiedAndStreamed()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, fpr);
        QFETCH(int, subkeys);
        QFETCH(int, uids);
        QFETCH(QString, algorithm);
        QFETCH(bool, secret);
        QFETCH(bool, expired);
        QFETCH(bool, revoked);
        TestAppDir dir;
        QString id;
        if (fixture.isEmpty()) {
            id = TrickyUserId::generate(dir, true);
            QVERIFY(!id.isEmpty());
        } else {
            dir.importFixture(fixture);
            id = fpr.right(16);
        }
        GpgContext ctx;
        const GpgKeyDetails details = ctx.getKeyDetails(id);
        QVERIFY(details.found && !details.isNull());
        if (!fpr.isEmpty())
            QCOMPARE(details.fpr, fpr);
        QCOMPARE(details.keyId(), id);
        QCOMPARE(details.subkeys.size(), subkeys);
        QCOMPARE(details.uids.size(), uids);
        QCOMPARE(details.primary()->algorithm, algorithm);
        QCOMPARE(details.secret, secret);
        QCOMPARE(details.expired, expired);
        QCOMPARE(details.revoked, revoked);
        if (fixture == "expired.pub.asc") {
            QCOMPARE(details.primary()->created, Fixtures::expiredCreated);
            QCOMPARE(details.primary()->expires, Fixtures::expiredExpires);
        }
        if (fixture == "subexp.pub.asc")
            QCOMPARE(details.subkeys.at(1).expires, Fixtures::subexpSubExpires);
        if (fixture == "three.sec.asc")
            QCOMPARE(details.uids.at(2).uid, QByteArray(Fixtures::threeUid3));
        if (fixture.isEmpty()) {
            // The bytes of the user id as gpg stored them, controls and marks and all. Which of
            // the two gpg lists first depends on the seconds of their self-signatures.
            const QByteArray wanted = TrickyUserId::userId().toUtf8();
            const auto crafted = std::find_if(details.uids.begin(), details.uids.end(),
                                              [&](const GpgUserIdDetails &uid) { return uid.uid == wanted; });
            QVERIFY(crafted != details.uids.end());
            QCOMPARE(crafted->name, TrickyUserId::name());
            QCOMPARE(crafted->comment, TrickyUserId::comment());
            QCOMPARE(crafted->email, TrickyUserId::email());
            QCOMPARE(details.primary()->curve, QString("ed25519"));
        }

        // The same listing as GPGME's record, the secret one where there is a secret key and
        // the public one.
        for (const bool secretListing : {true, false}) {
            const KeyRef key = gpgmeListing(details.fpr, secretListing);
            QCOMPARE(bool(key), secret || !secretListing);
            const GpgKeyDetails listed = ctx.relistKeyDetails(details.fpr, secretListing);
            if (!key) {
                QVERIFY(listed.isNull());
                continue;
            }
            QCOMPARE(differenceFrom(listed, key.get()), QString());
            const GpgKeyDetails copy = Engine::keyDetailsOf(key.get());
            QCOMPARE(differenceFrom(copy, key.get()), QString());
            QDataStream::Status status = QDataStream::Ok;
            const QByteArray bytes = written(copy);
            const GpgKeyDetails read = readBack(bytes, &status);
            QCOMPARE(status, QDataStream::Ok);
            QCOMPARE(differenceFrom(read, key.get()), QString());
            QCOMPARE(written(read), bytes);
        }
    }

    // An id the keyring does not know gives a null key, and so does GPGME's null record; a null
    // key travels as one.
    void unknownKey()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        QVERIFY(ctx.getKeyDetails("0123456789ABCDEF").isNull());
        QVERIFY(ctx.relistKeyDetails(Fixtures::aliceFpr).isNull());
        QVERIFY(Engine::keyDetailsOf(nullptr).isNull());
        QDataStream::Status status = QDataStream::ReadPastEnd;
        const GpgKeyDetails read = readBack(written(GpgKeyDetails()), &status);
        QCOMPARE(status, QDataStream::Ok);
        QVERIFY(read.isNull() && read.subkeys.isEmpty() && read.uids.isEmpty() && read.fpr.isEmpty());
        // A subkey's id names its key.
        QCOMPARE(ctx.getKeyDetails(Fixtures::bobSubId).fpr, QString(Fixtures::bobFpr));
    }

    // A stream cut short, or one counting more parts than any listing writes, gives a null key
    // and says what went wrong, without reading on.
    void damagedStream()
    {
        TestAppDir dir;
        dir.importFixture("three.pub.asc");
        GpgContext ctx;
        const QByteArray bytes = written(ctx.getKeyDetails(Fixtures::threeId));
        QDataStream::Status status = QDataStream::Ok;
        QVERIFY(readBack(bytes.left(bytes.size() - 3), &status).isNull());
        QCOMPARE(status, QDataStream::ReadPastEnd);

        QByteArray huge;
        QDataStream out(&huge, QIODevice::WriteOnly);
        out << true << QString(Fixtures::threeFpr) << quint32(0) << qint32(0)
            << qint32(GpgKeyDetails::maxStreamedParts + 1);
        QVERIFY(readBack(huge, &status).isNull());
        QCOMPARE(status, QDataStream::ReadCorruptData);
    }
};

QTEST_GUILESS_MAIN(TestGpgKeyDetails)
#include "tst_gpgkeydetails.moc"
