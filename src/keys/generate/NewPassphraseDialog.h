#pragma once

#include <QDialog>
#include <QString>

#include "base/SecretBytes.h"

class QLabel;
class QLineEdit;

// Asks for a new passphrase to encrypt with, twice, with the strength meter of key generation.
// OK takes it only when both entries are the same, not empty and without a line break (gpg
// reads a passphrase up to the end of its line); otherwise the dialog says why and stays open.
// Built modal; its caller runs it (exec()) and then takes passphrase(). The fields are emptied
// when the dialog closes.
class NewPassphraseDialog : public QDialog
{
    Q_OBJECT

public:
    // What the passphrase will protect: the dialog says so, and who needs the passphrase.
    enum class Protects { Message, File };
    NewPassphraseDialog(Protects what, QWidget *parent);

    // The passphrase accepted, as UTF-8 (empty until then).
    const SecretBytes &passphrase() const { return mPassphrase; }

    // What is wrong with these two entries; empty when they can be used.
    static QString entryError(const QString &passphrase, const QString &repeat);

    void accept() override;
    void done(int result) override;

private:
    QLineEdit *mPassphraseEdit;
    QLineEdit *mRepeatEdit;
    QLabel *mErrorLabel;
    SecretBytes mPassphrase;
};
