// Care of an own key: its expiry, its passphrase and the owner trust of any key, with the
// check after each edit that gpg really made it.
#include <QDateTime>
#include <QRandomGenerator>

#include <cstring>

#include "base/Logging.h"
#include "gpg/GpgContext.h"

namespace GpgME {

namespace {

// GPGME error values also carry their source, so only the code part is compared, not the whole
// value.
bool isCancelled(gpgme_error_t err) { return gpg_err_code(err) == GPG_ERR_CANCELED; }

// Whether a listed expiry is the one asked for (0: never).
bool expiryIs(qint64 listed, qint64 wanted)
{
    // Zero is kept apart from the tolerance check, because "never" is not a point in time. Dates
    // may differ by up to expiryTolerance: setKeyExpiry hands gpg a number of seconds that gpg
    // counts from its own, slightly later, start.
    if (wanted == 0)
        return listed == 0;
    return listed != 0 && qAbs(listed - wanted) <= GpgContext::expiryTolerance;
}

// The key editor asks a handful of questions for one trust change; one that keeps asking is
// not answered for ever.
constexpr int maxEditorPrompts = 20;
// Key pairs have a few subkeys; a listing with more than this is not read further.
constexpr int maxKeyParts = 64;

// State of one editor session, carried from one answerTrustEditor call to the next. A set
// `unexpected` makes setOwnerTrust report failure even when the key lists the wanted trust.
struct TrustEdit {
    int level = 0;
    int prompts = 0;
    bool trustSent = false;
    bool unexpected = false;
};

// Callback of gpgme_op_interact, called for each status line. Lines that are not questions return
// 0 with nothing written. A usual run for level 5 answers "trust", "5", "yes" and then "quit".
gpgme_error_t answerTrustEditor(void *opaque, const char *keyword, const char *args, int fd)
{
    auto *edit = static_cast<TrustEdit *>(opaque);
    if (!keyword
        || (std::strcmp(keyword, "GET_LINE") != 0 && std::strcmp(keyword, "GET_BOOL") != 0
            && std::strcmp(keyword, "GET_HIDDEN") != 0))
        return 0;
    const QByteArray prompt(args ? args : "");
    QByteArray answer;
    // The count goes up before the comparison, so 20 questions are answered and the 21st cancels
    // the session.
    if (++edit->prompts > maxEditorPrompts) {
        edit->unexpected = true;
        return gpgme_error(GPG_ERR_CANCELED);
    }
    if (prompt == "keyedit.prompt") {
        // The main prompt comes back once the trust is set; without trustSent the second visit
        // would start the trust command again instead of leaving the editor.
        answer = edit->trustSent ? "quit" : "trust";
        edit->trustSent = true;
    } else if (prompt == "edit_ownertrust.value") {
        answer = QByteArray::number(edit->level);
    } else if (prompt == "edit_ownertrust.set_ultimate.okay" || prompt == "keyedit.save.okay") {
        answer = "yes";
    } else {
        qCDebug(lcGpg) << "unexpected question of the key editor:" << prompt;
        edit->unexpected = true;
        return gpgme_error(GPG_ERR_CANCELED);
    }
    // gpg reads its answer as a line and would go on waiting without the newline.
    answer += '\n';
    gpgme_io_writen(fd, answer.constData(), size_t(answer.size()));
    return 0;
}

}  // namespace

// Lists the key afresh, so that callers see what the keyring holds after an edit and not what they
// held before. The result is empty when there is no context, no fingerprint or no match; callers
// must test it.
KeyRef GpgContext::relistKey(const QString &fpr, bool secret)
{
    const EngineScope engine(this);
    if (!mCtx || fpr.isEmpty())
        return KeyRef();
    gpgme_key_t key = nullptr;
    if (!gpgme_op_keylist_start(mCtx, fpr.toLatin1().constData(), secret ? 1 : 0)) {
        // A failed fetch leaves no usable key, so the pointer is reset. The listing is ended
        // either way, since the context is needed for the next operation.
        if (gpgme_op_keylist_next(mCtx, &key))
            key = nullptr;
        gpgme_op_keylist_end(mCtx);
    }
    return KeyRef(key);
}

// A non-empty result has at least one subkey entry, the primary key, so callers read
// key->subkeys->fpr without a test of their own. `why` must not be null.
KeyRef GpgContext::keyToEdit(const QString &fpr, QString *why)
{
    KeyRef key = listedKey(fpr, why);
    if (!key || !key->subkeys) {
        *why = tr("The key %1 is not in the keyring.").arg(fpr);
        return KeyRef();
    }
    return key;
}

QString GpgContext::engineWords() { return QString::fromLocal8Bit(engineDiagnostics()).trimmed(); }

// Picks the subkeys that would run out before the primary key's new date. With `expires` at 2000
// and subkeys at 0, 1500 and 2500, only the second is picked; with `expires` at 0 (never), the
// second and third are. The walk starts at the second entry because GPGME lists the primary key
// first.
QStringList GpgContext::subkeysExpiringFirst(gpgme_key_t key, qint64 expires)
{
    QStringList fprs;
    int seen = 0;
    for (gpgme_subkey_t sub = key && key->subkeys ? key->subkeys->next : nullptr;
         sub && seen < maxKeyParts; sub = sub->next, ++seen) {
        if (sub->revoked || !sub->fpr || sub->expires == 0)
            continue;
        if (expires == 0 || qint64(sub->expires) < expires)
            fprs << QString::fromLatin1(sub->fpr);
    }
    return fprs;
}

// Success is judged by listing the key again and comparing dates, not by the error code, which
// only helps to word the reason. A cancel returns false before that check.
bool GpgContext::setKeyExpiry(const QString &fpr, qint64 expires, bool subkeysToo, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    const EngineScope engine(this);
    KeyRef key = keyToEdit(fpr, &why);
    if (!key)
        return false;
    if (expires != 0 && expires <= QDateTime::currentSecsSinceEpoch()) {
        why = tr("The new expiration date must lie in the future.");
        return false;
    }
    const QStringList subkeys = subkeysToo ? subkeysExpiringFirst(key.get(), expires) : QStringList();
    // GPGME takes the subkey fingerprints as one newline-separated string. The array is a named
    // local so that its data outlives the call inside the lambda.
    const QByteArray subkeyList = subkeys.join('\n').toLatin1();
    const QString primaryFpr = QString::fromLatin1(key->subkeys->fpr);

    QString words;
    gpgme_error_t err = 0;
    {
        const PassphraseSubject subject(this, key->uids ? QString::fromUtf8(key->uids->uid) : QString(),
                                        primaryFpr);
        // The remaining seconds are worked out inside the lambda, after any wait before it runs.
        // They are held at 1 or more, because 0 means "never" to gpg: a date that passed in the
        // meantime must not become an unlimited key.
        err = runWithPassphrase([&]() -> gpgme_error_t {
            // gpg takes the time as seconds from its own start.
            const unsigned long left =
                expires == 0 ? 0 : (unsigned long)qMax<qint64>(1, expires - QDateTime::currentSecsSinceEpoch());
            // A null subkey list means the primary key alone; the subkeys follow in a second call,
            // and only if this one succeeded.
            gpgme_error_t e = checkErr(gpgme_op_setexpire(mCtx, key.get(), left, nullptr, 0));
            words = engineWords();
            if (!e && !subkeys.isEmpty()) {
                e = checkErr(gpgme_op_setexpire(mCtx, key.get(), left, subkeyList.constData(), 0));
                const QString more = engineWords();
                if (!more.isEmpty())
                    words = words.isEmpty() ? more : words + '\n' + more;
            }
            return e;
        });
    }
    mLastError = err;
    clearPasswordCacheUnlessRemembered();
    // Sent on failure and cancel too, since the primary key may already have its new date when the
    // subkey step fails.
    emit keyDBChanged();
    if (isCancelled(err))
        return false;

    KeyRef after = relistKey(primaryFpr);
    QStringList unchanged;
    if (!after || !after->subkeys || !expiryIs(qint64(after->subkeys->expires), expires))
        unchanged << tr("the primary key", "expiry of");
    // Only the subkeys that were picked for the change are compared; the others rightly keep their
    // own dates.
    for (gpgme_subkey_t sub = after && after->subkeys ? after->subkeys->next : nullptr; sub; sub = sub->next)
        if (sub->fpr && subkeys.contains(QString::fromLatin1(sub->fpr))
            && !expiryIs(qint64(sub->expires), expires))
            unchanged << tr("the subkey %1", "expiry of").arg(QString::fromLatin1(sub->keyid));
    if (unchanged.isEmpty())
        return true;
    why = tr("gpg did not change the expiration date of %1.").arg(unchanged.join(", "));
    if (!words.isEmpty())
        why += "\n" + words;
    else if (err)
        why += "\n" + gpgErrString(err);
    return false;
}

// Tests a passphrase by exporting the secret part with it. The "!" after the fingerprint makes gpg
// take exactly that key or subkey and not choose one itself.
bool GpgContext::unlocks(const QString &fpr, bool primary, const SecretBytes &passphrase)
{
    GpgRun run = runGpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0",
                         primary ? "--export-secret-keys" : "--export-secret-subkeys", fpr + "!"},
                        QByteArray(), &passphrase);
    const bool exported = run.finished && run.exitCode == 0 && !run.out.isEmpty();
    // The output is secret key material, so it is overwritten before the buffer is released.
    SecretBytes::zero(run.out.data(), std::size_t(run.out.size()));
    return exported;
}

