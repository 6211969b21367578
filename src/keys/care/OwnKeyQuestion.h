#pragma once

#include <QStringList>

#include "records/GpgImportInformation.h"

class QWidget;

namespace Crypto {
class GpgContext;
}

// After an import of secret keys: asks once for each whether it is the user's own key, and on
// Yes gives it ultimate owner trust. Keys generated here get that from gpg; own keys brought
// in from a backup, another installation or GnuPG do not, and without it the certifications
// made with them make no key valid.
namespace OwnKeyQuestion {

// No import asks more than this many questions; the rest are left for "Set Owner Trust...".
constexpr int maxQuestions = 10;

// The fingerprints of the secret keys in an import result, each once, in the import's order.
QStringList importedSecretKeys(const GpgImportInformation &info);

// Asks about each imported secret key that is in the keyring and not yet trusted ultimately.
void ask(Crypto::GpgContext *ctx, const GpgImportInformation &info, QWidget *parent);

}  // namespace OwnKeyQuestion
