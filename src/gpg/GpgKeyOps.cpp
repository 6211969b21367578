// Key operations of the crypto context: import, export, delete, generate, and the direct run
// of the gpg executable.
#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

#include "gpg/GpgContext.h"

namespace GpgME {

GpgImportInformation GpgContext::importKey(QByteArray inBuffer)
{
    GpgImportInformation info;
    gpgme_data_t dataIn = nullptr;
    gpgme_error_t err = checkErr(
        gpgme_data_new_from_mem(&dataIn, inBuffer.constData(), size_t(inBuffer.size()), 1));
    if (!err && mCtx) {
        err = gpgme_op_import(mCtx, dataIn);
        mLastError = err;
        gpgme_import_result_t result = gpgme_op_import_result(mCtx);
        if (result) {
            info.considered = result->considered;
            info.noUserId = result->no_user_id;
            info.imported = result->imported;
            info.importedRsa = result->imported_rsa;
            info.unchanged = result->unchanged;
            info.newUserIds = result->new_user_ids;
            info.newSubKeys = result->new_sub_keys;
            info.newSignatures = result->new_signatures;
            info.newRevocations = result->new_revocations;
            info.secretRead = result->secret_read;
            info.secretImported = result->secret_imported;
            info.secretUnchanged = result->secret_unchanged;
            info.notImported = result->not_imported;
            for (gpgme_import_status_t status = result->imports; status; status = status->next) {
                GpgImportedKey key;
                key.fpr = QString::fromLatin1(status->fpr);
                key.importStatus = int(status->status);
                info.importedKeys.append(key);
            }
        }
        checkErr(err);
    }
    emit keyDBChanged();
    if (dataIn)
        gpgme_data_release(dataIn);
    return info;
}

bool GpgContext::exportKeys(QStringList *uidList, QByteArray *outBuffer)
{
    outBuffer->clear();
    if (uidList->isEmpty()) {
        QMessageBox::critical(nullptr, "Export Keys Error", "No Keys Selected");
        return false;
    }
    if (!mCtx)
        return true;
    for (const QString &id : *uidList) {
        gpgme_data_t dataOut = nullptr;
        if (checkErr(gpgme_data_new(&dataOut)))
            continue;
        if (!checkErr(gpgme_op_export(mCtx, id.toLatin1().constData(), 0, dataOut)))
            checkErr(readToBuffer(dataOut, outBuffer));
        gpgme_data_release(dataOut);
    }
    return true;
}

bool GpgContext::exportSecretKey(QString uid, QByteArray *outBuffer)
{
    outBuffer->clear();
    static const QByteArray secretBegin = "-----BEGIN PGP PRIVATE KEY BLOCK-----";
    const QStringList arguments{"--pinentry-mode", "loopback", "--passphrase-fd", "0",
                                "--armor",         "--export-secret-key", uid};

    // GnuPG 2 hands out a protected secret key only against its passphrase. An unprotected key
    // (or the cached passphrase) needs no question; otherwise the passphrase dialog asks, again
    // after a wrong entry, until the user cancels.
    QString hint;
    {
        KeyRef key(getKeyDetails(uid));
        if (!key || !key->secret)
            return false;
        if (key->uids)
            hint = uid + " " + QString::fromUtf8(key->uids->uid);
    }
    QByteArray secret, errors;
    bool asked = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            if (!ensurePassphrase(hint, asked))
                break;
            asked = true;
        }
        executeGpgCommand(arguments, &secret, &errors, mPasswordCache + '\n');
        if (secret.contains(secretBegin))
            break;
        secret.clear();
        clearPasswordCache();
    }
    if (!rememberPassword())
        clearPasswordCache();
    if (!secret.contains(secretBegin)) {
        secret.fill('\0');
        return false;
    }

    QByteArray publicKey;
    QStringList ids{uid};
    exportKeys(&ids, &publicKey);
    *outBuffer = secret + publicKey;
    secret.fill('\0');
    return true;
}

void GpgContext::deleteKeys(QStringList *uidList)
{
    if (mCtx) {
        for (const QString &id : *uidList) {
            gpgme_key_t key = nullptr;
            if (!gpgme_op_keylist_start(mCtx, id.toLatin1().constData(), 0)) {
                gpgme_op_keylist_next(mCtx, &key);
                gpgme_op_keylist_end(mCtx);
            }
            if (!key)
                continue;
            checkErr(gpgme_op_delete_ext(mCtx, key, GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE));
            gpgme_key_unref(key);
        }
    }
    emit keyDBChanged();
}

void GpgContext::generateKey(QString *params)
{
    // Without a passphrase GnuPG 2 would ask for one; such a key is generated unprotected.
    QString block = *params;
    if (!block.contains(QLatin1String("\nPassphrase: ")) && !block.contains("%no-protection")) {
        const int frameEnd = block.indexOf('\n');
        block.insert(frameEnd < 0 ? 0 : frameEnd + 1, "%no-protection\n");
    }
    if (mCtx) {
        // The agent keeps no passphrase past the second it got it. When making the subkey takes
        // longer, gpg asks once more for the new primary key's passphrase, to sign the subkey;
        // the answer is the block's own passphrase, never a dialog (this runs on a worker).
        const QByteArray previousCache = mPasswordCache;
        static const QRegularExpression passphraseLine("(?:^|\n)Passphrase: ([^\n]*)");
        const QRegularExpressionMatch given = passphraseLine.match(block);
        if (given.hasMatch())
            mPasswordCache = given.captured(1).toLatin1();
        mLastError = checkErr(gpgme_op_genkey(mCtx, block.toLatin1().constData(), nullptr, nullptr));
        if (given.hasMatch()) {
            mPasswordCache.fill('\0');
            mPasswordCache = previousCache;
        }
    }
    emit keyDBChanged();
}

void GpgContext::executeGpgCommand(QStringList arguments, QByteArray *stdOut, QByteArray *stdErr,
                                   const QByteArray &stdIn)
{
    QString file;
    QString home;
    if (mCtx) {
        gpgme_engine_info_t engine = gpgme_ctx_get_engine_info(mCtx);
        if (engine) {
            file = QString::fromLocal8Bit(engine->file_name);
            home = QString::fromLocal8Bit(engine->home_dir);
        }
    }
    stdOut->clear();
    stdErr->clear();
    if (file.isEmpty())
        return;

    QStringList args{"--homedir", home, "--batch"};
    args << arguments;
    QProcess gpg;
    gpg.start(file, args);
    if (!gpg.waitForStarted())
        return;
    if (!stdIn.isEmpty())
        gpg.write(stdIn);
    gpg.closeWriteChannel();
    gpg.waitForFinished(30000);
    *stdOut = gpg.readAllStandardOutput();
    *stdErr = gpg.readAllStandardError();
}

}  // namespace GpgME
