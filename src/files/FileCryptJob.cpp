#include "files/FileCryptJob.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/Logging.h"
#include "base/StagedFile.h"
#include "files/FileContent.h"
#include "files/PipeLoop.h"
#include "gpg/GpgContext.h"
#include "engine/shared/EngineGpgme.h"
#include "engine/shared/GpgSignatureChecks.h"

namespace {

// Progress is reported after this many bytes, so that a large file sends about a thousand
// signals, not millions.
constexpr qint64 progressStep = 1024 * 1024;

// Written output is handed to the disk in steps of this size while gpg works, so that the
// commit's sync at the end finds little left to write.
constexpr qint64 writebackStep = 8 * 1024 * 1024;

using Crypto::Data;

struct Context {
    gpgme_ctx_t handle = nullptr;
    ~Context()
    {
        if (handle)
            gpgme_release(handle);
    }
};

struct Keys {
    std::vector<gpgme_key_t> handles;  // null-terminated once filled
    ~Keys()
    {
        for (gpgme_key_t key : handles)
            if (key)
                gpgme_key_unref(key);
    }
};

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The engine's ways of saying that the data is no whole OpenPGP message: cut short, changed
// on the way (the integrity check failed, a packet or the armour is broken), or none at all.
// A decryption that failed without a missing secret key, a wrong passphrase or a cancel.
bool isDamage(gpgme_error_t err)
{
    switch (gpg_err_code(err)) {
    case GPG_ERR_NO_DATA:
    case GPG_ERR_BAD_DATA:
    case GPG_ERR_DECRYPT_FAILED:
    case GPG_ERR_INV_PACKET:
    case GPG_ERR_UNKNOWN_PACKET:
    case GPG_ERR_TRUNCATED:
    case GPG_ERR_CHECKSUM:
    case GPG_ERR_BAD_MPI:
    case GPG_ERR_INV_ARMOR:
        return true;
    default:
        return false;
    }
}

// A key that cannot sign (expired, revoked, no signing subkey) is left out by the engine: a
// signature without it is not what was asked for. The reason for the first such key, or 0.
gpgme_error_t unusableSigner(gpgme_ctx_t ctx)
{
    gpgme_sign_result_t signedResult = gpgme_op_sign_result(ctx);
    if (!signedResult || !signedResult->invalid_signers)
        return 0;
    return signedResult->invalid_signers->reason ? signedResult->invalid_signers->reason
                                                 : gpgme_error(GPG_ERR_UNUSABLE_SECKEY);
}

}  // namespace

FileCryptJob::FileCryptJob(Direction direction, QString inputPath, QString outputPath, QStringList keyIds)
    : mDirection(direction),
      mInputPath(std::move(inputPath)),
      mOutputPath(std::move(outputPath)),
      mKeyIds(std::move(keyIds))
{
    // GPGME serves only the file jobs in this process (the engine process runs everything
    // else), so it takes its first look for GnuPG when the first job is made, not at start:
    // on the thread that makes it, before the job's own thread reads the environment.
    static const bool pointed = (Engine::pointLibraryAt(AppPaths::appDir() + "/bin"), true);
    Q_UNUSED(pointed);
}

// The output, unless committed, goes with the job: StagedFile removes what it wrote.
FileCryptJob::~FileCryptJob() = default;

