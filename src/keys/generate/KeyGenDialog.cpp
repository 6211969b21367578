/*
 * Collects the data of a new key pair and has the context generate it. OK leads to keyGenAccept(),
 * which takes one KeyGenParameters snapshot, checks it, has an empty passphrase confirmed, closes
 * the form, runs the generation behind a progress dialog and reports the result. Whether this is
 * the first secret key is worked out before the generation and handed to reportNewKey(), which
 * offers the backup. The text of errorLabel doubles as state: while it is not empty, each edit of
 * a text field checks the input again.
 */
#include "keys/generate/KeyGenDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/AppPaths.h"
#include "base/DialogOwner.h"
#include "base/DisplayDate.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/generate/KeyGenParameters.h"
#include "keys/generate/PassphraseStrengthMeter.h"

KeyGenDialog::KeyGenDialog(Crypto::GpgContext *ctx, QWidget *parent) : QDialog(parent), mCtx(ctx)
{
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                     Qt::Horizontal);
    setWindowTitle(tr("Generate Key"));
    setModal(true);
    generateKeyDialog();
}

void KeyGenDialog::generateKeyDialog()
{
    errorLabel = new QLabel(this);
    nameEdit = new QLineEdit(this);
    emailEdit = new QLineEdit(this);
    commentEdit = new QLineEdit(this);

    algorithmBox = new QComboBox(this);
    // The enum value travels with the row, so parameters() and algorithmChanged() depend neither
    // on the row order nor on the translated text.
    algorithmBox->addItem(tr("RSA"), int(KeyGenParameters::Rsa));
    algorithmBox->addItem(tr("Curve25519 (ed25519 and cv25519)"), int(KeyGenParameters::Curve25519));
    algorithmBox->setToolTip(tr("RSA is read by every OpenPGP program; Curve25519 keys are small "
                                "and fast, and read by every current one"));

    keySizeSpinBox = new QSpinBox(this);
    // The range has to come before the value: a new QSpinBox ends at 99 and would cut a larger key
    // size down to that.
    keySizeSpinBox->setRange(KeyGenParameters::minKeySize, KeyGenParameters::maxKeySize);
    keySizeSpinBox->setValue(KeyGenParameters::defaultKeySize);
    keySizeSpinBox->setSingleStep(KeyGenParameters::keySizeStep);

    // Two years ahead unless "Never Expire" is ticked.
    dateEdit = new QDateEdit(KeyGenParameters::defaultExpiry(), this);
    dateEdit->setMinimumDate(QDate::currentDate());
    dateEdit->setDisplayFormat(DisplayDate::editFormat(locale()));
    dateEdit->setCalendarPopup(true);

    expireCheckBox = new QCheckBox(this);
    expireCheckBox->setCheckState(Qt::Unchecked);

    passwordEdit = new QLineEdit(this);
    repeatpwEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    repeatpwEdit->setEchoMode(QLineEdit::Password);

    pwStrengthSlider = new PassphraseStrengthMeter(this);

    auto *vbox1 = new QGridLayout;
    vbox1->addWidget(new QLabel(tr("Name:")), 0, 0);
    vbox1->addWidget(new QLabel(tr("Email address:")), 1, 0);
    vbox1->addWidget(new QLabel(tr("Comment:")), 2, 0);
    vbox1->addWidget(new QLabel(tr("Expiration Date:")), 3, 0);
    vbox1->addWidget(new QLabel(tr("Never Expire")), 3, 3);
    vbox1->addWidget(new QLabel(tr("Algorithm:")), 4, 0);
    // Kept as a member so that algorithmChanged() can hide it together with the spin box.
    keySizeLabel = new QLabel(tr("Key size (in bits):"));
    vbox1->addWidget(keySizeLabel, 5, 0);
    vbox1->addWidget(new QLabel(tr("Password:")), 6, 0);
    vbox1->addWidget(new QLabel(PassphraseStrengthMeter::caption()), 6, 3);
    vbox1->addWidget(new QLabel(tr("Repeat Password:")), 7, 0);

    vbox1->addWidget(nameEdit, 0, 1);
    vbox1->addWidget(emailEdit, 1, 1);
    vbox1->addWidget(commentEdit, 2, 1);
    vbox1->addWidget(dateEdit, 3, 1);
    vbox1->addWidget(expireCheckBox, 3, 2);
    vbox1->addWidget(algorithmBox, 4, 1);
    vbox1->addWidget(keySizeSpinBox, 5, 1);
    vbox1->addWidget(passwordEdit, 6, 1);
    vbox1->addWidget(repeatpwEdit, 7, 1);
    vbox1->addWidget(pwStrengthSlider, 7, 3);

    auto *groupGrid = new QWidget(this);
    groupGrid->setLayout(vbox1);

    auto *vbox2 = new QVBoxLayout;
    vbox2->addWidget(groupGrid);
    vbox2->addWidget(errorLabel);
    vbox2->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &KeyGenDialog::keyGenAccept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &KeyGenDialog::reject);
    // These slots have not run when the dialog opens, so the starting state has to agree with
    // them: the box is unticked with the date enabled, and RSA is current with the key size shown.
    connect(expireCheckBox, &QCheckBox::stateChanged, this, &KeyGenDialog::expireBoxChanged);
    connect(algorithmBox, &QComboBox::currentIndexChanged, this, &KeyGenDialog::algorithmChanged);
    connect(passwordEdit, &QLineEdit::textChanged, this, &KeyGenDialog::passwordEditChanged);
    // Expiry, algorithm and key size are left out, as errorText() does not look at them.
    for (QLineEdit *edit : {nameEdit, emailEdit, commentEdit, passwordEdit, repeatpwEdit})
        connect(edit, &QLineEdit::textChanged, this, &KeyGenDialog::recheckInput);
    // Installing the layout also makes the dialog the parent of widgets created without one, such
    // as buttonBox.
    setLayout(vbox2);
}

