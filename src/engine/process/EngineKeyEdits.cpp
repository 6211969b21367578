// The engine's edits of the user's keys: expiry, passphrase, owner trust, user ids and subkeys
// (their declarations: KeyEditOperations.h). gpg's words of an edit are read from its
// diagnostics right after it, on the same context, and travel in the reply's words.
#include <QDateTime>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/SecretBytes.h"
#include "engine/shared/EngineGpgme.h"
#include "engine/process/EngineServer.h"
#include "engine/shared/KeyEditOperations.h"

namespace Engine {

namespace {

// Key pairs have a few subkeys; a listing with more than this is not read further.
constexpr int maxKeyParts = 64;
// The key editor asks a handful of questions for one trust change; one that keeps asking is
// not answered for ever.
constexpr int maxEditorPrompts = 20;
// A gpg run that checks a passphrase and has not ended after this long is stopped.
constexpr int unlockTimeoutMs = 30000;

QString errorText(gpgme_error_t err) { return QString::fromUtf8(gpgme_strerror(err)); }

// gpg says a wrong passphrase only in words when it makes a key, or sets a user id's flag;
// GPGME then reports "General error", or (GPGME 1.18, gpgme_op_set_uid_flag) success. The
// words come from the same error catalogue as GPGME's.
bool saysBadPassphrase(gpgme_error_t err, const QString &words)
{
    const gpg_err_code_t code = gpg_err_code(err);
    return code == GPG_ERR_BAD_PASSPHRASE
           || ((code == GPG_ERR_GENERAL || code == GPG_ERR_NO_ERROR)
               && words.contains(errorText(gpgme_error(GPG_ERR_BAD_PASSPHRASE))));
}

// gpg takes an expiry as the seconds from its own start: those until EXPIRES (seconds since
// 1970, 0: never), at least one.
unsigned long secondsUntil(qint64 expires)
{
    return expires == 0 ? 0 : (unsigned long)qMax<qint64>(1, expires - QDateTime::currentSecsSinceEpoch());
}

// The edit of an own key that the user id and subkey operations share: runs EDIT with the
// passphrase questions of its tries and puts its result and gpg's words of the last try into
// REPLY. A "General error" after gpg called the passphrase wrong in its words, or after a
// passphrase when GPGME missed gpg's words, counts as a wrong passphrase: the question comes again.
void editOwnKey(Call &call, const std::function<gpgme_error_t()> &edit, EditReply *reply)
{
    QString words;
    const gpgme_error_t err = withPassphrase(call, [&]() -> gpgme_error_t {
        const int answered = call.answered;
        gpgme_error_t e = edit();
        words = gpgWords(call.ctx);
        if (saysBadPassphrase(e, words)
            || (gpg_err_code(e) == GPG_ERR_GENERAL && words.isEmpty() && call.answered > answered))
            e = gpgme_error(GPG_ERR_BAD_PASSPHRASE);
        return e;
    });
    reply->error = err;
    reply->words = words;
}

// The key KEY names to edit, or null when the keyring has none: then the edit does nothing, and
// the program's check after it finds the change missing.
KeyRef keyToEdit(Call &call, const QString &key, bool secret = false)
{
    KeyRef listed = firstListed(call.ctx, key, secret);
    if (!listed || !listed->subkeys)
        listed.reset();
    return listed;
}

// A user id edit: EDIT on the key and the request's user id, as an edit of an own key.
EditReply editUserId(Call &call, const UserIdRequest &request,
                     gpgme_error_t (*edit)(gpgme_ctx_t ctx, gpgme_key_t key, const char *userId))
{
    EditReply reply;
    const KeyRef key = keyToEdit(call, request.key);
    if (key)
        editOwnKey(call, [&] { return edit(call.ctx, key.get(), request.userId.constData()); }, &reply);
    return reply;
}

struct TrustEdit {
    int level = 0;
    int prompts = 0;
    bool trustSent = false;
    QByteArray unexpected;  // the question it did not answer
};

gpgme_error_t answerTrustEditor(void *opaque, const char *keyword, const char *args, int fd)
{
    auto *edit = static_cast<TrustEdit *>(opaque);
    if (!keyword
        || (std::strcmp(keyword, "GET_LINE") != 0 && std::strcmp(keyword, "GET_BOOL") != 0
            && std::strcmp(keyword, "GET_HIDDEN") != 0))
        return 0;
    const QByteArray prompt(args ? args : "");
    QByteArray answer;
    if (++edit->prompts > maxEditorPrompts) {
        edit->unexpected = prompt;
        return gpgme_error(GPG_ERR_CANCELED);
    }
    if (prompt == "keyedit.prompt") {
        answer = edit->trustSent ? "quit" : "trust";
        edit->trustSent = true;
    } else if (prompt == "edit_ownertrust.value") {
        answer = QByteArray::number(edit->level);
    } else if (prompt == "edit_ownertrust.set_ultimate.okay" || prompt == "keyedit.save.okay") {
        answer = "yes";
    } else {
        edit->unexpected = prompt;
        return gpgme_error(GPG_ERR_CANCELED);
    }
    answer += '\n';
    gpgme_io_writen(fd, answer.constData(), size_t(answer.size()));
    return 0;
}

// Whether PASSPHRASE unlocks the secret part FPR of the keyring of CTX (the primary key when
// PRIMARY): gpg exports that part alone with it. An unprotected part is unlocked by any. The
// passphrase reaches gpg through a pipe of its own and is copied nowhere else.
bool unlocks(gpgme_ctx_t ctx, const QString &fpr, bool primary, const SecretBytes &passphrase)
{
    gpgme_engine_info_t engine = gpgme_ctx_get_engine_info(ctx);
    while (engine && engine->protocol != GPGME_PROTOCOL_OpenPGP)
        engine = engine->next;
    if (!engine || !engine->file_name || !engine->home_dir)
        return false;
    const QByteArray part = (fpr + "!").toLatin1();
    const char *const argv[] = {engine->file_name, "--homedir", engine->home_dir, "--batch",
                                "--pinentry-mode", "loopback", "--passphrase-fd", "0",
                                primary ? "--export-secret-keys" : "--export-secret-subkeys",
                                part.constData(), nullptr};
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return false;
    }
    // Short enough for the pipe's buffer.
    const char lineFeed = '\n';
    const bool written = ::write(input[1], passphrase.data(), passphrase.size()) == ssize_t(passphrase.size())
                         && ::write(input[1], &lineFeed, 1) == 1;
    ::close(input[1]);
    const pid_t pid = written ? ::fork() : -1;
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    if (pid < 0) {
        ::close(output[0]);
        return false;
    }
    // The secret key block is only counted, and overwritten as it is read.
    qint64 exported = 0;
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + unlockTimeoutMs;
    for (;;) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        pollfd fds{output[0], POLLIN, 0};
        const int ready = left > 0 ? ::poll(&fds, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            exported = 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        exported += n;
        SecretBytes::zero(buffer, std::size_t(n));
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exported > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SetKeyExpiry::Reply setKeyExpiry(Call &call, const SetKeyExpiry::Request &request)
{
    SetKeyExpiry::Reply reply;
    const KeyRef key = keyToEdit(call, request.key);
    if (!key)
        return reply;
    const qint64 expires = request.expires;
    const QStringList &subkeys = request.subkeys;
    const QByteArray subkeyList = subkeys.join('\n').toLatin1();
    QString words;
    const gpgme_error_t err = withPassphrase(call, [&]() -> gpgme_error_t {
        const unsigned long left = secondsUntil(expires);
        gpgme_error_t e = gpgme_op_setexpire(call.ctx, key.get(), left, nullptr, 0);
        words = gpgWords(call.ctx);
        if (!e && !subkeys.isEmpty()) {
            e = gpgme_op_setexpire(call.ctx, key.get(), left, subkeyList.constData(), 0);
            const QString more = gpgWords(call.ctx);
            if (!more.isEmpty())
                words = words.isEmpty() ? more : words + '\n' + more;
        }
        return e;
    });
    reply.error = err;
    reply.words = words;
    return reply;
}

SetOwnerTrust::Reply setOwnerTrust(Call &call, const SetOwnerTrust::Request &request)
{
    SetOwnerTrust::Reply reply;
    const KeyRef key = keyToEdit(call, request.key);
    if (!key)
        return reply;
    TrustEdit edit;
    edit.level = request.level;
    gpgme_data_t out = nullptr;
    gpgme_error_t err = gpgme_data_new(&out);
    if (!err)
        err = gpgme_op_interact(call.ctx, key.get(), 0, answerTrustEditor, &edit, out);
    reply.words = gpgWords(call.ctx);
    if (out)
        gpgme_data_release(out);
    reply.error = err;
    reply.unexpected = edit.unexpected;
    return reply;
}

ChangePassphrase::Reply changePassphrase(Call &call, const ChangePassphrase::Request &request)
{
    ChangePassphrase::Reply reply;
    SecretBytes oldSecret, newSecret, probe;
    request.oldPassphrase.moveTo(&oldSecret);
    request.newPassphrase.moveTo(&newSecret);
    const KeyRef key = keyToEdit(call, request.key, true);
    if (!key) {
        reply.missing = true;
        return reply;
    }
    struct Part {
        QString fpr;
        bool primary;
    };
    QList<Part> parts;
    int seen = 0;
    for (gpgme_subkey_t sub = key->secret ? key->subkeys : nullptr; sub && seen < maxKeyParts;
         sub = sub->next, ++seen)
        if (sub->secret && sub->fpr) {
            parts << Part{QString::fromLatin1(sub->fpr), sub == key->subkeys};
            reply.parts << KeyPart{QString::fromLatin1(sub->keyid), sub == key->subkeys};
        }
    if (parts.isEmpty()) {
        reply.missing = true;
        return reply;
    }
    // A passphrase nobody knows: a part that it unlocks has no passphrase at all.
    const QByteArray random = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
                              + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    probe.setBytes(random.constData(), std::size_t(random.size()));

    // Nothing changes unless the old passphrase unlocks every protected part: gpg would change
    // the others and leave those, and report success.
    QList<int> &locked = reply.locked;
    bool anyProtected = false;
    for (int i = 0; i < parts.size(); ++i) {
        if (unlocks(call.ctx, parts[i].fpr, parts[i].primary, probe))
            continue;
        anyProtected = true;
        if (!unlocks(call.ctx, parts[i].fpr, parts[i].primary, oldSecret))
            locked << i;
    }
    if (!locked.isEmpty())
        return reply;

    // gpg asks for the old passphrase once and for the new one once, and hands both on to the
    // subkeys; a part without passphrase is asked only for the new one, each on its own. The
    // questions are answered here, in their order; a further one is cancelled.
    std::vector<const SecretBytes *> answers;
    if (anyProtected)
        answers = {&oldSecret, &newSecret};
    else
        answers.assign(std::size_t(parts.size()), &newSecret);
    std::size_t next = 0;
    call.ownAnswer = [&]() -> const SecretBytes * { return next < answers.size() ? answers[next++] : nullptr; };
    const gpgme_error_t err = gpgme_op_passwd(call.ctx, key.get(), 0);
    call.ownAnswer = nullptr;
    reply.error = err;
    reply.words = gpgWords(call.ctx);

    for (int i = 0; i < parts.size(); ++i)
        if (!unlocks(call.ctx, parts[i].fpr, parts[i].primary, newSecret)
            || unlocks(call.ctx, parts[i].fpr, parts[i].primary, probe))
            reply.unchanged << i;
    return reply;
}

AddUserId::Reply addUserId(Call &call, const AddUserId::Request &request)
{
    return editUserId(call, request, [](gpgme_ctx_t ctx, gpgme_key_t key, const char *userId) {
        return gpgme_op_adduid(ctx, key, userId, 0);
    });
}

SetPrimaryUserId::Reply setPrimaryUserId(Call &call, const SetPrimaryUserId::Request &request)
{
    return editUserId(call, request, [](gpgme_ctx_t ctx, gpgme_key_t key, const char *userId) {
        return gpgme_op_set_uid_flag(ctx, key, userId, "primary", nullptr);
    });
}

SetSubkeyExpiry::Reply setSubkeyExpiry(Call &call, const SetSubkeyExpiry::Request &request)
{
    SetSubkeyExpiry::Reply reply;
    const QByteArray subkey = request.subkey.toLatin1();
    if (const KeyRef key = keyToEdit(call, request.key))
        editOwnKey(call, [&] {
            return gpgme_op_setexpire(call.ctx, key.get(), secondsUntil(request.expires), subkey.constData(), 0);
        }, &reply);
    return reply;
}

AddSubkey::Reply addSubkey(Call &call, const AddSubkey::Request &request)
{
    AddSubkey::Reply reply;
    const KeyRef key = keyToEdit(call, request.key);
    if (!key)
        return reply;
    const unsigned long seconds = (unsigned long)request.seconds;
    const auto create = [&] {
        return gpgme_op_createsubkey(call.ctx, key.get(), request.algorithm.constData(), 0, seconds,
                                     request.flags);
    };
    if (!request.quiet) {
        editOwnKey(call, create, &reply);
        return reply;
    }
    // gpg asks for the primary key's passphrase even when the key has none, and protects the
    // new subkey with what it gets: the empty passphrase answers, as during a key generation
    // without one.
    const SecretBytes none;
    call.ownAnswer = [&none]() { return &none; };
    const gpgme_error_t err = create();
    call.ownAnswer = nullptr;
    const QString words = gpgWords(call.ctx);
    // A protected key refuses the empty passphrase in words ("No passphrase given"), or, when
    // GPGME misses them, with a general error after the question.
    const bool refused =
        saysBadPassphrase(err, words)
        || (gpg_err_code(err) == GPG_ERR_GENERAL
            && (words.contains(errorText(gpgme_error(GPG_ERR_NO_PASSPHRASE))) || (words.isEmpty() && call.answered > 0)));
    reply.error = err;
    reply.words = words;
    reply.refused = refused;
    return reply;
}

}  // namespace

const Operations keyEditOperations{
    serve<SetKeyExpiry>(setKeyExpiry),
    serve<SetOwnerTrust>(setOwnerTrust),
    serve<ChangePassphrase>(changePassphrase),
    serve<AddUserId>(addUserId),
    serve<SetPrimaryUserId>(setPrimaryUserId),
    serve<AddSubkey>(addSubkey),
    serve<SetSubkeyExpiry>(setSubkeyExpiry),
};

}  // namespace Engine
