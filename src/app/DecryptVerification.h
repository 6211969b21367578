#pragma once

#include <QByteArray>

#include "gpg/GpgContext.h"
#include "verify/VerifyVerdict.h"

// What the decrypt command verifies of a decrypted message, and which part of it is the
// message to show. Signatures come in two ways:
// - inside the encryption (signed and encrypted in one OpenPGP message, as gpg --sign
//   --encrypt, sq and most mail programs write it), found by the decryption itself;
// - as a PGP/MIME signed entity in the plaintext (signed, then encrypted: RFC 3156), whose
//   signed part is verified over its exact bytes in canonical CRLF form, and which is then
//   shown as its signed part alone (the signature is not offered as an attachment).
// Both together are one verification. Every verification covers the whole decrypted message,
// so its bar says "Decrypted text was signed by: ".
namespace DecryptVerification {

struct Result {
    // The message to show: the plaintext, or the signed part of a PGP/MIME signed entity.
    QByteArray content;
    // Verifies the message's signatures, each time it is called: again against the keyring as
    // it is then, so that a signer's key imported later turns a missing key into a good (or
    // bad) signature, without decrypting again. Null for a message that carries none.
    VerificationSource verification;
};

Result read(Crypto::GpgContext *ctx, const QByteArray &plaintext,
            const Crypto::GpgContext::DecryptedSignatures &found);

}  // namespace DecryptVerification
