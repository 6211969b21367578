/*
 * Compares two states of a key and returns a line for the user for each difference it looks for,
 * from the key's revocation down to its subkeys' expiry. An empty list means no such difference,
 * or a state in which the key was not found.
 */
#include "keys/care/KeyChanges.h"

#include <QCoreApplication>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"

namespace {

QString expiryText(long long expires)
{
    return expires == 0 ? QCoreApplication::translate("KeyChanges", "never") : DisplayDate::detailDate(expires);
}

}  // namespace

QStringList keyChanges(const GpgKeyState &before, const GpgKeyState &after)
{
    QStringList lines;
    if (!before.found || !after.found)
        return lines;
    const QString name = displayText(after.uids.isEmpty() ? after.fpr : after.uids.first().uid);

    if (after.revoked && !before.revoked)
        lines << QCoreApplication::translate("KeyChanges", "%1: the key has been revoked").arg(name);
    for (const GpgUserIdState &uid : after.uids) {
        const GpgUserIdState *old = before.userId(uid.uid);
        if (!old)
            lines << QCoreApplication::translate("KeyChanges", "%1: new user ID %2").arg(name, displayText(uid.uid));
        else if (uid.revoked && !old->revoked)
            lines << QCoreApplication::translate("KeyChanges", "%1: user ID %2 revoked").arg(name, displayText(uid.uid));
    }
    // This is the net change: from 5 certifications to 7 gives 2, while a fall gives a negative
    // number and no line.
    const int newCertifications = after.certificationCount() - before.certificationCount();
    if (newCertifications > 0)
        lines << QCoreApplication::translate("KeyChanges", "%1: %n new certification(s)", nullptr, newCertifications).arg(name);
    if (after.expires != before.expires)
        lines << QCoreApplication::translate("KeyChanges", "%1: expires %2 instead of %3").arg(name, expiryText(after.expires), expiryText(before.expires));
    // Subkeys are paired by key id, and the inner loop stops at its match. One that is in only one
    // of the two states gets no line.
    for (const GpgSubkeyState &sub : after.subkeys) {
        for (const GpgSubkeyState &old : before.subkeys) {
            if (old.keyId != sub.keyId)
                continue;
            if (old.expires != sub.expires)
                lines << QCoreApplication::translate("KeyChanges", "%1: subkey %2 expires %3 instead of %4")
                             .arg(name, sub.keyId, expiryText(sub.expires), expiryText(old.expires));
            break;
        }
    }
    return lines;
}
