#pragma once

#include <gpgme.h>

#include <atomic>
#include <memory>
#include <vector>

#include <sys/types.h>

// Runs one operation of a GPGME context on a poll loop of its own (GPGME's user I/O callbacks)
// and moves the operation's bulk data between the caller's callbacks and gpg's pipes itself.
//
// GPGME 1.18 passes every byte it moves through gpg's pipes through a formatting step for its
// debug trace, even with tracing off: for a file of gigabytes that costs the worker about as
// much CPU time as gpg's own work, which then slows gpg down whenever the two share a core.
// Each data pipe is recognised on its first use instead: the pipe whose GPGME handler asked the
// input callback for bytes carries the input, the one whose handler gave bytes to the output
// callback carries the output. From then on the loop reads and writes those two pipes directly,
// in large pieces, and hands each back to GPGME only at its end. The status, command and
// diagnostics pipes stay GPGME's.
//
// gpg reads its input and writes its output 8 KiB at a time. A loop that waited on the two data
// pipes would be woken at every one of those reads and writes (about 130,000 times a GiB), each
// wake-up taking time from gpg's own core. Where the system grants the data pipes a large buffer,
// the loop instead serves them on a beat of its own, a millisecond apart, filling the input pipe
// and emptying the output pipe each time, and does not wait on them: gpg then reads from a full
// pipe and writes into a roomy one without waking anyone. A beat on which neither pipe moved
// (gpg waits for the agent, the passphrase, or its own work) lets the loop wait on the pipes
// again until gpg next touches one, so that an idle operation costs no beats.
//
// GPGME hands gpg every data object through a pipe, even one made on a file's descriptor
// (gpgme_data_new_from_fd), which it then reads and writes into the pipe itself: gpg never reads
// the input file directly. Where the input is a plain file (spliceInputFrom), the loop moves it
// into gpg's input pipe by splice(2) instead: its bytes then pass through the kernel only, not
// through the loop's memory, which saves a copy of the whole input on the way in.
//
// Use: make the loop on the context, create the operation's data objects with makeData(),
// start the operation with gpgme_op_..._start, then run(). The context gets its own I/O back
// when the loop goes, and can be used for the next operation.
class PipeLoop
{
public:
    // As for gpgme_data_new_from_cbs. `read` is asked for more after it returned 0 at the end
    // and must keep returning 0.
    using ReadFn = ssize_t (*)(void *handle, void *buffer, size_t size);
    using WriteFn = ssize_t (*)(void *handle, const void *buffer, size_t size);

    // A set `cancelled` stops the operation within a tenth of a second, even while gpg neither
    // reads nor writes.
    PipeLoop(gpgme_ctx_t ctx, ReadFn read, WriteFn write, void *handle, const std::atomic<bool> *cancelled);
    ~PipeLoop();
    PipeLoop(const PipeLoop &) = delete;
    PipeLoop &operator=(const PipeLoop &) = delete;

    // The operation's input, read through `read`, and its output, written through `write`. The
    // caller releases both after run().
    gpgme_error_t makeData(gpgme_data_t *input, gpgme_data_t *output);

    // From the loop's takeover of the input pipe on, the input's bytes come from `fd` (a plain
    // file, read from its current position) by splice, and `moved` is told of each piece; the
    // operation's end is the file's end. GPGME's first piece still comes through `read`, which
    // must read the same file. Where the system cannot splice from `fd`, `read` serves it all.
    using MovedFn = void (*)(void *handle, size_t size);
    void spliceInputFrom(int fd, MovedFn moved);

    // Runs the started operation to its end: 0, the first error of `read` or `write`, or the
    // operation's error. GPG_ERR_TRUNCATED when the operation itself reported nothing wrong but
    // an output pipe was closed while it still held data (see outputCut()).
    gpgme_error_t run();

    // True after run() when a pipe of gpg's output was closed while it still held data, so that
    // the output is incomplete whatever the operation's result says. GPGME closes every pipe at
    // once when the operation ends with an error of its own (a decryption of an input that is
    // only signed ends with "No data"); the loop holds such an end back until gpg's other
    // output pipes are empty, so this is a last check, for callers that take such an error
    // as success.
    bool outputCut() const { return mOutputCut; }

    // For tests: a pause between each wake-up of the loop and its serving of the ready pipes,
    // standing for a worker thread that a loaded system runs late (gpg then runs ahead and
    // may end before the loop took any of its output). 0, the default, pauses nothing.
    static void setWakePauseForTesting(int msecs);

private:
    enum class Role { Gpgme, Input, Output };
    struct Handler {
        PipeLoop *loop;
        int fd;
        int dir;  // 1: GPGME reads the pipe, 0: GPGME writes it
        gpgme_io_cb_t fnc;
        void *fncData;
        Role role = Role::Gpgme;
        bool paced = false;  // a data pipe served on the loop's beat (see above)
        bool removed = false;
    };

    static gpgme_error_t addCb(void *self, int fd, int dir, gpgme_io_cb_t fnc, void *fncData, void **tag);
    static void removeCb(void *tag);
    static void eventCb(void *self, gpgme_event_io_t type, void *typeData);
    static ssize_t readThrough(void *self, void *buffer, size_t size);
    static ssize_t writeThrough(void *self, const void *buffer, size_t size);

    void dispatch(Handler *handler);
    bool otherOutputWaiting(const Handler *handler) const;
    void dispatchToGpgme(Handler *handler);
    void claim(Handler *handler, Role role);
    bool serveBeat();
    size_t moveOutput(Handler *handler);
    size_t moveInput(Handler *handler);
    size_t spliceInput(Handler *handler);
    void fail(int error);

    gpgme_ctx_t mCtx;
    ReadFn mRead;
    WriteFn mWrite;
    void *mHandle;
    int mInputFile = -1;  // spliced into the input pipe (spliceInputFrom), -1 for none
    MovedFn mMoved = nullptr;
    const std::atomic<bool> *mCancelled;
    std::vector<std::unique_ptr<Handler>> mHandlers;
    Handler *mDispatching = nullptr;
    bool mInputClaimed = false;
    bool mOutputClaimed = false;
    bool mDone = false;
    bool mOutputCut = false;
    bool mWaitOnData = false;  // the paced pipes are waited on, after a beat that moved nothing
    gpgme_error_t mDoneError = 0;
    gpgme_error_t mError = 0;
    std::vector<char> mInput;   // read, on its way into the input pipe
    std::vector<char> mOutput;  // out of the output pipe, on its way to `write`
    size_t mPending = 0;        // input bytes in mInput from mOffset on
    size_t mOffset = 0;
};
