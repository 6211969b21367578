/*
 * Turns a folder into an encrypted tar file and back, by joining a file job (mFile) with a gpgtar
 * child (mTar). open() checks the paths and sets up mFile, run() moves the data, and commit() puts
 * the result in place. When encrypting, gpgtar writes into a pipe that mFile reads; when
 * decrypting, mFile finishes the tar first, then unpack() checks it, extracts it into mStaging and
 * narrows its permissions. mDone is set only at the end of a successful run, and commit() refuses
 * without it. cancel() sets the atomic mCancelled, which the worker's steps look at.
 */
#include "files/FolderCryptJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/DisplayText.h"
#include "base/StagedFile.h"
#include "files/TarListing.h"

namespace {

// How often the unpacking is looked at, for its progress and a cancel.
constexpr int unpackPollMsecs = 50;

// Matched without regard to case, and only after at least one other character: "x.TAR.GPG" counts,
// a file named just ".tar.gpg" does not.
const QStringList archiveEndings{".tar.gpg", ".tar.asc", ".tar.pgp"};
// Names tried for a decrypted folder when the plain one is taken: "NAME (2)" up to this.
constexpr int maxFolderNameTries = 100;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Sets the descriptor to -1 after closing, so a second call does nothing and cannot close a number
// that was meanwhile reused.
void closeFd(int *fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// One entry below the root of a walk: the folder it is in (open), its name there, its path
// from the root ("a/b") and what lstat says of it.
struct TreeEntry {
    int folder;
    // Points into the buffer of readdir, so it holds only during the visit; a visitor that needs
    // it later must copy it or use `path`.
    const char *name;
    QByteArray path;
    struct stat info;
};

// Stopped means that `visit` returned false, TooMany that one entry more than allowed turned up.
enum class Walk { Done, Stopped, TooMany, Failed };

// Visits every entry below `root`, a folder before what it holds, never following a link (the
// root itself included); `visit` returns false to stop. At most `maxEntries` entries; on a
// folder that cannot be read, Failed with its path in *failedPath and errno set.
Walk walkTree(const QByteArray &root, int maxEntries, const std::function<bool(const TreeEntry &)> &visit,
              QByteArray *failedPath)
{
    // Paths still to be opened, starting with the root as an empty path. Taking them from the end
    // keeps the walk free of recursion, and one folder is open at a time however deep the tree is.
    QList<QByteArray> folders{QByteArray()};
    int entries = 0;
    while (!folders.isEmpty()) {
        const QByteArray relative = folders.takeLast();
        const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            const int why = errno;
            if (fd >= 0)
                ::close(fd);
            *failedPath = path;
            // close() may have changed errno, and the caller builds its message from it.
            errno = why;
            return Walk::Failed;
        }
        Walk result = Walk::Done;
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            TreeEntry item{::dirfd(dir), entry->d_name,
                           relative.isEmpty() ? QByteArray(entry->d_name) : relative + '/' + entry->d_name, {}};
            if (::fstatat(item.folder, item.name, &item.info, AT_SYMLINK_NOFOLLOW) != 0) {
                *failedPath = root + '/' + item.path;
                result = Walk::Failed;
                break;
            }
            // Counted before the visit: with maxEntries 2, two entries are visited and a third
            // ends the walk as TooMany.
            if (++entries > maxEntries) {
                result = Walk::TooMany;
                break;
            }
            if (!visit(item)) {
                result = Walk::Stopped;
                break;
            }
            // Queued only after the visit, so a visitor can change a folder's mode before the walk
            // opens it. The type comes from the earlier lstat, so a link to a folder is not
            // entered.
            if (S_ISDIR(item.info.st_mode))
                folders.append(item.path);
            // The visitor's own calls may have left an errno behind, which would look like a
            // failed readdir.
            errno = 0;
        }
        if (result == Walk::Done && errno != 0) {
            *failedPath = path;
            result = Walk::Failed;
        }
        const int why = errno;
        ::closedir(dir);
        errno = why;
        if (result != Walk::Done)
            return result;
    }
    return Walk::Done;
}

