#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <QStringList>

#include "base/SettingsKeys.h"

class KeyList;
class QCheckBox;
class QLineEdit;
class QWidget;

namespace Crypto {
class GpgContext;
}

// "Change Group": a recipient group's name and its members, the keys checked in a key table
// of the keyring (revoked members can stay checked). Members whose key the keyring lacks are
// kept while "Keep the members not in your keyring" stays checked. Built by its caller, which
// runs it and reads group() after OK; OK refuses a group without a name, with the name of
// another group, or without a member, saying so.
class RecipientGroupDialog : public QDialog
{
    Q_OBJECT

public:
    // OTHERNAMES: the names of the other groups, which this one may not take.
    RecipientGroupDialog(Crypto::GpgContext *ctx, const Settings::RecipientGroup &group,
                         const QStringList &otherNames, QWidget *parent);

    Settings::RecipientGroup group() const { return mGroup; }

    // Why NAME cannot name a group beside OTHERNAMES ("A group needs a name.", "There is a
    // group named Team already."); empty when it can. NAME is taken as Settings::groupName.
    static QString nameProblem(const QString &name, const QStringList &otherNames);

    void accept() override;

private:
    Crypto::GpgContext *mCtx;
    Settings::RecipientGroup mGroup;
    QStringList mOtherNames;
    QStringList mMissing;  // fingerprints of members the keyring lacks
    QLineEdit *mName;
    KeyList *mMembers;
    QCheckBox *mKeepMissing = nullptr;
};
