#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class KeyGenParameters;

namespace GpgME {
class GpgContext;
}

// Asks for the data of a new key pair, checks it and has the key generated on a KeyGenThread
// behind an application-modal progress dialog. The caller shows it (show() or exec()).
class KeyGenDialog : public QDialog
{
    Q_OBJECT

public:
    KeyGenDialog(GpgME::GpgContext *ctx, QWidget *parent = nullptr);

    // The dialog's current input.
    KeyGenParameters parameters() const;

private slots:
    void expireBoxChanged();
    void passwordEditChanged();
    void keyGenAccept();

private:
    void generateKeyDialog();
    int checkPassWordStrength();

    GpgME::GpgContext *mCtx;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *errorLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *emailEdit = nullptr;
    QLineEdit *commentEdit = nullptr;
    QDateEdit *dateEdit = nullptr;
    QCheckBox *expireCheckBox = nullptr;
    QSpinBox *keySizeSpinBox = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *repeatpwEdit = nullptr;
    QSlider *pwStrengthSlider = nullptr;
};
