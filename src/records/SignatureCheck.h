#pragma once

#include <QList>
#include <QString>

#include "records/Streamed.h"

// One signature of a verification, copied out of GPGME's result: that list lives only until
// the next operation on the context, and looking a signer up may be such an operation.
struct SignatureCheck {
    QString fpr;              // the fingerprint or key id text, as GPGME reports it
    unsigned int status = 0;  // the GPGME status value (error source and code)
    qint64 timestamp = 0;     // signing time, seconds since 1970
    // How valid the signer's key is under the trust model (GPGME's gpgme_validity_t: 4 full,
    // 5 ultimate): the best validity of any of its user ids, which says nothing of the user id
    // a window shows; the windows state that user id's own validity instead.
    int validity = 0;
    // The Signer's User ID the signature carries: the address its signer claims to have signed
    // as, which gpg does not check (empty when it carries none). It only chooses among the
    // signer's key's valid user ids (see signerUserId), and is never shown as it is.
    QString signerUid;

    // The error code of the status: 0 good, 8 bad signature, 9 no public key, others.
    int code() const { return int(status & 0xFFFF); }

    template <typename Visit>
    void fields(Visit &v)
    {
        v("fpr", fpr);
        v("status", status);
        v("timestamp", timestamp);
        v("validity", validity);
        v("signerUid", signerUid);
    }
};

enum : int {
    SignatureGood = 0,
    SignatureBad = 8,          // GPG_ERR_BAD_SIGNATURE
    SignatureNoPublicKey = 9,  // GPG_ERR_NO_PUBKEY
};