void FileCryptJob::setInput(int fd, qint64 size)
{
    mInput = std::make_unique<QFile>();
    if (!mInput->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        ::close(fd);
    mInputSize = size;
}

int FileCryptJob::finishedOutput() const { return mDone && mOutput ? mOutput->handle() : -1; }

FileCryptJob::Result FileCryptJob::open()
{
    Result result;
    result.status = Status::Failed;

    QString reason;
    if (mInput) {
        // given by setInput()
    } else if (mInputPath.isEmpty()) {
        reason = tr("No file name given");
    } else if (QFileInfo(mInputPath).isDir()) {
        reason = systemReason(EISDIR);
    } else {
        mInput = std::make_unique<QFile>(mInputPath);
        if (mInput->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            mInputSize = mInput->size();
            mInputIsFile = QFileInfo(mInputPath).isFile();
        } else {
            reason = mInput->errorString();
        }
    }
    if (!reason.isEmpty()) {
        qCDebug(lcFiles) << tr("Couldn't open file: ") + mInputPath;
        mInput.reset();
        result.title = tr("File");
        result.text = tr("Cannot read file %1:\n%2.").arg(mInputPath, reason);
        return result;
    }

    if (mDirection == Direction::Decrypt) {
        QByteArray head;
        QString unused;
        if (FileContent::readHead(mInputPath, &head, &unused))
            mInputKind = FileContent::kindOf(head);
    }
    if (mDirection == Direction::Decrypt && mInputSize == 0 && QFileInfo(mInputPath).isFile()) {
        mInput.reset();
        result.title = tr("File");
        result.text = tr("The file %1 is empty; there is nothing to decrypt.").arg(mInputPath);
        return result;
    }

    if (mDirection == Direction::Encrypt) {
        // Read where it lies, without moving the input's position; a pipe has no head to look at.
        QByteArray head(16, '\0');
        const ssize_t n = ::pread(mInput->handle(), head.data(), size_t(head.size()), 0);
        head.truncate(n > 0 ? qsizetype(n) : 0);
        mCompressedInput = FileContent::isCompressed(head);
    }

    if (mDirection == Direction::Encrypt && mKeyIds.isEmpty() && !mSymmetric) {
        result.critical = true;
        result.title = tr("No Key Selected");
        result.text = tr("No Key Selected");
        return result;
    }
    if ((mDirection == Direction::Sign && mKeyIds.isEmpty())
        || (mDirection == Direction::Encrypt && mSigning && mSigners.isEmpty())) {
        result.critical = true;
        result.title = tr("Key Selection");
        result.text = tr("No Private Key Selected");
        return result;
    }

    if (mDirection == Direction::Verify) {
        // The signature is small: read whole, so that only the signed file streams.
        QFile signature(mOutputPath);
        if (mOutputPath.isEmpty())
            reason = tr("No file name given");
        else if (QFileInfo(mOutputPath).isDir())
            reason = systemReason(EISDIR);
        else if (!signature.open(QIODevice::ReadOnly))
            reason = signature.errorString();
        else if (signature.size() > maxSignatureSize)
            reason = tr("larger than %1 KiB, too large for a signature").arg(maxSignatureSize / 1024);
        else
            mSignature = signature.read(maxSignatureSize + 1);
        if (reason.isEmpty() && mSignature.isEmpty())
            reason = tr("The file is empty");
        if (!reason.isEmpty()) {
            mInput.reset();
            result.title = tr("File");
            result.text = tr("Cannot read file %1:\n%2.").arg(mOutputPath, reason);
            return result;
        }
        // A key or a message chosen as the signature would leave gpg with nothing to say.
        if (FileContent::kindOf(mSignature) != FileContent::Kind::Signature) {
            mInput.reset();
            result.critical = true;
            result.title = failureTitle();
            result.text = noSignatureText();
            return result;
        }
        result.status = Status::Done;
        return result;
    }

    if (mOutputPath.isEmpty()) {
        reason = tr("No file name given");
    } else {
        mOutput = std::make_unique<StagedFile>(mOutputPath, mDirection == Direction::Decrypt
                                                                ? StagedFile::Access::Private
                                                                : StagedFile::Access::Shared);
        if (!mOutput->open())
            reason = mOutput->errorString();
    }
    if (!reason.isEmpty()) {
        mOutput.reset();
        result.title = tr("File");
        result.text = tr("Cannot write file %1:\n%2.").arg(mOutputPath, reason);
        return result;
    }

    result.status = Status::Done;
    return result;
}

FileCryptJob::Result FileCryptJob::run()
{
    Result result;
    result.status = Status::Failed;
    if (!mInput || (!mOutput && mDirection != Direction::Verify))
        return result;

    // A gpg that dies must not take the program with it when GPGME writes to its pipe.
    std::signal(SIGPIPE, SIG_IGN);
    gpgme_check_version(nullptr);

    Context ctx;
    gpgme_error_t err = Crypto::GpgContext::checkErr(gpgme_new(&ctx.handle));
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_ctx_set_engine_info(
            ctx.handle, GPGME_PROTOCOL_OpenPGP, AppPaths::gpgPath().toLocal8Bit().constData(),
            AppPaths::keydbDir().toLocal8Bit().constData()));
    if (!err) {
        gpgme_set_armor(ctx.handle, mArmor ? 1 : 0);
        err = Crypto::GpgContext::checkErr(gpgme_set_pinentry_mode(ctx.handle, GPGME_PINENTRY_MODE_LOOPBACK));
        gpgme_set_passphrase_cb(ctx.handle, passphraseCb, this);
    }
    if (err) {
        result.error = err;
        result.critical = true;
        result.title = failureTitle();
        result.text = Crypto::GpgContext::gpgErrString(err);
        return result;
    }

    Keys keys;
    switch (mDirection) {
    case Direction::Encrypt:
        if (!lookupKeys(ctx.handle, mKeyIds, false, &keys.handles, &result))
            return result;
        keys.handles.push_back(nullptr);
        if (!mSigning) {
            err = encryptOnce(ctx.handle, keys.handles.data(), false);
            break;
        }
        if (!addSigners(ctx.handle, mSigners, &result, &err))
            return result;
        if (!err)
            err = withPassphraseTries([&] { return encryptOnce(ctx.handle, keys.handles.data(), true); });
        break;
    case Direction::Decrypt:
        err = withPassphraseTries([&] { return decryptOnce(ctx.handle, &result); });
        break;
    case Direction::Sign:
        if (!addSigners(ctx.handle, mKeyIds, &result, &err))
            return result;
        if (!err)
            err = withPassphraseTries([&] { return signOnce(ctx.handle); });
        break;
    case Direction::Verify:
        err = verifyOnce(ctx.handle, &result);
        break;
    }
    if (err && !mCancelled && result.text.isEmpty()) {
        result.critical = true;
        result.title = failureTitle();
        result.text = Crypto::GpgContext::gpgErrString(err);
    }

    result.error = err;
    if (mCancelled) {
        result = Result();
        result.status = Status::Cancelled;
    } else if (!err) {
        result.status = Status::Done;
        mDone = true;
        reportRead(0);
    } else if (isPassphraseCancel(err)) {
        result.title.clear();  // the user said no; nothing to tell
        result.text.clear();
    }
    if (!mDone && mOutput)
        ::ftruncate(mOutput->handle(), 0);  // nothing of a partial output stays on the disk
    return result;
}

