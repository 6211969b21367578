/*
 * Sets up GPGME contexts on a given gpg and home, runs asynchronous operations to their end in a
 * poll loop, and reads keys, recipients and gpg's messages back. pointLibraryAt has to come before
 * a context is made; newContext makes one, runToEnd drives an operation on it, and
 * missingSecretKeys and gpgWords tell what went wrong. What these two read belongs to the
 * context's last operation, so they come before the context is used again. User ids are looked up
 * on a separate context, while firstListed runs its listing on the caller's.
 */
#include "engine/shared/EngineGpgme.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>

#include "base/DisplayText.h"
#include "engine/shared/DataFlow.h"

namespace Engine {

void pointLibraryAt(const QString &binDir)
{
    // qgetenv gives an empty array for an unset PATH and for an empty one; this flag tells them
    // apart, so that the end can unset the one and rewrite the other.
    const bool hadPath = qEnvironmentVariableIsSet("PATH");
    const QByteArray path = qgetenv("PATH");
    const QByteArray bin = QFile::encodeName(binDir);
    // With /opt/gpg/bin and a PATH of /usr/bin this gives /opt/gpg/bin:/usr/bin. An empty PATH
    // gets the folder alone: a trailing colon would add the current directory to the search.
    qputenv("PATH", path.isEmpty() ? bin : bin + ":" + path);
    gpgme_check_version(nullptr);
    gpgme_engine_info_t info = nullptr;
    gpgme_get_engine_info(&info);  // reads gpgconf's folders, which GPGME then keeps
    if (hadPath)
        qputenv("PATH", path);
    else
        qunsetenv("PATH");
}

namespace {

// The file descriptors GPGME watches during one runToEnd, and how the operation ended.
struct OwnLoop {
    // A slot of the table. GPGME holds its address as the tag, so slots must not move: the array
    // is of fixed size, and remove() just marks a slot unused for a later add().
    struct Watch {
        int fd = -1;
        int dir = 0;  // 1: GPGME reads from it
        gpgme_io_cb_t handler = nullptr;
        void *handlerData = nullptr;
        bool used = false;
    };
    std::array<Watch, 16> watches;
    bool done = false;
    gpgme_error_t err = 0;

    static gpgme_error_t add(void *data, int fd, int dir, gpgme_io_cb_t handler, void *handlerData, void **tag)
    {
        auto *loop = static_cast<OwnLoop *>(data);
        for (Watch &watch : loop->watches) {
            if (watch.used)
                continue;
            watch = Watch{fd, dir, handler, handlerData, true};
            *tag = &watch;
            ::fcntl(fd, F_SETPIPE_SZ, DataFlow::gpgPipeSize);  // a pipe that stays shallower works as well
            return 0;
        }
        // With all 16 slots taken GPGME gets an error, rather than a descriptor that nobody polls.
        return gpgme_error(GPG_ERR_GENERAL);
    }
    static void remove(void *tag) { static_cast<Watch *>(tag)->used = false; }
    static void event(void *data, gpgme_event_io_t type, void *typeData)
    {
        auto *loop = static_cast<OwnLoop *>(data);
        if (type != GPGME_EVENT_DONE)
            return;
        loop->done = true;
        const auto *end = static_cast<gpgme_io_event_done_data_t>(typeData);
        // The done event brings two errors: err from talking to the engine, op_err from the
        // operation itself. The first goes before the second, and an event without data counts as
        // success.
        loop->err = end ? (end->err ? end->err : end->op_err) : 0;
    }
};

}  // namespace

gpgme_error_t runToEnd(gpgme_ctx_t ctx, const std::function<gpgme_error_t()> &start)
{
    OwnLoop loop;
    // The callbacks have to be in place before start(), which registers gpg's descriptors through
    // add(). They hold the address of the local `loop`, so each way out of the loop leads to the
    // reset below.
    gpgme_io_cbs callbacks{&OwnLoop::add, &loop, &OwnLoop::remove, &OwnLoop::event, &loop};
    gpgme_set_io_cbs(ctx, &callbacks);
    const gpgme_error_t started = start();
    gpgme_error_t err = started;
    while (!err && !loop.done) {
        std::array<pollfd, 16> fds{};
        std::array<OwnLoop::Watch *, 16> watched{};
        nfds_t count = 0;
        for (OwnLoop::Watch &watch : loop.watches)
            if (watch.used) {
                fds[count] = pollfd{watch.fd, short(watch.dir ? POLLIN : POLLOUT), 0};
                watched[count++] = &watch;
            }
        if (count == 0) {
            err = gpgme_error(GPG_ERR_GENERAL);  // nothing to wait for, and no end
            break;
        }
        // Waits without a time limit. A signal just starts the round again, with the set built
        // afresh from the table.
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR)
                continue;
            err = gpgme_error_from_syserror();
            break;
        }
        // A handler may end the operation, or remove and add watches: each is called only while
        // it still watches the descriptor poll saw.
        for (nfds_t i = 0; i < count && !loop.done; ++i) {
            OwnLoop::Watch *watch = watched[i];
            // Any revents will do, not just the direction asked for: a hang-up or an error has to
            // reach the handler too, or poll would return at once for ever. If a handler frees the
            // slot of descriptor 7 and it is taken for 9, `used` is true again, and the comparison
            // of descriptors keeps the stale event from the new handler.
            if (fds[i].revents && watch->used && watch->fd == fds[i].fd)
                watch->handler(watch->handlerData, fds[i].fd);
        }
    }
    // Reached when the loop itself failed while gpg still ran. It comes before the callbacks are
    // reset, since cancelling calls remove() and event() on `loop`.
    if (!started && err && !loop.done)
        gpgme_cancel(ctx);  // closes gpg's pipes: the operation ends
    gpgme_set_io_cbs(ctx, nullptr);
    return err ? err : loop.err;
}

