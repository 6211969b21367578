#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "base/SettingsKeys.h"
#include "records/GpgKey.h"

// The recipient groups of the settings ("keys/recipientGroups") as the key tables show and use
// them. A group names its members by fingerprint; what each member is now comes from the
// keyring: a key that is there and usable, or one that is missing, expired or revoked, which
// an encryption for the group leaves out and names.
//
// save() is the one way the groups change: it stores them and tells every key table that
// shows them (changed()), so that the "Encrypt for:" dock follows the key manager at once.
class RecipientGroups : public QObject
{
    Q_OBJECT

public:
    static RecipientGroups *instance();
    // The stored groups, bounded (Settings::recipientGroups).
    static Settings::RecipientGroupList groups();
    static void save(const Settings::RecipientGroupList &groups);

    // One member of a group as the keyring has it now.
    struct Member {
        enum State { Usable, Missing, Expired, Revoked };
        QString fpr;
        GpgKey key;  // empty (no id) when Missing
        State state = Missing;
    };
    // A group with its members, in the group's order.
    struct State {
        Settings::RecipientGroup group;
        QList<Member> members;
        // The key ids of the usable members, in the group's order.
        QStringList usableIds() const;
        QList<Member> leftOut() const;
    };
    // The keys of `keys` that are members of `groups`, by their primary key's fingerprint, for
    // state().
    using KeysByFpr = QHash<QString, const GpgKey *>;
    static KeysByFpr byFingerprint(const GpgKeyList &keys, const Settings::RecipientGroupList &groups);
    static State state(const Settings::RecipientGroup &group, const KeysByFpr &keys);

    // How a member is named: its key's owner (KeyReports::owner), or its fingerprint in groups
    // of four when the keyring lacks the key.
    static QString memberName(const Member &member);
    // "revoked", "expired", "not in your keyring"; empty for a usable member.
    static QString problem(Member::State state);
    // What a group's row says beside its name: "3 keys: Alice, Bob, Carol" (at most
    // maxNamedMembers names), after what is wrong with members ("Carol is revoked and left
    // out – 3 keys: ...").
    static QString rowText(const State &state);
    // The row's tool tip: every member on a line of its own, with its fingerprint and problem.
    static QString rowToolTip(const State &state);
    // The members of `groups` an encryption for `recipients` left out, one sentence a group:
    // "Not encrypted for Carol (revoked) of the group Team."; empty when none was.
    static QString leftOutText(const QList<State> &groups, const QStringList &recipients);

    // Members named in a row before the rest are counted.
    static constexpr int maxNamedMembers = 5;

signals:
    void changed();

private:
    RecipientGroups() = default;
};
