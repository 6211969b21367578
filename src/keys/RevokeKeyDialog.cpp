/*
 * Lays out a confirmation form for revoking a key: the warning, the fingerprint, a list of reasons
 * and a free comment. Each reason entry carries its GpgME enum value as item data, and reason()
 * reads that value back, so entries can be reworded or reordered without changing what is
 * reported. The buttons do no more than close the dialog; the answers stay in the widgets until
 * reason() and comment() are called.
 */
#include "keys/RevokeKeyDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/DisplayText.h"
#include "keys/FingerprintLabel.h"

RevokeKeyDialog::RevokeKeyDialog(const QString &userId, const QString &fpr, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Revoke Key"));
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(tr("Revoke your key %1? Others who import the revoked key can no longer "
                                "encrypt for it, and your signatures made with it show that it is "
                                "revoked. A revocation cannot be undone.")
                                 .arg(displayText(userId)),
                             this);
    // The user id is free text, so without this a label could take markup in it for rich text.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *fingerprint = fingerprintLabel(fpr, this);
    layout->addWidget(fingerprint);

    auto *form = new QFormLayout;
    mReason = new QComboBox(this);
    // The first entry added to an empty box becomes current, so this is the reason reported when
    // the user leaves the list alone.
    mReason->addItem(tr("The key has been compromised"), int(GpgME::GpgContext::KeyCompromised));
    mReason->addItem(tr("The key is superseded by a new one"), int(GpgME::GpgContext::KeySuperseded));
    mReason->addItem(tr("The key is no longer used"), int(GpgME::GpgContext::KeyNoLongerUsed));
    form->addRow(tr("Reason:"), mReason);
    mComment = new QPlainTextEdit(this);
    mComment->setPlaceholderText(tr("For example: the address of the new key"));
    mComment->setTabChangesFocus(true);
    form->addRow(tr("Comment:"), mComment);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Changing the text leaves the button's role as it is, so a click still emits accepted().
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Revoke Key"));
    // Cancel is what Return does: a revocation is never made by a hurried key press.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

GpgME::GpgContext::KeyRevocationReason RevokeKeyDialog::reason() const
{
    return GpgME::GpgContext::KeyRevocationReason(mReason->currentData().toInt());
}

// Returned as typed: it may be empty or hold several lines.
QString RevokeKeyDialog::comment() const { return mComment->toPlainText(); }