// Works in three passes over the key's secret parts: test the old passphrase, let gpg change it
// with scripted answers, then test the new one on each part.
bool GpgContext::changePassphrase(const QString &fpr, const QString &oldPassphrase,
                                  const QString &newPassphrase, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    why.clear();
    const EngineScope engine(this);
    // Clears the cache on every return below, early ones included. Declared after `engine`, it is
    // destroyed first, while the engine scope still holds.
    struct Forget {
        GpgContext *ctx;
        ~Forget() { ctx->clearPasswordCache(); }
    } forget{this};

    KeyRef key = relistKey(fpr, true);
    if (!mCtx || !key || !key->secret || !key->subkeys) {
        why = tr("The secret key of %1 is not in the keyring.").arg(fpr);
        return false;
    }
    struct Part {
        QString fpr;
        QString name;
        bool primary;
    };
    QList<Part> parts;
    int seen = 0;
    for (gpgme_subkey_t sub = key->subkeys; sub && seen < maxKeyParts; sub = sub->next, ++seen)
        if (sub->secret && sub->fpr)
            parts << Part{QString::fromLatin1(sub->fpr),
                          sub == key->subkeys ? tr("the primary key", "unlocks")
                                              : tr("the subkey %1", "unlocks").arg(QString::fromLatin1(sub->keyid)),
                          sub == key->subkeys};
    if (parts.isEmpty()) {
        why = tr("The secret key of %1 is not in the keyring.").arg(fpr);
        return false;
    }

    SecretBytes oldSecret, newSecret, probe;
    oldSecret.setUtf8(oldPassphrase);
    newSecret.setUtf8(newPassphrase);
    // A passphrase nobody knows: a part that it unlocks has no passphrase at all.
    const QByteArray random = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
                              + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    probe.setBytes(random.constData(), std::size_t(random.size()));

    // Nothing changes unless the old passphrase unlocks every protected part: gpg would change
    // the others and leave those, and report success.
    QStringList locked;
    bool anyProtected = false;
    for (const Part &part : parts) {
        // An unprotected part needs no old passphrase, so it neither counts as locked nor sets
        // anyProtected.
        if (unlocks(part.fpr, part.primary, probe))
            continue;
        anyProtected = true;
        if (!unlocks(part.fpr, part.primary, oldSecret))
            locked << part.name;
    }
    if (!locked.isEmpty()) {
        why = tr("The old passphrase does not unlock %1. Nothing was changed.").arg(locked.join(", "));
        return false;
    }

    // gpg asks for the old passphrase once and for the new one once, and hands both on to the
    // subkeys; a part without passphrase is asked only for the new one, each on its own.
    mScriptedAnswers.clear();
    // The list holds pointers to the local secrets. For three parts without a passphrase the other
    // branch gives the new secret three times.
    if (anyProtected)
        mScriptedAnswers = {&oldSecret, &newSecret};
    else
        mScriptedAnswers.assign(std::size_t(parts.size()), &newSecret);
    // The answers and their index must be ready before mScripted is raised. Flag and list are
    // reset straight after the call, as the pointers would dangle once this method returns.
    mScriptedAnswered = 0;
    mScripted = true;
    const gpgme_error_t err = checkErr(gpgme_op_passwd(mCtx, key.get(), 0));
    mScripted = false;
    mScriptedAnswers.clear();
    mLastError = err;
    const QString words = engineWords();

    QStringList changed, unchangedParts;
    for (const Part &part : parts) {
        // The new passphrase alone proves nothing, since a part without protection opens with any;
        // the probe must fail as well.
        if (unlocks(part.fpr, part.primary, newSecret) && !unlocks(part.fpr, part.primary, probe))
            changed << part.name;
        else
            unchangedParts << part.name;
    }
    if (unchangedParts.isEmpty())
        return true;
    const QString gpgSaid = !words.isEmpty() ? words : err ? gpgErrString(err) : QString();
    if (changed.isEmpty()) {
        why = tr("gpg did not change the passphrase. Nothing was changed.");
    } else {
        why = tr("The passphrase was changed only in part: the new passphrase unlocks %1, but not "
                 "%2, which still needs the previous passphrase. The key can still be used, and the "
                 "passphrase of each part is asked for when it is needed. To give all its parts "
                 "one passphrase, restore a backup of the key made before this change, or "
                 "change it with gpg --edit-key and its passwd command.")
                  .arg(changed.join(", "), unchangedParts.join(", "));
    }
    if (!gpgSaid.isEmpty())
        why += "\n" + gpgSaid;
    return false;
}

