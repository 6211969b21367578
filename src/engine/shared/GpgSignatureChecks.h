#pragma once

// The copy-out of a verification result, for the code that owns a GPGME context (the engine's
// message operations and the file jobs on their worker threads).

#include <QList>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include "records/SignatureCheck.h"

// GPGME's signature list copied out, in its order.
inline QList<SignatureCheck> signatureChecks(gpgme_signature_t first)
{
    QList<SignatureCheck> checks;
    for (gpgme_signature_t sig = first; sig; sig = sig->next) {
        SignatureCheck check;
        check.fpr = QString::fromLatin1(sig->fpr);
        check.status = sig->status;
        check.timestamp = qint64(sig->timestamp);
        check.validity = int(sig->validity);
        checks.append(check);
    }
    return checks;
}

// The Signer's User ID of each signature (OpenPGP's subpacket 28: the user id its signer says
// it signed as; gpg 2.2 writes the address alone), which GPGME's signature records leave out
// and gpg reports on the NEWSIG status line that begins each signature. While one lives, every
// status line of its context passes through it (GPGME's "full-status" flag): it is made right
// before the operation and read right after it, on the thread that runs the operation.
class SignerUidReader
{
public:
    explicit SignerUidReader(gpgme_ctx_t ctx);
    ~SignerUidReader();
    SignerUidReader(const SignerUidReader &) = delete;
    SignerUidReader &operator=(const SignerUidReader &) = delete;

    // GPGME's signature list copied out (signatureChecks), each with the Signer's User ID gpg
    // reported for it. When the status lines told of another number of signatures than the
    // list holds, none gets one: a user id is never put on the wrong signature.
    QList<SignatureCheck> checks(gpgme_signature_t first) const;

    // A status line's argument as gpg escapes it ("%XX" for the byte XX), decoded as UTF-8.
    static QString statusText(const char *args);

    // A Signer's User ID longer than this (an address has at most 254 characters) is taken as
    // none: it names no user id worth looking for.
    static constexpr int maxSignerUidLength = 320;

private:
    static gpgme_error_t onStatus(void *hook, const char *keyword, const char *args);

    gpgme_ctx_t mCtx;
    QStringList mUids;  // one per signature, in the order gpg checked them
    QString mPending;   // the user id of the NEWSIG line that began the signature being checked
};
