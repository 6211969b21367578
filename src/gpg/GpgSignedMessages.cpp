// Signed and encrypted messages: encrypting and signing in one run, the signed message inside
// an encryption, and detached signatures as PGP/MIME carries them.
#include <QApplication>
#include <QMessageBox>

#include "gpg/GpgContext.h"
#include "gpg/GpgDataFlow.h"
#include "gpg/GpgSignatureChecks.h"

namespace GpgME {

using namespace DataFlow;

QByteArray GpgContext::unwrap(const QByteArray &message)
{
    if (!mCtx)
        return QByteArray();
    const QByteArray input = message;
    QByteArray inner;
    const gpgme_error_t err = runWithPassphrase([&]() -> gpgme_error_t {
        inner.clear();
        Data dataIn, dataOut;
        Sink sink{&inner, maxDecryptedTextSize};
        gpgme_error_t e = checkErr(newDataFrom(&dataIn, input));
        if (!e)
            e = checkErr(newDataInto(&dataOut, &sink));
        if (!e)
            e = checkErr(gpgme_op_decrypt_ext(mCtx, GPGME_DECRYPT_UNWRAP, dataIn.handle, dataOut.handle));
        return e;
    });
    if (err)
        inner.clear();
    return inner;
}

bool GpgContext::encryptSign(const QStringList &recipientIds, const QStringList &signerIds,
                             const QByteArray &inBuffer, QByteArray *outBuffer)
{
    outBuffer->clear();
    if (signerIds.isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("Key Selection"), tr("No Private Key Selected"));
        return false;
    }
    if (recipientIds.isEmpty()) {
        QMessageBox::critical(QApplication::activeWindow(), tr("No Key Selected"), tr("No Key Selected"));
        return false;
    }
    if (!mCtx)
        return false;
    const EngineScope engine(this);
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    std::vector<gpgme_key_t> recipients, signers;
    if (!lookupKeys(recipientIds, &recipients, tr("Nothing was encrypted."))
        || !lookupKeys(signerIds, &signers, tr("Nothing was encrypted."))) {
        releaseKeys(&recipients);
        return false;
    }
    gpgme_signers_clear(mCtx);
    gpgme_error_t err = 0;
    for (gpgme_key_t key : signers)
        if (!err)
            err = checkErr(gpgme_signers_add(mCtx, key));
    releaseKeys(&signers);
    recipients.push_back(nullptr);

    const QByteArray input = inBuffer;
    QByteArray encrypted;
    bool ran = false;
    if (!err) {
        ran = true;
        err = runWithPassphrase([&]() -> gpgme_error_t {
            encrypted.clear();
            Data dataIn, dataOut;
            Sink sink{&encrypted, unlimited};
            gpgme_error_t e = checkErr(newDataFrom(&dataIn, input));
            if (!e)
                e = checkErr(newDataInto(&dataOut, &sink));
            if (!e)
                e = checkErr(gpgme_op_encrypt_sign(mCtx, recipients.data(), GPGME_ENCRYPT_ALWAYS_TRUST,
                                                   dataIn.handle, dataOut.handle));
            return e;
        });
    }
    gpgme_signers_clear(mCtx);
    mLastError = err;
    recipients.pop_back();
    if (err && !isCancel(err)) {
        if (ran)
            showEncryptFailure(err, recipients);
        else
            QMessageBox::critical(QApplication::activeWindow(), tr("Error signing:"), gpgErrString(err));
    }
    releaseKeys(&recipients);
    if (err)
        return false;
    *outBuffer = encrypted;
    return true;
}

QList<SignatureCheck> GpgContext::verifyDetached(const QByteArray &signature, const QByteArray &signedData)
{
    const EngineScope engine(this);
    if (!mCtx)
        return {};
    const QByteArray signatureBytes = signature, signedBytes = signedData;
    Data sig, text;
    gpgme_error_t err = checkErr(newDataFrom(&sig, signatureBytes));
    if (!err)
        err = checkErr(newDataFrom(&text, signedBytes));
    if (!err)
        err = checkErr(gpgme_op_verify(mCtx, sig.handle, text.handle, nullptr));
    mLastError = err;
    if (err)
        return {};
    gpgme_verify_result_t result = gpgme_op_verify_result(mCtx);
    return signatureChecks(result ? result->signatures : nullptr);
}

}  // namespace GpgME
