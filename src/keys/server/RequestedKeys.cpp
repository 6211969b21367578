#include "keys/server/RequestedKeys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "base/AppPaths.h"
#include "base/GpgColons.h"
#include "base/MailAddress.h"
#include "keys/server/OpenPgpPackets.h"

namespace {

// How often a waiting run looks at its deadline and the cancel flag.
constexpr int gpgWaitSliceMs = 50;

// Undoes gpg's C-style escapes in colon listings ("\x3a" for ":").
QString unescapeColonField(const QByteArray &field) { return QString::fromUtf8(GpgColons::unescaped(field)); }

struct GpgRun {
    QByteArray out;
    bool ran = false;
    bool timedOut = false;
    bool cancelled = false;
};

GpgRun runGpg(const QString &home, const QStringList &args, const QByteArray &input,
                    const GpgRunLimits &limits, const QDeadlineTimer &deadline)
{
    GpgRun run;
    run.cancelled = limits.cancel && limits.cancel->load();
    run.timedOut = deadline.hasExpired();
    if (run.cancelled || run.timedOut)
        return run;
    QProcess gpg;
    gpg.start(limits.gpgPath.isEmpty() ? AppPaths::gpgPath() : limits.gpgPath,
              QStringList{"--homedir", home, "--batch", "--no-tty", "--no-autostart",
                          "--trust-model", "always"}
                  + args);
    if (!gpg.waitForStarted())
        return run;
    gpg.write(input);
    gpg.closeWriteChannel();
    // The wait feeds the input and collects the output; it is cut into slices so that a
    // deadline or a cancel ends the run promptly.
    while (!gpg.waitForFinished(gpgWaitSliceMs)) {
        if (gpg.state() == QProcess::NotRunning)
            break;
        run.cancelled = limits.cancel && limits.cancel->load();
        run.timedOut = deadline.hasExpired();
        if (run.cancelled || run.timedOut) {
            gpg.kill();
            gpg.waitForFinished();
            return run;
        }
    }
    run.out = gpg.readAllStandardOutput();
    run.ran = gpg.exitStatus() == QProcess::NormalExit;
    return run;
}

// Copies the stop reason of a run into the result; true when the run did not end by itself,
// and then nothing is kept.
bool stopped(const GpgRun &run, RequestedKeys *result)
{
    result->timedOut = run.timedOut;
    result->cancelled = run.cancelled;
    if (!run.timedOut && !run.cancelled)
        return false;
    result->kept.clear();
    result->leftOut.clear();
    return true;
}

}  // namespace

QList<RequestedKeys::Key> keysOfColonListing(const QByteArray &listing)
{
    QList<RequestedKeys::Key> keys;
    enum { None, Primary, Sub, Secret } expecting = None;
    // The validity letters of what is no longer valid: revoked, expired, invalid, disabled.
    const auto unusable = [](const QByteArray &validity) {
        return validity == "r" || validity == "e" || validity == "i" || validity == "d";
    };
    bool keyUsable = false;
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        const QByteArray &type = fields.first();
        if (type == "pub") {
            keys.append(RequestedKeys::Key());
            keys.last().created = fields.value(5).toLongLong();
            keyUsable = !unusable(fields.value(1));
            expecting = Primary;
        } else if (type == "sub" && expecting != Secret && !keys.isEmpty()) {
            expecting = Sub;
        } else if (type == "sec" || type == "ssb") {
            expecting = Secret;
        } else if (type == "fpr" && !keys.isEmpty()) {
            const QString fpr = QString::fromLatin1(fields.value(9)).toUpper();
            if (expecting == Primary)
                keys.last().fpr = fpr;
            else if (expecting == Sub)
                keys.last().subFprs.append(fpr);
            if (expecting != Secret)
                expecting = None;
        } else if (type == "uid" && expecting != Secret && !keys.isEmpty()) {
            const QString uid = unescapeColonField(fields.value(9));
            if (keys.last().uid.isEmpty())
                keys.last().uid = uid;
            if (keyUsable && !unusable(fields.value(1)))
                keys.last().validUids.append(uid);
        }
    }
    return keys;
}

