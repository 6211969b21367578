/*
 * Passes each failure to the one installed notice, held as a plain pointer that is never deleted
 * here, or logs it when none is set.
 */
#include "gpg/OperationFailure.h"

#include "base/Logging.h"

namespace Crypto {

namespace {

FailureNotice *installedNotice = nullptr;

}  // namespace

void FailureNotice::install(FailureNotice *notice) { installedNotice = notice; }

void FailureNotice::tellInstalled(const OperationFailure &failure)
{
    if (installedNotice)
        installedNotice->tell(failure);
    else
        qCWarning(lcGpg) << failure.title << failure.text;
}

}  // namespace Crypto