QString FileCryptJob::noSignatureText() const { return tr("The file %1 holds no signature.").arg(mOutputPath); }

QString FileCryptJob::failureTitle() const
{
    switch (mDirection) {
    case Direction::Encrypt:
        return tr("Error encrypting:");
    case Direction::Decrypt:
        return tr("Error decrypting:");
    case Direction::Sign:
        return tr("Error signing:");
    case Direction::Verify:
        break;
    }
    return tr("Error verifying:");
}

bool FileCryptJob::lookupKeys(gpgme_ctx_t ctx, const QStringList &ids, bool secret, std::vector<gpgme_key_t> *keys,
                              Result *result)
{
    for (const QString &id : ids) {
        gpgme_key_t key = nullptr;
        if (!gpgme_op_keylist_start(ctx, id.toLatin1().constData(), secret ? 1 : 0)) {
            gpgme_op_keylist_next(ctx, &key);
            gpgme_op_keylist_end(ctx);
        }
        if (!key) {
            result->critical = true;
            result->title = tr("Key not found");
            result->text = tr("No key in the keyring matches the id %1.\n%2")
                               .arg(id, mDirection == Direction::Sign ? tr("Nothing was signed.")
                                                                      : tr("Nothing was encrypted."));
            return false;
        }
        keys->push_back(key);
    }
    return true;
}