// Sets the permission bits of the entry through a descriptor of its own, opened without
// following a link.
bool setMode(int folder, const char *name, int flags, mode_t mode)
{
    // O_NONBLOCK keeps the open from waiting if the name turns out to be a pipe. Working on the
    // descriptor means that the bits go to the very object opened, even if the name changes
    // meanwhile.
    const int fd = ::openat(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = ::fchmod(fd, mode) == 0;
    const int why = errno;
    ::close(fd);
    errno = why;
    return done;
}

// The name of the one entry in `folder` when that is a folder; empty otherwise.
QByteArray onlyFolderIn(const QByteArray &folder)
{
    // Counts the entries and copies the first one's name, since the next readdir may overwrite it.
    // A single regular file or link gives an empty name too, because the type is taken without
    // following links.
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return QByteArray();
    QByteArray only;
    int entries = 0;
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 && ++entries == 1)
            only = entry->d_name;
    struct stat info;
    const bool folderAlone = entries == 1 && ::fstatat(::dirfd(dir), only.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                             && S_ISDIR(info.st_mode);
    ::closedir(dir);
    return folderAlone ? only : QByteArray();
}

// The bytes of one member's headers in gpgtar's tar: a header, and an extended header before
// it for a name longer than the name field.
qint64 headerBytes(qsizetype nameBytes)
{
    // A name of exactly 100 bytes still fits the one header. One of 120 bytes adds a block for the
    // extended header and paddedSize(136) for its record.
    constexpr qsizetype nameFieldLength = 100;
    constexpr qsizetype extendedRecordExtra = 16;  // "LENGTH path=" and the line feed
    qint64 bytes = TarListing::blockSize;
    if (nameBytes > nameFieldLength)
        bytes += TarListing::blockSize + TarListing::paddedSize(nameBytes + extendedRecordExtra);
    return bytes;
}

}  // namespace

FolderCryptJob::FolderCryptJob(Direction direction, QString inputPath, QString outputPath, QStringList keyIds)
    : mDirection(direction),
      mInputPath(std::move(inputPath)),
      mOutputPath(std::move(outputPath)),
      mKeyIds(std::move(keyIds))
{
}

FolderCryptJob::~FolderCryptJob()
{
    // The child is stopped and reaped before the staging folder goes, so that it cannot write into
    // the folder while that is being removed. After a successful commit() mStaging is empty and
    // nothing is removed.
    mTar.stop();
    mTar.finish();
    removeStaging();
    closeFd(&mTarOutput);
}

