/*
 * Joins the stored groups, which know their members by fingerprint, with the keys of the keyring.
 * byFingerprint() builds a lookup once for any number of groups, state() uses it to give each
 * member of one group its key and condition, and the text methods turn such a State into rows,
 * tool tips and status sentences. Stored groups are read afresh on each groups() call; the single
 * instance exists to emit changed().
 */
#include "keys/table/RecipientGroups.h"

#include <QSet>
#include <QSettings>

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"
#include "keys/transfer/KeyReports.h"
#include "keys/table/Recipients.h"

RecipientGroups *RecipientGroups::instance()
{
    // Created on the first call and not deleted, so the sender of changed() stays valid until the
    // process ends.
    static RecipientGroups *groups = new RecipientGroups;
    return groups;
}

Settings::RecipientGroupList RecipientGroups::groups() { return Settings::recipientGroups.read(QSettings()); }

// Writes before it emits, so that a slot calling groups() reads the new list. QSettings objects
// for the same settings share their changes within a process at once.
void RecipientGroups::save(const Settings::RecipientGroupList &groups)
{
    QSettings settings;
    Settings::recipientGroups.write(settings, groups);
    emit instance()->changed();
}

QStringList RecipientGroups::State::usableIds() const
{
    QStringList ids;
    for (const Member &member : members)
        if (member.state == Member::Usable)
            ids << member.key.id;
    return ids;
}

QList<RecipientGroups::Member> RecipientGroups::State::leftOut() const
{
    QList<Member> out;
    for (const Member &member : members)
        if (member.state != Member::Usable)
            out << member;
    return out;
}

// The result holds pointers to the elements of `keys`: the list must outlive the hash and stay
// unmodified while the hash is used.
RecipientGroups::KeysByFpr RecipientGroups::byFingerprint(const GpgKeyList &keys,
                                                          const Settings::RecipientGroupList &groups)
{
    // GnuPG lists fingerprints in upper case, as the groups store them; only the members'
    // keys are kept, so that a keyring of many keys costs a comparison each.
    QSet<QString> wanted;
    for (const Settings::RecipientGroup &group : groups)
        for (const QString &fpr : group.fingerprints)
            wanted.insert(fpr);
    KeysByFpr byFpr;
    if (wanted.isEmpty())
        return byFpr;
    for (const GpgKey &key : keys)
        if (wanted.contains(key.fpr))
            byFpr.insert(key.fpr, &key);
    return byFpr;
}

// Copies each key it finds, so the State may outlive both `keys` and the list behind it. The
// members follow group.fingerprints one to one.
RecipientGroups::State RecipientGroups::state(const Settings::RecipientGroup &group, const KeysByFpr &keys)
{
    State state{group, {}};
    for (const QString &fpr : group.fingerprints) {
        Member member;
        member.fpr = fpr;
        // value() gives null for a fingerprint that is not in the hash; the member then keeps its
        // default state, Missing, and an empty key.
        if (const GpgKey *key = keys.value(fpr)) {
            member.key = *key;
            // Revoked is tested first, so a key both revoked and expired is reported as revoked.
            member.state = key->revoked ? Member::Revoked : key->expired ? Member::Expired : Member::Usable;
        }
        state.members << member;
    }
    return state;
}

QString RecipientGroups::memberName(const Member &member)
{
    if (member.state == Member::Missing)
        return Crypto::GpgContext::beautifyFingerprint(member.fpr);
    return KeyReports::owner(member.key, member.key.id);
}

QString RecipientGroups::problem(Member::State state)
{
    switch (state) {
    case Member::Usable:
        return QString();
    case Member::Missing:
        return tr("not in your keyring");
    case Member::Expired:
        return tr("expired");
    case Member::Revoked:
        return tr("revoked");
    }
    // Reached only with a value outside the enum. The switch has no default, so compilers can warn
    // when a new state is not handled.
    return QString();
}

QString RecipientGroups::rowText(const State &state)
{
    QStringList names;
    // With 7 members, five are named and `more` is 7 - 5 = 2, so the list ends in "2 more". With
    // five or fewer nothing is added.
    for (const Member &member : state.members.mid(0, maxNamedMembers))
        names << memberName(member);
    const int more = int(state.members.size()) - int(names.size());
    if (more > 0)
        names << tr("%n more", "members of a group", more);
    const QString text = tr("%n key(s): %1", "", int(state.members.size())).arg(names.join(", "));
    // What is wrong comes first: a narrow row cuts the end.
    QStringList problems;
    // Goes through all members, not just those named above: a revoked seventh member is still
    // reported. Passing both texts to one arg() call keeps a "%2" inside a name from being
    // replaced.
    for (const Member &member : state.leftOut())
        problems << tr("%1 is %2 and left out", "a member of a group; %2: revoked, expired, not in your keyring")
                        .arg(memberName(member), problem(member.state));
    return problems.isEmpty() ? text : problems.join("; ") + " \u2013 " + text;
}

QString RecipientGroups::rowToolTip(const State &state)
{
    QStringList lines;
    for (const Member &member : state.members) {
        QString line = memberName(member);
        // A missing member's name is its fingerprint already, so it is not repeated in brackets.
        if (member.state != Member::Missing)
            line += " (" + Crypto::GpgContext::beautifyFingerprint(member.fpr) + ")";
        if (member.state != Member::Usable)
            line += ": " + problem(member.state);
        lines << line;
    }
    return lines.join('\n');
}

// Builds a sentence for each group that has something to report. A key left out of two groups is
// named in both sentences.
QString RecipientGroups::leftOutText(const QList<State> &groups, const QStringList &recipients)
{
    QStringList sentences;
    for (const State &state : groups) {
        QStringList names;
        for (const Member &member : state.leftOut())
            if (!recipients.contains(member.key.id) || member.key.id.isEmpty())
                names << tr("%1 (%2)", "a member left out and why").arg(memberName(member), problem(member.state));
        if (!names.isEmpty())
            sentences << tr("Not encrypted for %1 of the group %2.")
                             .arg(Recipients::joined(names), displayText(state.group.name));
    }
    return sentences.join(' ');
}
