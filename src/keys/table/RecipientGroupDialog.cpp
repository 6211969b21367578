/*
 * Turns a group's stored fingerprints into check marks in a key table, and the check marks back
 * into fingerprints. The constructor splits the members: those the keyring has go to the table by
 * key id, the others wait as fingerprints in mMissing. accept() joins both halves again, checks
 * name and size, and overwrites mGroup last, so group() gives the old group until an OK succeeds.
 */
#include "keys/table/RecipientGroupDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QVBoxLayout>

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/table/RecipientGroups.h"

RecipientGroupDialog::RecipientGroupDialog(Crypto::GpgContext *ctx, const Settings::RecipientGroup &group,
                                           const QStringList &otherNames, QWidget *parent)
    : QDialog(parent), mCtx(ctx), mGroup(group), mOtherNames(otherNames)
{
    setWindowTitle(tr("Change Group"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    mName = new QLineEdit(group.name, this);
    mName->setObjectName("groupName");
    mName->setMaxLength(Settings::kMaxGroupNameLength);
    form->addRow(tr("&Name:"), mName);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Members (the checked keys):"), this));

    mMembers = new KeyList(ctx, this);
    mMembers->setObjectName("groupMembers");
    mMembers->setRevokedCheckable(true);
    // The hash from byFingerprint() points into the key list. state() copies each key within this
    // same expression, so `state` stays valid afterwards.
    const RecipientGroups::State state =
        RecipientGroups::state(group, RecipientGroups::byFingerprint(ctx->keys(), {group}));
    QStringList ids;
    // Expired and revoked members go into `ids` too. Left out here, they would start unchecked,
    // and a plain OK would drop them from the group.
    for (const RecipientGroups::Member &member : state.members) {
        if (member.state == RecipientGroups::Member::Missing)
            mMissing << member.fpr;
        else
            ids << member.key.id;
    }
    mMembers->setChecked(ids);
    layout->addWidget(mMembers);

    if (!mMissing.isEmpty()) {
        QStringList fingerprints;
        for (const QString &fpr : std::as_const(mMissing))
            fingerprints << Crypto::GpgContext::beautifyFingerprint(fpr);
        mKeepMissing = new QCheckBox(tr("Keep the %n member(s) not in your keyring", "", int(mMissing.size())), this);
        mKeepMissing->setObjectName("keepMissing");
        mKeepMissing->setChecked(true);
        mKeepMissing->setToolTip(fingerprints.join('\n'));
        layout->addWidget(mKeepMissing);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RecipientGroupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(700, 450);
}

// Compares the name in the form Settings::groupName() gives it, the same form accept() stores.
// Case is ignored, so "team" is refused beside "Team".
QString RecipientGroupDialog::nameProblem(const QString &name, const QStringList &otherNames)
{
    const QString kept = Settings::groupName(name);
    if (kept.isEmpty())
        return tr("A group needs a name.");
    for (const QString &other : otherNames)
        if (other.compare(kept, Qt::CaseInsensitive) == 0)
            return tr("There is a group named %1 already.").arg(displayText(other));
    return QString();
}

// Collects the first problem found, in the order name, no members, too many members. With a
// problem the dialog shows it and stays open, so the user's input is kept.
void RecipientGroupDialog::accept()
{
    QString problem = nameProblem(mName->text(), mOtherNames);
    Settings::RecipientGroup changed{Settings::groupName(mName->text()), {}};
    const QStringList checkedIds = mMembers->getChecked();
    const QSet<QString> checked(checkedIds.begin(), checkedIds.end());
    // Walks the keyring, not the check marks, because the group stores fingerprints while the
    // table gives ids. The members are thus saved in keyring order, with the missing ones after
    // them.
    for (const GpgKey &key : mCtx->keys())
        if (checked.contains(key.id))
            changed.fingerprints << key.fpr.toUpper();
    // mKeepMissing is null when no member was missing.
    if (mKeepMissing && mKeepMissing->isChecked())
        changed.fingerprints << mMissing;
    if (problem.isEmpty() && changed.fingerprints.isEmpty())
        problem = tr("A group needs at least one key: check its members' keys.");
    // Missing members that are kept count towards the limit as well, which is why this comes after
    // they were added.
    if (problem.isEmpty() && changed.fingerprints.size() > Settings::kMaxGroupMembers)
        problem = tr("A group holds at most %1 keys.").arg(Settings::kMaxGroupMembers);
    if (!problem.isEmpty()) {
        QMessageBox box(QMessageBox::Information, windowTitle(), problem, QMessageBox::Ok, this);
        // The problem may quote another group's name, which must not be read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    mGroup = changed;
    QDialog::accept();
}
