#include "base/StagedFile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Logging.h"
#include "base/OutputTarget.h"

namespace {

// A partial file nobody has written for this long belongs to an operation that ended without
// cleaning up (the program was killed, the machine lost power): a running operation writes
// its output continually.
constexpr time_t partialMaxAge = 60 * 60;
// Partial files looked at in one folder per operation, so that a folder full of look-alikes
// costs little; the rest go with later operations.
constexpr int maxPartialsChecked = 1000;
// Names tried for a temporary file before giving up; each is taken only by a rare clash.
constexpr int nameAttempts = 100;
constexpr int nameMaxBytes = 255;
constexpr int suffixLength = 6;

const char partialMarker[] = ".sealpad-partial-";

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < suffixLength; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

StagedFile::StagedFile(QString target, Access access) : mTarget(std::move(target)), mAccess(access) {}

StagedFile::~StagedFile() { closeAndRemove(); }

bool StagedFile::open()
{
    closeAndRemove();
    mError.clear();

    // The name itself is replaced, whatever stands there: a link at it is never followed.
    const OutputTarget target = OutputTarget::judge(mTarget);
    if (target.refused()) {
        mError = target.refusal();
        return false;
    }
    const QFileInfo final(mTarget);
    mFinal = final.absoluteFilePath();
    const QString folder = final.absolutePath();

    const bool exists = target.kind() == OutputTarget::Kind::File;
    if (exists && ::access(encoded(mFinal).constData(), W_OK) != 0) {
        fail(errno);
        return false;
    }

    removeOldPartials(folder);

    // A new encrypted file gets the mode any new file gets; everything else starts private.
    const mode_t createMode = mAccess == Access::Shared && !exists ? 0666 : 0600;
    if (!openUnnamed(folder, createMode) && !openNamed(folder, final.fileName(), createMode))
        return false;

    // The umask may have taken bits the owner needs; a replaced encrypted file keeps its mode.
    mode_t mode = 0;
    if (mAccess == Access::Private)
        mode = 0600;
    else if (exists)
        mode = mode_t(target.fileMode() & 0777);
    if (mode && ::fchmod(mFd, mode) != 0) {
        fail(errno);
        closeAndRemove();
        return false;
    }
    return true;
}

bool StagedFile::openUnnamed(const QString &folder, mode_t mode)
{
#ifdef O_TMPFILE
    mFd = ::open(encoded(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    return mFd >= 0;
#else
    Q_UNUSED(folder);
    Q_UNUSED(mode);
    return false;
#endif
}

bool StagedFile::openNamed(const QString &folder, const QString &targetName, mode_t mode)
{
    return takeName(folder, targetName, [&](const QByteArray &path) {
        mFd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return mFd >= 0;
    });
}

bool StagedFile::linkUnnamed(const QString &folder, const QString &targetName)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(mFd);
    return takeName(folder, targetName, [&](const QByteArray &path) {
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc; this form needs a privilege.
        return errno == ENOENT && ::linkat(mFd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0;
    });
}

bool StagedFile::takeName(const QString &folder, const QString &targetName,
                          const std::function<bool(const QByteArray &)> &create)
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QString path = folder + QLatin1Char('/') + partialName(targetName, randomSuffix());
        if (create(encoded(path))) {
            mTemporary = path;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    fail(errno);
    return false;
}

bool StagedFile::commit()
{
    if (mFd < 0) {
        fail(EBADF);
        return false;
    }
    const QFileInfo final(mFinal);
    bool done = ::fdatasync(mFd) == 0;
    if (!done)
        fail(errno);
    if (done && mTemporary.isEmpty())
        done = linkUnnamed(final.absolutePath(), final.fileName());
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0 && done) {
        fail(errno);
        done = false;
    }
    if (done && ::rename(encoded(mTemporary).constData(), encoded(mFinal).constData()) != 0) {
        fail(errno);
        done = false;
    }
    if (done)
        mTemporary.clear();
    closeAndRemove();
    return done;
}

bool StagedFile::writeFile(const QString &target, Access access, const QByteArray &bytes, QString *error,
                           bool *opened)
{
    StagedFile file(target, access);
    const bool made = file.open();
    if (opened)
        *opened = made;
    qsizetype done = 0;
    while (made && done < bytes.size()) {
        const ssize_t n = ::write(file.mFd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A short write leaves the reason to the next one: a full disk says so there.
            file.fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += n;
    }
    const bool written = made && done == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

void StagedFile::fail(int error) { mError = systemReason(error); }

void StagedFile::closeAndRemove()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTemporary.isEmpty()) {
        if (::unlink(encoded(mTemporary).constData()) != 0 && errno != ENOENT)
            qCDebug(lcFiles) << "Cannot remove" << mTemporary << systemReason(errno);
        mTemporary.clear();
    }
}

QString StagedFile::partialName(const QString &targetName, const QString &suffix)
{
    QString name = targetName;
    const auto whole = [&] { return QLatin1Char('.') + name + QLatin1String(partialMarker) + suffix; };
    while (!name.isEmpty() && encoded(whole()).size() > nameMaxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return whole();
}

int StagedFile::removeOldPartials(const QString &folder)
{
    static const QRegularExpression partial(QStringLiteral("^\\..*%1[A-Za-z0-9]{%2}$")
                                                .arg(QRegularExpression::escape(partialMarker))
                                                .arg(suffixLength));
    const QString filter = QStringLiteral(".*%1%2").arg(partialMarker, QString(suffixLength, QLatin1Char('?')));
    QDirIterator it(folder, {filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    const time_t now = std::time(nullptr);
    int removed = 0;
    for (int checked = 0; it.hasNext() && checked < maxPartialsChecked; ++checked) {
        const QString path = it.next();
        if (!partial.match(it.fileName()).hasMatch())
            continue;
        struct stat info;
        if (::lstat(encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid() || now - info.st_mtime < partialMaxAge)
            continue;
        if (::unlink(encoded(path).constData()) == 0)
            ++removed;
        else
            qCDebug(lcFiles) << "Cannot remove the old partial file" << path << systemReason(errno);
    }
    return removed;
}
