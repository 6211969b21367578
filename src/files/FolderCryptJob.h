#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

#include "files/FileCryptJob.h"
#include "files/GpgTar.h"

// One folder encrypted into a file, or an encrypted tar archive (".tar.gpg", ".tar.asc")
// decrypted into a folder. The encryption and decryption are a file job's (FileCryptJob): the
// engine works on the plain tar as on any file, with the same passphrase questions, progress
// and Cancel. The tar itself is gpgtar's (GpgTar: umask 077, --skip-crypto).
//
// Encrypting: the folder is looked through first, without following links: a link, a device,
// a named pipe or a socket in it is refused before anything runs, since the folder could not be
// unpacked again (TarListing refuses such members), as is a folder of more members than an
// archive may hold and an output inside the folder itself. Then gpgtar writes the tar of the
// folder into a pipe that the file job encrypts; the output is committed like any encrypted
// file, and only when gpgtar read the whole folder.
//
// Decrypting: the file job decrypts into a temporary file beside the target (unnamed where the
// file system allows it, mode 0600), so that nothing is unpacked from an archive that fails to
// decrypt whole. Then the archive is read (TarListing) and refused whole, before anything is
// unpacked, when it holds a member that is absolute, leads out with "..", is a link, a device
// or anything but a folder or a regular file. gpgtar unpacks it into a new hidden folder beside
// the target, whose folders are then made mode 0700 and its files 0600 (never through a link).
// commit() renames it to the target: the archive's one top folder when it holds only that (as
// the folders this program encrypts do), otherwise the folder of everything it holds. The
// target must not exist; a failure, a cancel or a job destroyed without commit() leaves
// nothing of the archive.
//
// Use as FileCryptJob: open() on the GUI thread, run() on a worker thread, then commit() or
// destroy the job on the GUI thread; cancel() from any thread.
class FolderCryptJob : public QObject
{
    Q_OBJECT

public:
    using Result = FileCryptJob::Result;
    using Status = FileCryptJob::Status;
    enum class Direction { Encrypt, Decrypt };

    FolderCryptJob(Direction direction, QString inputPath, QString outputPath, QStringList keyIds = QStringList());
    ~FolderCryptJob() override;

    // True for the names of encrypted tar archives: ".tar.gpg", ".tar.asc", ".tar.pgp" in any
    // letter case, after a name of at least one character.
    static bool isFolderArchive(const QString &path);
    // The encrypted file proposed for a folder: "FOLDER.tar.asc" beside it.
    static QString proposedArchive(const QString &folderPath);
    // The folder proposed for an archive: its name without the archive's ending, or, when
    // something stands there, the first free "NAME (2)", "NAME (3)" and so on.
    static QString proposedFolder(const QString &archivePath);

    Direction direction() const { return mDirection; }
    QString inputPath() const { return mInputPath; }
    QString outputPath() const { return mOutputPath; }
    // The bytes that progress counts: of the tar when encrypting (estimated from the folder),
    // of the encrypted file when decrypting, then of the tar while unpacking().
    qint64 inputSize() const { return mFile ? mFile->inputSize() : 0; }
    // True once the decrypted archive is being unpacked.
    bool unpacking() const { return mUnpacking; }

    void setPassphraseHandler(FileCryptJob::PassphraseHandler handler);
    Result open();
    Result run();
    void cancel();
    bool commit(QString *error);

signals:
    void progress(qint64 done, qint64 total);

private:
    Result openEncrypt();
    Result openDecrypt();
    Result runEncrypt();
    Result runDecrypt();
    Result unpack(const Result &decrypted);
    Result failure(const QString &title, const QString &text) const;
    void removeStaging();

    Direction mDirection;
    QString mInputPath;
    QString mOutputPath;
    QStringList mKeyIds;
    std::unique_ptr<FileCryptJob> mFile;
    FileCryptJob::PassphraseHandler mPassphraseHandler;
    GpgTar mTar;
    int mTarOutput = -1;       // the write end of the pipe gpgtar writes the tar into
    qint64 mEstimate = 0;      // of the tar, when encrypting
    QString mStaging;          // the hidden folder gpgtar unpacks into
    bool mDone = false;
    std::atomic<bool> mUnpacking{false};
    std::atomic<bool> mCancelled{false};
};
