#include "files/PipeLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "gpg/GpgContext.h"
#include "base/SecretBytes.h"

namespace {

// One piece of data moved at a time, and the capacity asked of each data pipe.
constexpr size_t pieceSize = 1024 * 1024;
constexpr int cancelCheckMs = 100;
// The beat of the paced data pipes, and the buffer a pipe needs for it: gpg moves at most a few
// hundred megabytes a second, a quarter of such a buffer between two beats.
constexpr int beatMs = 1;
constexpr size_t pacedMinCapacity = 512 * 1024;

std::atomic<int> wakePauseMs{0};

}  // namespace

PipeLoop::PipeLoop(gpgme_ctx_t ctx, ReadFn read, WriteFn write, void *handle,
                   const std::atomic<bool> *cancelled)
    : mCtx(ctx),
      mRead(read),
      mWrite(write),
      mHandle(handle),
      mCancelled(cancelled)
{
    gpgme_io_cbs cbs{addCb, this, removeCb, eventCb, this};
    gpgme_set_io_cbs(mCtx, &cbs);
}

PipeLoop::~PipeLoop()
{
    gpgme_io_cbs none{nullptr, nullptr, nullptr, nullptr, nullptr};
    gpgme_set_io_cbs(mCtx, &none);
    // Plaintext passes through one of them.
    for (std::vector<char> *buffer : {&mInput, &mOutput})
        if (!buffer->empty())
            SecretBytes::zero(buffer->data(), buffer->size());
}

gpgme_error_t PipeLoop::makeData(gpgme_data_t *input, gpgme_data_t *output)
{
    static gpgme_data_cbs inputCbs = {readThrough, nullptr, nullptr, nullptr};
    static gpgme_data_cbs outputCbs = {nullptr, writeThrough, nullptr, nullptr};
    gpgme_error_t err = Crypto::GpgContext::checkErr(gpgme_data_new_from_cbs(input, &inputCbs, this));
    if (!err)
        err = Crypto::GpgContext::checkErr(gpgme_data_new_from_cbs(output, &outputCbs, this));
    return err;
}

gpgme_error_t PipeLoop::run()
{
    mInput.resize(pieceSize);
    mOutput.resize(pieceSize);
    std::vector<pollfd> fds;
    std::vector<Handler *> polled;
    while (!mDone) {
        if (!mError && mCancelled && *mCancelled) {
            mError = gpgme_error(GPG_ERR_CANCELED);
            gpgme_cancel(mCtx);
            continue;
        }
        fds.clear();
        polled.clear();
        bool live = false, beating = false;
        for (const auto &handler : mHandlers) {
            if (handler->removed)
                continue;
            live = true;
            if (handler->paced && !mWaitOnData) {
                beating = true;
                continue;
            }
            fds.push_back({handler->fd, short(handler->dir ? POLLIN : POLLOUT), 0});
            polled.push_back(handler.get());
        }
        if (!live) {
            // GPGME reports the end when it closes its last pipe; nothing is left to wait for.
            mError = mError ? mError : gpgme_error(GPG_ERR_GENERAL);
            break;
        }
        const int ready = ::poll(fds.data(), fds.size(), beating ? beatMs : cancelCheckMs);
        if (ready < 0 && errno != EINTR) {
            fail(errno);
            continue;
        }
        if (wakePauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wakePauseMs));
        // The paced pipes first, on every round: gpg's output is then taken before the ends of
        // GPGME's own pipes are looked at.
        mWaitOnData = !serveBeat();
        for (size_t i = 0; ready > 0 && i < fds.size() && !mDone; ++i) {
            Handler *handler = polled[i];
            if (!fds[i].revents || handler->removed || handler->paced)
                continue;
            // The end of one of GPGME's own pipes (the status pipe above all) can end the whole
            // operation, and GPGME then closes every pipe at once: such an end waits while
            // another of gpg's pipes still holds data, which the loop takes first.
            const bool atEnd = handler->dir == 1 && !(fds[i].revents & POLLIN);
            if (atEnd && handler->role == Role::Gpgme && otherOutputWaiting(handler))
                continue;
            dispatch(handler);
        }
        mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                       [](const std::unique_ptr<Handler> &h) { return h->removed; }),
                        mHandlers.end());
    }
    if (mError || mDoneError)
        return mError ? mError : mDoneError;
    return mOutputCut ? gpgme_error(GPG_ERR_TRUNCATED) : 0;
}

