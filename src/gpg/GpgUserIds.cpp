// User ids and subkeys of the user's own keys: add, revoke and set primary a user id, add a
// subkey. The edits run in the engine process (src/engine/process/EngineKeyEdits.cpp); every operation
// checks its result in a fresh listing of the key.
#include <QDateTime>
#include <QScopeGuard>

#include "base/DisplayText.h"
#include "base/GpgColons.h"
#include "engine/shared/KeyEditOperations.h"
#include "gpg/GpgContext.h"

namespace Crypto {

namespace {

// The user id of KEY with exactly these bytes, or null.
const GpgUserIdDetails *findUserId(const GpgKeyDetails &key, const QByteArray &userId)
{
    for (const GpgUserIdDetails &uid : key.uids)
        if (!uid.uid.isNull() && userId == uid.uid)
            return &uid;
    return nullptr;
}

bool usable(const GpgUserIdDetails &uid) { return !uid.revoked && !uid.invalid; }

// The user id that a key editor's colon listing marks primary; null when it marks none.
QByteArray primaryInEditorListing(const QByteArray &listing)
{
    for (const QList<QByteArray> &fields : GpgColons::records(listing, "uid"))
        if (fields.value(13).split(',').contains("p"))
            return GpgColons::unescaped(fields.value(9));
    return QByteArray();
}

}  // namespace

QByteArray GpgContext::flaggedPrimaryUserId(const QString &fpr)
{
    const GpgRun run = runGpg({"--with-colons", "--edit-key", fpr, "quit"}, QByteArray(), nullptr);
    return run.finished && run.exitCode == 0 ? primaryInEditorListing(run.output) : QByteArray();
}

bool GpgContext::addUserId(const QString &fpr, const QByteArray &userId, bool makePrimary, QString *reason)
{
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const GpgKeyDetails before = keyToEdit(fpr, reason);
    if (before.isNull())
        return false;
    if (findUserId(before, userId)) {
        *reason = tr("The key already has the user ID %1.").arg(displayText(userIdText(userId)));
        return false;
    }
    const QByteArray previousPrimary = flaggedPrimaryUserId(before.fpr);
    const Engine::EditReply reply = editInEngine<Engine::AddUserId>(before, {QString(), userId});
    const GpgKeyDetails after = listedKey(fpr);
    const GpgUserIdDetails *added = findUserId(after, userId);
    if (!added || !usable(*added)) {
        *reason = reply.failureText(tr("gpg did not add the user ID."));
        emit keyDBChanged();
        return false;
    }

    const QByteArray wanted = makePrimary ? userId : previousPrimary;
    if (!wanted.isEmpty()) {
        const Engine::EditReply flag = editInEngine<Engine::SetPrimaryUserId>(after, {QString(), wanted});
        const QByteArray primary = flaggedPrimaryUserId(after.fpr);
        if (primary != wanted) {
            const QString why = flag.failureText(tr("gpg did not change the primary user ID."));
            *reason = (makePrimary ? tr("The user ID was added, but it could not be made the primary one: "
                                        "%1 is.")
                                         .arg(displayText(userIdText(primary)))
                                   : tr("The user ID was added and is now the primary one: %1 could not be "
                                        "made primary again.")
                                         .arg(displayText(userIdText(previousPrimary))))
                      + (why.isEmpty() ? QString() : "\n" + why);
        }
    }
    emit keyDBChanged();
    return true;
}

bool GpgContext::revokeUserId(const QString &fpr, const QByteArray &userId, UserIdRevocationReason why,
                              const QString &comment, QString *reason)
{
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const GpgKeyDetails before = keyToEdit(fpr, reason);
    if (before.isNull())
        return false;
    const GpgUserIdDetails *target = findUserId(before, userId);
    if (!target || target->revoked) {
        *reason = tr("The key has no valid user ID %1.").arg(displayText(userIdText(userId)));
        return false;
    }
    int others = 0;
    for (const GpgUserIdDetails &uid : before.uids)
        others += &uid != target && usable(uid);
    if (others == 0) {
        *reason = tr("%1 is the last valid user ID of the key: a key needs one to be used.")
                      .arg(displayText(userIdText(userId)));
        return false;
    }
    const Engine::RevokeUserId::Reply reply =
        editInEngine<Engine::RevokeUserId>(before, {QString(), userId, int(why), comment});
    const GpgKeyDetails after = listedKey(fpr);
    const GpgUserIdDetails *revoked = findUserId(after, userId);
    emit keyDBChanged();
    if (revoked && revoked->revoked)
        return true;
    *reason = reply.failureText(tr("gpg did not revoke the user ID."));
    return false;
}

bool GpgContext::setPrimaryUserId(const QString &fpr, const QByteArray &userId, QString *reason)
{
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const GpgKeyDetails before = keyToEdit(fpr, reason);
    if (before.isNull())
        return false;
    // gpg would sign the same flags again; nothing to do.
    if (flaggedPrimaryUserId(before.fpr) == userId)
        return true;
    const Engine::EditReply reply = editInEngine<Engine::SetPrimaryUserId>(before, {QString(), userId});
    emit keyDBChanged();
    if (flaggedPrimaryUserId(before.fpr) == userId)
        return true;
    *reason = reply.failureText(tr("gpg did not change the primary user ID."));
    return false;
}

bool GpgContext::addSubkey(const QString &fpr, const QByteArray &algorithm, unsigned usage,
                           qint64 expires, QString *reason)
{
    // One passphrase question serves all steps of the operation.
    const auto forget = qScopeGuard([this] { clearPasswordCacheUnlessRemembered(); });
    const GpgKeyDetails before = keyToEdit(fpr, reason);
    if (before.isNull())
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (expires != 0 && expires <= now) {
        *reason = tr("The expiry date lies in the past.");
        return false;
    }
    QStringList known;
    for (const GpgSubkeyDetails &sub : before.subkeys)
        known << sub.fpr;

    // GPGME hands gpg the time from now until the subkey expires.
    Engine::AddSubkey::Request request;
    request.algorithm = algorithm;
    request.seconds = expires == 0 ? quint64(0) : quint64(expires - now);
    request.flags = usage | (expires == 0 ? GPGME_CREATE_NOEXPIRE : 0u);
    const auto added = [&] {
        const GpgKeyDetails after = listedKey(fpr);
        for (const GpgSubkeyDetails &sub : after.subkeys) {
            if (known.contains(sub.fpr))
                continue;
            const bool rightUse = ((usage & GPGME_CREATE_SIGN) == 0 || sub.canSign)
                                  && ((usage & GPGME_CREATE_ENCR) == 0 || sub.canEncrypt)
                                  && ((usage & GPGME_CREATE_AUTH) == 0 || sub.canAuthenticate);
            if (rightUse && !sub.revoked && !sub.expired)
                return true;
        }
        return false;
    };

    // gpg asks for the primary key's passphrase even when the key has none, and protects the
    // new subkey with what it gets. So the key is first tried without a passphrase and without
    // a question, as during a key generation without one: an unprotected key gets an
    // unprotected subkey, a protected key refuses and its passphrase is asked for.
    request.quiet = true;
    Engine::AddSubkey::Reply reply = editInEngine<Engine::AddSubkey>(before, request);
    if (!reply.lost && !added() && reply.refused) {
        request.quiet = false;
        reply = editInEngine<Engine::AddSubkey>(before, request);
    }
    emit keyDBChanged();
    if (added())
        return true;
    *reason = reply.failureText(tr("gpg did not add the subkey."));
    return false;
}

}  // namespace Crypto
