#pragma once

#include <QDialog>
#include <QString>

#include <gpgme.h>

class QLabel;

namespace GpgME {
class GpgContext;
}

// Everything about one key: owner, technical data, fingerprint with a copy button, every user id
// with its state (valid, revoked, expired), every subkey (id, algorithm and size, usage,
// created, expires, state) and, for a key with a secret part, the export of the private key.
// Runs modally inside its constructor; callers only construct it.
class KeyDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    KeyDetailsDialog(GpgME::GpgContext *ctx, gpgme_key_t key, QWidget *parent = nullptr);

    static QString beautifyFingerprint(QString fingerprint);

private slots:
    void copyFingerprint();
    void exportPrivateKey();

private:
    GpgME::GpgContext *mCtx;
    QString keyid;
    QLabel *fingerPrintVarLabel = nullptr;
};