bool FileCryptJob::addSigners(gpgme_ctx_t ctx, const QStringList &ids, Result *result, gpgme_error_t *err)
{
    Keys signers;
    if (!lookupKeys(ctx, ids, true, &signers.handles, result))
        return false;
    // The context holds its own reference to each.
    for (gpgme_key_t key : signers.handles)
        if (!*err)
            *err = Crypto::GpgContext::checkErr(gpgme_signers_add(ctx, key));
    return true;
}

gpgme_error_t FileCryptJob::withPassphraseTries(const std::function<gpgme_error_t()> &once)
{
    // With loopback pinentry, gpg fails the whole operation on a wrong passphrase instead of
    // asking again: run it again from the start, so that the next question says the last one
    // was wrong.
    constexpr int attempts = 3;
    gpgme_error_t err = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        mRetrying = attempt > 0;
        if (attempt > 0 && !rewind()) {
            err = gpgme_error_from_errno(errno);
            break;
        }
        err = once();
        if (gpg_err_code(err) != GPG_ERR_BAD_PASSPHRASE || mCancelled)
            break;
    }
    mRetrying = false;
    return err;
}

gpgme_error_t FileCryptJob::encryptOnce(gpgme_ctx_t ctx, gpgme_key_t *recipients, bool sign)
{
    PipeLoop loop(ctx, readInput, writeOutput, this, &mCancelled);
    spliceInputInto(&loop);
    Data in, out;
    gpgme_error_t err = loop.makeData(&in.handle, &out.handle);
    // For a passphrase alone GPGME takes no recipients at all, not an empty list. gpg reads its
    // input from a pipe and cannot look at it first: it would compress an archive, an image or a
    // video again, at the cost of the whole compression and for no gain.
    const auto flags = gpgme_encrypt_flags_t(GPGME_ENCRYPT_ALWAYS_TRUST | (mSymmetric ? GPGME_ENCRYPT_SYMMETRIC : 0)
                                             | (mCompressedInput ? GPGME_ENCRYPT_NO_COMPRESS : 0));
    if (!err)
        err = Crypto::GpgContext::checkErr(
            sign ? gpgme_op_encrypt_sign_start(ctx, recipients[0] ? recipients : nullptr, flags, in.handle, out.handle)
                 : gpgme_op_encrypt_start(ctx, recipients[0] ? recipients : nullptr, flags, in.handle, out.handle));
    if (!err)
        err = Crypto::GpgContext::checkErr(loop.run());
    if (!err && sign)
        err = unusableSigner(ctx);
    return err;
}

gpgme_error_t FileCryptJob::signOnce(gpgme_ctx_t ctx)
{
    PipeLoop loop(ctx, readInput, writeOutput, this, &mCancelled);
    spliceInputInto(&loop);
    Data in, out;
    gpgme_error_t err = loop.makeData(&in.handle, &out.handle);
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_op_sign_start(ctx, in.handle, out.handle, GPGME_SIG_MODE_DETACH));
    if (!err)
        err = Crypto::GpgContext::checkErr(loop.run());
    if (!err)
        err = unusableSigner(ctx);
    return err;
}

