/*
 * Builds the dialog for making or taking back certifications and returns the choices through
 * signerFpr(), userIds() and exportable(). The constructor creates the fixed parts, while
 * fillUserIds() rebuilds the check boxes whenever the signer or the exportable choice changes.
 * Each box carries the raw bytes of its user id as a property, which userIds() reads back from the
 * checked ones. updateOk() runs after each rebuild and each tick, so OK follows the current
 * selection.
 */
#include "keys/care/CertificationDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/DisplayText.h"
#include "keys/care/FingerprintLabel.h"

namespace {

// A user id's bytes travel with its box; the box shows it cleaned.
constexpr const char *userIdProperty = "sealpadUserId";

}  // namespace

CertificationDialog::CertificationDialog(Mode mode, const GpgKeyState &key, const QList<GpgKeyState> &signers,
                                         QWidget *parent)
    : QDialog(parent), mMode(mode), mKey(key), mSigners(signers)
{
    setWindowTitle(mode == Certify ? tr("Certify Key") : tr("Revoke Certification"));
    auto *layout = new QVBoxLayout(this);

    const QString owner = key.uids.isEmpty() ? QString() : displayText(key.uids.first().uid);
    auto *intro = new QLabel(mode == Certify
                                 ? tr("Certify that the key of %1 belongs to its owner. Compare this "
                                      "fingerprint with the one the owner tells you in person or on "
                                      "the phone:")
                                       .arg(owner)
                                 : tr("Take back your certification of the key of %1:").arg(owner),
                             this);
    // The text contains a name chosen by the key's owner. Left to detect the format itself, QLabel
    // could render markup in that name.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *fingerprint = fingerprintLabel(key.fpr, this);
    layout->addWidget(fingerprint);

    auto *form = new QFormLayout;
    mSignerBox = new QComboBox(this);
    for (const GpgKeyState &signer : signers) {
        const QString uid = signer.uids.isEmpty() ? QString() : displayText(signer.uids.first().uid);
        // The fingerprint is stored as the item's data, and signerFpr() reads it from there; the
        // visible text is for the user only.
        mSignerBox->addItem(uid + " (" + signer.keyId + ")", signer.fpr);
    }
    form->addRow(mode == Certify ? tr("Certify with:") : tr("Certified with:"), mSignerBox);
    layout->addLayout(form);

    auto *userIdGroup = new QGroupBox(tr("User IDs"), this);
    mUserIdLayout = new QVBoxLayout(userIdGroup);
    mNoUserIds = new QLabel(userIdGroup);
    mNoUserIds->setWordWrap(true);
    // The label is put in once and stays; fillUserIds() appends the boxes below it and merely
    // shows or hides it.
    mUserIdLayout->addWidget(mNoUserIds);
    layout->addWidget(userIdGroup);

    // When revoking, both buttons stay null, which is why exportable() and the connection below
    // test the pointer.
    if (mode == Certify) {
        auto *scopeGroup = new QGroupBox(tr("Certification"), this);
        auto *scopeLayout = new QVBoxLayout(scopeGroup);
        mLocal = new QRadioButton(tr("Local only: the certification stays in this keyring"), scopeGroup);
        mExportable = new QRadioButton(
            tr("Exportable: others see the certification when the key is exported or published"), scopeGroup);
        mLocal->setChecked(true);
        scopeLayout->addWidget(mLocal);
        scopeLayout->addWidget(mExportable);
        layout->addWidget(scopeGroup);
    }

    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    mButtons->button(QDialogButtonBox::Ok)->setText(mode == Certify ? tr("Certify") : tr("Revoke Certification"));
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(mButtons);

    // Connected only after the signers were added and the label and buttons exist. Adding the
    // first item changes the current index, and fillUserIds() would then use null pointers. The
    // direct call below does the first fill instead.
    connect(mSignerBox, &QComboBox::currentIndexChanged, this, &CertificationDialog::fillUserIds);
    // The two radio buttons exclude each other, so this one's signal covers a switch in either
    // direction.
    if (mExportable)
        connect(mExportable, &QRadioButton::toggled, this, &CertificationDialog::fillUserIds);
    fillUserIds();
}

void CertificationDialog::fillUserIds()
{
    // Deleting a box also takes it out of the layout. Ticks the user set are lost, and the
    // defaults for the new signer or scope apply. No check box signal leads here, so a box is not
    // deleted while it is emitting.
    qDeleteAll(mUserIdBoxes);
    mUserIdBoxes.clear();
    const GpgKeyState *signer = nullptr;
    for (const GpgKeyState &candidate : mSigners)
        if (candidate.fpr == signerFpr())
            signer = &candidate;
    // Certifiers are compared by key id, not by fingerprint. Without a signer the id is empty and
    // no user id counts as certified.
    const QString signerId = signer ? signer->keyId : QString();

    for (const GpgUserIdState &uid : mKey.uids) {
        const bool certified = !signerId.isEmpty() && uid.certifiers.contains(signerId);
        if (mMode == Certify && (uid.revoked || uid.invalid))
            continue;
        if (mMode == Revoke && !certified)
            continue;
        const bool localOnly = certified && uid.localCertifiers.contains(signerId);
        QString text = displayText(uid.uid);
        if (mMode == Certify && certified)
            text += ' '
                    + (localOnly ? tr("(certified by this key, local only)") : tr("(already certified by this key)"));
        auto *box = new QCheckBox(text, this);
        // The label's text is cleaned and may have a note added, so it could not serve to identify
        // the user id to the engine.
        box->setProperty(userIdProperty, uid.bytes);
        // Certifying checks every user id not certified yet, and, for an exportable
        // certification, those certified locally only (the new one replaces it); revoking
        // checks none.
        box->setChecked(mMode == Certify && (!certified || (localOnly && exportable())));
        // Connected after the initial tick, so filling the list does not call updateOk() for every
        // box; the call at the end does it once.
        connect(box, &QCheckBox::toggled, this, &CertificationDialog::updateOk);
        mUserIdLayout->addWidget(box);
        mUserIdBoxes << box;
    }
    mNoUserIds->setText(mMode == Certify ? tr("The key has no user ID that could be certified.")
                                         : tr("This key of yours holds no certification of the key."));
    // Boxes can be missing for one signer and present for the next, so this is set again at each
    // fill.
    mNoUserIds->setVisible(mUserIdBoxes.isEmpty());
    updateOk();
}

void CertificationDialog::updateOk()
{
    // With no signers the combo box has no current data, signerFpr() is empty and OK stays
    // disabled even if user ids are checked.
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(!userIds().isEmpty() && !signerFpr().isEmpty());
}

QString CertificationDialog::signerFpr() const { return mSignerBox->currentData().toString(); }

QList<QByteArray> CertificationDialog::userIds() const
{
    // The order is that of the key's user ids, since the boxes were made in that order.
    QList<QByteArray> ids;
    for (QCheckBox *box : mUserIdBoxes)
        if (box->isChecked())
            ids << box->property(userIdProperty).toByteArray();
    return ids;
}

// False when revoking, where the choice is not offered.
bool CertificationDialog::exportable() const { return mExportable && mExportable->isChecked(); }
