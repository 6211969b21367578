/*
 * Defines the marker strings once for all users; they are constructed during static
 * initialisation, so other files' static initialisers must not read them.
 */
#include "gpg/GpgConstants.h"

const QString GpgConstants::PGP_CRYPT_BEGIN = "-----BEGIN PGP MESSAGE-----";
const QString GpgConstants::PGP_CRYPT_END = "-----END PGP MESSAGE-----";
const QString GpgConstants::PGP_SIGNED_BEGIN = "-----BEGIN PGP SIGNED MESSAGE-----";
const QString GpgConstants::PGP_SIGNATURE_BEGIN = "-----BEGIN PGP SIGNATURE-----";
