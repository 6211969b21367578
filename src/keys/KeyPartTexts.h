#pragma once

#include <QCoreApplication>
#include <QString>

#include "records/GpgKeyDetails.h"

// How the key details dialog names the state, algorithm and usage of a key's user ids and
// subkeys, without a widget. The states are a user's words for the engine's flags: a revoked part
// is "revoked" whatever else holds, an expired one "expired"; a user id expires with its key.
class KeyPartTexts
{
    Q_DECLARE_TR_FUNCTIONS(KeyPartTexts)

public:
    // "valid", "revoked", "expired" or "invalid" (no valid self-signature).
    static QString userIdState(const GpgKeyDetails &key, const GpgUserIdDetails &userId);
    // "valid", "revoked", "expired", "disabled" or "invalid".
    static QString subkeyState(const GpgSubkeyDetails &subkey);
    // The algorithm with its size, or with its curve for an elliptic-curve key: "RSA 3072",
    // "EdDSA ed25519", "ECDH cv25519".
    static QString algorithm(const GpgSubkeyDetails &subkey);
    // What the subkey may do, joined by ", ": "Sign", "Encrypt", "Certify", "Authenticate";
    // "none" when it may do nothing.
    static QString usage(const GpgSubkeyDetails &subkey);
};
