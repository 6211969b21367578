/*
 * Asks three questions about a key and keeps the answers in the dialogs' own widgets; no key is
 * changed here. The constructors share the key label and the OK/Cancel row from the helpers below.
 * The accessors read the widgets at the moment of the call, so the dialog must still exist then,
 * and what they return counts as an answer only after exec() gave Accepted. OK leads to accept(),
 * which the passphrase dialog overrides to hold back entries that fail its checks.
 */
#include "keys/care/KeyCareDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenParameters.h"

namespace {

// The key the question is about: its user id as plain text and its fingerprint in groups.
QLabel *keyLabel(const QString &userId, const QString &fingerprint)
{
    auto *label = new QLabel(displayText(userId) + "\n" + Crypto::GpgContext::beautifyFingerprint(fingerprint));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// accept() is virtual, so the connection made here reaches PassphraseChangeDialog::accept() and
// its checks, while the other two dialogs close at once. Cancel goes to reject() and skips the
// checks.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit *passwordEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

ExpiryDialog::ExpiryDialog(const QString &userId, const QString &fingerprint, qint64 current, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Change Expiration Date"));
    mNever = new QRadioButton(tr("Never expires"), this);
    mNever->setObjectName("neverExpires");
    mOnDate = new QRadioButton(tr("Expires on:"), this);
    mOnDate->setObjectName("expiresOn");
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QDate currentDate = QDateTime::fromSecsSinceEpoch(current, Qt::UTC).date();
    // An expiry that falls on today or earlier is below the minimum set next, so it is replaced: a
    // key that ended yesterday is offered today plus two years, one that ends in 30 days keeps its
    // date.
    mDate = new QDateEdit(current != 0 && currentDate >= tomorrow ? currentDate
                                                                  : QDate::currentDate().addYears(2),
                          this);
    mDate->setObjectName("expiryDate");
    mDate->setMinimumDate(tomorrow);
    mDate->setDisplayFormat(DisplayDate::editFormat(locale()));
    mDate->setCalendarPopup(true);
    mSubkeys = new QCheckBox(tr("Also extend the subkeys that would expire earlier"), this);
    mSubkeys->setObjectName("subkeysToo");
    mSubkeys->setChecked(true);
    (current == 0 ? mNever : mOnDate)->setChecked(true);
    // Set by hand because the connection comes after the first choice: that choice's toggled
    // signal has no receiver yet. From then on the signal keeps the date field in step with the
    // button.
    mDate->setEnabled(current != 0);
    connect(mOnDate, &QRadioButton::toggled, mDate, &QWidget::setEnabled);

    auto *grid = new QGridLayout;
    grid->addWidget(mNever, 0, 0, 1, 2);
    grid->addWidget(mOnDate, 1, 0);
    grid->addWidget(mDate, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(keyLabel(userId, fingerprint));
    layout->addLayout(grid);
    layout->addWidget(mSubkeys);
    layout->addWidget(okCancel(this));
}

// Adds half a day to the start of the UTC day: 2 January 1970 gives 86400 + 43200 = 129600.
qint64 ExpiryDialog::noonUtc(const QDate &date)
{
    return QDateTime(date, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
}

qint64 ExpiryDialog::expiry() const { return mNever->isChecked() ? 0 : noonUtc(mDate->date()); }

// A hidden check box still has a state, so hiding also unchecks it; otherwise subkeysToo() could
// answer true to a question the user never saw. Showing it checks it again, whatever the user had
// chosen.
void ExpiryDialog::setSubkeysChoiceShown(bool shown)
{
    mSubkeys->setVisible(shown);
    mSubkeys->setChecked(shown);
}

bool ExpiryDialog::subkeysToo() const { return mSubkeys->isChecked(); }

PassphraseChangeDialog::PassphraseChangeDialog(const QString &userId, const QString &fingerprint, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Change Passphrase"));
    mOld = passwordEdit("oldPassphrase", this);
    mNew = passwordEdit("newPassphrase", this);
    mRepeat = passwordEdit("repeatPassphrase", this);
    mError = new QLabel(this);
    mError->setTextFormat(Qt::PlainText);
    mError->setObjectName("passphraseError");

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Old passphrase:")), 0, 0);
    grid->addWidget(mOld, 0, 1);
    grid->addWidget(new QLabel(tr("New passphrase:")), 1, 0);
    grid->addWidget(mNew, 1, 1);
    grid->addWidget(new QLabel(tr("Repeat new passphrase:")), 2, 0);
    grid->addWidget(mRepeat, 2, 1);
    auto *hint = new QLabel(tr("Leave the old passphrase empty if the key has none."));
    hint->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(keyLabel(userId, fingerprint));
    layout->addLayout(grid);
    layout->addWidget(hint);
    layout->addWidget(mError);
    layout->addWidget(okCancel(this));
}

PassphraseChangeDialog::~PassphraseChangeDialog()
{
    // The fields' texts go with the widgets; clear them first.
    for (QLineEdit *edit : {mOld, mNew, mRepeat})
        edit->clear();
}

QString PassphraseChangeDialog::oldPassphrase() const { return mOld->text(); }
QString PassphraseChangeDialog::newPassphrase() const { return mNew->text(); }

// Runs through all the rules rather than stopping at the first, so one message can give several
// reasons; the spaces around the texts keep them apart. An empty old passphrase passes, as a key
// may have none.
QString PassphraseChangeDialog::errorText(const QString &oldPassphrase, const QString &newPassphrase,
                                          const QString &repeat)
{
    QString error;
    if (newPassphrase.isEmpty())
        error.append(tr("  The new passphrase must not be empty.  "));
    if (oldPassphrase.contains('\n') || oldPassphrase.contains('\r'))
        error.append(tr("  The old passphrase cannot contain a line break.  "));
    error.append(KeyGenParameters::passwordErrorText(newPassphrase, repeat));
    return error;
}

// Returning without QDialog::accept() keeps exec() running with the entries as typed, so the user
// can correct them and press OK again.
void PassphraseChangeDialog::accept()
{
    const QString error = errorText(mOld->text(), mNew->text(), mRepeat->text());
    if (!error.isEmpty()) {
        QPalette palette = mError->palette();
        palette.setColor(QPalette::All, QPalette::Window, QColor(QStringLiteral("#ff8080")));
        // The label paints its Window colour only with this set; without it the message would have
        // no coloured ground.
        mError->setAutoFillBackground(true);
        mError->setPalette(palette);
        mError->setText(error);
        return;
    }
    QDialog::accept();
}

OwnerTrustDialog::OwnerTrustDialog(const QString &userId, const QString &fingerprint, int current,
                                   bool ownKey, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Set Owner Trust"));
    mLevels = new QComboBox(this);
    mLevels->setObjectName("ownerTrustLevel");
    // The loop needs the enum's values to run upwards without gaps from TrustUnknown, with
    // TrustUltimate last: ending at TrustFull then leaves out just that one choice.
    const int last = ownKey ? Crypto::GpgContext::TrustUltimate : Crypto::GpgContext::TrustFull;
    for (int level = Crypto::GpgContext::TrustUnknown; level <= last; ++level)
        mLevels->addItem(choiceText(level), level);
    const int index = mLevels->findData(current);
    mLevels->setCurrentIndex(index >= 0 ? index : 0);

    auto *question = new QLabel(tr("How far do you trust this key's owner to check other people's "
                                   "keys before certifying them?"));
    question->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(keyLabel(userId, fingerprint));
    layout->addWidget(question);
    layout->addWidget(mLevels);
    layout->addWidget(okCancel(this));
}

int OwnerTrustDialog::level() const { return mLevels->currentData().toInt(); }

QString OwnerTrustDialog::choiceText(int level)
{
    switch (level) {
    case Crypto::GpgContext::TrustNever:
        return tr("I do NOT trust");
    case Crypto::GpgContext::TrustMarginal:
        return tr("I trust marginally");
    case Crypto::GpgContext::TrustFull:
        return tr("I trust fully");
    case Crypto::GpgContext::TrustUltimate:
        return tr("I trust ultimately");
    default:
        return tr("I don't know");
    }
}