bool FolderCryptJob::isFolderArchive(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (const QString &ending : archiveEndings)
        if (name.size() > ending.size() && name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

QString FolderCryptJob::proposedArchive(const QString &folderPath)
{
    // cleanPath drops a trailing slash, so "/a/docs/" gives "/a/docs.tar.asc" and not a file
    // inside the folder.
    return QDir::cleanPath(folderPath) + ".tar.asc";
}

QString FolderCryptJob::proposedFolder(const QString &archivePath)
{
    QString base = archivePath;
    // The isFolderArchive() test makes sure that something is left of the name once the ending is
    // cut off.
    for (const QString &ending : archiveEndings)
        if (isFolderArchive(base) && base.endsWith(ending, Qt::CaseInsensitive)) {
            base.chop(ending.size());
            break;
        }
    struct stat info;
    QString candidate = base;
    // lstat counts a dangling link as taken. For "/a/x.tar.gpg" with "/a/x" present, the next
    // candidate is "/a/x (2)". The last one, "(100)", is returned without being looked up;
    // openDecrypt() refuses it if it is taken.
    for (int n = 2; n <= maxFolderNameTries && ::lstat(QFile::encodeName(candidate).constData(), &info) == 0; ++n)
        candidate = QString("%1 (%2)").arg(base).arg(n);
    return candidate;
}

void FolderCryptJob::setPassphraseHandler(FileCryptJob::PassphraseHandler handler)
{
    // Kept here as well as passed on, so the handler may be set before open() has created the file
    // job.
    mPassphraseHandler = std::move(handler);
    if (mFile)
        mFile->setPassphraseHandler(mPassphraseHandler);
}

FolderCryptJob::Result FolderCryptJob::failure(const QString &title, const QString &text) const
{
    Result result;
    result.status = Status::Failed;
    result.title = title;
    result.text = text;
    return result;
}

FolderCryptJob::Result FolderCryptJob::open()
{
    // On failure the file job is dropped, which makes a later run() return a failure instead of
    // using a half-opened job.
    Result result = mDirection == Direction::Encrypt ? openEncrypt() : openDecrypt();
    if (result.status != Status::Done) {
        mFile.reset();
        return result;
    }
    mFile->setPassphraseHandler(mPassphraseHandler);
    // When encrypting, the total is an estimate that the real tar may exceed, so the count is
    // capped at it. The direct connection emits this object's signal on the thread the file job
    // reports from, so receivers must be ready for a worker thread.
    connect(mFile.get(), &FileCryptJob::progress, this,
            [this](qint64 done, qint64 total) { emit progress(qMin(done, total), total); }, Qt::DirectConnection);
    return result;
}

FolderCryptJob::Result FolderCryptJob::openEncrypt()
{
    const QFileInfo info(mInputPath);
    QString reason;
    if (mInputPath.isEmpty())
        reason = tr("No folder name given");
    else if (!info.exists())
        reason = systemReason(ENOENT);
    else if (!info.isDir())
        reason = systemReason(ENOTDIR);
    // With links resolved, the name is the folder's real one, and the comparison with the output's
    // folder below works on like paths. The root "/" has an empty name and is refused.
    const QString folder = info.canonicalFilePath();
    const QString name = QFileInfo(folder).fileName();
    if (reason.isEmpty() && name.isEmpty())
        reason = tr("The whole file system cannot be encrypted as one folder");
    if (!reason.isEmpty())
        return failure(tr("Folder"), tr("Cannot read folder %1:\n%2.").arg(mInputPath, reason));

    if (!mOutputPath.isEmpty()) {
        // The output need not exist yet, so its folder is the one resolved. The slash added in the
        // comparison keeps "/a/bc" from counting as inside "/a/b".
        const QString outputFolder = QFileInfo(QFileInfo(mOutputPath).absolutePath()).canonicalFilePath();
        if (outputFolder == folder || outputFolder.startsWith(folder + '/'))
            return failure(tr("Folder"), tr("Cannot write file %1:\n%2.")
                                             .arg(mOutputPath, tr("It would lie inside the folder it encrypts")));
    }

    // What gpgtar will put into the tar, and what it comes to.
    QString oddity;
    QByteArray oddPath;
    // Two closing blocks and the top folder's header come first; the survey then adds each entry.
    // A folder "docs" holding a 1000-byte "a.txt" comes to two blocks, headerBytes(4),
    // headerBytes(10) for "docs/a.txt" and paddedSize(1000).
    qint64 estimate = 2 * TarListing::blockSize + headerBytes(QFile::encodeName(name).size());
    const QByteArray top = QFile::encodeName(name);
    const auto survey = [&](const TreeEntry &entry) {
        const mode_t type = entry.info.st_mode & S_IFMT;
        if (type == S_IFREG || type == S_IFDIR) {
            estimate += headerBytes(top.size() + 1 + entry.path.size());
            if (type == S_IFREG)
                estimate += TarListing::paddedSize(entry.info.st_size);
            return true;
        }
        oddPath = entry.path;
        oddity = type == S_IFLNK                      ? tr("a link")
                 : type == S_IFCHR || type == S_IFBLK ? tr("a device")
                 : type == S_IFIFO                    ? tr("a named pipe")
                                                      : tr("a socket");
        return false;
    };
    QByteArray failedPath;
    // The limit is one below maxMembers because the top folder is a member of the tar itself.
    switch (walkTree(QFile::encodeName(folder), TarListing::maxMembers - 1, survey, &failedPath)) {
    case Walk::Done:
        break;
    case Walk::Stopped:
        return failure(tr("Folder"),
                       tr("The folder %1 cannot be encrypted: “%2” in it is %3. Only folders and regular files go "
                          "into an encrypted folder; move it out of the folder first.")
                           .arg(folder, displayText(QFile::decodeName(oddPath)), oddity));
    case Walk::TooMany:
        return failure(tr("Folder"), tr("The folder %1 holds more than %L2 files and folders, more than an "
                                        "encrypted folder may hold.")
                                         .arg(folder)
                                         .arg(TarListing::maxMembers - 1));
    case Walk::Failed:
        return failure(tr("Folder"), tr("Cannot read folder %1:\n%2.")
                                         .arg(displayText(QFile::decodeName(failedPath)), systemReason(errno)));
    }

    // Both ends are close-on-exec, so the child gets only what it is started with. The read end
    // goes to the file job; the write end waits in mTarOutput until runEncrypt() has started
    // gpgtar.
    int tarPipe[2] = {-1, -1};
    if (::pipe2(tarPipe, O_CLOEXEC) != 0)
        return failure(tr("Folder"), tr("Cannot read folder %1:\n%2.").arg(folder, systemReason(errno)));
    mTarOutput = tarPipe[1];
    // The job's input path is the resolved folder, which runEncrypt() splits into parent and name
    // for gpgtar.
    mFile = std::make_unique<FileCryptJob>(FileCryptJob::Direction::Encrypt, folder, mOutputPath, mKeyIds);
    mFile->setInput(tarPipe[0], estimate);
    Result result = mFile->open();
    if (result.status != Status::Done)
        closeFd(&mTarOutput);
    return result;
}

FolderCryptJob::Result FolderCryptJob::openDecrypt()
{
    QString reason;
    struct stat info;
    const QString parent = QFileInfo(mOutputPath).absolutePath();
    if (mOutputPath.isEmpty())
        reason = tr("No folder name given");
    else if (::lstat(QFile::encodeName(mOutputPath).constData(), &info) == 0)
        reason = tr("Something stands at that name already; choose a name that is free");
    else if (!QFileInfo(parent).isDir())
        reason = systemReason(ENOENT);
    if (!reason.isEmpty())
        return failure(tr("Folder"), tr("Cannot write folder %1:\n%2.").arg(mOutputPath, reason));

    // The plain tar goes to a temporary file beside the target, which is never committed.
    mFile = std::make_unique<FileCryptJob>(FileCryptJob::Direction::Decrypt, mInputPath, mOutputPath);
    return mFile->open();
}

FolderCryptJob::Result FolderCryptJob::run()
{
    if (!mFile)
        return failure(QString(), QString());
    return mDirection == Direction::Encrypt ? runEncrypt() : runDecrypt();
}

FolderCryptJob::Result FolderCryptJob::runEncrypt()
{
    QString error;
    const bool started = mTar.create(QFileInfo(mFile->inputPath()).absolutePath(),
                                     QFileInfo(mFile->inputPath()).fileName(), mTarOutput, &error);
    // Closed whether or not the child started: while a write end stayed open here, the file job
    // would wait for the end of the tar forever.
    closeFd(&mTarOutput);  // gpgtar holds the pipe's write end now; the tar ends when it ends
    if (!started) {
        Result result = failure(tr("Error encrypting:"), error);
        result.critical = true;
        return result;
    }
    // The pipe has to be drained while gpgtar writes. Waiting for the child first would hang as
    // soon as the pipe was full.
    const Result encrypted = mFile->run();
    if (encrypted.status != Status::Done) {
        mTar.stop();
        mTar.finish();
        return encrypted;
    }
    // A gpgtar that dies early also ends the pipe, and the file job takes that for a complete
    // input. Only the exit status shows that the tar is whole; without it mDone stays false and
    // commit() refuses.
    if (!mTar.finish()) {
        // cancel() also stops gpgtar, so a failed finish() after a cancel is reported as cancelled
        // and not as an error.
        if (mCancelled) {
            Result result;
            result.status = Status::Cancelled;
            return result;
        }
        Result result = failure(tr("Error encrypting:"),
                                tr("The folder %1 could not be read whole; nothing was written.\n%2")
                                    .arg(mInputPath, mTar.message()));
        result.critical = true;
        return result;
    }
    mDone = true;
    return encrypted;
}

FolderCryptJob::Result FolderCryptJob::runDecrypt()
{
    const Result decrypted = mFile->run();
    if (decrypted.status != Status::Done)
        return decrypted;
    return unpack(decrypted);
}

FolderCryptJob::Result FolderCryptJob::unpack(const Result &decrypted)
{
    Result cancelled;
    cancelled.status = Status::Cancelled;

    const int tar = mFile->finishedOutput();
    QFile archive;
    // DontCloseHandle keeps the descriptor open past archive.close(), since gpgtar reads from it
    // afterwards. The seek is needed because the offset is not known to be at the start.
    if (tar < 0 || !archive.open(tar, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !archive.seek(0))
        return failure(tr("Error decrypting:"), systemReason(EBADF));
    const qint64 total = archive.size();
    const TarListing listing = TarListing::read(&archive, &mCancelled);
    archive.close();
    if (listing.cancelled() || mCancelled)
        return cancelled;
    if (!listing.accepted()) {
        Result result = failure(tr("Archive Refused"), tr("The archive %1 was not unpacked; nothing of it was "
                                                          "written.\n%2")
                                                           .arg(mInputPath, listing.refusal()));
        result.critical = true;
        return result;
    }

    const QFileInfo target(mOutputPath);
    // Beside the target, so that commit() can rename instead of copying. mkdtemp replaces the X's
    // in this very buffer, and mStaging is set only once the folder exists, so removeStaging()
    // deletes nothing else.
    QByteArray staging =
        QFile::encodeName(target.absolutePath() + '/' + StagedFile::partialName(target.fileName(), "XXXXXX"));
    if (!::mkdtemp(staging.data()))
        return failure(tr("Folder"), tr("Cannot write folder %1:\n%2.").arg(mOutputPath, systemReason(errno)));
    mStaging = QFile::decodeName(staging);

    QString error;
    // Set before the first signal, so that a receiver finds unpacking() true already and counts
    // bytes of the tar.
    mUnpacking = true;
    emit progress(0, total);
    // Reading the listing moved the offset, and gpgtar starts at the current one.
    if (::lseek(tar, 0, SEEK_SET) != 0 || !mTar.extract(tar, mStaging, &error)) {
        removeStaging();
        Result result = failure(tr("Error decrypting:"), error.isEmpty() ? systemReason(errno) : error);
        result.critical = true;
        return result;
    }
    // gpgtar reads the archive through the same open file: its offset is how far it got.
    qint64 reported = 0;
    while (mTar.running()) {
        // Looked at in each round because a cancel that came before extract() found no child to
        // signal.
        if (mCancelled)
            mTar.stop();
        // A failed lseek gives -1, which is not above `reported` and so emits nothing. Progress
        // only rises.
        const qint64 at = qMin(qint64(::lseek(tar, 0, SEEK_CUR)), total);
        if (at > reported) {
            reported = at;
            emit progress(at, total);
        }
        QThread::msleep(unpackPollMsecs);
    }
    const bool unpacked = mTar.finish();
    // Asked before the outcome: a stopped child has failed as well, and a cancel that arrives just
    // after a good end still drops the folder.
    if (mCancelled) {
        removeStaging();
        return cancelled;
    }
    if (!unpacked) {
        removeStaging();
        Result result = failure(tr("Error decrypting:"), tr("The archive %1 could not be unpacked; nothing of it was "
                                                            "kept.\n%2")
                                                             .arg(mInputPath, mTar.message()));
        result.critical = true;
        return result;
    }

    // The owner's alone, whatever the archive said; never through a link.
    QByteArray failedPath;
    QString reason;
    // Returning false ends the walk as Stopped, with the path and reason already set here. Each
    // folder gets its mode before the walk opens it.
    const auto makePrivate = [&](const TreeEntry &entry) {
        bool set = false;
        if (S_ISDIR(entry.info.st_mode))
            set = setMode(entry.folder, entry.name, O_RDONLY | O_DIRECTORY, 0700);
        else if (S_ISREG(entry.info.st_mode))
            set = setMode(entry.folder, entry.name, O_RDONLY, 0600);
        else
            errno = EINVAL;  // gpgtar made something the listing did not hold
        if (!set) {
            failedPath = entry.path;
            reason = systemReason(errno);
        }
        return set;
    };
    // Starts as Failed so that a chmod that fails, and thereby skips the walk, takes the same way
    // out. The chmod is separate because walkTree() does not visit the root.
    Walk walked = Walk::Failed;
    if (::chmod(staging.constData(), 0700) != 0)
        reason = systemReason(errno);
    else if ((walked = walkTree(staging, TarListing::maxMembers + 1, makePrivate, &failedPath)) == Walk::Failed)
        reason = systemReason(errno);
    if (walked != Walk::Done) {
        removeStaging();
        return failure(tr("Folder"), tr("Cannot write folder %1:\n%2.")
                                         .arg(mOutputPath, displayText(QFile::decodeName(failedPath)) + ": " + reason));
    }
    emit progress(total, total);
    mDone = true;
    return decrypted;
}

void FolderCryptJob::cancel()
{
    // The flag comes first: a worker that sees its child fail from the signal must already find
    // the cancel recorded.
    mCancelled = true;
    if (mFile)
        mFile->cancel();
    mTar.stop();
}

bool FolderCryptJob::commit(QString *error)
{
    if (!mDone) {
        *error = tr("The operation did not finish.");
        return false;
    }
    if (mDirection == Direction::Encrypt) {
        // Cleared before the attempt, so an encrypted file gets one commit; a second call is
        // refused.
        mDone = false;
        return mFile->commit(error);
    }

    // The archive's one top folder, when that is all it holds; else the folder of all it holds.
    const QByteArray staging = QFile::encodeName(mStaging);
    // An archive holding only "docs" has staging/docs renamed to the target, whatever the target
    // is called. One holding "a" and "b" has the staging folder itself renamed.
    const QByteArray only = onlyFolderIn(staging);
    const QByteArray source = only.isEmpty() ? staging : staging + '/' + only;

    const QByteArray target = QFile::encodeName(mOutputPath);
    int renamed = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the atomic form: the name is taken first by an empty folder of
        // our own, which the rename then replaces.
        renamed = ::mkdir(target.constData(), 0700);
        // mkdir fails with EEXIST if the name is taken, and rename replaces a folder only while it
        // is empty, so nobody else's data is overwritten. If the rename fails, the placeholder is
        // removed and errno kept for the message.
        if (renamed == 0 && (renamed = ::rename(source.constData(), target.constData())) != 0) {
            const int why = errno;
            ::rmdir(target.constData());
            errno = why;
        }
    }
    if (renamed != 0) {
        *error = errno == EEXIST || errno == ENOTEMPTY ? tr("Something stands at that name already")
                                                       : systemReason(errno);
        // mStaging and mDone are left as they are, so commit() can be tried again, or the
        // destructor removes the folder.
        return false;
    }
    if (source != staging)
        ::rmdir(staging.constData());
    // The staging folder has been renamed or emptied, so the destructor must not look for it any
    // more.
    mStaging.clear();
    mFile.reset();
    mDone = false;
    return true;
}

void FolderCryptJob::removeStaging()
{
    if (mStaging.isEmpty())
        return;
    QDir(mStaging).removeRecursively();
    mStaging.clear();
}
