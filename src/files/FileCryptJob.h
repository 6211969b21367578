#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "files/FileContent.h"
#include "verify/VerifyVerdict.h"

class QFile;
class StagedFile;

// One encryption, decryption or detached signature of a file into another, or the check of a
// file against its detached signature, streamed: the input goes to gpg and the output comes
// back in pieces (through a PipeLoop), so memory stays small whatever the size.
//
// The output goes to a temporary file in the target's folder (a StagedFile: unnamed where the
// system allows it), and replaces the target only on commit(). A failure, a cancel or a job
// destroyed without commit() leaves the target as it was and no temporary file: a decryption
// that fails half way (tampered or truncated data) keeps none of the plaintext gpg had already
// written. Decrypted output is the owner's alone (mode 0600) from the start; encrypted output
// gets the mode of the file it replaces, or that of a new file.
//
// Decrypting an input that is signed but not encrypted (clear-signed, or signed in binary or
// armour) verifies it: the signed content is the output, and the result carries the signatures.
// The engine ends such a decryption with an error of its own ("No data"); it counts as done only
// when gpg's output reached the job to its end, and fails as cut short otherwise. Decrypting
// an input that is encrypted and signed carries the signatures too.
//
// Encryption and signing write ASCII armour or binary OpenPGP packets, as gpg writes them
// (setArmor). An encryption may be signed as well (setSigners). Signing writes a detached
// signature of the input, made with the given secret keys (one signature each), into the
// output. Verifying reads the second path as the detached signature (armoured or binary, at
// most maxSignatureSize bytes, read whole) and streams the input past it: nothing is written,
// and the result carries the signatures, good or bad; a signature file that is no signature by
// its content (FileContent), or in which gpg finds none, fails.
//
// A decryption that fails because the input is no whole message (cut short, changed, or no
// OpenPGP at all) says so in words that name the file, not in the engine's ("No data").
//
// Use: open() on the GUI thread, run() on a worker thread (it builds a GPGME context of its own,
// on the same engine and keyring as the program's context; a GPGME context is never shared
// between threads), then commit() or destroy the job on the GUI thread. cancel() may be called
// from any thread while run() works; gpg is stopped at its next read or write.
class FileCryptJob : public QObject
{
    Q_OBJECT

public:
    enum class Direction { Encrypt, Decrypt, Sign, Verify };
    enum class Status { Done, Cancelled, Failed };

    // What came of open() or run(); the GUI shows title and text in a box when they are set.
    struct Result {
        Status status = Status::Done;
        gpgme_error_t error = 0;  // the engine's error, 0 when the failure was not the engine's
        QString title;
        QString text;
        bool richText = false;  // text holds "<br>" line breaks
        bool critical = false;  // a refusal or the engine's failure; otherwise a file problem
        // A decryption whose input was only signed: the output is the signed content, and
        // these are its signatures (the whole output is what was signed).
        bool signedOnly = false;
        // The signatures of a verified file, or of a decrypted one that was signed (empty for
        // a decryption of an unsigned input).
        Verification verification;
    };

    // Answers one passphrase request of the engine: writes the passphrase and a line feed to
    // fd, as a GPGME passphrase callback does, and returns 0, or the cancel code. Called on the
    // worker thread.
    using PassphraseHandler =
        std::function<gpgme_error_t(const char *uidHint, const char *passphraseInfo, int prevWasBad, int fd)>;

    // A detached signature larger than this is no signature: refused before gpg runs.
    static constexpr qint64 maxSignatureSize = 1024 * 1024;

    // For Verify, outputPath names the detached signature, which is only read. keyIds are the
    // recipients of Encrypt and the signing keys of Sign.
    FileCryptJob(Direction direction, QString inputPath, QString outputPath,
                 QStringList keyIds = QStringList());
    ~FileCryptJob() override;

    Direction direction() const { return mDirection; }
    QString inputPath() const { return mInputPath; }
    QString outputPath() const { return mOutputPath; }
    qint64 inputSize() const { return mInputSize; }
    // True when the job makes a signature: Sign, or Encrypt with signers.
    bool signs() const { return mDirection == Direction::Sign || (mDirection == Direction::Encrypt && mSigning); }

    // Armoured output (the default) or binary; for Encrypt and Sign.
    void setArmor(bool armor) { mArmor = armor; }
    // Encrypt signs as well, with these secret keys (one signature each); open() refuses an
    // empty list as it does for Sign.
    void setSigners(QStringList keyIds)
    {
        mSigners = std::move(keyIds);
        mSigning = true;
    }

