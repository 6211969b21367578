#pragma once

// Shared by the benchmarks: medians, this process's memory, the machine's load, gpg run as the
// engine runs it (the floor every benchmark compares with), the summary lines that
// scripts/run-benchmarks.sh gathers, and the large keyrings made once into /tmp.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestAppDir.h"

extern char **environ;

namespace Bench {

// The middle value; with an even count, the mean of the two middle ones.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident memory (VmHWM) back to the present resident memory.
inline bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The load average of the machine over the last 1, 5 and 15 minutes, as uptime prints it. The
// benchmarks share the machine with whatever else runs: a figure measured under load says so.
inline QByteArray loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// One line of the summary that scripts/run-benchmarks.sh gathers from the benchmarks' outputs:
// the benchmark, what was measured, the program's figure, its floor's (negative: none), their
// ratio and the target, separated by tabs after the word "summary".
inline void summary(const char *bench, const QString &what, double program, double floor, const QString &target,
                    const char *unit = "ms")
{
    const QByteArray floorText = floor < 0 ? QByteArray("-") : QByteArray::number(floor, 'f', 1) + ' ' + unit;
    const QByteArray ratioText = floor <= 0 ? QByteArray("-") : QByteArray::number(program / floor, 'f', 2);
    std::printf("summary\t%s\t%s\t%.1f %s\t%s\t%s\t%s\n", bench, qPrintable(what), program, unit,
                floorText.constData(), ratioText.constData(), qPrintable(target));
    std::fflush(stdout);
}

// The null-terminated array of C strings that posix_spawn takes, over strings it keeps.
class CStrings
{
public:
    explicit CStrings(std::vector<QByteArray> strings) : mStrings(std::move(strings))
    {
        for (QByteArray &string : mStrings)
            mPointers.push_back(string.data());
        mPointers.push_back(nullptr);
    }
    CStrings(const CStrings &) = delete;
    CStrings &operator=(const CStrings &) = delete;
    char **data() { return mPointers.data(); }

private:
    std::vector<QByteArray> mStrings;
    std::vector<char *> mPointers;
};

inline CStrings commandLine(const QString &program, const QStringList &args)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &arg : args)
        words.push_back(arg.toLocal8Bit());
    return CStrings(std::move(words));
}

// A run of a program as the engine runs gpg (GPGME starts it, the data flows through pipes):
// started with posix_spawn, whose cost does not grow with the size of this process, standard
// input written and standard output read through pipes as they flow, standard error to
// /dev/null. `fd3`, when not empty, is written into a pipe on the program's descriptor 3 (a
// passphrase for gpg's --passphrase-fd 3). exitCode is -1 when the program did not start or did
// not end normally.
struct Spawned {
    QByteArray out;
    int exitCode = -1;
};

inline Spawned spawnPiped(const QString &program, const QStringList &args, const QByteArray &in = QByteArray(),
                          const QByteArray &fd3 = QByteArray())
{
    std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading shows as a failed write
    Spawned result;
    int input[2], output[2], extra[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(output, O_CLOEXEC) != 0 || (!fd3.isEmpty() && ::pipe2(extra, O_CLOEXEC) != 0)) {
        for (int fd : {input[0], input[1], output[0], output[1]})
            ::close(fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (extra[0] >= 0)
        posix_spawn_file_actions_adddup2(&actions, extra[0], 3);
    CStrings argv = commandLine(program, args);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv.data()[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {input[0], output[1], extra[0]})
        if (fd >= 0)
            ::close(fd);
    if (extra[1] >= 0) {
        // A passphrase fits the pipe's buffer: written at once.
        [[maybe_unused]] const ssize_t written = ::write(extra[1], fd3.constData(), size_t(fd3.size()));
        ::close(extra[1]);
    }
    if (!started) {
        ::close(input[1]);
        ::close(output[0]);
        return result;
    }

    int writeFd = input[1];
    ::fcntl(writeFd, F_SETFL, O_NONBLOCK);
    qsizetype written = 0;
    if (in.isEmpty()) {
        ::close(writeFd);
        writeFd = -1;
    }
    char buffer[65536];
    while (true) {
        pollfd fds[2] = {{output[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
        if (::poll(fds, writeFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (writeFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(writeFd, in.constData() + written, size_t(in.size() - written));
            if (n > 0)
                written += n;
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == in.size()) {
                ::close(writeFd);
                writeFd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            const ssize_t n = ::read(output[0], buffer, sizeof buffer);
            if (n > 0)
                result.out.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    if (writeFd >= 0)
        ::close(writeFd);
    ::close(output[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The keyring of `keys` public keys made by scripts/make-bench-keyring.sh into
// /tmp/sealpad-bench-keyring-KEYS (made on first use, reused by later runs); empty on failure.
inline QString benchKeyring(int keys)
{
    const QString cache = QString("/tmp/sealpad-bench-keyring-%1").arg(keys);
    int exitCode = -1;
    QByteArray errors;
    std::printf("keyring: %s (made on first use, takes a minute)\n", qPrintable(cache));
    std::fflush(stdout);
    runProgram("bash",
               {QStringLiteral(SEALPAD_SOURCE_DIR) + "/scripts/make-bench-keyring.sh", cache,
                QString::number(keys)},
               QByteArray(), &exitCode, &errors);
    if (exitCode != 0) {
        std::fprintf(stderr, "making the keyring failed: %s\n", errors.constData());
        return QString();
    }
    return cache;
}

// Copies the keyring into the application directory's keydb.
inline void installKeyring(const QString &cache, const TestAppDir &dir)
{
    for (const char *file : {"pubring.kbx", "trustdb.gpg"})
        QFile::copy(cache + "/keydb/" + file, dir.keydb() + "/" + file);
}

// What the engine itself needs to list the keyring: gpg --list-secret-keys plus --list-keys,
// --with-colons, as the engine lists them (secret keys first), each run as the engine runs gpg,
// in milliseconds. With `cold`, gpg-agent is stopped first, as at the program's start: the secret
// listing starts it again. Returns the public listing's number of keys through `listed`.
inline double gpgListingMs(const QString &gpg, const QString &keydb, int *listed = nullptr, bool cold = false)
{
    if (cold)
        runProgram(QFileInfo(gpg).path() + "/gpgconf", {"--homedir", keydb, "--kill", "all"});
    const QStringList common{"--homedir", keydb, "--batch", "--no-tty", "--with-colons"};
    QElapsedTimer timer;
    timer.start();
    spawnPiped(gpg, QStringList(common) << "--list-secret-keys");
    const QByteArray pub = spawnPiped(gpg, QStringList(common) << "--list-keys").out;
    const double ms = timer.nsecsElapsed() / 1e6;
    if (listed)
        *listed = int(pub.count("\npub:") + pub.startsWith("pub:"));
    return ms;
}

inline double gpgListingMs(const TestAppDir &dir, int *listed = nullptr, bool cold = false)
{
    return gpgListingMs(dir.file("bin/gpg"), dir.keydb(), listed, cold);
}

}  // namespace Bench
