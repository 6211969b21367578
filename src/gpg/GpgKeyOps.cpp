// Key operations of the crypto context, all in the engine process: import, export, delete,
// generate, and the runs of the gpg executable.
#include <QDebug>

#include "base/DisplayText.h"
#include "engine/shared/KeyringOperations.h"
#include "gpg/GpgContext.h"

namespace Crypto {

GpgImportInformation GpgContext::importKey(QByteArray inBuffer)
{
    const Engine::ImportKeys::Reply reply = callEngine<Engine::ImportKeys>({inBuffer});
    GpgImportInformation info = reply.info;
    if (reply.lost) {
        info.error = reply.lostReason;
        emit keyDBChanged();
        return info;
    }
    const gpgme_error_t err = reply.error;
    checkErr(err);
    // A keyring that cannot be written (a full disk, a folder that is not writable) makes gpg
    // refuse the keys it read: that is not "no keys found".
    if (err) {
        info.error = gpgErrString(err);
    } else if (info.considered == 0 && !reply.noData && !inBuffer.isEmpty()
               && inBuffer.size() <= maxCheckedImportSize) {
        // Nothing was considered although the data was not empty: did it hold keys?
        const QByteArray &diagnostics = reply.diagnostics;
        const GpgRun shown = runGpg({"--with-colons", "--show-keys"}, inBuffer, nullptr);
        if (shown.output.contains("\npub:") || shown.output.startsWith("pub:")
            || shown.output.contains("\nsec:") || shown.output.startsWith("sec:"))
            info.error = diagnostics.isEmpty() ? tr("gpg could not write the keyring.")
                                               : QString::fromLocal8Bit(diagnostics).trimmed();
    }
    emit keyDBChanged();
    return info;
}

bool GpgContext::exportKeys(QStringList *uidList, QByteArray *outBuffer, OperationFailure *failure)
{
    outBuffer->clear();
    if (uidList->isEmpty())
        return fail(failure, "Export Keys Error", "No Keys Selected");
    Engine::ExportKeys::Reply reply = callEngine<Engine::ExportKeys>({*uidList});
    if (reply.lost)
        return fail(failure, tr("Error exporting:"), reply.lostReason);
    *outBuffer = std::move(reply.output);
    return true;
}

namespace {

// Clears the passphrase cache on every way out of an operation when it is not to be kept.
class AtExitForget
{
public:
    explicit AtExitForget(GpgContext *ctx) : mCtx(ctx) {}
    ~AtExitForget() { mCtx->clearPasswordCacheUnlessRemembered(); }

private:
    GpgContext *mCtx;
};

// What gpg's status lines (--status-fd 2) and messages on standard error say about a run.
struct GpgReport {
    bool badPassphrase = false;  // wrong or missing: asking (again) may help
    QString message;  // the lines meant for people
};

GpgReport readReport(const QByteArray &stdErr)
{
    GpgReport report;
    QStringList lines;
    for (const QByteArray &line : stdErr.split('\n')) {
        if (line.startsWith("[GNUPG:] ")) {
            const QList<QByteArray> fields = line.mid(9).split(' ');
            const gpg_err_code_t code = gpg_err_code(gpgme_error_t(fields.value(2).toULong()));
            if (fields.value(0) == "BAD_PASSPHRASE"
                || (fields.value(0) == "ERROR"
                    && (code == GPG_ERR_BAD_PASSPHRASE || code == GPG_ERR_NO_PASSPHRASE)))
                report.badPassphrase = true;
        } else if (!line.trimmed().isEmpty()) {
            lines << QString::fromLocal8Bit(line);
        }
    }
    report.message = lines.join('\n');
    return report;
}

}  // namespace

bool GpgContext::exportSecretKey(QString uid, QByteArray *outBuffer, QString *reason)
{
    outBuffer->clear();
    if (reason)
        reason->clear();
    AtExitForget forget(this);

    // The key cache knows whether there is a secret key: no engine run before the export
    // itself (which could hang on a broken agent with the GUI frozen).
    QString hint;
    GpgKey cached = getKeyById(uid);
    if (cached.id.isEmpty())
        cached = getKeyByFpr(uid);
    if (!cached.id.isEmpty()) {
        if (!cached.privkey)
            return false;
        hint = uid + " " + cached.name + (cached.email.isEmpty() ? QString() : " <" + cached.email + ">");
    } else {
        const GpgKeyDetails key = getKeyDetails(uid);
        if (!key.found || !key.secret)
            return false;
        if (const GpgUserIdDetails *first = key.firstUserId())
            hint = uid + " " + userIdText(first->uid);
    }
    GpgRun run;
    if (!exportSecretBlock(QStringList(), uid, hint, &run, reason))
        return false;

    QByteArray publicKey;
    QStringList ids{uid};
    exportKeys(&ids, &publicKey);
    outBuffer->reserve(run.output.size() + publicKey.size());
    outBuffer->append(run.output).append(publicKey);
    SecretBytes::zero(run.output.data(), std::size_t(run.output.size()));
    return true;
}

QByteArray GpgContext::exportSecretKeyFrom(const QStringList &homeArgs, const QString &id,
                                           const QString &userId)
{
    AtExitForget forget(this);
    GpgRun run;
    if (homeArgs.isEmpty() || !exportSecretBlock(homeArgs, id, id + " " + userId, &run, nullptr))
        return QByteArray();
    QByteArray block = run.output;
    block.detach();
    SecretBytes::zero(run.output.data(), std::size_t(run.output.size()));
    return block;
}

bool GpgContext::exportSecretBlock(const QStringList &homeArgs, const QString &uid,
                                   const QString &hint, GpgRun *run, QString *reason)
{
    static const QByteArray secretBegin = "-----BEGIN PGP PRIVATE KEY BLOCK-----";
    // Status lines on standard error tell a wrong passphrase from any other failure.
    const QStringList arguments{"--status-fd",     "2", "--pinentry-mode", "loopback",
                                "--passphrase-fd", "0", "--armor",         "--export-secret-key",
                                uid};

    // GnuPG 2 hands out a protected secret key only against its passphrase. An unprotected key
    // (or the cached passphrase) needs no question; otherwise the passphrase question asks, again
    // after gpg called it wrong, until the user cancels. Any other failure ends the export
    // with gpg's words: the user cannot fix it by typing again. The engine runs gpg; from the
    // second try on it asks for the passphrase itself, through the program's dialog, and hands
    // the answer to gpg.
    bool asked = false;
    bool exported = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt == 0) {
            *run = runGpg(arguments, QByteArray(), &mPassphrases.cached(), homeArgs);
        } else {
            Engine::RunGpg::Request request;
            request.arguments = arguments;
            request.homeArgs = homeArgs;
            request.ask = true;
            request.uidHint = hint;
            request.prevWasBad = asked;
            *run = runGpgInEngine(request);
            asked = true;
            if (run->cancelled)
                break;
        }
        if (run->lost) {
            if (reason)
                *reason = run->lostReason;
            else
                tellEngineLost(tr("Error exporting:"), Engine::ReplyBase{true, run->lostReason});
            break;
        }
        const GpgReport report = readReport(run->errors);
        exported = run->finished && run->exitCode == 0 && run->output.contains(secretBegin);
        if (exported)
            break;
        const bool nothingWritten = !run->output.contains(secretBegin);
        SecretBytes::zero(run->output.data(), std::size_t(run->output.size()));
        clearPasswordCache();
        if (run->finished && report.badPassphrase && nothingWritten)
            continue;
        if (reason) {
            if (run->timedOut)
                *reason = tr("gpg did not finish within %1 seconds.").arg(gpgRunTimeoutMs / 1000);
            else if (!run->started)
                *reason = tr("gpg could not be started.");
            else
                *reason = report.message.isEmpty() ? tr("gpg ended with exit code %1.").arg(run->exitCode)
                                                   : report.message;
        }
        break;
    }
    if (!exported) {
        SecretBytes::zero(run->output.data(), std::size_t(run->output.size()));
        return false;
    }
    return true;
}

