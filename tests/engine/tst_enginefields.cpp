// The fields of the engine's operations as they cross the protocol: requests and replies come
// back as they were written, through the frames and pieces the other side reads; fields that
// are missing, of another type or bytes that do not hold their value are refused, never read as
// empty; a passphrase's bytes are wiped where the frame's fields hold them.
#include <QtTest>

#include "engine/shared/EngineFields.h"
#include "engine/shared/EngineProtocol.h"
#include "engine/shared/KeyEditOperations.h"
#include "engine/shared/KeyringOperations.h"
#include "engine/shared/MessageOperations.h"

namespace {

// VALUE's fields as the other side reads them: written into a request's frames (its bulk fields
// in pieces), cut by a frame reader and joined again.
template <typename T>
QVariantMap acrossTheWire(const T &value)
{
    // Bulk values come back separately in `pieces`, so both members have to be handed to
    // framesFor; the fields alone would lose them.
    const Engine::FieldWriter written = Engine::fieldsOf(value);
    Engine::FrameReader reader;
    // Replies are sent through here as Request frames too. The kind, the number 7 and the name
    // "op" do not matter to the callers, which look at the fields alone.
    for (const QByteArray &frame :
         Engine::framesFor(Engine::Frame{Engine::FrameKind::Request, 7, "op", written.fields}, written.pieces))
        reader.append(frame.constData(), frame.size());
    Engine::Frame frame;
    // When no whole frame comes out, the map returned holds none of the expected names, so
    // readFields refuses it and the calling test fails there instead of comparing default values.
    if (reader.next(&frame) != Engine::FrameReader::Result::Frame)
        return {{"not", "read"}};
    return frame.fields;
}

// Only the fingerprint and the status vary between calls, enough to tell the items of a list apart
// and to see that their order is kept.
SignatureCheck signature(const QString &fpr, unsigned status)
{
    SignatureCheck check;
    check.fpr = fpr;
    check.status = status;
    check.timestamp = 1700000000;
    check.validity = 4;
    check.signerUid = "alice@example.org";
    return check;
}

}  // namespace

