#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class KeyList;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace Crypto {
class GpgContext;
}

// Encrypts one file for the checked keys, decrypts one file, or signs one with the checked own
// keys, into a second file; or verifies a file against its detached signature. Built modal;
// its caller runs it (exec()).
//
// The work runs on a worker thread with a GPGME context of its own (FileCryptJob), streamed
// from file to file; an operation that takes longer than half a second shows its progress with
// a Cancel button. Passphrase questions come up on the GUI thread through the program's
// context, with its cache. The output replaces the target only after success and, when
// anything stands at its name, after the user agreed to replace it (OutputTarget: a link there
// is replaced itself, never followed, and another user's link in a folder that everyone may
// write to is refused before the work); otherwise the target stays as it was. That question
// comes before the work and its passphrase, and once more after it only when something else
// appeared at the name meanwhile.
// A decrypted file is readable by its owner only. Decrypting a file that is only signed writes
// the signed content and tells in the "Done" box who signed it, as does decrypting a file that
// is encrypted and signed; an empty input file is refused with a message that names it.
//
// Encryption and signing write binary OpenPGP files by default, as gpg writes them ("FILE.gpg",
// and a detached signature "FILE.sig"), or ASCII-armoured text ("FILE.asc") when the user picks
// it. An encryption is signed as well when "Also sign" is ticked, with the checked keys that
// have a secret part, as signing is; their passphrase comes through the same cache.
//
// Encrypting can use a passphrase as well as the checked keys, or instead of them ("Passphrase"):
// it is asked for twice at OK (NewPassphraseDialog), and then it or any of the keys decrypts
// the file.
//
// Verifying takes the file and its signature, the second field labelled "Signature": choosing
// a file fills both (signedFiles), and an empty signature field is filled the same way at OK.
// The result box shows the verdict in the words and the colour of the verification bar, and
// offers to fetch a missing signer's key from the keyserver.
// Encrypting a folder ("Encrypt Folder") takes a folder and writes one encrypted file,
// proposed as "FOLDER.tar.asc" beside it; decrypting such an archive (".tar.gpg", ".tar.asc")
// unpacks it into a new folder while "Unpack the archive into a folder" is checked, as it is
// for such names (FolderCryptJob), and writes the plain tar otherwise.
// Every failure leaves the dialog open with its fields, so that the user can correct them.
class FileEncryptionDialog : public QDialog
{
    Q_OBJECT

public:
    enum DialogAction { ActionEncrypt, ActionDecrypt, ActionChoose, ActionSign, ActionVerify, ActionEncryptFolder };
    Q_ENUM(DialogAction)

    // With `inputPath`, the dialog opens with that file chosen, as if through "...".
    FileEncryptionDialog(Crypto::GpgContext *ctx, QStringList checkedKeyIds, QWidget *parent,
                         DialogAction action, const QString &inputPath = QString());
    ~FileEncryptionDialog() override;

    enum class Work { Encrypt, Decrypt, Sign, Verify, EncryptFolder };

    // The output proposed for a chosen input: "NAME.gpg" when encrypting to a binary file and
    // "NAME.sig" when signing so, "NAME.asc" for either in armour; when decrypting, NAME without
    // a final ".gpg", ".pgp" or ".asc" (in any letter case), or "NAME.out" for other names.
    // Verify has no output: the input's path. A folder to encrypt proposes "FOLDER.tar.asc".
    static QString proposedOutputPath(const QString &inputPath, Work work, bool armor = false);
    // The signed file and its detached signature for a file chosen to verify, found by name:
    // for FILE, FILE.sig or else FILE.asc when one of them exists beside it; a chosen
    // "FILE.sig" or "FILE.asc" (in any letter case) is the signature of FILE; otherwise
    // FILE.sig, which the verification then reports missing.
    struct SignedFiles {
        QString data;
        QString signature;
    };
    static SignedFiles signedFiles(const QString &chosen);
    // How long an operation runs before its progress dialog shows: 500 ms unless set.
    static void setProgressDelay(int msecs);
    // After a file was encrypted, whom for (Recipients::encryptedFor), which the "Done" box
    // says too; empty otherwise.
    QString encryptedFor() const { return mEncryptedFor; }

public slots:
    void selectInputFile();
    void selectOutputFile();
    void executeAction();
    void showKeyList();
    void hideKeyList();
    // While an operation runs, cancels it first; the dialog closes when it has stopped.
    void reject() override;

private:
    struct Running;

    Work work() const;
    // True when the decryption unpacks an archive into a folder.
    bool unpacking() const;
    // Shows the unpack choice for an archive's name, and names the fields for it.
    void inputChanged();
    void unpackToggled();
    // What the output field proposes for INPUT in the chosen work.
    QString proposalFor(const QString &input) const;
    // Fills the fields for a chosen input, as the direction wants them.
    void takeInput(const QString &path);
    // Shows the key table and the format, and names the second field, as the direction wants
    // them; an output that is still the proposal follows the direction and the format.
    void directionChanged();
    bool armored() const;
    void showProgress();
    QString progressTitle() const;
    void updateProgress(qint64 done, qint64 total);
    void operationFinished();

    QLineEdit *inputPathEdit;
    QLineEdit *outputPathEdit;
    QRadioButton *encryptRadio;
    QRadioButton *decryptRadio;
    QRadioButton *signRadio;
    QRadioButton *verifyRadio;
    QLabel *inputLabel;
    QLabel *outputLabel;
    QGroupBox *formatBox;
    QRadioButton *binaryRadio;
    QRadioButton *armorRadio;
    QCheckBox *alsoSignCheck;
    QString proposedOutput;  // what the output field was last filled with, if anything
    QCheckBox *unpackCheck;
    DialogAction action;
    Crypto::GpgContext *context;
    KeyList *keyTable;
    QCheckBox *passphraseBox;  // encrypt with a passphrase too
    QDialogButtonBox *buttonBox;
    std::unique_ptr<Running> running;  // the operation under way, if any
    QString mEncryptedFor;
};
