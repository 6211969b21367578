/*
 * Builds a dialog that asks for a passphrase twice and judges the two entries. Typing feeds the
 * strength meter and, while an error is shown, repeats the check of both fields. OK runs the same
 * check in accept(), which either shows the fault and leaves the dialog open or stores the
 * passphrase as UTF-8 and closes. Accepting and rejecting both end in done(), which empties the
 * fields, so the passphrase has to be copied before that.
 */
#include "keys/generate/NewPassphraseDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "keys/generate/KeyGenDialog.h"
#include "keys/generate/PassphraseStrengthMeter.h"

NewPassphraseDialog::NewPassphraseDialog(Protects what, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Encrypt with Passphrase"));
    setModal(true);

    auto *explanationLabel = new QLabel(
        what == Protects::Message
            ? tr("Whoever knows this passphrase can decrypt the message, without a key. Tell it to the "
                 "recipients another way than with the message, in person or on the phone.")
            : tr("Whoever knows this passphrase can decrypt the file, without a key. Tell it to the "
                 "recipients another way than with the file, in person or on the phone."));
    explanationLabel->setWordWrap(true);
    explanationLabel->setObjectName("explanationLabel");
    mPassphraseEdit = new QLineEdit;
    mRepeatEdit = new QLineEdit;
    mPassphraseEdit->setObjectName("passphraseEdit");
    mRepeatEdit->setObjectName("repeatEdit");
    for (QLineEdit *edit : {mPassphraseEdit, mRepeatEdit}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 30);
    }
    auto *passphraseLabel = new QLabel(tr("&Passphrase:"));
    auto *repeatLabel = new QLabel(tr("&Repeat passphrase:"));
    passphraseLabel->setBuddy(mPassphraseEdit);
    repeatLabel->setBuddy(mRepeatEdit);
    auto *meter = new PassphraseStrengthMeter(this);
    // The meter follows the first field alone; the repeat adds nothing to the strength.
    connect(mPassphraseEdit, &QLineEdit::textChanged, meter, &PassphraseStrengthMeter::showStrengthOf);

    // The grid of key generation's passphrase rows.
    auto *grid = new QGridLayout;
    grid->addWidget(passphraseLabel, 0, 0);
    grid->addWidget(mPassphraseEdit, 0, 1);
    grid->addWidget(new QLabel(PassphraseStrengthMeter::caption()), 0, 2);
    grid->addWidget(repeatLabel, 1, 0);
    grid->addWidget(mRepeatEdit, 1, 1);
    grid->addWidget(meter, 1, 2);

    mErrorLabel = new QLabel;
    mErrorLabel->setObjectName("errorLabel");
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPassphraseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NewPassphraseDialog::reject);
    // A message goes as soon as its fault is mended.
    for (QLineEdit *edit : {mPassphraseEdit, mRepeatEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // An empty label stays empty while the user types, so the first error comes from OK.
            // After that the text follows the input: "Enter a passphrase." turns into the message
            // about differing entries as soon as the first field has a character.
            if (!mErrorLabel->text().isEmpty())
                KeyGenDialog::showInputError(mErrorLabel, entryError(mPassphraseEdit->text(), mRepeatEdit->text()));
        });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanationLabel);
    layout->addLayout(grid);
    layout->addWidget(mErrorLabel);
    layout->addWidget(buttons);
}

QString NewPassphraseDialog::entryError(const QString &passphrase, const QString &repeat)
{
    // Tested first, because two empty entries are equal and would pass the comparison below.
    if (passphrase.isEmpty())
        return tr("Enter a passphrase.");
    if (passphrase.contains('\n') || passphrase.contains('\r'))
        return tr("A passphrase cannot contain a line break.");
    // An exact comparison: upper and lower case and blanks count, so "abc" and "abc " differ.
    if (passphrase != repeat)
        return tr("The two entries differ: enter the same passphrase twice.");
    return QString();
}

void NewPassphraseDialog::accept()
{
    const QString error = entryError(mPassphraseEdit->text(), mRepeatEdit->text());
    if (!error.isEmpty()) {
        KeyGenDialog::showInputError(mErrorLabel, error);
        return;
    }
    // Has to come before QDialog::accept(), which calls done() and so clears both fields.
    mPassphrase.setUtf8(mPassphraseEdit->text());
    QDialog::accept();
}

// Overridden because QDialog's accept() and reject() both pass through it, so the fields are
// emptied after Cancel as well as after OK.
void NewPassphraseDialog::done(int result)
{
    // What was typed stays in the passphrase alone, whose bytes are wiped.
    mPassphraseEdit->clear();
    mRepeatEdit->clear();
    QDialog::done(result);
}