// The tests come in two directions: values written by fieldsOf and read back by readFields, and
// maps built by hand to show what readFields accepts, refuses and wipes.
class TestEngineFields : public QObject
{
    Q_OBJECT

private slots:
    // Every kind of member: plain values, an optional passphrase, bulk bytes larger than a
    // piece, records and lists of them, a list that travels as its items.
    void requestsAndRepliesComeBack()
    {
        SecretBytes passphrase;
        // The ä takes two bytes in UTF-8, so the ten characters become eleven bytes. The
        // comparison below spells them out as \xc3\xa4 to check the encoding as well as the
        // transport.
        passphrase.setUtf8(QStringLiteral("pässphrase"));
        Engine::RunGpg::Request run;
        run.arguments = {"--list-keys", "ü"};
        run.homeArgs = {"--homedir", "/tmp/x"};
        run.timeoutMs = 30000;
        run.passphrase.emplace(passphrase);
        run.ask = true;
        run.uidHint = "0123 Alice";
        run.prevWasBad = true;
        // Three pieces' worth and five bytes more, so joining has to cope with several pieces and
        // with a last one that is not full.
        run.input = QByteArray(3 * Engine::pieceSize + 5, 'i');
        Engine::RunGpg::Request runRead;
        QString fault;
        QVERIFY2(Engine::readFields(acrossTheWire(run), &runRead, &fault), qPrintable(fault));
        QCOMPARE(runRead.arguments, run.arguments);
        QCOMPARE(runRead.homeArgs, run.homeArgs);
        QCOMPARE(runRead.timeoutMs, 30000);
        QVERIFY(runRead.passphrase);
        QCOMPARE(runRead.passphrase->bytes(), QByteArray("p\xc3\xa4ssphrase"));
        QVERIFY(runRead.ask && runRead.prevWasBad);
        QCOMPARE(runRead.uidHint, run.uidHint);
        QCOMPARE(runRead.input, run.input);

        // Without its passphrase, and with nothing in its bulk field.
        Engine::RunGpg::Request bare;
        // Reads into the same runRead on purpose: it still holds the passphrase and the input from
        // before, so the checks below pass only if reading clears what the new fields do not
        // carry.
        QVERIFY(Engine::readFields(acrossTheWire(bare), &runRead));
        QVERIFY(!runRead.passphrase);
        QVERIFY(runRead.input.isEmpty());

        Engine::Decrypt::Reply decrypted;
        decrypted.error = 11;
        decrypted.tooLarge = true;
        decrypted.unsupported = "IDEA";
        // The second key has an empty name, which has to come back as an entry of its own and not
        // be dropped.
        decrypted.missing.named = {{"0123456789ABCDEF", "Bob <bob@example.org>"}, {"FEDCBA9876543210", ""}};
        decrypted.missing.notListed = 3;
        // Different codes, 0 and 9, show that each status stays with its own fingerprint: item 1
        // must read back as "BBBB" with code 9.
        decrypted.signatures = {signature("AAAA", 0), signature("BBBB", 9)};
        decrypted.output = "plain";
        decrypted.signedMessage = "signed";
        Engine::Decrypt::Reply decryptedRead;
        QVERIFY(Engine::readFields(acrossTheWire(decrypted), &decryptedRead));
        QCOMPARE(decryptedRead.error, 11u);
        QVERIFY(decryptedRead.tooLarge);
        QCOMPARE(decryptedRead.unsupported, QString("IDEA"));
        QCOMPARE(decryptedRead.missing.named, decrypted.missing.named);
        QCOMPARE(decryptedRead.missing.notListed, 3);
        QCOMPARE(decryptedRead.signatures.size(), 2);
        QCOMPARE(decryptedRead.signatures.at(1).fpr, QString("BBBB"));
        QCOMPARE(decryptedRead.signatures.at(1).code(), 9);
        QCOMPARE(decryptedRead.signatures.at(0).signerUid, QString("alice@example.org"));
        QCOMPARE(decryptedRead.output, QByteArray("plain"));
        QCOMPARE(decryptedRead.signedMessage, QByteArray("signed"));

        Engine::ChangePassphrase::Reply changed;
        changed.words = "gpg: said so";
        // One part is primary and the other is not, so a flag that was lost or attached to the
        // wrong key would show. `locked` is left unset to check that an empty list comes back
        // empty.
        changed.parts = {{"0123456789ABCDEF", true}, {"FEDCBA9876543210", false}};
        changed.unchanged = {1};
        Engine::ChangePassphrase::Reply changedRead;
        QVERIFY(Engine::readFields(acrossTheWire(changed), &changedRead));
        QCOMPARE(changedRead.words, changed.words);
        QCOMPARE(changedRead.parts.size(), 2);
        QVERIFY(changedRead.parts.at(0).primary && !changedRead.parts.at(1).primary);
        QCOMPARE(changedRead.parts.at(1).keyId, QString("FEDCBA9876543210"));
        QVERIFY(changedRead.locked.isEmpty());
        QCOMPARE(changedRead.unchanged, QList<int>{1});

        // A listing travels as its keys one after the other, in as many pieces as it takes.
        Engine::ListKeys::Reply listed;
        // Twice keysPerPiece, so the keys cannot fit in one piece. Each key's values follow from
        // n: key 7 has id "7", a name of 400 times 'h', privkey true since 7 % 2 is 1, and expires
        // 7. Key 7 and the last key are checked below.
        for (int n = 0; n < 2 * Engine::keysPerPiece; ++n) {
            GpgKey key;
            key.id = QString::number(n);
            key.name = QString(400, QChar('a' + n % 26));
            key.privkey = n % 2;
            key.expires = n;
            listed.keys.append(key);
        }
        Engine::ListKeys::Reply listedRead;
        QVERIFY(Engine::readFields(acrossTheWire(listed), &listedRead));
        QCOMPARE(listedRead.keys.size(), listed.keys.size());
        QCOMPARE(listedRead.keys.last().id, listed.keys.last().id);
        QCOMPARE(listedRead.keys.last().name, listed.keys.last().name);
        QCOMPARE(listedRead.keys.at(7).privkey, true);
        QCOMPARE(listedRead.keys.at(7).expires, qint64(7));
    }