gpgme_ctx_t newContext(const QString &gpgPath, const QString &homeDir, gpgme_passphrase_cb_t callback,
                       void *hook)
{
    gpgme_ctx_t ctx = nullptr;
    if (gpgme_new(&ctx))
        return nullptr;
    // Set on this context alone; GPGME's defaults for other contexts stay as they are. The caller
    // releases the context with gpgme_release.
    gpgme_ctx_set_engine_info(ctx, GPGME_PROTOCOL_OpenPGP, QFile::encodeName(gpgPath).constData(),
                              QFile::encodeName(homeDir).constData());
    gpgme_set_armor(ctx, 1);
    // GnuPG 2 asks for passphrases through gpg-agent's pinentry; loopback mode hands those
    // requests back to our callback.
    gpgme_set_pinentry_mode(ctx, GPGME_PINENTRY_MODE_LOOPBACK);
    gpgme_set_passphrase_cb(ctx, callback, hook);
    return ctx;
}

QString keyUserId(gpgme_ctx_t keyringOf, const QString &keyId)
{
    gpgme_engine_info_t engine = keyringOf ? gpgme_ctx_get_engine_info(keyringOf) : nullptr;
    while (engine && engine->protocol != GPGME_PROTOCOL_OpenPGP)
        engine = engine->next;
    gpgme_ctx_t lookup = nullptr;
    if (!engine || gpgme_new(&lookup))
        return QString();
    QString userId;
    gpgme_key_t key = nullptr;
    // The new context takes over the gpg file and home of `keyringOf`, but none of its callbacks
    // or modes. A failed lookup gives the same empty string as a key without a user id.
    if (!gpgme_ctx_set_engine_info(lookup, GPGME_PROTOCOL_OpenPGP, engine->file_name, engine->home_dir)
        && !gpgme_get_key(lookup, keyId.toLatin1().constData(), &key, 0) && key) {
        if (key->uids && key->uids->uid)
            userId = userIdText(key->uids->uid);
        gpgme_key_unref(key);
    }
    gpgme_release(lookup);
    return userId;
}

bool isDecryptFailure(gpgme_error_t err)
{
    const gpg_err_code_t code = gpg_err_code(err);
    return code == GPG_ERR_DECRYPT_FAILED || code == GPG_ERR_NO_SECKEY;
}

MissingSecretKeys missingSecretKeys(gpgme_error_t err, gpgme_decrypt_result_t result, gpgme_ctx_t keyringOf)
{
    // The recipients are copied out first: the result lives only until the next operation on
    // its context.
    MissingSecretKeys missing;
    QStringList ids;
    if (!isDecryptFailure(err) || !result)
        return missing;
    int seen = 0;
    // `seen` counts the recipients passed over too, so a crafted list cannot hold the loop. With
    // 15 secret keys missing, 10 ids are kept and notListed becomes 5; each kept id then costs one
    // key lookup.
    for (gpgme_recipient_t recipient = result->recipients; recipient && seen < maxRecipientsRead;
         recipient = recipient->next, ++seen) {
        if (gpg_err_code(recipient->status) != GPG_ERR_NO_SECKEY || !recipient->keyid)
            continue;
        if (ids.size() < maxRecipientsNamed)
            ids << QString::fromLatin1(recipient->keyid);
        else
            ++missing.notListed;
    }
    for (const QString &id : std::as_const(ids))
        missing.named.append({id, keyUserId(keyringOf, id)});
    return missing;
}

KeyRef firstListed(gpgme_ctx_t ctx, const QString &id, bool secret)
{
    gpgme_key_t key = nullptr;
    // The listing is an operation on `ctx` and replaces the results of the one before. It is ended
    // after the first key, whose reference passes to the KeyRef and outlives it.
    if (!id.isEmpty() && !gpgme_op_keylist_start(ctx, id.toLatin1().constData(), secret ? 1 : 0)) {
        if (gpgme_op_keylist_next(ctx, &key))
            key = nullptr;
        gpgme_op_keylist_end(ctx);
    }
    return KeyRef(key);
}

QByteArray gpgDiagnostics(gpgme_ctx_t ctx)
{
    QByteArray text;
    gpgme_data_t diagnostics = nullptr;
    if (gpgme_data_new(&diagnostics))
        return text;
    // Writing leaves the object's position at its end, so it goes back to the start before
    // reading. A failure here gives an empty text, not an error.
    if (!gpgme_op_getauditlog(ctx, diagnostics, GPGME_AUDITLOG_DIAG)
        && gpgme_data_seek(diagnostics, 0, SEEK_SET) == 0) {
        char buffer[32768];
        ssize_t n;
        while ((n = gpgme_data_read(diagnostics, buffer, sizeof buffer)) > 0)
            text.append(buffer, qsizetype(n));
    }
    gpgme_data_release(diagnostics);
    return text;
}

QString gpgWords(gpgme_ctx_t ctx) { return QString::fromLocal8Bit(gpgDiagnostics(ctx)).trimmed(); }

}  // namespace Engine