void GpgContext::deleteKeys(QStringList *uidList)
{
    const Engine::DeleteKeys::Reply reply = callEngine<Engine::DeleteKeys>({*uidList});
    if (reply.lost)
        tellEngineLost(tr("Error deleting:"), reply);
    emit keyDBChanged();
}

bool GpgContext::generateKey(QString *params, QString *reason)
{
    // The passphrase does not travel in the block, where gpg would trim its blanks and read it
    // as Latin-1: it goes to the engine in a field of its own, as UTF-8, and answers the
    // engine's requests there without a question to the program. Without one the key is
    // generated unprotected, without any question.
    QString block = *params;
    SecretBytes passphrase;
    static const QString passphraseLine = QStringLiteral("\nPassphrase: ");
    const int line = block.indexOf(passphraseLine);
    if (line >= 0) {
        const int start = line + passphraseLine.size();
        int end = block.indexOf('\n', start);
        if (end < 0)
            end = block.size();
        passphrase.setUtf8(QStringView(block).mid(start, end - start));
        block.remove(line, end - line);
    }
    if (passphrase.isEmpty() && !block.contains("%no-protection")) {
        const int frameEnd = block.indexOf('\n');
        block.insert(frameEnd < 0 ? 0 : frameEnd + 1, "%no-protection\n");
    }
    // User ids arrive here as UTF-8 bytes in Latin-1 characters.
    Engine::GenerateKey::Request request;
    request.params = block.toLatin1();
    if (!passphrase.isEmpty())
        request.passphrase.emplace(passphrase);
    passphrase.wipe();
    const Engine::GenerateKey::Reply reply = callEngine<Engine::GenerateKey>(request);
    request.passphrase.reset();
    const gpgme_error_t err = reply.lost ? gpgme_error(GPG_ERR_GENERAL) : checkErr(reply.error);
    if (reason) {
        reason->clear();
        if (reply.lost) {
            *reason = reply.lostReason;
        } else if (err) {
            // GPGME's code alone ("Unknown system error") does not tell a full disk.
            const QByteArray diagnostics = reply.diagnostics.trimmed();
            *reason = diagnostics.isEmpty() ? gpgErrString(err) : QString::fromLocal8Bit(diagnostics);
        }
    } else if (reply.lost) {
        tellEngineLost(tr("Key generation failed"), reply);
    }
    emit keyDBChanged();
    return !err;
}