    // Reads the input from `fd` (a pipe, say; the job closes it) instead of opening inputPath,
    // which then only names it; progress counts against `size`. Before open().
    void setInput(int fd, qint64 size);

    // Without a handler, every passphrase request is cancelled.
    void setPassphraseHandler(PassphraseHandler handler) { mPassphraseHandler = std::move(handler); }
    // Encrypt with a passphrase as well as for the keys, or for no key: gpg asks the handler
    // for the new passphrase. Before open().
    void setSymmetric(bool symmetric) { mSymmetric = symmetric; }

    // Opens the input and the temporary output, and checks that encryption has recipients (or
    // a passphrase) and signing its keys. Failed with the reason when the input cannot be read
    // ("Cannot read file"), a decryption's input is an empty file (nothing for the engine to work
    // on), no key is given (for an encryption, nor a passphrase), the output cannot be written
    // ("Cannot write file"), or a verification's signature cannot be read, is empty or too large. Opening the output first removes old
    // partial files of this program from the target's folder (StagedFile).
    Result open();
    // Runs gpg to the end: Done, Cancelled, or Failed with the engine's reason. Only after a
    // successful open(); call it once.
    Result run();
    void cancel() { mCancelled = true; }
    bool isCancelled() const { return mCancelled; }

    // Puts the finished output in place of the target, after a run() that was Done. False with
    // the system's reason in *error when the file could not be replaced.
    bool commit(QString *error);

    // The output after a run() that was Done, open for reading and writing, for a caller that
    // reads it back instead of committing it; -1 otherwise.
    int finishedOutput() const;

    // True when `error` (of a Result) came from a cancelled passphrase question.
    static bool isPassphraseCancel(gpgme_error_t error);

signals:
    // Bytes of the input read by gpg so far, out of the input's size. Emitted from the thread
    // of run(), at most about once per mebibyte and once at the end.
    void progress(qint64 done, qint64 total);

private:
    static ssize_t readInput(void *handle, void *buffer, size_t size);
    static ssize_t writeOutput(void *handle, const void *buffer, size_t size);
    static gpgme_error_t passphraseCb(void *hook, const char *uidHint, const char *passphraseInfo,
                                      int prevWasBad, int fd);
    // Starts input and output from their beginning again, for another try.
    bool rewind();
    gpgme_error_t encryptOnce(gpgme_ctx_t ctx, gpgme_key_t *recipients, bool sign);
    gpgme_error_t decryptOnce(gpgme_ctx_t ctx, Result *result);
    gpgme_error_t signOnce(gpgme_ctx_t ctx);
    gpgme_error_t verifyOnce(gpgme_ctx_t ctx, Result *result);
    // Runs `once` again from the start after a wrong passphrase, up to three tries.
    gpgme_error_t withPassphraseTries(const std::function<gpgme_error_t()> &once);
    // Looks up the keys of `ids` (secret ones when `secret`); false with the refusal in
    // *result when one is missing.
    bool lookupKeys(gpgme_ctx_t ctx, const QStringList &ids, bool secret, std::vector<gpgme_key_t> *keys,
                    Result *result);
    // Adds the secret keys of `ids` as the signers; false with the refusal in *result.
    bool addSigners(gpgme_ctx_t ctx, const QStringList &ids, Result *result, gpgme_error_t *err);
    QString failureTitle() const;
    QString noSignatureText() const;
    void reportRead(qint64 bytes);
    void startWriteback();

    Direction mDirection;
    QString mInputPath;
    QString mOutputPath;
    QStringList mKeyIds;
    QStringList mSigners;  // of an encryption that is signed as well
    bool mSigning = false;
    bool mArmor = true;
    FileContent::Kind mInputKind = FileContent::Kind::Message;  // what a decryption's input holds
    QByteArray mSignature;  // the detached signature of a verification
    std::unique_ptr<QFile> mInput;
    std::unique_ptr<StagedFile> mOutput;
    qint64 mInputSize = 0;
    qint64 mRead = 0;
    qint64 mReported = 0;
    qint64 mWritten = 0;      // bytes of output written
    qint64 mWrittenBack = 0;  // of which the disk was told to store
    bool mDone = false;
    bool mRetrying = false;  // the engine rejected the passphrase of the last try
    bool mSymmetric = false;
    std::atomic<bool> mCancelled{false};
    PassphraseHandler mPassphraseHandler;
};
