/*
 * Runs gpgtar as a child process and keeps its outcome and messages. create() and extract() both
 * go through start(), which wires up the descriptors and stores mPid; finish() or running() reaps
 * the child and records through reaped() whether it succeeded. mLock covers mPid and the reaping,
 * so stop() can come from another thread.
 */
#include "files/GpgTar.h"

#include <QFile>
#include <QList>
#include <QMutexLocker>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/ChildProcess.h"
#include "base/DisplayText.h"

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void closeFd(int *fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

}  // namespace

GpgTar::~GpgTar()
{
    stop();
    finish();
    closeFd(&mMessages);
}

bool GpgTar::create(const QString &parentFolder, const QString &name, int output, QString *error)
{
    return start({"--create", "--skip-crypto", "--directory", QFile::encodeName(parentFolder), "--output", "-", "--",
                  QFile::encodeName(name)},
                 -1, output, error);
}

bool GpgTar::extract(int input, const QString &folder, QString *error)
{
    return start({"--extract", "--skip-crypto", "--directory", QFile::encodeName(folder), "--", "-"}, input, -1,
                 error);
}

bool GpgTar::start(const QList<QByteArray> &arguments, int input, int output, QString *error)
{
    // The previous run's messages are dropped here, so message() speaks of the latest start only.
    closeFd(&mMessages);
    mMessages = ::memfd_create("gpgtar-messages", MFD_CLOEXEC);
    int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ChildProcess::Started child;
    // Holds the reason if memfd_create or open failed; otherwise the result of ChildProcess::start
    // replaces it.
    child.error = errno;
    // With no output given, standard output joins standard error in the message file; for create()
    // it carries the tar.
    if (mMessages >= 0 && nothing >= 0)
        child = ChildProcess::start(QList<QByteArray>{QFile::encodeName(AppPaths::gpgtarPath())} + arguments,
                                    input >= 0 ? input : nothing, output >= 0 ? output : mMessages, mMessages,
                                    true);
    closeFd(&nothing);
    if (child.pid < 0) {
        *error = tr("%1 could not be started: %2").arg(AppPaths::gpgtarPath(), systemReason(child.error));
        return false;
    }
    QMutexLocker lock(&mLock);
    mPid = child.pid;
    mSucceeded = false;
    return true;
}

void GpgTar::reaped(int status)
{
    // Called with mLock held. A status of -1 stands for a failed waitpid; a child ended by SIGTERM
    // did not exit by itself and counts as failed.
    mSucceeded = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    mPid = -1;
}

bool GpgTar::finish()
{
    QMutexLocker lock(&mLock);
    // Already reaped, perhaps by running(): the stored outcome is returned, so repeated calls
    // agree.
    if (mPid < 0)
        return mSucceeded;
    const pid_t pid = mPid;
    lock.unlock();
    // Waited for without reaping, so that stop() meanwhile never signals a process whose id was
    // given to another one.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    lock.relock();
    int status = 0;
    pid_t ended;
    do
        ended = ::waitpid(pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    reaped(ended == pid ? status : -1);
    return mSucceeded;
}

bool GpgTar::running()
{
    QMutexLocker lock(&mLock);
    if (mPid < 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 at once while the child runs; an error counts as an ended, failed child.
    const pid_t ended = ::waitpid(mPid, &status, WNOHANG);
    if (ended == 0)
        return true;
    reaped(ended == mPid ? status : -1);
    return false;
}

void GpgTar::stop()
{
    QMutexLocker lock(&mLock);
    // Must be above 0, since kill with -1 would signal every process it may.
    if (mPid > 0)
        ::kill(mPid, SIGTERM);
}

QString GpgTar::message() const
{
    if (mMessages < 0)
        return QString();
    QByteArray bytes(maxMessageBytes, '\0');
    // pread leaves alone the offset that the child's writes share.
    const ssize_t n = ::pread(mMessages, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(n > 0 ? int(n) : 0);
    QStringList lines;
    for (const QByteArray &line : bytes.trimmed().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(displayText(QString::fromLocal8Bit(line)));
    return lines.join('\n');
}
