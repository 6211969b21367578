#pragma once

#include <QGroupBox>
#include <QString>

#include "verify/VerifyVerdict.h"

class KeyList;

namespace Crypto {
class GpgContext;
}

// One signature in the detailed verification dialog: the signer's name, e-mail, fingerprint
// and the status; for a signer whose key is missing, a button that fetches it from the
// keyserver (from the Web Key Directory of the address the signature names as its signer's
// first). Every text is shown as plain text.
class VerifyKeyDetailBox : public QGroupBox
{
    Q_OBJECT

public:
    // SIGNED: what the verification checked, for checking a key fetched for the signer.
    VerifyKeyDetailBox(QWidget *parent, Crypto::GpgContext *ctx, KeyList *keyList,
                       const SignatureCheck &signature, const QList<SignedData> &signedData = {});

    // A fingerprint in groups of four; any text whose length is not a multiple of four above
    // four stays as it is.
    static QString beautifyFingerprint(QString fingerprint);

private slots:
    void importFormKeyserver();

private:
    Crypto::GpgContext *context;
    KeyList *keyList;
    QString signatureId;  // the fingerprint or key id text of the signature
    QString signerUid;    // the address the signature names as its signer's, or empty
    QList<SignedData> mSignedData;
};