KeyGenParameters KeyGenDialog::parameters() const
{
    // The texts are taken as typed, without trimming. The date and the key size are filled in even
    // when "Never Expire" or Curve25519 makes parameterBlock() pass over them.
    KeyGenParameters params;
    params.name = nameEdit->text();
    params.email = emailEdit->text();
    params.comment = commentEdit->text();
    params.neverExpire = expireCheckBox->checkState() != Qt::Unchecked;
    params.expireDate = dateEdit->date();
    params.algorithm = KeyGenParameters::Algorithm(algorithmBox->currentData().toInt());
    params.keySize = keySizeSpinBox->value();
    params.password = passwordEdit->text();
    params.repeat = repeatpwEdit->text();
    return params;
}

namespace {

// Keeps the progress dialog up while the key is made: Escape or closing it would lift the
// modality and let the user start a second operation on the context.
class KeepOpen : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Ignoring the event leaves the window open, and returning true keeps it from the dialog's
        // own handler. This stops close() calls from the code as well, so the filter has to be
        // removed before the dialog can be closed.
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        // Only Escape is swallowed; other keys and events go on to the dialog.
        return event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    }
};

}  // namespace

void KeyGenDialog::keyGenAccept()
{
    // One snapshot serves the check, the passphrase question and the parameter block, so the key
    // is made from exactly the input that was checked.
    const KeyGenParameters params = parameters();
    const QString errorString = params.errorText();
    if (!errorString.isEmpty()) {
        showInputError(errorLabel, errorString);
        return;
    }

    // The secret key is kept in the keyring folder, and in every copy or backup of it.
    if (params.password.isEmpty()
        && QMessageBox::question(this, tr("No passphrase"),
                                 tr("Create the key without a passphrase? Anyone who gets a copy of "
                                    "your keyring folder %1 or a backup of the key can use your key.")
                                     .arg(QDir::toNativeSeparators(AppPaths::keydbDir())),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // The key cache is the keyring as it stands (every change refreshes it): no listing here.
    bool firstKey = true;
    // One key with a secret part turns firstKey false for good; an empty keyring or one with only
    // public keys leaves it true. This has to run before the generation, after which the new key
    // itself would count.
    for (const GpgKey &key : mCtx->keys())
        firstKey = firstKey && !key.privkey;

    // The form is hidden here and its accepted() and finished() signals go out before any key
    // exists, so they do not tell that one was made.
    accept();

    // The key is made in the engine process while the generation's call waits in its local
    // event loop: the progress dialog goes on moving, and, application-modal, keeps every
    // other window from starting a second operation meanwhile.
    QPointer<QDialog> pd =
        new QDialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Set before show(), because a change of modality has no effect on a window that is already
    // visible.
    pd->setWindowModality(Qt::ApplicationModal);
    pd->setWindowTitle(tr("Generating Key..."));
    auto *waitMessage = new QLabel(tr("Collecting random data for key generation.\nThis may take a "
                                      "while.\nTo speed up the process, use your computer\n(e.g. "
                                      "browse the net, listen to music, ...)"));
    auto *pb = new QProgressBar;
    // Equal limits of 0 make the bar a busy indicator, as no percentage is known.
    pb->setRange(0, 0);
    auto *layout = new QVBoxLayout(pd);
    layout->addWidget(waitMessage);
    layout->addWidget(pb);
    KeepOpen keepOpen;
    pd->installEventFilter(&keepOpen);
    pd->show();

    QString block = params.parameterBlock();
    QString reason;
    const bool succeeded = mCtx->generateKey(&block, &reason);

    // The pointer is null if the progress dialog was destroyed while the event loop ran.
    if (pd) {
        // Has to come before close(), which KeepOpen would otherwise refuse.
        pd->removeEventFilter(&keepOpen);
        pd->close();
        pd->deleteLater();
    }
    if (succeeded) {
        reportNewKey(firstKey);
    } else {
        // The form itself is hidden by now, so the owner of the box is worked out from its parent.
        QMessageBox box(QMessageBox::Critical, tr("Key generation failed"),
                        tr("No key was created.\n%1").arg(reason), QMessageBox::Ok,
                        dialogOwner(parentWidget()));
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void KeyGenDialog::reportNewKey(bool firstKey)
{
    // Before it there was no secret key: the only one now is the new one.
    GpgKey created;
    // The keys are listed again here, since keys() was read before the new one existed. When other
    // secret keys were there before, the loop is skipped, as it could not tell which one is new.
    if (firstKey)
        for (const GpgKey &key : mCtx->listKeys())
            if (key.privkey)
                created = key;
    // Covers two cases: the key is not the first, or the listing showed no secret key. Both get
    // the short message without a backup offer.
    if (created.fpr.isEmpty()) {
        QMessageBox::information(dialogOwner(parentWidget()), tr("Success"), tr("New key created"));
        return;
    }
    QMessageBox box(QMessageBox::Information, tr("Success"),
                    tr("New key created. Its fingerprint is:\n%1\n\nThis is your first key. Export a "
                       "backup of it now and keep the file in a safe place: anyone who gets it can "
                       "use your key, and without it a lost keyring cannot be restored.")
                        .arg(Crypto::GpgContext::beautifyFingerprint(created.fpr)),
                    QMessageBox::NoButton, dialogOwner(parentWidget()));
    box.setTextFormat(Qt::PlainText);
    QPushButton *backup = box.addButton(tr("Export Backup..."), QMessageBox::AcceptRole);
    // As the only button with the reject role, this is also what Escape chooses.
    box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(backup);
    box.exec();
    // Anything but the backup button, closing the box included, ends without an export.
    if (box.clickedButton() != backup)
        return;
    const QString path = KeyDetailsDialog::exportBackup(mCtx, created.id, dialogOwner(parentWidget()));
    // An empty path means that no backup was written, so no signal is sent.
    if (!path.isEmpty())
        emit privateKeyExported(created.id, path);
}

void KeyGenDialog::showInputError(QLabel *label, const QString &text)
{
    QPalette error = label->palette();
    error.setColor(QPalette::All, QPalette::Window, QColor(QStringLiteral("#ff8080")));
    // The red is painted only while there is text. An empty text leaves the colour in the palette
    // but unused, so the label blends in again.
    label->setAutoFillBackground(!text.isEmpty());
    label->setPalette(error);
    // The text is also what callers test to see whether a message is showing, so clearing it ends
    // their checks on each edit.
    label->setText(text);
}

void KeyGenDialog::recheckInput()
{
    // With a missing name and two different passwords, entering a name leaves only the password
    // message. Once that goes too, the label is empty and nothing is checked until the next OK.
    if (!errorLabel->text().isEmpty())
        showInputError(errorLabel, parameters().errorText());
}

void KeyGenDialog::expireBoxChanged()
{
    dateEdit->setEnabled(expireCheckBox->checkState() == Qt::Unchecked);
}

void KeyGenDialog::algorithmChanged()
{
    // Curve25519 keys have one size: nothing to choose.
    const bool rsa = algorithmBox->currentData().toInt() == KeyGenParameters::Rsa;
    // Only hidden: the spin box keeps its value, which is there again when the user goes back to
    // RSA.
    keySizeSpinBox->setVisible(rsa);
    keySizeLabel->setVisible(rsa);
}

void KeyGenDialog::passwordEditChanged()
{
    pwStrengthSlider->setValue(checkPassWordStrength());
    update();
}

int KeyGenDialog::checkPassWordStrength()
{
    // The result runs from 0 to 6, and the meter takes it unchanged.
    return KeyGenParameters::passwordStrength(passwordEdit->text());
}
