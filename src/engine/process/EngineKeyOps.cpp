// The key generation and the runs of the gpg executable of the engine process (their
// declarations: KeyringOperations.h).
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/ChildProcess.h"
#include "base/SecretBytes.h"
#include "engine/shared/DataFlow.h"
#include "engine/shared/EngineProtocol.h"
#include "engine/shared/EngineGpgme.h"
#include "engine/process/EngineServer.h"
#include "engine/shared/KeyringOperations.h"

namespace Engine {

using namespace DataFlow;

namespace {

void closeFd(int *fd)
{
    if (*fd >= 0)
        ::close(*fd);
    *fd = -1;
}

// Reads what FD holds now into TO (up to maxBulkSize; the rest is read and dropped); closes
// FD at its end.
void drain(int *fd, QByteArray *to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(*fd, buffer, sizeof buffer);
        if (n > 0) {
            to->append(buffer, std::min(qsizetype(n), std::max(qsizetype(0), maxBulkSize - to->size())));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            closeFd(fd);
        return;
    }
}

// Runs PROGRAM with ARGUMENTS. Its standard input is INPUTFD when that is open (the caller
// closes it), else INPUT through a pipe. Ends when the program has ended and its output is
// read, or after TIMEOUTMS, when the program is killed.
RunGpg::Reply runProgram(const QByteArray &program, const QList<QByteArray> &arguments, const QByteArray &input,
                      int inputFd, int timeoutMs)
{
    RunGpg::Reply run;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int *fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
            closeFd(fd);
    };
    if ((inputFd < 0 && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0
        || ::pipe2(err, O_CLOEXEC) != 0) {
        closeAll();
        return run;
    }
    const ChildProcess::Started child =
        ChildProcess::start(QList<QByteArray>{program} + arguments, inputFd >= 0 ? inputFd : in[0], out[1], err[1]);
    if (child.pid < 0) {
        closeAll();
        return run;
    }
    const pid_t pid = child.pid;
    closeFd(&in[0]);
    closeFd(&out[1]);
    closeFd(&err[1]);
    int status = 0;
    run.started = true;
    for (int fd : {in[1], out[0], err[0]})
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    qsizetype written = 0;
    if (in[1] >= 0 && input.isEmpty())
        closeFd(&in[1]);

    // Until gpg has ended and both outputs are closed; an agent that gpg started may hold
    // them open beyond its end, so its end is looked for between the waits too.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    while (out[0] >= 0 || err[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        for (int fd : {out[0], err[0]})
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
        if (in[1] >= 0)
            fds[count++] = pollfd{in[1], POLLOUT, 0};
        if (::poll(fds, count, int(std::min<long long>(left, 100))) < 0 && errno != EINTR)
            break;
        if (in[1] >= 0) {
            const ssize_t n = ::write(in[1], input.constData() + written, std::size_t(input.size() - written));
            if (n > 0)
                written += n;
            if ((n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || written == input.size())
                closeFd(&in[1]);
        }
        if (out[0] >= 0)
            drain(&out[0], &run.output);
        if (err[0] >= 0)
            drain(&err[0], &run.errors);
        if (ended)
            break;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (run.timedOut)
        ::kill(pid, SIGKILL);
    if (!ended)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    closeAll();
    if (!run.timedOut && WIFEXITED(status)) {
        run.finished = true;
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

// A pipe whose read end holds PASSPHRASE and a line feed, for a standard input; -1 when none
// could be made.
int passphrasePipe(const QByteArray &passphrase)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const bool written = gpgme_io_writen(ends[1], passphrase.constData(), std::size_t(passphrase.size())) == 0
                         && gpgme_io_writen(ends[1], "\n", 1) == 0;
    ::close(ends[1]);
    if (!written) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

GenerateKey::Reply generateKey(Call &call, const GenerateKey::Request &request)
{
    GenerateKey::Reply reply;
    SecretBytes own;
    if (request.passphrase) {
        request.passphrase->moveTo(&own);
        call.ownAnswer = [&own]() { return &own; };
    }
    const gpgme_error_t err = gpgme_op_genkey(call.ctx, request.params.constData(), nullptr, nullptr);
    call.ownAnswer = nullptr;
    reply.error = err;
    if (err)
        reply.diagnostics = gpgDiagnostics(call.ctx);
    return reply;
}

RunGpg::Reply runGpg(Call &call, const RunGpg::Request &request)
{
    RunGpg::Reply reply;
    QByteArray program, home;
    if (gpgme_engine_info_t engine = gpgme_ctx_get_engine_info(call.ctx)) {
        program = engine->file_name;
        home = engine->home_dir;
    }
    QList<QByteArray> arguments;
    if (request.homeArgs.isEmpty())
        arguments << "--homedir" << home;
    for (const QString &argument : request.homeArgs)
        arguments << QFile::encodeName(argument);
    arguments << "--batch";
    for (const QString &argument : request.arguments)
        arguments << QFile::encodeName(argument);

    int inputFd = -1;
    if (request.ask) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            const QByteArray hint = request.uidHint.toUtf8();
            const gpgme_error_t asked =
                call.server->askPassphrase(&call, hint.constData(), "", request.prevWasBad, ends[1]);
            ::close(ends[1]);
            if (isCancel(asked)) {
                ::close(ends[0]);
                reply.cancelled = true;
                return reply;
            }
            inputFd = ends[0];
        }
    } else if (request.passphrase) {
        inputFd = passphrasePipe(request.passphrase->bytes());
    }
    if (request.passphrase)
        request.passphrase->wipe();
    const bool withPassphrase = request.passphrase || request.ask;
    if (!program.isEmpty() && (inputFd >= 0 || !withPassphrase))
        reply = runProgram(program, arguments, withPassphrase ? QByteArray() : request.input, inputFd,
                           request.timeoutMs);
    if (inputFd >= 0)
        ::close(inputFd);
    return reply;
}

}  // namespace

const Operations keyOperations{
    serve<GenerateKey>(generateKey),
    serve<RunGpg>(runGpg),
};

}  // namespace Engine
