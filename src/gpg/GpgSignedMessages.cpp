// Signed and encrypted messages: encrypting and signing in one run, the signed message inside
// an encryption, and detached signatures as PGP/MIME carries them.
#include <QApplication>
#include <QMessageBox>

#include "base/AtExit.h"
#include "engine/DataFlow.h"
#include "engine/GpgSignatureChecks.h"
#include "gpg/GpgContext.h"

namespace GpgME {

using namespace Engine::DataFlow;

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
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    QVariantMap fields = keyringFields();
    fields.insert("recipients", recipientIds);
    fields.insert("signers", signerIds);
    Engine::Client::Reply reply = callEngine("encryptSign", fields, {{"input", inBuffer}});
    if (reply.lost) {
        showEngineLost(tr("Error encrypting:"), reply);
        return false;
    }
    if (reply.fields.contains("missingId")) {
        showMissingKey(reply.fields.value("missingId").toString(), tr("Nothing was encrypted."));
        return false;
    }
    const gpgme_error_t err = gpgme_error_t(reply.fields.value("error").toUInt());
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    if (err && !isCancel(err)) {
        if (reply.fields.value("ran").toBool())
            showEncryptFailure(err, reply.fields.value("refused").toList());
        else
            QMessageBox::critical(QApplication::activeWindow(), tr("Error signing:"), gpgErrString(err));
    }
    if (err)
        return false;
    *outBuffer = reply.fields.take("output").toByteArray();
    return true;
}

QList<SignatureCheck> GpgContext::verifyDetached(const QByteArray &signature, const QByteArray &signedData)
{
    Engine::Client::Reply reply =
        callEngine("verifyDetached", QVariantMap(), {{"signature", signature}, {"signedData", signedData}});
    if (reply.lost) {
        showEngineLost(tr("Error verifying:"), reply);
        return {};
    }
    const gpgme_error_t err = gpgme_error_t(reply.fields.value("error").toUInt());
    if (err)
        return {};
    return Records::valueFrom<QList<SignatureCheck>>(reply.fields.value("signatures").toByteArray());
}

}  // namespace GpgME
