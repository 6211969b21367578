#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "records/GpgKey.h"

class KeyList;
class QWidget;

// Whom a message or file is encrypted for: the keys checked in a key table and, while the
// setting "Also encrypt for my own key" is on, the user's own key, so that the user can read
// what was sent. One place for the text commands and the file dialog; the "Encrypt for:" dock
// shows that key checked and greyed.
//
// Nobody is added without the user seeing it: checked keys that the table's filter hides are
// named in a question before anything is encrypted (confirmHidden), and after every encryption
// the status bar names the recipients (encryptedFor), marking keys that nobody the user trusts
// has certified, so that the user knows whose fingerprint to compare. Such keys are used all
// the same: the engine encrypts with always-trust, and refusing them would leave the user with
// no way to write to a new correspondent.
class Recipients
{
    Q_DECLARE_TR_FUNCTIONS(Recipients)

public:
    // The own key every encryption adds: empty while "General/encryptToSelf" is off or the
    // keyring holds no usable key of the user's (a key with its secret key, neither expired nor
    // revoked). Otherwise the key "General/ownKey" names while it is such a key, and the first
    // such key of `keys` (the keyring's order) when it names none or one that is gone or no
    // longer usable.
    static QString selfKey(const GpgKeyList &keys, const QSettings &settings);

    // The user's usable own keys, in the order of `keys`: what the settings offer to choose from.
    static GpgKeyList ownKeys(const GpgKeyList &keys);

    // `checked`, then selfKey() unless it is among them. Nothing when nothing is checked: a
    // message for no one but the sender is only made when the user checked that key.
    static QStringList forEncryption(const QStringList &checked, const GpgKeyList &keys,
                                     const QSettings &settings);

    // What the user chose in a key table for one encryption.
    struct Choice {
        QStringList keyIds;  // forEncryption() of the table's checked keys
        QString self;        // selfKey(), when keyIds holds it; empty otherwise
        // The keys checked in the table that its filter hides, in display order; never the own
        // key that every encryption adds (the setting adds it, not a check mark).
        QStringList hidden;
        // The members of the checked recipient groups that are left out (missing, expired or
        // revoked), as RecipientGroups::leftOutText says it; empty when none is.
        QString leftOut;
    };
    static Choice chosen(const KeyList *table, const GpgKeyList &keys, const QSettings &settings);

    // Whether a key's first user id is valid: certified by the user, or by people the user
    // trusts to certify (marginal, full or ultimate validity; own keys are ultimately valid).
    static bool isCertified(const GpgKey &key);

    // Names shown in full before the rest are counted.
    static constexpr int maxNamedRecipients = 5;
    // Keys hidden by the filter named one by one in the question before the rest are counted.
    static constexpr int maxNamedHidden = 10;

    // "Encrypted for Alice, Bob (not certified) and your own key.": the recipients of `choice`
    // in its order, each by KeyReports::owner, the own key last as "your own key"; at most
    // maxNamedRecipients names, then a count of the others; after the members of groups that
    // were left out, when any were. Empty when it has none.
    static QString encryptedFor(const Choice &choice, const GpgKeyList &keys);

    // Asks before an encryption that goes to keys the filter hides, naming them ("Also
    // encrypted for 1 key hidden by the filter: Bob ..."); true at once when it hides none.
    // Cancel, the default, changes nothing: the caller encrypts only on true.
    static bool confirmHidden(QWidget *parent, const Choice &choice, const GpgKeyList &keys);

    // "A, B and C" (the last two joined by the translated "and").
    static QString joined(const QStringList &items);
};
