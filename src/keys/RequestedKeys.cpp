/*
 * Filters a keyserver reply down to the requested keys by letting gpg import, list and export it
 * in a temporary home. selectRequestedKeys() first counts the packets and may refuse the reply
 * before any process starts. Its three runs go through runEngine() and share one home and one
 * deadline, and each needs what the one before left there. The listing is parsed by
 * keysOfColonListing(), and keyMatchesRequest() decides which fingerprints the export names. A
 * stop or failure on the way returns a result without key data.
 */
#include "keys/RequestedKeys.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "base/AppPaths.h"
#include "base/GpgColons.h"
#include "keys/OpenPgpPackets.h"

namespace {

// How often a waiting run looks at its deadline and the cancel flag.
constexpr int engineWaitSliceMs = 50;

// Undoes gpg's C-style escapes in colon listings ("\x3a" for ":").
QString unescapeColonField(const QByteArray &field) { return QString::fromUtf8(GpgColons::unescaped(field)); }

// Allows for an id pasted in groups or with a prefix: "0xae34 73d5" becomes "AE3473D5". Upper case
// matters because the listing's fingerprints are upper-cased too and compared exactly.
QString normalisedId(QString id)
{
    id = id.trimmed().remove(' ');
    if (id.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id.remove(0, 2);
    return id.toUpper();
}

// The outcome of one gpg process. When ran is false and neither stop flag is set, the process did
// not start or it crashed.
struct EngineRun {
    QByteArray out;
    bool ran = false;
    bool timedOut = false;
    bool cancelled = false;
};

EngineRun runEngine(const QString &home, const QStringList &args, const QByteArray &input,
                    const EngineRunLimits &limits, const QDeadlineTimer &deadline)
{
    EngineRun run;
    // Looked at before starting, so that a cancel or a deadline used up by an earlier run does not
    // launch another process.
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
    // Closing the channel gives gpg the end of its input; without it, an import reading standard
    // input would go on waiting.
    gpg.closeWriteChannel();
    // The wait feeds the input and collects the output; it is cut into slices so that a
    // deadline or a cancel ends the run promptly.
    while (!gpg.waitForFinished(engineWaitSliceMs)) {
        // waitForFinished() also returns false for a process that is no longer running, so without
        // this test the loop could go on until the deadline.
        if (gpg.state() == QProcess::NotRunning)
            break;
        run.cancelled = limits.cancel && limits.cancel->load();
        run.timedOut = deadline.hasExpired();
        if (run.cancelled || run.timedOut) {
            gpg.kill();
            // Waits for the killed process to be gone before the caller's temporary home is
            // removed.
            gpg.waitForFinished();
            return run;
        }
    }
    run.out = gpg.readAllStandardOutput();
    // A non-zero exit code still counts as ran; only a crash does not. What an import achieved is
    // judged by the listing that follows.
    run.ran = gpg.exitStatus() == QProcess::NormalExit;
    return run;
}

// Copies the stop reason of a run into the result; true when the run did not end by itself.
bool stopped(const EngineRun &run, RequestedKeys *result)
{
    result->timedOut = run.timedOut;
    result->cancelled = run.cancelled;
    return run.timedOut || run.cancelled;
}

}  // namespace

// Works as a small state machine, since an "fpr" record does not say whose it is: expecting
// remembers the record before it. After "pub" the fingerprint goes to the key, after "sub" to its
// subkey list.
QList<RequestedKeys::Key> keysOfColonListing(const QByteArray &listing)
{
    QList<RequestedKeys::Key> keys;
    enum { None, Primary, Sub, Secret } expecting = None;
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        const QByteArray &type = fields.first();
        if (type == "pub") {
            keys.append(RequestedKeys::Key());
            expecting = Primary;
        } else if (type == "sub" && expecting != Secret && !keys.isEmpty()) {
            expecting = Sub;
        } else if (type == "sec" || type == "ssb") {
            expecting = Secret;
        } else if (type == "fpr" && !keys.isEmpty()) {
            // Field 10 of a record, index 9 here, holds the fingerprint, and in "uid" records the
            // user id. value() gives an empty array when a line is too short.
            const QString fpr = QString::fromLatin1(fields.value(9)).toUpper();
            if (expecting == Primary)
                keys.last().fpr = fpr;
            else if (expecting == Sub)
                keys.last().subFprs.append(fpr);
            // One fingerprint is taken per record. Secret stays in force until the next "pub", so
            // a secret key's subkeys and user ids are not added to the public key listed before
            // it.
            if (expecting != Secret)
                expecting = None;
        } else if (type == "uid" && expecting != Secret && !keys.isEmpty()
                   && keys.last().uid.isEmpty()) {
            keys.last().uid = unescapeColonField(fields.value(9));
        }
    }
    return keys;
}