namespace {

// The id as a suffix of fingerprints: upper-case hex without "0x"; empty when it names nothing
// (key ids are the low 8 or 16 hex digits of a fingerprint; anything shorter names nothing).
QString requestSuffix(const QString &requestedId)
{
    const QString id = normalisedKeyId(requestedId);
    return id.size() == 8 || id.size() == 16 || id.size() == 40 ? id : QString();
}

// A home of its own under PARENT, as private as the parent.
QString makeHome(const QString &parent, const QString &name)
{
    const QString path = parent + QLatin1Char('/') + name;
    if (!QDir().mkdir(path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The status output of one check of SIGNED in HOME.
GpgRun verifyIn(const QString &home, const SignedData &signedData, const GpgRunLimits &limits,
                   const QDeadlineTimer &deadline)
{
    QStringList args{"--status-fd", "1", "--verify"};
    const QByteArray input = signedData.signature.isEmpty() ? signedData.message : signedData.data;
    if (!signedData.signature.isEmpty()) {
        QFile signature(home + QStringLiteral("/signature"));
        if (!signature.open(QIODevice::WriteOnly)
            || signature.write(signedData.signature) != signedData.signature.size())
            return GpgRun();
        args << signature.fileName();
    }
    // The bytes on standard input, or the file named.
    if (input.isEmpty() && !signedData.dataPath.isEmpty())
        args << signedData.dataPath;
    else
        args << QStringLiteral("-");
    return runGpg(home, args, input, limits, deadline);
}

}  // namespace

QString normalisedKeyId(const QString &id)
{
    QString normalised = id.trimmed().remove(' ');
    if (normalised.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        normalised.remove(0, 2);
    return normalised.toUpper();
}

bool keyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId)
{
    const QString id = requestSuffix(requestedId);
    return !id.isEmpty() && !key.fpr.isEmpty() && key.fpr.endsWith(id);
}

bool subkeyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId)
{
    const QString id = requestSuffix(requestedId);
    if (id.isEmpty())
        return false;
    for (const QString &sub : key.subFprs)
        if (sub.endsWith(id))
            return true;
    return false;
}

bool keyHasValidAddress(const RequestedKeys::Key &key, const QString &address)
{
    const MailAddress wanted = MailAddress::parse(address);
    if (wanted.isNull())
        return false;
    for (const QString &uid : key.validUids)
        if (MailAddress::ofMailbox(uid) == wanted)
            return true;
    return false;
}

bool validSignatureBy(const QByteArray &status, const QString &requestedId, const QString &primaryFpr)
{
    // "[GNUPG:] VALIDSIG <signing key fpr> <date> <time> <expiry> <version> <reserved>
    //  <pubkey algo> <hash algo> <class> <primary key fpr>"
    const QString id = requestSuffix(requestedId);
    if (id.isEmpty() || primaryFpr.isEmpty())
        return false;
    for (const QByteArray &line : status.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() < 12 || fields.at(0) != "[GNUPG:]" || fields.at(1) != "VALIDSIG")
            continue;
        const QString signing = QString::fromLatin1(fields.at(2)).toUpper();
        const QString primary = QString::fromLatin1(fields.at(11)).toUpper();
        if (signing.endsWith(id) && primary == primaryFpr.toUpper())
            return true;
    }
    return false;
}

RequestedKeys selectRequestedKeys(const QByteArray &reply, const KeyRequest &request,
                                  const GpgRunLimits &limits, const QList<SignedData> &signedData)
{
    RequestedKeys result;
    const QString &requestedId = request.keyId;
    const OpenPgpPacketCount counted = OpenPgpPackets::count(reply);
    result.primaryKeys = counted.primaryKeys;
    if (counted.overLimit)
        result.refusal = RequestedKeys::TooManyPackets;
    else if (counted.compressed)
        result.refusal = RequestedKeys::CompressedData;
    else if (counted.primaryKeys > RequestedKeys::maxPrimaryKeys)
        result.refusal = RequestedKeys::TooManyKeys;
    if (result.refusal != RequestedKeys::NotRefused)
        return result;

    // Short and private: gpg keeps sockets in its home, and the reply is nobody else's business.
    QTemporaryDir tempDir(QDir::tempPath() + "/sealpad-fetch-XXXXXX");
    if (!tempDir.isValid()) {
        result.gpgError = tempDir.errorString();
        return result;
    }
    QFile::setPermissions(tempDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString home = makeHome(tempDir.path(), QStringLiteral("reply"));
    if (home.isEmpty()) {
        result.gpgError = QStringLiteral("no private folder for gpg in %1").arg(tempDir.path());
        return result;
    }
    const QDeadlineTimer deadline(limits.timeoutMs);

    // Secret keys cannot be imported there (no agent may start); their public parts are.
    const GpgRun imported = runGpg(home, {"--import"}, reply, limits, deadline);
    if (stopped(imported, &result))
        return result;
    const GpgRun listed = runGpg(home, {"--with-colons", "--list-keys"}, QByteArray(), limits, deadline);
    if (stopped(listed, &result))
        return result;
    // Every key of the home, one block per primary key, to pick the kept ones from.
    const GpgRun exported = runGpg(home, {"--export"}, QByteArray(), limits, deadline);
    if (stopped(exported, &result))
        return result;
    if (!imported.ran || !listed.ran || !exported.ran) {
        result.gpgError = QStringLiteral("gpg could not read the keyserver's reply");
        return result;
    }
    QHash<QString, QByteArray> blocks;
    for (const OpenPgpKeyBlock &block : OpenPgpPackets::keyBlocks(exported.out))
        if (!block.fpr.isEmpty())
            blocks.insert(block.fpr, block.data);

    const QList<SignedData> checked = signedData.mid(0, SignedData::maxChecked);
    QByteArray keptBlocks;
    int subkeyHomes = 0;
    const bool byId = !requestedId.isEmpty();
    const bool byAddress = !request.address.isEmpty();
    for (const RequestedKeys::Key &key : keysOfColonListing(listed.out)) {
        if (key.fpr.isEmpty())
            continue;
        // The address first: it needs no run of gpg.
        const bool addressMatches = !byAddress || keyHasValidAddress(key, request.address);
        bool keep = addressMatches && (byId ? keyMatchesRequest(key, requestedId) : byAddress);
        if (!keep && addressMatches && byId && !checked.isEmpty() && blocks.contains(key.fpr)
            && subkeyMatchesRequest(key, requestedId)) {
            // The key alone, so that no other key of the reply answers for it.
            const QString own = makeHome(tempDir.path(), QStringLiteral("key%1").arg(++subkeyHomes));
            const GpgRun alone =
                own.isEmpty() ? GpgRun() : runGpg(own, {"--import"}, blocks.value(key.fpr), limits, deadline);
            if (stopped(alone, &result))
                return result;
            for (const SignedData &data : checked) {
                if (!alone.ran)
                    break;
                const GpgRun verified = verifyIn(own, data, limits, deadline);
                if (stopped(verified, &result))
                    return result;
                if (validSignatureBy(verified.out, requestedId, key.fpr)) {
                    keep = true;
                    break;
                }
            }
        }
        if (keep && blocks.contains(key.fpr)) {
            result.kept.append(key);
            keptBlocks += blocks.value(key.fpr);
        } else {
            result.leftOut.append(key);
        }
    }
    if (result.kept.isEmpty())
        return result;

    // Armoured by gpg, from a home that holds the kept keys and nothing else; for an
    // address, with none of their user ids but those of the address.
    const QString out = makeHome(tempDir.path(), QStringLiteral("kept"));
    QStringList importArgs{"--import"};
    if (byAddress)
        importArgs = QStringList{"--import-filter",
                                 "keep-uid=mbox = " + MailAddress::parse(request.address).text()}
                     + importArgs;
    const GpgRun keptImported =
        out.isEmpty() ? GpgRun() : runGpg(out, importArgs, keptBlocks, limits, deadline);
    if (stopped(keptImported, &result))
        return result;
    const GpgRun armoured = keptImported.ran
                                   ? runGpg(out, {"--armor", "--export"}, QByteArray(), limits, deadline)
                                   : GpgRun();
    if (stopped(armoured, &result))
        return result;
    const GpgRun binary =
        armoured.ran ? runGpg(out, {"--export"}, QByteArray(), limits, deadline) : GpgRun();
    if (stopped(binary, &result))
        return result;
    if (!armoured.ran || armoured.out.isEmpty() || !binary.ran) {
        result.gpgError = QStringLiteral("gpg could not export the requested key");
        result.kept.clear();
        result.leftOut.clear();
        return result;
    }
    result.keys = armoured.out;
    QHash<QString, QByteArray> passedOn;
    for (const OpenPgpKeyBlock &block : OpenPgpPackets::keyBlocks(binary.out))
        passedOn.insert(block.fpr, block.data);
    for (RequestedKeys::Key &key : result.kept)
        key.data = passedOn.value(key.fpr);
    return result;
}
