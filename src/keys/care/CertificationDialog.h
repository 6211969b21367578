#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "records/GpgKeyState.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// Asks how to certify another person's key, or which of one's certifications of it to take
// back. It shows the key's fingerprint in groups of four, to be compared with the one its owner
// gives by another way, one check box per user id, and the own key that certifies (a choice
// when there are several). Certifying also asks whether the certification is local only (the
// default: it never leaves this keyring) or exportable (others see it once the key is
// published). The dialog only asks; the caller runs the operation with what was chosen.
//
// Certifying offers the user ids that are neither revoked nor invalid, each marked when the
// chosen key has certified it already (the operation refuses such a user id and says so,
// unless the certification there is local only and the new one exportable: that replaces it).
// Revoking offers, for the chosen own key, the user ids it holds a certification of.
class CertificationDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Certify, Revoke };

    // SIGNERS are the user's keys able to certify (GpgContext::certifyingKeys), KEY the key to
    // certify, listed with its signatures (GpgContext::keyState).
    CertificationDialog(Mode mode, const GpgKeyState &key, const QList<GpgKeyState> &signers,
                        QWidget *parent = nullptr);

    QString signerFpr() const;
    QList<QByteArray> userIds() const;  // the checked ones, their bytes exactly as listed
    bool exportable() const;

private:
    void fillUserIds();
    void updateOk();

    Mode mMode;
    GpgKeyState mKey;
    QList<GpgKeyState> mSigners;
    QComboBox *mSignerBox = nullptr;
    QVBoxLayout *mUserIdLayout = nullptr;
    QList<QCheckBox *> mUserIdBoxes;
    QLabel *mNoUserIds = nullptr;
    QRadioButton *mLocal = nullptr;
    QRadioButton *mExportable = nullptr;
    QDialogButtonBox *mButtons = nullptr;
};
