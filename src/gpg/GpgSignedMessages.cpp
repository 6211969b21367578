// Signed and encrypted messages: encrypting and signing in one run, the signed message inside
// an encryption, and detached signatures as PGP/MIME carries them.
#include "base/AtExit.h"
#include "engine/shared/DataFlow.h"
#include "engine/shared/MessageOperations.h"
#include "gpg/GpgContext.h"

namespace Crypto {

using namespace Engine::DataFlow;

bool GpgContext::encryptSign(const QStringList &recipientIds, const QStringList &signerIds,
                             const QByteArray &inBuffer, QByteArray *outBuffer, OperationFailure *failure)
{
    outBuffer->clear();
    // Signers are checked first: with both lists empty, the missing private key is what gets
    // reported.
    if (signerIds.isEmpty())
        return fail(failure, tr("Key Selection"), tr("No Private Key Selected"));
    if (recipientIds.isEmpty())
        return fail(failure, tr("No Key Selected"), tr("No Key Selected"));
    // Set up after the list checks, which ask for no passphrase, and before the engine call, so
    // each later return passes through it.
    AtExit forget{[this] { clearPasswordCacheUnlessRemembered(); }};

    Engine::EncryptSign::Reply reply =
        callEngine<Engine::EncryptSign>({{recipientIds, keyring(), inBuffer}, signerIds});
    if (reply.lost)
        return fail(failure, tr("Error encrypting:"), reply.lostReason);
    if (!reply.missingId.isEmpty())
        return fail(failure, tr("Key not found"), missingKeyText(reply.missingId, tr("Nothing was encrypted.")));
    const gpgme_error_t err = reply.error;
    if (gpg_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
        clearPasswordCache();
    if (err && !isCancel(err)) {
        // Whether the operation ran decides the text: if it did, the refused recipients are listed
        // under the encryption title; if not, the error is reported as one of signing.
        if (reply.ran)
            fail(failure, tr("Error encrypting:"), encryptFailureText(err, reply.refused));
        else
            fail(failure, tr("Error signing:"), gpgErrString(err));
    }
    // A cancel also ends here, with false and no failure filled in.
    if (err)
        return false;
    *outBuffer = std::move(reply.output);
    return true;
}

// The signature covers exact bytes, so signedData must be passed as it was signed: even a changed
// line ending makes the check fail. As in verify, errors yield an empty list, and only a lost
// engine is announced.
QList<SignatureCheck> GpgContext::verifyDetached(const QByteArray &signature, const QByteArray &signedData)
{
    const Engine::VerifyDetached::Reply reply = callEngine<Engine::VerifyDetached>({signature, signedData});
    if (reply.lost) {
        tellEngineLost(tr("Error verifying:"), reply);
        return {};
    }
    if (reply.error)
        return {};
    return reply.signatures;
}

}  // namespace Crypto