void GpgContext::executeGpgCommand(QStringList arguments, QByteArray *stdOut, QByteArray *stdErr,
                                   const QByteArray &stdIn)
{
    GpgRun run = runGpg(arguments, stdIn, nullptr);
    *stdOut = run.output;
    *stdErr = run.lost ? run.lostReason.toLocal8Bit() : run.errors;
}

void GpgContext::executeGpgCommandOn(const QStringList &homeArgs, const QStringList &arguments,
                                     QByteArray *stdOut, QByteArray *stdErr, int *exitCode)
{
    GpgRun run = runGpg(arguments, QByteArray(), nullptr, homeArgs);
    *stdOut = run.output;
    *stdErr = run.lost ? run.lostReason.toLocal8Bit() : run.errors;
    *exitCode = run.finished ? run.exitCode : -1;
}

GpgContext::GpgRun GpgContext::runGpg(const QStringList &arguments, const QByteArray &stdIn,
                                      const SecretBytes *passphrase, const QStringList &homeArgs)
{
    Engine::RunGpg::Request request;
    request.arguments = arguments;
    request.homeArgs = homeArgs;
    request.input = stdIn;
    if (passphrase)
        request.passphrase.emplace(*passphrase);
    return runGpgInEngine(request);
}

GpgContext::GpgRun GpgContext::runGpgInEngine(Engine::RunGpg::Request &request)
{
    request.timeoutMs = gpgRunTimeoutMs;
    return callEngine<Engine::RunGpg>(request);
}

}  // namespace Crypto