// Moves what the paced pipes take now: the output pipe emptied, the input pipe filled. True when
// a byte moved or a pipe ended.
bool PipeLoop::serveBeat()
{
    bool moved = false;
    for (size_t i = 0; i < mHandlers.size() && !mDone && !mError; ++i) {
        Handler *handler = mHandlers[i].get();
        if (!handler->paced)
            continue;
        while (!handler->removed && !mDone && !mError) {
            const size_t n = handler->role == Role::Output ? moveOutput(handler) : moveInput(handler);
            if (n == 0)
                break;
            moved = true;
        }
        moved = moved || handler->removed;
    }
    return moved;
}

void PipeLoop::dispatch(Handler *handler)
{
    switch (handler->role) {
    case Role::Gpgme:
        dispatchToGpgme(handler);
        break;
    case Role::Output:
        moveOutput(handler);
        break;
    case Role::Input:
        moveInput(handler);
        break;
    }
}

// True when a pipe of gpg's other than `handler` holds data to be read now.
bool PipeLoop::otherOutputWaiting(const Handler *handler) const
{
    for (const auto &other : mHandlers) {
        if (other.get() == handler || other->removed || other->dir != 1)
            continue;
        pollfd probe{other->fd, POLLIN, 0};
        if (::poll(&probe, 1, 0) > 0 && (probe.revents & POLLIN))
            return true;
    }
    return false;
}

