// User ids and subkeys of the user's own keys: add, revoke and set primary a user id, add a
// subkey. Every operation checks its result in a fresh listing of the key.
#include <QDateTime>
#include <QScopeGuard>

#include "gpg/GpgContext.h"

namespace GpgME {

namespace {

// The user id of KEY with exactly these bytes, or null.
gpgme_user_id_t findUserId(gpgme_key_t key, const QByteArray &userId)
{
    for (gpgme_user_id_t uid = key ? key->uids : nullptr; uid; uid = uid->next)
        if (uid->uid && userId == uid->uid)
            return uid;
    return nullptr;
}

bool usable(gpgme_user_id_t uid) { return !uid->revoked && !uid->invalid; }

// gpg lists the primary user id first.
QByteArray primaryUserId(gpgme_key_t key)
{
    return key && key->uids && key->uids->uid ? QByteArray(key->uids->uid) : QByteArray();
}

QString fingerprintOf(gpgme_key_t key)
{
    return key && key->subkeys ? QString::fromLatin1(key->subkeys->fpr) : QString();
}

// gpg says a wrong passphrase only in words when it makes a key; GPGME then reports "General
// error". The words come from the same error catalogue as ours.
bool saysBadPassphrase(gpgme_error_t err, const QString &diagnostics)
{
    return gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE
           || (gpg_err_code(err) == GPG_ERR_GENERAL
               && diagnostics.contains(GpgContext::gpgErrString(gpgme_error(GPG_ERR_BAD_PASSPHRASE))));
}

}  // namespace

KeyRef GpgContext::listedKey(const QString &fpr, QString *missing)
{
    KeyRef key = relistKey(fpr);
    if (missing)
        *missing = key ? QString() : tr("The key %1 is not in the keyring.").arg(fpr);
    return key;
}

gpgme_error_t GpgContext::editOwnKey(gpgme_key_t key, const std::function<gpgme_error_t()> &edit,
                                     QString *diagnostics)
{
    const PassphraseSubject subject(this, key->uids ? QString::fromUtf8(key->uids->uid) : QString(),
                                    fingerprintOf(key));
    const gpgme_error_t err = runWithPassphrase([&]() -> gpgme_error_t {
        const int answered = mPassphrasesAnswered;
        gpgme_error_t e = edit();
        // Read before anything else runs on the context: the diagnostics are the last operation's.
        *diagnostics = QString::fromLocal8Bit(engineDiagnostics()).trimmed();
        // GPGME now and then misses gpg's words: a general error right after a passphrase
        // counts as a wrong passphrase as well.
        if (saysBadPassphrase(e, *diagnostics)
            || (gpg_err_code(e) == GPG_ERR_GENERAL && diagnostics->isEmpty() && mPassphrasesAnswered > answered))
            e = gpgme_error(GPG_ERR_BAD_PASSPHRASE);
        return e;
    });
    return err;
}

namespace {

// What the user reads when the change is not in the key: gpg's words, else GPGME's, else that
// gpg reported success without making it.
QString failureText(gpgme_error_t err, const QString &diagnostics, const QString &notDone)
{
    if (gpg_err_code(err) == GPG_ERR_CANCELED)
        return QString();
    if (!diagnostics.isEmpty())
        return diagnostics;
    if (err)
        return GpgContext::gpgErrString(err);
    return notDone;
}

}  // namespace

bool GpgContext::addUserId(const QString &fpr, const QByteArray &userId, bool makePrimary, QString *reason)
{
    const EngineScope engine(this);
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const KeyRef before = listedKey(fpr, reason);
    if (!before)
        return false;
    if (findUserId(before.get(), userId)) {
        *reason = tr("The key already has the user ID %1.").arg(QString::fromUtf8(userId));
        return false;
    }
    const QByteArray previousPrimary = primaryUserId(before.get());
    QString diagnostics;
    const gpgme_error_t err = editOwnKey(before.get(), [&] {
        return checkErr(gpgme_op_adduid(mCtx, before.get(), userId.constData(), 0));
    }, &diagnostics);
    KeyRef after = listedKey(fpr);
    gpgme_user_id_t added = findUserId(after.get(), userId);
    if (!added || !usable(added)) {
        *reason = failureText(err, diagnostics, tr("gpg did not add the user ID."));
        emit keyDBChanged();
        return false;
    }

    if (!makePrimary && !previousPrimary.isEmpty() && primaryUserId(after.get()) != previousPrimary) {
        const gpgme_error_t back = editOwnKey(after.get(), [&] {
            return checkErr(gpgme_op_set_uid_flag(mCtx, after.get(), previousPrimary.constData(),
                                                  "primary", nullptr));
        }, &diagnostics);
        after = listedKey(fpr);
        if (primaryUserId(after.get()) != previousPrimary) {
            const QString why = failureText(back, diagnostics, tr("gpg did not change the primary user ID."));
            *reason = tr("The user ID was added and is now the primary one: %1 could not be made "
                         "primary again.")
                          .arg(QString::fromUtf8(previousPrimary))
                      + (why.isEmpty() ? QString() : "\n" + why);
        }
    }
    emit keyDBChanged();
    return true;
}

bool GpgContext::revokeUserId(const QString &fpr, const QByteArray &userId, QString *reason)
{
    const EngineScope engine(this);
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const KeyRef before = listedKey(fpr, reason);
    if (!before)
        return false;
    gpgme_user_id_t target = findUserId(before.get(), userId);
    if (!target || target->revoked) {
        *reason = tr("The key has no valid user ID %1.").arg(QString::fromUtf8(userId));
        return false;
    }
    int others = 0;
    for (gpgme_user_id_t uid = before->uids; uid; uid = uid->next)
        others += uid != target && usable(uid);
    if (others == 0) {
        *reason = tr("%1 is the last valid user ID of the key: a key needs one to be used.")
                      .arg(QString::fromUtf8(userId));
        return false;
    }
    QString diagnostics;
    const gpgme_error_t err = editOwnKey(before.get(), [&] {
        return checkErr(gpgme_op_revuid(mCtx, before.get(), userId.constData(), 0));
    }, &diagnostics);
    const KeyRef after = listedKey(fpr);
    gpgme_user_id_t revoked = findUserId(after.get(), userId);
    emit keyDBChanged();
    if (revoked && revoked->revoked)
        return true;
    *reason = failureText(err, diagnostics, tr("gpg did not revoke the user ID."));
    return false;
}

bool GpgContext::setPrimaryUserId(const QString &fpr, const QByteArray &userId, QString *reason)
{
    const EngineScope engine(this);
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const KeyRef before = listedKey(fpr, reason);
    if (!before)
        return false;
    // gpg would sign the same flags again; nothing to do.
    if (primaryUserId(before.get()) == userId)
        return true;
    QString diagnostics;
    const gpgme_error_t err = editOwnKey(before.get(), [&] {
        return checkErr(gpgme_op_set_uid_flag(mCtx, before.get(), userId.constData(), "primary", nullptr));
    }, &diagnostics);
    const KeyRef after = listedKey(fpr);
    emit keyDBChanged();
    if (after && primaryUserId(after.get()) == userId)
        return true;
    *reason = failureText(err, diagnostics, tr("gpg did not change the primary user ID."));
    return false;
}

bool GpgContext::addSubkey(const QString &fpr, const QByteArray &algorithm, unsigned usage,
                           qint64 expires, QString *reason)
{
    const EngineScope engine(this);
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const KeyRef before = listedKey(fpr, reason);
    if (!before)
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (expires != 0 && expires <= now) {
        *reason = tr("The expiry date lies in the past.");
        return false;
    }
    QStringList known;
    for (gpgme_subkey_t sub = before->subkeys; sub; sub = sub->next)
        known << QString::fromLatin1(sub->fpr);

    // GPGME hands gpg the time from now until the subkey expires.
    const unsigned flags = usage | (expires == 0 ? GPGME_CREATE_NOEXPIRE : 0u);
    const unsigned long seconds = expires == 0 ? 0ul : (unsigned long)(expires - now);
    const auto create = [&] {
        return checkErr(gpgme_op_createsubkey(mCtx, before.get(), algorithm.constData(), 0, seconds, flags));
    };
    const auto added = [&] {
        const KeyRef after = listedKey(fpr);
        for (gpgme_subkey_t sub = after ? after->subkeys : nullptr; sub; sub = sub->next) {
            if (known.contains(QString::fromLatin1(sub->fpr)))
                continue;
            const bool rightUse = ((usage & GPGME_CREATE_SIGN) == 0 || sub->can_sign)
                                  && ((usage & GPGME_CREATE_ENCR) == 0 || sub->can_encrypt)
                                  && ((usage & GPGME_CREATE_AUTH) == 0 || sub->can_authenticate);
            if (rightUse && !sub->revoked && !sub->expired)
                return true;
        }
        return false;
    };

    // gpg asks for the primary key's passphrase even when the key has none, and protects the
    // new subkey with what it gets. So the key is first tried without a passphrase and without
    // a question, as during a key generation without one: an unprotected key gets an
    // unprotected subkey, a protected key refuses and its passphrase is asked for.
    const int answered = mPassphrasesAnswered;
    mGenerating = true;
    mGenerationPassphrase.wipe();
    gpgme_error_t err = create();
    mGenerating = false;
    QString diagnostics = QString::fromLocal8Bit(engineDiagnostics()).trimmed();
    // A protected key refuses the empty passphrase in words ("No passphrase given"), or, when
    // GPGME misses them, with a general error after the question.
    const bool refused =
        saysBadPassphrase(err, diagnostics)
        || (gpg_err_code(err) == GPG_ERR_GENERAL
            && (diagnostics.contains(gpgErrString(gpgme_error(GPG_ERR_NO_PASSPHRASE)))
                || (diagnostics.isEmpty() && mPassphrasesAnswered > answered)));
    if (!added() && refused)
        err = editOwnKey(before.get(), create, &diagnostics);
    emit keyDBChanged();
    if (added())
        return true;
    *reason = failureText(err, diagnostics, tr("gpg did not add the subkey."));
    return false;
}

}  // namespace GpgME
