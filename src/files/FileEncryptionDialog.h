#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class KeyList;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

namespace GpgME {
class GpgContext;
}

// Encrypts one file for the checked keys, or decrypts one file, into a second file. Runs
// modally inside its constructor; the caller only constructs it.
//
// The work runs on a worker thread with a GPGME context of its own (FileCryptJob), streamed
// from file to file; an operation that takes longer than half a second shows its progress with
// a Cancel button. Passphrase questions come up on the GUI thread through the program's
// context, with its cache. The output replaces the target only after success and, when the
// target exists, after the user agreed to overwrite it; otherwise the target stays as it was.
// A decrypted file is readable by its owner only. Decrypting a file that is only signed writes
// the signed content and tells in the "Done" box who signed it; an empty input file is refused
// with a message that names it. Every failure leaves the dialog open with its fields, so that
// the user can correct them.
class FileEncryptionDialog : public QDialog
{
    Q_OBJECT

public:
    enum DialogAction { ActionEncrypt, ActionDecrypt, ActionChoose };
    Q_ENUM(DialogAction)

    FileEncryptionDialog(GpgME::GpgContext *ctx, QStringList checkedKeyIds, QWidget *parent,
                         DialogAction action);
    ~FileEncryptionDialog() override;

    // The output proposed for a chosen input: "NAME.asc" when encrypting; when decrypting,
    // NAME without a final ".asc" (in any letter case), or "NAME.out" for other names.
    static QString proposedOutputPath(const QString &inputPath, bool encrypting);
    // How long an operation runs before its progress dialog shows: 500 ms unless set.
    static void setProgressDelay(int msecs);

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

    bool encrypting() const;
    void showProgress();
    void updateProgress(qint64 done, qint64 total);
    void operationFinished();

    QLineEdit *inputPathEdit;
    QLineEdit *outputPathEdit;
    QRadioButton *encryptRadio;
    QRadioButton *decryptRadio;
    DialogAction action;
    GpgME::GpgContext *context;
    KeyList *keyTable;
    QDialogButtonBox *buttonBox;
    std::unique_ptr<Running> running;  // the operation under way, if any
};
