/*
 * Builds three modal dialogs that collect the input for user ID and subkey operations and change
 * no key themselves. Each constructor sets up the widgets and wires OK and Cancel. The getters
 * read the answer straight from the widgets, so they have to be called while the dialog still
 * exists. The user ID rules and the red message are shared with key generation, while the subkey
 * lists and conversions come from SubkeyChoices.
 */
#include "keys/care/UserIdDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/DisplayDate.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/generate/KeyGenParameters.h"
#include "keys/care/SubkeyChoices.h"

namespace {

QLabel *keyLabel(const QString &text)
{
    // Plain text, because the "<...>" part of a user ID could otherwise be taken for a tag and
    // vanish. The label has no parent until a layout of the dialog takes it.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only Cancel is wired here: AddUserIdDialog has to check its input before it closes, so each
    // constructor connects OK itself.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

AddUserIdDialog::AddUserIdDialog(const QString &key, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Add User ID"));
    setModal(true);
    mName = new QLineEdit(this);
    mEmail = new QLineEdit(this);
    mComment = new QLineEdit(this);
    mMakePrimary = new QCheckBox(tr("Make it the primary user ID"), this);
    mError = new QLabel(this);
    mError->setTextFormat(Qt::PlainText);

    auto *form = new QFormLayout;
    form->addRow(tr("Name:"), mName);
    form->addRow(tr("Email address:"), mEmail);
    form->addRow(tr("Comment:"), mComment);
    form->addRow(mMakePrimary);
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddUserIdDialog::check);
    // A message shown goes as soon as the input is mended.
    for (QLineEdit *edit : {mName, mEmail, mComment})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // The label is empty until an OK is refused, so typing into a fresh dialog brings up
            // no message.
            if (!mError->text().isEmpty())
                KeyGenDialog::showInputError(mError, inputError());
        });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(keyLabel(tr("New user ID for %1").arg(key)));
    layout->addLayout(form);
    layout->addWidget(mError);
    layout->addWidget(buttons);
}

QByteArray AddUserIdDialog::userId() const
{
    // The name "Test" with the comment "work" and no address gives "Test (work)".
    return KeyGenParameters::userIdOf(mName->text(), mEmail->text(), mComment->text()).toUtf8();
}

bool AddUserIdDialog::makePrimary() const { return mMakePrimary->isChecked(); }

QString AddUserIdDialog::inputError() const
{
    return KeyGenParameters::userIdErrorText(mName->text(), mEmail->text(), mComment->text());
}

void AddUserIdDialog::check()
{
    const QString error = inputError();
    // OK closes the dialog only here, so an accepted dialog has a name or an address.
    if (error.isEmpty()) {
        accept();
        return;
    }
    KeyGenDialog::showInputError(mError, error);
}

UserIdChoiceDialog::UserIdChoiceDialog(const QString &title, const QString &question,
                                       const QList<QPair<QByteArray, QString>> &choices, QWidget *parent)
    : QDialog(parent), mChoices(choices)
{
    setWindowTitle(title);
    setModal(true);
    mBox = new QComboBox(this);
    // The rows are added in the order of mChoices and the box is not sorted, so chosen() can use
    // the row number as the index into that list.
    for (const auto &choice : choices)
        mBox->addItem(choice.second);
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(keyLabel(question));
    layout->addWidget(mBox);
    layout->addWidget(buttons);
}

// With no choices the current index is -1, and value() then gives an empty pair instead of reading
// outside the list.
QByteArray UserIdChoiceDialog::chosen() const { return mChoices.value(mBox->currentIndex()).first; }

AddSubkeyDialog::AddSubkeyDialog(const QString &key, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Add Subkey"));
    setModal(true);
    mUsage = new QComboBox(this);
    for (const auto &usage : SubkeyChoices::usages())
        mUsage->addItem(usage.second, int(usage.first));
    mAlgorithm = new QComboBox(this);
    mNeverExpire = new QCheckBox(tr("Never Expire"), this);
    mNeverExpire->setChecked(true);
    mDate = new QDateEdit(QDate::currentDate().addYears(2), this);
    mDate->setMinimumDate(QDate::currentDate().addDays(1));
    mDate->setDisplayFormat(DisplayDate::editFormat(locale()));
    mDate->setCalendarPopup(true);
    // Disabled by hand, as "Never Expire" was ticked before the connection below existed.
    mDate->setEnabled(false);
    connect(mNeverExpire, &QCheckBox::toggled, mDate, &QWidget::setDisabled);
    connect(mUsage, &QComboBox::currentIndexChanged, this, &AddSubkeyDialog::usageChanged);
    // The first usage became current before the connection was made, so the first algorithm list
    // has to be filled by this call.
    usageChanged();

    auto *expiry = new QHBoxLayout;
    expiry->addWidget(mDate);
    expiry->addWidget(mNeverExpire);
    auto *form = new QFormLayout;
    form->addRow(tr("Usage:"), mUsage);
    form->addRow(tr("Algorithm:"), mAlgorithm);
    form->addRow(tr("Expiration Date:"), expiry);
    QDialogButtonBox *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(keyLabel(tr("New subkey for %1").arg(key)));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void AddSubkeyDialog::usageChanged()
{
    // The lists differ in their last entry, ed25519 or cv25519, so the old one is dropped whole.
    // An algorithm picked earlier is not kept: a change of usage goes back to the default.
    mAlgorithm->clear();
    for (const SubkeyChoices::Algorithm &algorithm :
         SubkeyChoices::algorithmsFor(SubkeyChoices::Usage(mUsage->currentData().toInt())))
        mAlgorithm->addItem(algorithm.label, algorithm.gpgName);
    mAlgorithm->setCurrentIndex(SubkeyChoices::defaultAlgorithm);
}

// The gpg name stored with the row, such as "rsa3072", not the translated label.
QByteArray AddSubkeyDialog::algorithm() const { return mAlgorithm->currentData().toByteArray(); }

unsigned AddSubkeyDialog::usage() const
{
    return SubkeyChoices::gpgUsage(SubkeyChoices::Usage(mUsage->currentData().toInt()));
}

qint64 AddSubkeyDialog::expires() const
{
    // The date is passed on even while its field is disabled; expiryMoment() then ignores it and
    // gives 0.
    return SubkeyChoices::expiryMoment(mNeverExpire->isChecked(), mDate->date());
}
