// Signed and encrypted messages: encrypting and signing in one run, the signed message inside
// an encryption, and detached signatures as PGP/MIME carries them.
#include <QApplication>
#include <QMessageBox>

#include "base/AtExit.h"
#include "engine/DataFlow.h"
#include "engine/MessageOperations.h"
#include "gpg/GpgContext.h"

namespace Crypto {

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

    Engine::EncryptSign::Reply reply =
        callEngine<Engine::EncryptSign>({{recipientIds, keyring(), inBuffer}, signerIds});
    if (reply.lost) {
        showEngineLost(tr("Error encrypting:"), reply);
        return false;
    }
    if (!reply.missingId.isEmpty()) {
        showMissingKey(reply.missingId, tr("Nothing was encrypted."));
        return false;
    }
    const gpgme_error_t err = reply.error;
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    if (err && !isCancel(err)) {
        if (reply.ran)
            showEncryptFailure(err, reply.refused);
        else
            QMessageBox::critical(QApplication::activeWindow(), tr("Error signing:"), gpgErrString(err));
    }
    if (err)
        return false;
    *outBuffer = std::move(reply.output);
    return true;
}

QList<SignatureCheck> GpgContext::verifyDetached(const QByteArray &signature, const QByteArray &signedData)
{
    const Engine::VerifyDetached::Reply reply = callEngine<Engine::VerifyDetached>({signature, signedData});
    if (reply.lost) {
        showEngineLost(tr("Error verifying:"), reply);
        return {};
    }
    if (reply.error)
        return {};
    return reply.signatures;
}

}  // namespace Crypto
