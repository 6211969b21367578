#include "base/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

namespace ChildProcess {

Started start(const QList<QByteArray> &arguments, int input, int output, int errors, bool privateFiles)
{
    Started started;
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const int highest = highestDescriptor();

    // Tells the parent why execv() failed; it closes with a successful execv().
    int exec[2] = {-1, -1};
    if (argv.size() < 2 || ::pipe2(exec, O_CLOEXEC) != 0) {
        started.error = argv.size() < 2 ? EINVAL : errno;
        return started;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        started.error = errno;
        ::close(exec[0]);
        ::close(exec[1]);
        return started;
    }
    if (pid == 0) {
        if (privateFiles)
            ::umask(077);
        // Copied out of the way first, so that none is overwritten before it is moved (a
        // caller's descriptor may be 0 to 3); dup2 leaves the copies at 0, 1 and 2 open across
        // execv(). Descriptor 3 is the one for execv()'s failure.
        constexpr int aside = 10;
        const int moved[] = {::fcntl(input, F_DUPFD_CLOEXEC, aside), ::fcntl(output, F_DUPFD_CLOEXEC, aside),
                             ::fcntl(errors, F_DUPFD_CLOEXEC, aside), ::fcntl(exec[1], F_DUPFD_CLOEXEC, aside)};
        for (int target = 0; target < 4; ++target)
            if (moved[target] < 0 || ::dup2(moved[target], target) < 0)
                ::_exit(127);
        if (::fcntl(3, F_SETFD, FD_CLOEXEC) != 0)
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
    ::close(exec[1]);
    int why = 0;
    ssize_t told;
    do
        told = ::read(exec[0], &why, sizeof why);
    while (told < 0 && errno == EINTR);
    ::close(exec[0]);
    if (told == ssize_t(sizeof why)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        started.error = why;
        return started;
    }
    started.pid = pid;
    return started;
}

}  // namespace ChildProcess