gpgme_error_t FileCryptJob::verifyOnce(gpgme_ctx_t ctx, Result *result)
{
    // The input streams in as the signed data; the signature comes from memory; nothing comes out.
    PipeLoop loop(ctx, readInput, writeOutput, this, &mCancelled);
    spliceInputInto(&loop);
    Data in, unused, signature;
    gpgme_error_t err = loop.makeData(&in.handle, &unused.handle);
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_data_new_from_mem(&signature.handle, mSignature.constData(),
                                                                  size_t(mSignature.size()), 0));
    const SignerUidReader signerUids(ctx);
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_op_verify_start(ctx, signature.handle, in.handle, nullptr));
    if (!err)
        err = loop.run();
    gpgme_verify_result_t verified = err ? nullptr : gpgme_op_verify_result(ctx);
    if (verified && verified->signatures) {
        result->verification = wholeMessageVerification(signerUids.checks(verified->signatures));
        // What a key fetched for a missing signer is checked against: the file, read where it lies.
        result->verification.signedData.append(
            SignedData{{}, mSignature, {}, QFileInfo(mInputPath).absoluteFilePath()});
        return 0;
    }
    Crypto::GpgContext::checkErr(err);
    if (!err || gpg_err_code(err) == GPG_ERR_NO_DATA || gpg_err_code(err) == GPG_ERR_BAD_DATA) {
        result->critical = true;
        result->title = failureTitle();
        result->text = noSignatureText();
        return err ? err : gpgme_error(GPG_ERR_NO_DATA);
    }
    return err;
}

gpgme_error_t FileCryptJob::decryptOnce(gpgme_ctx_t ctx, Result *result)
{
    PipeLoop loop(ctx, readInput, writeOutput, this, &mCancelled);
    spliceInputInto(&loop);
    Data in, out;
    gpgme_error_t err = loop.makeData(&in.handle, &out.handle);
    // GPGME's buffers of the plaintext are wiped when the data object goes.
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_data_set_flag(out.handle, "sensitive", "1"));
    // Decrypting with verification: an input that is only signed then gives its content and
    // signatures instead of a bare "No data".
    const SignerUidReader signerUids(ctx);
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_op_decrypt_verify_start(ctx, in.handle, out.handle));
    if (err)
        return err;
    err = loop.run();
    result->signedOnly = false;
    result->verification = Verification();
    gpgme_verify_result_t verified = gpgme_op_verify_result(ctx);
    // The engine's "No data" ends the operation before its output pipe's end: only a complete
    // output counts.
    if (gpg_err_code(err) == GPG_ERR_NO_DATA && verified && verified->signatures && loop.outputCut())
        err = gpgme_error(GPG_ERR_TRUNCATED);
    if (gpg_err_code(err) == GPG_ERR_NO_DATA && verified && verified->signatures) {
        result->signedOnly = true;
        result->verification = wholeMessageVerification(signerUids.checks(verified->signatures));
        result->verification.signedData.append(SignedData{{}, {}, {}, QFileInfo(mInputPath).absoluteFilePath()});
        return 0;
    }
    // Encrypted and signed: the signatures go with the plaintext.
    if (!err && verified && verified->signatures)
        result->verification = wholeMessageVerification(signerUids.checks(verified->signatures));
    Crypto::GpgContext::checkErr(err);
    gpgme_decrypt_result_t decrypted = gpgme_op_decrypt_result(ctx);
    if (!err && !(decrypted && decrypted->unsupported_algorithm))
        return 0;

    result->critical = true;
    result->richText = true;
    result->title = tr("Error decrypting:");
    const MissingSecretKeys missing = Engine::missingSecretKeys(err, decrypted, ctx);
    if (missing.named.isEmpty() && isDamage(err)) {
        // The engine's own words ("No data", "Bad data") tell a user nothing.
        result->richText = false;
        result->text = mInputKind != FileContent::Kind::Message
                           ? tr("The file %1 holds no encrypted message; nothing was decrypted.").arg(mInputPath)
                           : tr("The file %1 is damaged or was changed; nothing was decrypted.").arg(mInputPath);
    } else {
        result->text = Crypto::GpgContext::decryptErrorText(err, missing);
    }
    if (decrypted && decrypted->unsupported_algorithm) {
        // Nothing usable was written; the file is not to be kept.
        result->richText = false;
        result->title = tr("Unsupported algorithm");
        result->text = QString::fromUtf8(decrypted->unsupported_algorithm);
        if (!err)
            err = gpgme_error(GPG_ERR_UNSUPPORTED_ALGORITHM);
    }
    return err;
}

