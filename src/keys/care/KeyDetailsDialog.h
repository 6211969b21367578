#pragma once

#include <QDialog>
#include <QString>

#include "records/GpgKeyDetails.h"

class QGroupBox;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace Crypto {
class GpgContext;
}

// Everything about one key: owner, technical data, fingerprint with a copy button, every user id
// with its state (valid, revoked, expired) and the certifications other keys made of it (who,
// when, exportable or local, and whether each stands, as gpg checked it), every subkey (id,
// algorithm and size, usage, created, expires, state) and, for a key with a secret part, the
// export of the private key. The subkeys of an own key can be given another expiration date
// or revoked from here (SubkeyCare). The dialog shows the key as the keyring holds it: after
// every change of the keyring, its own and any other, it lists the key again.
// Built modal; its caller runs it (exec()).
class KeyDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    KeyDetailsDialog(Crypto::GpgContext *ctx, const GpgKeyDetails &key, QWidget *parent = nullptr);

    static QString beautifyFingerprint(QString fingerprint);

    // The file the private key was exported to from this dialog, after its run; empty when
    // none was written.
    QString exportedPrivateKeyFile() const { return mExportedFile; }

    // Exports the private key KEYID (its secret block followed by the public one) into a file
    // the user picks in a save dialog (parent PARENT) under the proposed "..._pub_sec.asc"
    // name. The context asks for the passphrase of a protected key. The file is readable by
    // its owner alone and replaces an old one only when written whole. A secret the engine
    // would not give, a file that cannot be written and a cancelled save dialog are told in
    // an "Export error" box, and nothing is written. Returns the path written, else empty.
    static QString exportPrivateKeyToFile(Crypto::GpgContext *ctx, const QString &keyId, QWidget *parent);
    // The same, and then says in a box over PARENT where the backup was written: for the
    // places that offer a backup and show no such word themselves.
    static QString exportBackup(Crypto::GpgContext *ctx, const QString &keyId, QWidget *parent);

private slots:
    void copyFingerprint();
    void exportPrivateKey();

private:
    // Fills the dialog with KEY, in place of what it showed before.
    void showKey(const GpgKeyDetails &key);
    QGroupBox *certificationsBox(const GpgKeyDetails &key);

    Crypto::GpgContext *mCtx;
    QString mFpr;
    QVBoxLayout *mLayout = nullptr;
    QWidget *mContent = nullptr;
    QTimer *mRelist = nullptr;
    QString keyid;
    QLabel *fingerPrintVarLabel = nullptr;
    QString mExportedFile;
};