bool keyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId)
{
    const QString id = normalisedId(requestedId);
    // Key ids are the low 8 or 16 hex digits of a fingerprint; anything shorter names nothing.
    if (id.size() != 8 && id.size() != 16 && id.size() != 40)
        return false;
    // A key id is the tail of the fingerprint, so one suffix test serves all three lengths; with
    // 40 digits it amounts to equality for a 40-digit fingerprint.
    if (!key.fpr.isEmpty() && key.fpr.endsWith(id))
        return true;
    for (const QString &sub : key.subFprs)
        if (sub.endsWith(id))
            return true;
    return false;
}

RequestedKeys selectRequestedKeys(const QByteArray &reply, const QString &requestedId,
                                  const EngineRunLimits &limits)
{
    RequestedKeys result;
    const OpenPgpPacketCount counted = OpenPgpPackets::count(reply);
    result.primaryKeys = counted.primaryKeys;
    // The limit comes first because a count that was broken off says too little about the number
    // of keys.
    if (counted.overLimit)
        result.refusal = RequestedKeys::TooManyPackets;
    else if (counted.compressed)
        result.refusal = RequestedKeys::CompressedData;
    else if (counted.primaryKeys > RequestedKeys::maxPrimaryKeys)
        result.refusal = RequestedKeys::TooManyKeys;
    if (result.refusal != RequestedKeys::NotRefused)
        return result;

    // Short and private: gpg keeps sockets in its home, and the reply is nobody else's business.
    QTemporaryDir home(QDir::tempPath() + "/sealpad-fetch-XXXXXX");
    if (!home.isValid()) {
        result.engineError = home.errorString();
        return result;
    }
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Started once for all runs: if the import takes 50 of 60 seconds, listing and export have 10
    // left together.
    const QDeadlineTimer deadline(limits.timeoutMs);

    // Secret keys cannot be imported there (no agent may start); their public parts are.
    const EngineRun imported = runEngine(home.path(), {"--import"}, reply, limits, deadline);
    if (stopped(imported, &result))
        return result;
    const EngineRun listed =
        runEngine(home.path(), {"--with-colons", "--list-keys"}, QByteArray(), limits, deadline);
    if (stopped(listed, &result))
        return result;
    if (!imported.ran || !listed.ran) {
        result.engineError = QStringLiteral("gpg could not read the keyserver's reply");
        return result;
    }

    QStringList wanted;
    for (const RequestedKeys::Key &key : keysOfColonListing(listed.out)) {
        // A key without a fingerprint could not be named in the export, so it appears in neither
        // list.
        if (key.fpr.isEmpty())
            continue;
        if (keyMatchesRequest(key, requestedId)) {
            result.kept.append(key);
            wanted << key.fpr;
        } else {
            result.leftOut.append(key);
        }
    }
    // Needed before the export: with no names after it, "--export" would write out every key in
    // the home. The result then has empty keys, but leftOut tells what came instead.
    if (wanted.isEmpty())
        return result;

    const EngineRun exported = runEngine(home.path(), QStringList{"--armor", "--export"} + wanted,
                                         QByteArray(), limits, deadline);
    if (stopped(exported, &result) || !exported.ran) {
        if (!result.timedOut && !result.cancelled)
            result.engineError = QStringLiteral("gpg could not export the requested key");
        // kept describes the contents of keys, so it must not stay filled when there was no
        // export.
        result.kept.clear();
        result.leftOut.clear();
        return result;
    }
    result.keys = exported.out;
    return result;
}
