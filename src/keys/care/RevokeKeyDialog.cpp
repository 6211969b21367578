/*
 * Builds two forms that collect a reason and a comment for a revocation and change no key
 * themselves. Each entry of a reason list carries its GpgContext value as item data, which
 * reason() reads back, so texts and order can change without touching the values. The getters read
 * the live widgets, so a caller needs the dialog to exist still when it asks them after
 * acceptance.
 */
#include "keys/care/RevokeKeyDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/DisplayText.h"
#include "keys/care/FingerprintLabel.h"

RevokeKeyDialog::RevokeKeyDialog(const QString &userId, const QString &fpr, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Revoke Key"));
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(tr("Revoke your key %1? Others who import the revoked key can no longer "
                                "encrypt for it, and your signatures made with it show that it is "
                                "revoked. A revocation cannot be undone.")
                                 .arg(displayText(userId)),
                             this);
    // The text contains a user id, which must not be read as markup.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *fingerprint = fingerprintLabel(fpr, this);
    layout->addWidget(fingerprint);

    auto *form = new QFormLayout;
    mReason = new QComboBox(this);
    // The value is stored as an int and cast back in reason(). The first entry is preselected, so
    // this is the reason given when the user does not touch the list.
    mReason->addItem(tr("The key has been compromised"), int(Crypto::GpgContext::KeyCompromised));
    mReason->addItem(tr("The key is superseded by a new one"), int(Crypto::GpgContext::KeySuperseded));
    mReason->addItem(tr("The key is no longer used"), int(Crypto::GpgContext::KeyNoLongerUsed));
    form->addRow(tr("Reason:"), mReason);
    mComment = new QPlainTextEdit(this);
    mComment->setPlaceholderText(tr("For example: the address of the new key"));
    // Tab moves on to the buttons instead of putting a tab character into the comment.
    mComment->setTabChangesFocus(true);
    form->addRow(tr("Comment:"), mComment);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Revoke Key"));
    // Cancel is what Return does: a revocation is never made by a hurried key press.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

Crypto::GpgContext::KeyRevocationReason RevokeKeyDialog::reason() const
{
    // The list is filled in the constructor and cannot be edited, so an entry is always selected
    // and its data is one of the three values stored there.
    return Crypto::GpgContext::KeyRevocationReason(mReason->currentData().toInt());
}

// Returned as typed: it can be empty or have several lines.
QString RevokeKeyDialog::comment() const { return mComment->toPlainText(); }

// One form serves both kinds of part, and the flag taken from PART picks the texts and the
// reasons. The choices are copied into the dialog because chosen() looks them up after the
// constructor has returned.
RevokePartDialog::RevokePartDialog(Part part, const QString &question,
                                   const QList<QPair<QByteArray, QString>> &choices, QWidget *parent)
    : QDialog(parent), mChoices(choices)
{
    const bool subkey = part == Subkey;
    setWindowTitle(subkey ? tr("Revoke Subkey") : tr("Revoke User ID"));
    setModal(true);
    setMinimumWidth(480);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(question, this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    // A single choice is named in a label and mPart stays null, which chosen() relies on.
    // Otherwise a list is built. Both widgets carry the same object name, so a search by that name
    // must allow for either type.
    if (choices.size() == 1) {
        auto *only = new QLabel(choices.first().second, this);
        only->setTextFormat(Qt::PlainText);
        only->setObjectName("revokedPart");
        form->addRow(subkey ? tr("Subkey:") : tr("User ID:"), only);
    } else {
        mPart = new QComboBox(this);
        mPart->setObjectName("revokedPart");
        // Entries are added in the order of mChoices, and chosen() uses the selected index for
        // both. Sorting the list or adding an entry to it alone would make it return the wrong
        // part.
        for (const auto &choice : choices)
            mPart->addItem(choice.second);
        form->addRow(subkey ? tr("Subkey:") : tr("User ID:"), mPart);
    }
    mReason = new QComboBox(this);
    mReason->setObjectName("revocationReason");
    if (subkey) {
        // These values are of the type KeyRevocationReason, those in the other branch of
        // UserIdRevocationReason. The two must not be mixed, since the number alone does not tell
        // which type it came from.
        mReason->addItem(tr("The subkey has been compromised"), int(Crypto::GpgContext::KeyCompromised));
        mReason->addItem(tr("The subkey is superseded by a new one"), int(Crypto::GpgContext::KeySuperseded));
        mReason->addItem(tr("The subkey is no longer used"), int(Crypto::GpgContext::KeyNoLongerUsed));
        mReason->addItem(tr("No reason given"), int(Crypto::GpgContext::NoReasonSpecified));
    } else {
        mReason->addItem(tr("The user ID is no longer used"), int(Crypto::GpgContext::UserIdNoLongerValid));
        mReason->addItem(tr("No reason given"), int(Crypto::GpgContext::UserIdNoReasonSpecified));
    }
    form->addRow(tr("Reason:"), mReason);
    mComment = new QPlainTextEdit(this);
    mComment->setObjectName("revocationComment");
    mComment->setPlaceholderText(subkey ? tr("For example: replaced by a new subkey")
                                        : tr("For example: the address that replaces it"));
    mComment->setTabChangesFocus(true);
    form->addRow(tr("Comment:"), mComment);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(subkey ? tr("Revoke Subkey") : tr("Revoke User ID"));
    // Cancel is what Return does: a revocation is never made by a hurried key press.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Without a list the index is 0, the only choice. With three choices and the second selected, the
// index is 1 and the bytes of entry 1 are returned, not the text shown. For an index out of range,
// as with no choices at all, value() gives an empty pair and the result is empty.
QByteArray RevokePartDialog::chosen() const { return mChoices.value(mPart ? mPart->currentIndex() : 0).first; }

// A plain int because it stands for one of two enum types; the caller casts it according to the
// part it asked about.
int RevokePartDialog::reason() const { return mReason->currentData().toInt(); }

QString RevokePartDialog::comment() const { return mComment->toPlainText(); }
