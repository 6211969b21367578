#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class PassphraseStrengthMeter;
class QSpinBox;
class KeyGenParameters;

namespace Crypto {
class GpgContext;
}

// Asks for the data of a new key pair, checks it and has the key generated in the engine process
// behind an application-modal progress dialog. The caller shows it (show() or exec()).
//
// An empty passphrase is asked about once per OK ("Create the key without a passphrase?");
// No returns to the dialog with its input. The first key pair of a keyring (no secret key
// was there before) ends with its fingerprint and the offer to export a backup of it at once,
// through the private key export of the key details.
class KeyGenDialog : public QDialog
{
    Q_OBJECT

public:
    KeyGenDialog(Crypto::GpgContext *ctx, QWidget *parent = nullptr);

    // The dialog's current input.
    KeyGenParameters parameters() const;
    // Shows the messages of input that cannot be used in LABEL, on a red ground (none: the
    // label is cleared); every dialog that checks a user id as this one does shows them so.
    static void showInputError(QLabel *label, const QString &text);

signals:
    // The backup offered after a first key was written to PATH.
    void privateKeyExported(const QString &keyId, const QString &path);

private slots:
    void expireBoxChanged();
    void algorithmChanged();
    void passwordEditChanged();
    // While the messages of a refused OK are shown, each edit checks the input again: a
    // message goes as soon as its fault is mended.
    void recheckInput();
    void keyGenAccept();

private:
    void generateKeyDialog();
    int checkPassWordStrength();
    // After a generation that succeeded: the new key's fingerprint and the backup offer when
    // it is the keyring's FIRSTKEY pair, else "New key created".
    void reportNewKey(bool firstKey);

    Crypto::GpgContext *mCtx;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *errorLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *emailEdit = nullptr;
    QLineEdit *commentEdit = nullptr;
    QDateEdit *dateEdit = nullptr;
    QCheckBox *expireCheckBox = nullptr;
    // RSA (the default) or Curve25519; the key size applies to RSA only.
    QComboBox *algorithmBox = nullptr;
    QSpinBox *keySizeSpinBox = nullptr;
    QLabel *keySizeLabel = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *repeatpwEdit = nullptr;
    PassphraseStrengthMeter *pwStrengthSlider = nullptr;
};
