#include "app/DecryptVerification.h"

#include "mime/SignedMime.h"

namespace DecryptVerification {

Result read(Crypto::GpgContext *ctx, const QByteArray &plaintext,
            const Crypto::GpgContext::DecryptedSignatures &found)
{
    Result result;
    result.content = plaintext;
    const SignedMime::Signed mime = SignedMime::split(plaintext);
    if (found.signatures.isEmpty() && !mime.found)
        return result;
    if (mime.found)
        result.content = mime.entity;

    // The signatures inside the encryption: checked again on the signed message when a signer's
    // key was missing, else as the decryption found them (only a missing key can change).
    const QList<SignatureCheck> inside = found.signatures;
    const QByteArray signedMessage = found.signedMessage;
    const QByteArray signature = mime.signature, canonical = mime.canonical;
    const bool detached = mime.found;
    result.verification = [ctx, inside, signedMessage, signature, canonical, detached]() {
        QList<SignatureCheck> signatures =
            signedMessage.isEmpty() ? inside : ctx->verify(signedMessage);
        if (detached)
            signatures << ctx->verifyDetached(signature, canonical);
        Verification verification = wholeMessageVerification(signatures);
        verification.decrypted = true;
        if (!signedMessage.isEmpty())
            verification.signedData.append(SignedData{signedMessage, {}, {}, {}});
        if (detached)
            verification.signedData.append(SignedData{{}, signature, canonical, {}});
        return verification;
    };
    return result;
}

}  // namespace DecryptVerification
