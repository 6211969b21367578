/*
 * Reads frames from one socket in a single blocking loop and serves each request to its end,
 * replies going out on the same socket. When gpg needs a passphrase in mid-operation, GPGME calls
 * back into the server, which sends a question and reads the socket itself until the answer comes.
 * Requests read there are served recursively, so waiting calls form a stack, and each level has
 * its own slot in mDepths with a context and the call now running on it.
 */
#include "engine/process/EngineServer.h"

#include <cerrno>
#include <unistd.h>

#include "base/SecretBytes.h"
#include "engine/shared/EngineGpgme.h"

namespace Engine {

Server::Server(int fd, const QString &gpgPath, const QString &homeDir)
    : mFd(fd), mGpgPath(gpgPath), mHomeDir(homeDir)
{
    // The slot's address is later handed to GPGME as the callback hook, so the slot must lead back
    // to its server.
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

// _exit ends the process from any depth, even inside a GPGME callback, without unwinding or
// running destructors.
void Server::lost(int status)
{
    ::close(mFd);
    ::_exit(status);
}

Frame Server::readFrame()
{
    // Buffered frames are used up before the socket is read again. Otherwise a read that brought
    // two frames would leave the second one waiting behind a blocking read.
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
        if (mReader.readFrom(mFd) <= 0)
            lost(0);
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
    if (!forEachFrame(frame, bulk, [this](const FrameBytes &bytes) { return writeAll(mFd, bytes); }))
        lost(0);
}

void Server::sendPiece(quint32 id, const QString &name, QByteArrayView bytes)
{
    // Two and a half times pieceSize goes out as three frames, the last one half full. Empty bytes
    // send nothing.
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        if (!writeAll(mFd, pieceFrame(id, name, bytes.sliced(at, qMin(pieceSize, bytes.size() - at)))))
            lost(0);
}

void Server::dropPieces(quint32 id, const QString &name)
{
    send(Frame{FrameKind::DataPiece, id, QString(), {{"name", name}, {"bytes", QByteArray()}, {"restart", true}}});
}

DataFlow::Sink ReplyStream::sink(QByteArray *bytes, qsizetype limit)
{
    // A new try starts its output from the beginning, so pieces already sent for the last try must
    // be withdrawn first.
    drop();
    bytes->clear();
    const auto send = [this](const QByteArray &piece) {
        mCall.server->sendPiece(mCall.id, mName, piece);
        mSent = true;
    };
    return DataFlow::Sink{bytes, limit, false, send, pieceSize};
}

void ReplyStream::drop()
{
    if (mSent)
        mCall.server->dropPieces(mCall.id, mName);
    mSent = false;
}

void Server::sendFields(quint32 id, FrameKind kind, const QString &operation, const FieldWriter &fields)
{
    send(Frame{kind, id, operation, fields.fields}, fields.pieces);
}

const Served *operationNamed(const QString &name)
{
    for (const Operations *part : {&messageOperations, &keyOperations, &certifyOperations, &keyEditOperations})
        for (const Served &operation : *part)
            if (name == QLatin1String(operation.name))
                return &operation;
    return nullptr;
}

void Server::serve(const Frame &request, int depth)
{
    const Served *operation = operationNamed(request.operation);
    if (!operation) {
        send(Frame{FrameKind::Reply, request.callId, request.operation,
                   {{"refused", QStringLiteral("unknown operation")}}});
        return;
    }
    Call call;
    call.server = this;
    call.id = request.callId;
    call.depth = depth;
    gpgme_error_t refusal = GPG_ERR_NO_ERROR;
    Depth *slot = nullptr;
    // Depths 0 to 7 have a slot; a request at depth 8 gets the refusal and no context.
    if (depth >= maxNesting) {
        refusal = gpgme_error(GPG_ERR_RESOURCE_LIMIT);
    } else {
        slot = &mDepths[std::size_t(depth)];
        // The context is made on first use and kept for later requests at this depth. If that
        // fails, the next request here tries again.
        if (!slot->ctx)
            slot->ctx = newContext(mGpgPath, mHomeDir, passphraseCb, slot);
        call.ctx = slot->ctx;
        if (!call.ctx)
            refusal = gpgme_error(GPG_ERR_INV_ENGINE);
        else
            slot->call = &call;
    }
    // Runs for a refused call too, since only the operation knows the type of its reply.
    const bool read = operation->run(call, request.fields, refusal);
    // The call lives on this stack frame, so the slot must not point to it after the return. A
    // question that came without a call would be cancelled.
    if (slot)
        slot->call = nullptr;
    if (!read)
        lost(3);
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
    // Only the first question of a try for a key, and the first for a message's passphrase,
    // follow the wrong passphrase of the try before: gpg may ask again for the same key within
    // one run (a change that makes several signatures, with an agent that caches nothing), and
    // that question is answered from the program's cache; a message for a key and a passphrase
    // asks for the message's after a wrong one for the key, and a try that failed had both wrong.
    PassphraseQuestion question;
    question.uidHint = QString::fromUtf8(uidHint);
    question.info = QString::fromUtf8(info);
    bool &asked = asksForMessagePassphrase(question.info) ? call->askedForMessage : call->askedForKey;
    // On a second try the first question for a key finds lastWasBad true and asked false, so it
    // reports a wrong passphrase. Another one in that try finds asked true and reports only what
    // gpg says.
    question.prevWasBad = bool(prevWasBad) || (call->lastWasBad && !asked);
    asked = true;
    sendFields(call->id, FrameKind::PassphraseQuestion, QString(), fieldsOf(question));
    for (;;) {
        // Answers must arrive innermost first: while a nested call waits, one for the outer call
        // has the wrong id and ends the process.
        Frame frame = readFrame();
        if (frame.kind == FrameKind::Request) {
            serve(frame, call->depth + 1);
            continue;
        }
        // The answer's passphrase is wiped where the frame's fields hold it, once written.
        PassphraseAnswer answer;
        if (frame.kind != FrameKind::PassphraseAnswer || frame.callId != call->id
            || !readFields(frame.fields, &answer) || (!answer.cancel && !answer.passphrase))
            lost(3);
        if (answer.cancel) {
            gpgme_io_writen(fd, "\n", 1);
            return gpgme_error(GPG_ERR_CANCELED);
        }
        const QByteArray &passphrase = answer.passphrase->bytes();
        gpgme_io_writen(fd, passphrase.constData(), std::size_t(passphrase.size()));
        gpgme_io_writen(fd, "\n", 1);
        ++call->answered;
        return GPG_ERR_NO_ERROR;
    }
}

// The cache keeps the reference it returns, and releases it when a call brings a different
// generation.
gpgme_key_t Server::cachedKey(const QString &id, quint64 generation, gpgme_ctx_t ctx)
{
    if (generation != mKeysGeneration) {
        for (gpgme_key_t key : std::as_const(mKeys))
            gpgme_key_unref(key);
        mKeys.clear();
        mKeysGeneration = generation;
    }
    gpgme_key_t key = mKeys.value(id);
    // Only the first match is taken. An id without a match is not stored, so it is looked up again
    // next time.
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
        call.askedForKey = call.askedForMessage = false;
        // The operation starts over on each try, so it must reset its own output. A third wrong
        // passphrase is returned to the caller.
        err = operation();
        if (gpg_err_code(err) != GPG_ERR_BAD_PASSPHRASE)
            break;
    }
    // Cleared so that a later operation in the same call does not open with a wrong-passphrase
    // notice.
    call.lastWasBad = false;
    call.askedForKey = call.askedForMessage = false;
    return err;
}

}  // namespace Engine