bool FileCryptJob::rewind()
{
    mRead = mReported = 0;
    mWritten = mWrittenBack = 0;
    emit progress(0, mInputSize);
    return ::lseek(mInput->handle(), 0, SEEK_SET) == 0 && ::ftruncate(mOutput->handle(), 0) == 0
           && ::lseek(mOutput->handle(), 0, SEEK_SET) == 0;
}

void FileCryptJob::reportRead(qint64 bytes)
{
    mRead += bytes;
    const bool atEnd = bytes == 0 || mRead == mInputSize;
    if (mRead != mReported && (mRead - mReported >= progressStep || atEnd)) {
        mReported = mRead;
        emit progress(mRead, mInputSize);
    }
}

// A plain file goes into gpg's pipe without passing through the job's memory.
void FileCryptJob::spliceInputInto(PipeLoop *loop)
{
    if (mInputIsFile)
        loop->spliceInputFrom(mInput->handle(), [](void *handle, size_t size) {
            static_cast<FileCryptJob *>(handle)->reportRead(qint64(size));
        });
}

ssize_t FileCryptJob::readInput(void *handle, void *buffer, size_t size)
{
    auto *job = static_cast<FileCryptJob *>(handle);
    if (job->mCancelled) {
        errno = ECANCELED;
        return -1;
    }
    ssize_t n;
    do
        n = ::read(job->mInput->handle(), buffer, size);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        job->reportRead(n);
    return n;
}

ssize_t FileCryptJob::writeOutput(void *handle, const void *buffer, size_t size)
{
    auto *job = static_cast<FileCryptJob *>(handle);
    if (job->mCancelled) {
        errno = ECANCELED;
        return -1;
    }
    const char *bytes = static_cast<const char *>(buffer);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(job->mOutput->handle(), bytes, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        bytes += n;
        left -= size_t(n);
    }
    job->mWritten += qint64(size);
    if (job->mWritten - job->mWrittenBack >= writebackStep)
        job->startWriteback();
    return ssize_t(size);
}

// Without this, the kernel keeps gigabytes of a large output in memory until the commit, whose
// sync then makes the user wait for all of it at the end. Started early, the writing to the disk
// overlaps gpg's work.
void FileCryptJob::startWriteback()
{
#ifdef Q_OS_LINUX
    ::sync_file_range(mOutput->handle(), mWrittenBack, mWritten - mWrittenBack, SYNC_FILE_RANGE_WRITE);
#endif
    mWrittenBack = mWritten;
}

gpgme_error_t FileCryptJob::passphraseCb(void *hook, const char *uidHint, const char *passphraseInfo,
                                         int prevWasBad, int fd)
{
    auto *job = static_cast<FileCryptJob *>(hook);
    if (!job->mPassphraseHandler || job->mCancelled) {
        gpgme_io_writen(fd, "\n", 1);
        return gpgme_error(GPG_ERR_CANCELED);
    }
    return job->mPassphraseHandler(uidHint, passphraseInfo, prevWasBad || job->mRetrying, fd);
}

bool FileCryptJob::commit(QString *error)
{
    if (!mDone || !mOutput) {
        *error = tr("The operation did not finish.");
        return false;
    }
    mInput.reset();
    const bool committed = mOutput->commit();
    if (!committed)
        *error = mOutput->errorString();
    mOutput.reset();
    mDone = false;
    return committed;
}

bool FileCryptJob::isPassphraseCancel(gpgme_error_t error)
{
    return gpg_err_code(error) == GPG_ERR_CANCELED;
}
