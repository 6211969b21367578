#include "engine/client/EngineClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Logging.h"
#include "base/SecretBytes.h"

namespace Engine {

namespace {

// How long a stopped engine may take to exit before it is killed.
constexpr int stopWaitMs = 2000;
// How long one wait on the socket lasts while the application quits and runs no event loops.
constexpr int awaitStepMs = 100;
// What each end of the socket asks to hold on its way (the system caps it at net.core.wmem_max).
constexpr int socketBufferSize = 2 * 1024 * 1024;

}  // namespace

Client::Client(const QString &program, const QStringList &arguments, QObject *parent)
    : QObject(parent), mProgram(program), mArguments(arguments)
{
}

Client::~Client() { stop(); }

qint64 Client::enginePid() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning ? mProcess->processId() : 0;
}

bool Client::start()
{
    if (mFd >= 0)
        return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        mStartFailure = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // A request of a text up to about a MiB fits the socket whole where the system allows it:
    // written at once, and read by the engine in a few large reads.
    for (int end : pair)
        ::setsockopt(end, SOL_SOCKET, SO_SNDBUF, &socketBufferSize, sizeof socketBufferSize);
    const int childFd = pair[1];
    delete mProcess;
    mProcess = new QProcess(this);
    mProcess->setProgram(mProgram);
    mProcess->setArguments(mArguments);
    mProcess->setStandardInputFile(QProcess::nullDevice());
    mProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    // In the child alone: its end of the pair on engineFd, open across exec.
    mProcess->setChildProcessModifier([childFd]() {
        if (childFd == engineFd)
            ::fcntl(engineFd, F_SETFD, 0);
        else
            ::dup2(childFd, engineFd);
    });
    mProcess->start();
    const bool started = mProcess->waitForStarted();
    ::close(childFd);
    if (!started) {
        mStartFailure = mProcess->errorString();
        ::close(pair[0]);
        return false;
    }
    mFd = pair[0];
    ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) | O_NONBLOCK);
    mReader.clear();
    mNotifier = new QSocketNotifier(qintptr(mFd), QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &Client::onReadable);
    return true;
}

void Client::closeSocket()
{
    if (mNotifier) {
        delete mNotifier;
        mNotifier = nullptr;
    }
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    mReader.clear();
}

void Client::stop()
{
    closeSocket();
    if (mProcess && mProcess->state() != QProcess::NotRunning && !mProcess->waitForFinished(stopWaitMs)) {
        mProcess->kill();
        mProcess->waitForFinished(stopWaitMs);
    }
}

bool Client::writeRaw(const QByteArray &bytes) { return start() && writeFrame(FrameBytes{bytes, {}}); }

void Client::receiveRaw(const QByteArray &bytes)
{
    if (mFd < 0)
        return;
    mReader.append(bytes.constData(), bytes.size());
    processFrames();
}

bool Client::writeFrame(const FrameBytes &bytes)
{
    const qsizetype total = bytes.head.size() + bytes.piece.size();
    qsizetype done = 0;
    while (done < total) {
        if (mFd < 0)
            return false;
        const qsizetype n = writeSome(mFd, bytes, done);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The engine may be writing to us meanwhile: what it sends is read (and kept)
            // while we wait, so neither side blocks the other.
            pollfd fds{mFd, POLLOUT | POLLIN, 0};
            if (::poll(&fds, 1, -1) < 0 && errno != EINTR)
                return false;
            if ((fds.revents & POLLIN) && !readAvailable()) {
                connectionLost(false);
                return false;
            }
            continue;
        }
        connectionLost(false);
        return false;
    }
    return true;
}

quint32 Client::send(const char *operation, const FieldWriter &request, const std::shared_ptr<Pending> &pending)
{
    const quint32 id = mNextId++;
    mPending[id] = pending;
    if (!start()) {
        pending->done = true;
        pending->ending.lost = true;
        pending->ending.lostReason =
            tr("The crypto engine %1 could not be started: %2").arg(mProgram, mStartFailure);
        mPending.erase(id);
        return id;
    }
    // A request may carry passphrases (a passphrase change's, a key generation's own, one for a
    // run of gpg): its frame's bytes are wiped once written. Its bulk fields go out in pieces
    // from where the caller holds them.
    forEachFrame(Frame{FrameKind::Request, id, QLatin1String(operation), request.fields}, request.pieces,
                 [this](const FrameBytes &bytes) { return writeFrame(bytes); });
    processFrames();
    return id;
}

Client::Ending Client::exchange(const char *operation, const FieldWriter &request, ReplyReader read,
                                const PassphraseHandler &passphrases)
{
    auto pending = std::make_shared<Pending>();
    pending->read = std::move(read);
    const quint32 id = send(operation, request, pending);
    while (!pending->done) {
        if (!pending->questions.isEmpty()) {
            const PassphraseQuestion question = pending->questions.takeFirst();
            const SecretBytes *passphrase = passphrases ? passphrases(question) : nullptr;
            if (!pending->done)
                answer(id, passphrase);
            continue;
        }
        QEventLoop loop;
        pending->loop = &loop;
        const int ended = loop.exec(QEventLoop::ExcludeUserInputEvents);
        pending->loop = nullptr;
        // Once the application is told to quit (a signal, the last window closed) it runs no
        // more event loops: exec returns at once, and the reply is awaited on the socket itself.
        if (ended != 0 && !pending->done)
            awaitFrames();
    }
    return pending->ending;
}

