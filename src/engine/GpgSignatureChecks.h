#pragma once

// The copy-out of a verification result, for the code that owns a GPGME context (the engine's
// message operations and the file jobs on their worker threads).

#include <QList>
#include <QString>

#include <gpgme.h>

#include "engine/SignatureCheck.h"

// GPGME's signature list copied out, in its order.
inline QList<SignatureCheck> signatureChecks(gpgme_signature_t first)
{
    QList<SignatureCheck> checks;
    for (gpgme_signature_t sig = first; sig; sig = sig->next)
        checks.append(SignatureCheck{QString::fromLatin1(sig->fpr), sig->status, qint64(sig->timestamp),
                                     int(sig->validity)});
    return checks;
}
