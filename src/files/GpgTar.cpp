#include "files/GpgTar.h"

#include <QFile>
#include <QList>
#include <QMutexLocker>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/DisplayText.h"

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void closeFd(int *fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// The highest descriptor a child may have inherited, for closing them where close_range is
// missing (kernels before 5.9).
int highestDescriptor()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536)
        return 65536;
    return int(limit.rlim_cur);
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
    // Everything the child uses is made before fork(): between fork() and exec() a child of a
    // program with threads may only make calls that are safe in a signal handler.
    const QByteArray program = QFile::encodeName(AppPaths::gpgtarPath());
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const int highest = highestDescriptor();

    closeFd(&mMessages);
    mMessages = ::memfd_create("gpgtar-messages", MFD_CLOEXEC);
    int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int exec[2] = {-1, -1};
    if (mMessages < 0 || nothing < 0 || ::pipe2(exec, O_CLOEXEC) != 0) {
        *error = systemReason(errno);
        closeFd(&nothing);
        return false;
    }
    const int childIn = input >= 0 ? input : nothing;
    const int childOut = output >= 0 ? output : mMessages;

    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = systemReason(errno);
        closeFd(&nothing);
        closeFd(&exec[0]);
        closeFd(&exec[1]);
        return false;
    }
    if (pid == 0) {
        ::umask(077);
        // Descriptor 3 tells the parent why exec() failed; it closes with a successful exec().
        if (::dup2(exec[1], 3) < 0 || ::fcntl(3, F_SETFD, FD_CLOEXEC) != 0 || ::dup2(childIn, STDIN_FILENO) < 0
            || ::dup2(childOut, STDOUT_FILENO) < 0 || ::dup2(mMessages, STDERR_FILENO) < 0)
            ::_exit(127);
        if (::close_range(4, ~0U, 0) != 0)
            for (int fd = 4; fd < highest; ++fd)
                ::close(fd);
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(argv[0], argv.data());
        const int why = errno;
        [[maybe_unused]] const ssize_t told = ::write(3, &why, sizeof why);
        ::_exit(127);
    }
    closeFd(&nothing);
    closeFd(&exec[1]);
    int why = 0;
    ssize_t told;
    do
        told = ::read(exec[0], &why, sizeof why);
    while (told < 0 && errno == EINTR);
    closeFd(&exec[0]);
    if (told == ssize_t(sizeof why)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        *error = tr("%1 could not be started: %2").arg(AppPaths::gpgtarPath(), systemReason(why));
        return false;
    }
    QMutexLocker lock(&mLock);
    mPid = pid;
    mSucceeded = false;
    return true;
}

void GpgTar::reaped(int status)
{
    mSucceeded = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    mPid = -1;
}

bool GpgTar::finish()
{
    QMutexLocker lock(&mLock);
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
    const pid_t ended = ::waitpid(mPid, &status, WNOHANG);
    if (ended == 0)
        return true;
    reaped(ended == mPid ? status : -1);
    return false;
}

void GpgTar::stop()
{
    QMutexLocker lock(&mLock);
    if (mPid > 0)
        ::kill(mPid, SIGTERM);
}

QString GpgTar::message() const
{
    if (mMessages < 0)
        return QString();
    QByteArray bytes(maxMessageBytes, '\0');
    const ssize_t n = ::pread(mMessages, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(n > 0 ? int(n) : 0);
    QStringList lines;
    for (const QByteArray &line : bytes.trimmed().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(displayText(QString::fromLocal8Bit(line)));
    return lines.join('\n');
}