void Client::exchangeAsync(const char *operation, const FieldWriter &request, ReplyReader read,
                           std::function<void(const Ending &)> done)
{
    auto pending = std::make_shared<Pending>();
    pending->read = std::move(read);
    pending->async = std::move(done);
    send(operation, request, pending);
    if (pending->done)
        QTimer::singleShot(0, this, [pending]() { pending->async(pending->ending); });
}

void Client::answer(quint32 id, const SecretBytes *passphrase)
{
    // The passphrase's bytes are wiped where the frame's fields hold them, and the frame's own.
    PassphraseAnswer answer;
    answer.cancel = passphrase == nullptr;
    if (passphrase)
        answer.passphrase.emplace(*passphrase);
    QByteArray frame = encodeFrame(Frame{FrameKind::PassphraseAnswer, id, QString(), fieldsOf(answer).fields});
    answer.passphrase.reset();
    writeFrame(FrameBytes{frame, {}});
    SecretBytes::zero(frame.data(), std::size_t(frame.size()));
    processFrames();
}

bool Client::readAvailable()
{
    for (;;) {
        const qsizetype n = mReader.readFrom(mFd);
        if (n > 0)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void Client::awaitFrames()
{
    if (mFd < 0)
        return;
    pollfd readable{mFd, POLLIN, 0};
    if (::poll(&readable, 1, awaitStepMs) > 0)
        onReadable();
}

void Client::onReadable()
{
    if (mFd < 0)
        return;
    const bool open = readAvailable();
    processFrames();
    if (!open && mFd >= 0)
        connectionLost(false);
}

void Client::processFrames()
{
    while (mFd >= 0) {
        Frame frame;
        const FrameReader::Result result = mReader.next(&frame);
        if (result == FrameReader::Result::NeedMore)
            return;
        const auto found = mPending.find(frame.callId);
        QString fault;
        PassphraseQuestion question;
        if (result == FrameReader::Result::Malformed || found == mPending.end())
            fault = QStringLiteral("a frame that could not be read");
        else if (frame.kind == FrameKind::Reply && !found->second->read(frame.fields, &fault))
            fault = QStringLiteral("a reply to %1 whose %2").arg(frame.operation, fault);
        else if (frame.kind == FrameKind::PassphraseQuestion && !readFields(frame.fields, &question, &fault))
            fault = QStringLiteral("a passphrase question whose %1").arg(fault);
        else if (frame.kind != FrameKind::Reply && frame.kind != FrameKind::PassphraseQuestion)
            fault = QStringLiteral("a frame of a kind it does not send");
        if (!fault.isEmpty()) {
            qCWarning(lcGpg) << "the crypto engine sent" << fault << "; it is stopped";
            connectionLost(true);
            return;
        }
        if (frame.kind == FrameKind::PassphraseQuestion) {
            const std::shared_ptr<Pending> pending = found->second;
            if (pending->async) {
                answer(frame.callId, nullptr);
                continue;
            }
            pending->questions.append(question);
            if (pending->loop)
                pending->loop->quit();
            continue;
        }
        finish(frame.callId, Ending());
    }
}

void Client::finish(quint32 id, Ending ending)
{
    const auto found = mPending.find(id);
    if (found == mPending.end())
        return;
    const std::shared_ptr<Pending> pending = found->second;
    mPending.erase(found);
    pending->done = true;
    pending->ending = std::move(ending);
    if (pending->loop)
        pending->loop->quit();
    if (pending->async)
        QTimer::singleShot(0, this, [pending]() { pending->async(pending->ending); });
}

void Client::connectionLost(bool malformed)
{
    closeSocket();
    QString reason;
    if (malformed && mProcess)
        mProcess->kill();
    if (mProcess && mProcess->state() != QProcess::NotRunning && !mProcess->waitForFinished(stopWaitMs)) {
        mProcess->kill();
        mProcess->waitForFinished(stopWaitMs);
    }
    if (malformed)
        reason = tr("The crypto engine sent a message that could not be read, and was stopped.");
    else if (mProcess && mProcess->exitStatus() == QProcess::CrashExit)
        reason = tr("The crypto engine stopped unexpectedly (signal %1).").arg(mProcess->exitCode());
    else
        reason = tr("The crypto engine stopped unexpectedly (exit status %1).").arg(mProcess ? mProcess->exitCode() : -1);
    qCWarning(lcGpg) << reason;
    std::vector<quint32> ids;
    for (const auto &entry : mPending)
        ids.push_back(entry.first);
    for (quint32 id : ids)
        finish(id, Ending{true, reason});
}

}  // namespace Engine