// Unknown, undefined and any other value all become TrustUnknown, so setOwnerTrust can compare a
// listed trust with the requested level.
GpgContext::OwnerTrustLevel GpgContext::ownerTrustLevel(int validity)
{
    switch (validity) {
    case GPGME_VALIDITY_NEVER:
        return TrustNever;
    case GPGME_VALIDITY_MARGINAL:
        return TrustMarginal;
    case GPGME_VALIDITY_FULL:
        return TrustFull;
    case GPGME_VALIDITY_ULTIMATE:
        return TrustUltimate;
    default:
        return TrustUnknown;
    }
}

bool GpgContext::setOwnerTrust(const QString &fpr, OwnerTrustLevel level, QString *reason)
{
    QString ignored;
    QString &why = reason ? *reason : ignored;
    const EngineScope engine(this);
    KeyRef key = keyToEdit(fpr, &why);
    if (!key)
        return false;
    // The ordinary listing does not settle whether the secret key is held, so the key is listed
    // again among the secret ones.
    if (level == TrustUltimate) {
        KeyRef secret = relistKey(fpr, true);
        if (!secret || !secret->secret) {
            why = tr("Only your own keys can be trusted ultimately.");
            return false;
        }
    }
    const QString primaryFpr = QString::fromLatin1(key->subkeys->fpr);
    TrustEdit edit;
    // This number is typed into the editor as it is, so the values of OwnerTrustLevel must match
    // the choices of gpg's trust menu.
    edit.level = int(level);
    Data out;
    gpgme_error_t err = checkErr(gpgme_data_new(&out.handle));
    // The call returns only when the session is over, so the callback can safely use the local
    // `edit`.
    if (!err)
        err = checkErr(gpgme_op_interact(mCtx, key.get(), 0, answerTrustEditor, &edit, out.handle));
    mLastError = err;
    const QString words = engineWords();
    emit keyDBChanged();

    KeyRef after = relistKey(primaryFpr);
    if (after && ownerTrustLevel(int(after->owner_trust)) == level && !edit.unexpected)
        return true;
    why = tr("gpg did not change the owner trust.");
    if (!words.isEmpty())
        why += "\n" + words;
    else if (err)
        why += "\n" + gpgErrString(err);
    return false;
}

}  // namespace GpgME
