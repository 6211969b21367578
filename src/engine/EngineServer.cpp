#include "engine/EngineServer.h"

#include <cerrno>
#include <unistd.h>

#include "base/SecretBytes.h"
#include "engine/EngineGpgme.h"

namespace Engine {

Server::Server(int fd, const QString &gpgPath, const QString &homeDir)
    : mFd(fd), mGpgPath(gpgPath), mHomeDir(homeDir)
{
    for (Depth &depth : mDepths)
        depth.server = this;
}

Server::~Server()
{
    for (gpgme_key_t key : std::as_const(mKeys))
        gpgme_key_unref(key);
    for (Depth &depth : mDepths)
        if (depth.ctx)
            gpgme_release(depth.ctx);
}

void Server::lost(int status)
{
    ::close(mFd);
    ::_exit(status);
}

Frame Server::readFrame()
{
    for (;;) {
        Frame frame;
        switch (mReader.next(&frame)) {
        case FrameReader::Result::Frame:
            return frame;
        case FrameReader::Result::Malformed:
            lost(3);
        case FrameReader::Result::NeedMore:
            break;
        }
        char buffer[65536];
        const ssize_t n = ::read(mFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            lost(0);
        mReader.append(buffer, n);
        SecretBytes::zero(buffer, std::size_t(n));
    }
}

int Server::run()
{
    for (;;) {
        const Frame frame = readFrame();
        if (frame.kind != FrameKind::Request)
            lost(3);
        serve(frame, 0);
    }
}

void Server::send(const Frame &frame, const QHash<QString, QByteArray> &bulk)
{
    for (const QByteArray &bytes : framesFor(frame, bulk))
        if (!writeAll(mFd, bytes))
            lost(0);
}

void Server::sendPiece(quint32 id, const QString &name, const QByteArray &bytes)
{
    send(Frame{FrameKind::DataPiece, id, QString(), {{"name", name}, {"bytes", bytes}}});
}

void Server::serve(const Frame &request, int depth)
{
    Call call;
    call.server = this;
    call.id = request.callId;
    call.depth = depth;
    const Operation operation = operationNamed(request.operation);
    if (!operation) {
        call.reply.insert("refused", QStringLiteral("unknown operation"));
    } else if (depth >= maxNesting) {
        call.reply.insert("error", uint(gpgme_error(GPG_ERR_RESOURCE_LIMIT)));
    } else {
        Depth &slot = mDepths[std::size_t(depth)];
        if (!slot.ctx)
            slot.ctx = newContext(mGpgPath, mHomeDir, passphraseCb, &slot);
        call.ctx = slot.ctx;
        if (!call.ctx) {
            call.reply.insert("error", uint(gpgme_error(GPG_ERR_INV_ENGINE)));
        } else {
            slot.call = &call;
            operation(call, request.fields);
            slot.call = nullptr;
        }
    }
    send(Frame{FrameKind::Reply, call.id, request.operation, call.reply}, call.bulk);
}

gpgme_error_t Server::passphraseCb(void *hook, const char *uidHint, const char *info, int prevWasBad, int fd)
{
    auto *depth = static_cast<Depth *>(hook);
    if (!depth->call) {
        gpgme_io_writen(fd, "\n", 1);
        return gpgme_error(GPG_ERR_CANCELED);
    }
    return depth->server->askPassphrase(depth->call, uidHint, info, prevWasBad, fd);
}

gpgme_error_t Server::askPassphrase(Call *call, const char *uidHint, const char *info, int prevWasBad, int fd)
{
    if (call->ownAnswer) {
        const SecretBytes *answer = call->ownAnswer();
        if (!answer) {
            gpgme_io_writen(fd, "\n", 1);
            return gpgme_error(GPG_ERR_CANCELED);
        }
        gpgme_io_writen(fd, answer->data(), answer->size());
        gpgme_io_writen(fd, "\n", 1);
        ++call->answered;
        return GPG_ERR_NO_ERROR;
    }
    // Only the first question of a try follows the wrong passphrase of the try before: gpg
    // may ask again for the same key within one run (a change that makes several signatures,
    // with an agent that caches nothing), and that question is answered from the program's
    // cache.
    const bool wasBad = bool(prevWasBad) || call->lastWasBad;
    call->lastWasBad = false;
    send(Frame{FrameKind::PassphraseQuestion, call->id, QString(),
               {{"uidHint", QString::fromUtf8(uidHint)},
                {"info", QString::fromUtf8(info)},
                {"prevWasBad", wasBad}}});
    for (;;) {
        Frame frame = readFrame();
        if (frame.kind == FrameKind::Request) {
            serve(frame, call->depth + 1);
            continue;
        }
        if (frame.kind != FrameKind::PassphraseAnswer || frame.callId != call->id)
            lost(3);
        QByteArray passphrase = frame.fields.take("passphrase").toByteArray();
        const bool cancel = frame.fields.value("cancel").toBool();
        gpgme_error_t err = GPG_ERR_NO_ERROR;
        if (cancel) {
            gpgme_io_writen(fd, "\n", 1);
            err = gpgme_error(GPG_ERR_CANCELED);
        } else {
            gpgme_io_writen(fd, passphrase.constData(), std::size_t(passphrase.size()));
            gpgme_io_writen(fd, "\n", 1);
            ++call->answered;
        }
        SecretBytes::zero(passphrase.data(), std::size_t(passphrase.size()));
        return err;
    }
}

gpgme_key_t Server::cachedKey(const QString &id, quint64 generation, gpgme_ctx_t ctx)
{
    if (generation != mKeysGeneration) {
        for (gpgme_key_t key : std::as_const(mKeys))
            gpgme_key_unref(key);
        mKeys.clear();
        mKeysGeneration = generation;
    }
    gpgme_key_t key = mKeys.value(id);
    if (!key && !gpgme_op_keylist_start(ctx, id.toLatin1().constData(), 0)) {
        gpgme_op_keylist_next(ctx, &key);
        gpgme_op_keylist_end(ctx);
        if (key)
            mKeys.insert(id, key);
    }
    return key;
}

gpgme_error_t withPassphrase(Call &call, const std::function<gpgme_error_t()> &operation)
{
    constexpr int attempts = 3;
    gpgme_error_t err = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        call.lastWasBad = attempt > 0;
        err = operation();
        if (gpg_err_code(err) != GPG_ERR_BAD_PASSPHRASE)
            break;
    }
    call.lastWasBad = false;
    return err;
}

}  // namespace Engine