    // What the reader refuses, with the field it names; an optional field may be missing.
    void fieldsOfAnotherShape_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("fault");
        // The types matter as much as the names: `error` is 0u because the field is unsigned, and
        // the row with a plain 0 is refused. Every other row changes one entry of this map, so the
        // fault can only come from that entry.
        const QVariantMap good{{"error", 0u}, {"tooLarge", false}, {"unsupported", QString()},
                               {"missing", Records::bytesOf(MissingSecretKeys())},
                               {"signatures", Records::bytesOf(QList<SignatureCheck>())},
                               {"output", QByteArray("out")}, {"signedMessage", QByteArray()}};
        // Works on a copy, so the rows do not affect one another. An invalid QVariant() means
        // "take the field out"; any other value replaces it.
        const auto with = [&good](const QString &name, const QVariant &value) {
            QVariantMap fields = good;
            if (value.isValid())
                fields.insert(name, value);
            else
                fields.remove(name);
            return fields;
        };
        QTest::newRow("as declared") << good << QString();
        QTest::newRow("a number missing") << with("error", QVariant()) << "the field \"error\" is missing";
        // Bulk fields are required like the rest: an empty one must be present as an empty
        // QByteArray, as signedMessage is above, and leaving it out is a fault.
        QTest::newRow("a bulk field missing") << with("output", QVariant()) << "the field \"output\" is missing";
        QTest::newRow("a number as text") << with("error", QString("0")) << "the field \"error\" has another type";
        QTest::newRow("a signed number") << with("error", 0) << "the field \"error\" has another type";
        QTest::newRow("a flag as a number") << with("tooLarge", 1u) << "the field \"tooLarge\" has another type";
        QTest::newRow("text as bytes") << with("unsupported", QByteArray("IDEA"))
                                       << "the field \"unsupported\" has another type";
        QTest::newRow("a record as text") << with("missing", QString())
                                          << "the field \"missing\" has another type";
        // Two bytes are too few for the record. The type is right here, so the fault speaks of the
        // value and not of the type.
        QTest::newRow("a record cut short") << with("missing", Records::bytesOf(MissingSecretKeys()).left(2))
                                            << "the field \"missing\" does not hold its value";
        // A record has to use up its bytes exactly; a single byte left over is enough to refuse
        // it.
        QTest::newRow("a record with bytes after it")
            << with("missing", Records::bytesOf(MissingSecretKeys()) + "x")
            << "the field \"missing\" does not hold its value";
        // Holds nothing but a count, one above maxStreamedParts, with no items behind it.
        // QDataStream puts a list's count first, so this is how such a list would begin.
        QByteArray tooMany;
        {
            QDataStream out(&tooMany, QIODevice::WriteOnly);
            out << qint32(Records::maxStreamedParts + 1);
        }
        QTest::newRow("a list longer than any listing") << with("signatures", tooMany)
                                                        << "the field \"signatures\" does not hold its value";
    }

    void fieldsOfAnotherShape()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, fault);
        Engine::Decrypt::Reply reply;
        QString said;
        // The return value and the message have to agree: true with `said` left empty, or false
        // with the fault named. After a refusal the reply's contents are not looked at.
        QCOMPARE(Engine::readFields(fields, &reply, &said), fault.isEmpty());
        QCOMPARE(said, fault);
        if (fault.isEmpty())
            QCOMPARE(reply.output, QByteArray("out"));
    }

    void optionalFields()
    {
        Engine::PassphraseAnswer answer;
        // A missing passphrase is fine because the member is optional, and it reads as unset,
        // which is not the same as an empty passphrase.
        QVERIFY(Engine::readFields({{"cancel", true}}, &answer));
        QVERIFY(answer.cancel && !answer.passphrase);
        QVERIFY(Engine::readFields({{"cancel", false}, {"passphrase", QByteArray("secret")}}, &answer));
        QVERIFY(!answer.cancel && answer.passphrase);
        QCOMPARE(answer.passphrase->bytes(), QByteArray("secret"));
        QString fault;
        // Optional covers absence only. A passphrase that is present must be bytes; the same word
        // as a QString is refused.
        QVERIFY(!Engine::readFields({{"cancel", false}, {"passphrase", QString("secret")}}, &answer, &fault));
        QCOMPARE(fault, QString("the field \"passphrase\" has another type"));
        // `cancel` is not optional, so a passphrase alone does not make an answer.
        QVERIFY(!Engine::readFields({{"passphrase", QByteArray("secret")}}, &answer, &fault));
        QCOMPARE(fault, QString("the field \"cancel\" is missing"));
    }

    // The passphrase a request holds is wiped where its fields hold it, once the request goes,
    // and taking it out wipes the field at once.
    void passphrasesAreWiped()
    {
        SecretBytes passphrase;
        passphrase.setUtf8(QStringLiteral("wipe me"));
        // Declared outside the block so that the map outlives the request and can be examined
        // after the request is destroyed.
        QVariantMap fields;
        {
            Engine::GenerateKey::Request request;
            request.params = "Key-Type: eddsa";
            request.passphrase.emplace(passphrase);
            fields = Engine::fieldsOf(request).fields;
            QCOMPARE(fields.value("passphrase").toByteArray(), QByteArray("wipe me"));
        }
        // The field still has its length but its seven bytes are now zero. This works only while
        // the map refers to the request's own memory; a deep copy made in fieldsOf would still
        // read "wipe me" here.
        QCOMPARE(fields.value("passphrase").toByteArray(), QByteArray(7, '\0'));

        // Const, so nothing here makes the map detach from the bytes that it shares with the
        // passphrase read from it.
        const QVariantMap received{{"params", QByteArray("Key-Type: eddsa")},
                                   {"passphrase", QByteArray("taken out")}};
        Engine::GenerateKey::Request read;
        QVERIFY(Engine::readFields(received, &read));
        SecretBytes taken;
        // `read` is still alive at the check below, so the nine zero bytes come from moveTo itself
        // and not from a destructor.
        read.passphrase->moveTo(&taken);
        QCOMPARE(QByteArray(taken.data(), qsizetype(taken.size())), QByteArray("taken out"));
        QCOMPARE(received.value("passphrase").toByteArray(), QByteArray(9, '\0'));
    }

    // The replies of edits say what gpg said, and why a change is missing.
    void editReplies()
    {
        // One reply is used throughout and its members are set one after another without being
        // reset, so each step shows which of them wins. With nothing set, the caller's own text is
        // returned.
        Engine::EditReply reply;
        QCOMPARE(reply.failureText("not done"), QString("not done"));
        reply.error = gpgme_error(GPG_ERR_BAD_PASSPHRASE);
        QCOMPARE(reply.failureText("not done"), QString::fromUtf8(gpgme_strerror(reply.error)));
        // gpg's own words take precedence over the text for the error code, which is still set.
        reply.words = "gpg: key is locked";
        QCOMPARE(reply.said(), QString("gpg: key is locked"));
        QCOMPARE(reply.failureText("not done"), QString("gpg: key is locked"));
        // A cancellation gives an empty text even though `words` is still filled: the user's own
        // choice is not reported as a failure.
        reply.error = gpgme_error(GPG_ERR_CANCELED);
        QVERIFY(reply.cancelled());
        QCOMPARE(reply.failureText("not done"), QString());
        // A lost reply outranks everything before it, including the cancellation that is still
        // set, and gives its reason.
        reply.lost = true;
        reply.lostReason = "stopped";
        QCOMPARE(reply.failureText("not done"), QString("stopped"));
    }
};

// Runs with a QCoreApplication, as nothing tested here needs a widget or a display.
QTEST_GUILESS_MAIN(TestEngineFields)
#include "tst_enginefields.moc"