void PipeLoop::dispatchToGpgme(Handler *handler)
{
    const Role before = handler->role;
    mDispatching = handler;
    handler->fnc(handler->fncData, handler->fd);
    mDispatching = nullptr;
    if (before == Role::Gpgme && handler->role != Role::Gpgme && !handler->removed) {
        // Without blocking, a full input pipe cannot hold the loop while gpg waits for its
        // output to be taken.
        ::fcntl(handler->fd, F_SETFL, ::fcntl(handler->fd, F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
        ::fcntl(handler->fd, F_SETPIPE_SZ, int(pieceSize));  // fewer wake-ups; the default will do
        handler->paced = ::fcntl(handler->fd, F_GETPIPE_SZ) >= int(pacedMinCapacity);
#endif
    }
}

// Takes the pipe over once GPGME's handler, which is using it now, has returned.
void PipeLoop::claim(Handler *handler, Role role)
{
    handler->role = role;
    (role == Role::Input ? mInputClaimed : mOutputClaimed) = true;
}

// gpg's output pipe: taken as it comes, until its end, which GPGME then sees for itself. Returns
// the bytes taken.
size_t PipeLoop::moveOutput(Handler *handler)
{
    const ssize_t n = ::read(handler->fd, mOutput.data(), mOutput.size());
    if (n > 0) {
        if (mWrite(mHandle, mOutput.data(), size_t(n)) != n)
            fail(errno);
        return size_t(n);
    }
    if (n == 0)
        dispatchToGpgme(handler);
    else if (errno != EINTR && errno != EAGAIN)
        fail(errno);
    return 0;
}

void PipeLoop::spliceInputFrom(int fd, MovedFn moved)
{
#ifdef SPLICE_F_NONBLOCK
    mInputFile = fd;
    mMoved = moved;
#else
    (void)fd;
    (void)moved;
#endif
}

// gpg's input pipe: filled as far as it takes. At the end of the input, and when gpg has closed
// the pipe, GPGME's handler closes its end. Returns the bytes written into the pipe.
size_t PipeLoop::moveInput(Handler *handler)
{
    if (mInputFile >= 0)
        return spliceInput(handler);
    if (mPending == 0) {
        const ssize_t n = mRead(mHandle, mInput.data(), mInput.size());
        if (n < 0) {
            fail(errno);
            return 0;
        }
        if (n == 0) {
            dispatchToGpgme(handler);
            return 0;
        }
        mPending = size_t(n);
        mOffset = 0;
    }
    const ssize_t n = ::write(handler->fd, mInput.data() + mOffset, mPending);
    if (n > 0) {
        mOffset += size_t(n);
        mPending -= size_t(n);
        return size_t(n);
    }
    if (n < 0 && errno == EPIPE) {
        mPending = 0;
        dispatchToGpgme(handler);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        fail(errno);
    }
    return 0;
}

// As moveInput, from the input file straight into the pipe.
size_t PipeLoop::spliceInput(Handler *handler)
{
    if (mCancelled && *mCancelled)
        return 0;  // run() stops the operation
#ifdef SPLICE_F_NONBLOCK
    const ssize_t n = ::splice(mInputFile, nullptr, handler->fd, nullptr, pieceSize, SPLICE_F_NONBLOCK);
#else
    const ssize_t n = -1;
    errno = EINVAL;
#endif
    if (n > 0) {
        mMoved(mHandle, size_t(n));
        return size_t(n);
    }
    if (n == 0 || errno == EPIPE) {
        dispatchToGpgme(handler);
    } else if (errno == EINVAL) {
        mInputFile = -1;  // a file the system cannot splice from: read as any other
        return moveInput(handler);
    } else if (errno != EINTR && errno != EAGAIN) {
        fail(errno);
    }
    return 0;
}

void PipeLoop::fail(int error)
{
    if (!mError)
        mError = gpgme_error_from_errno(error ? error : EIO);
    gpgme_cancel(mCtx);
}

gpgme_error_t PipeLoop::addCb(void *self, int fd, int dir, gpgme_io_cb_t fnc, void *fncData, void **tag)
{
    auto *loop = static_cast<PipeLoop *>(self);
    loop->mHandlers.push_back(std::make_unique<Handler>(Handler{loop, fd, dir, fnc, fncData}));
    *tag = loop->mHandlers.back().get();
    return 0;
}

void PipeLoop::setWakePauseForTesting(int msecs) { wakePauseMs = msecs; }

// GPGME calls this before it closes the pipe: what the pipe still holds can be seen here.
void PipeLoop::removeCb(void *tag)
{
    auto *handler = static_cast<Handler *>(tag);
    handler->removed = true;
    if (handler->dir == 1) {
        pollfd probe{handler->fd, POLLIN, 0};
        if (::poll(&probe, 1, 0) > 0 && (probe.revents & POLLIN))
            handler->loop->mOutputCut = true;
    }
}

void PipeLoop::eventCb(void *self, gpgme_event_io_t type, void *typeData)
{
    auto *loop = static_cast<PipeLoop *>(self);
    if (type == GPGME_EVENT_DONE) {
        const auto *done = static_cast<gpgme_io_event_done_data_t>(typeData);
        loop->mDone = true;
        loop->mDoneError = done ? (done->err ? done->err : done->op_err) : 0;
    }
}

// GPGME's own handler asks for input: its pipe is the input pipe. This first piece is no larger
// than a pipe takes in one atomic write, so that GPGME keeps nothing of it back when the loop
// takes over.
ssize_t PipeLoop::readThrough(void *self, void *buffer, size_t size)
{
    auto *loop = static_cast<PipeLoop *>(self);
    Handler *handler = loop->mDispatching;
    if (handler && handler->role == Role::Gpgme && handler->dir == 0 && !loop->mInputClaimed) {
        size = std::min<size_t>(size, PIPE_BUF);
        loop->claim(handler, Role::Input);
    }
    return loop->mRead(loop->mHandle, buffer, size);
}

// GPGME's own handler passes output on: its pipe is the output pipe. GPGME passes on all it
// read before it returns, so nothing stays behind with it.
ssize_t PipeLoop::writeThrough(void *self, const void *buffer, size_t size)
{
    auto *loop = static_cast<PipeLoop *>(self);
    Handler *handler = loop->mDispatching;
    if (handler && handler->role == Role::Gpgme && handler->dir == 1 && !loop->mOutputClaimed)
        loop->claim(handler, Role::Output);
    return loop->mWrite(loop->mHandle, buffer, size);
}
