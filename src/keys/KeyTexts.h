#pragma once

#include <QCoreApplication>
#include <QString>

#include "records/GpgKey.h"
#include "records/GpgKeyDetails.h"

// The texts shown about a key, in one place and without a widget: its owner (name with e-mail),
// validity, owner trust, the state, algorithm and usage of its user ids and subkeys, and its
// dates. Whatever the key's owner wrote comes out cleaned for display (displayText). The states
// are a user's words for the engine's flags: a revoked part is "revoked" whatever else holds,
// an expired one "expired"; a user id expires with its key.
class KeyTexts
{
    Q_DECLARE_TR_FUNCTIONS(KeyTexts)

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
    // Of a certification of a user id by another key: "valid", "revoked on <date>" (taken
    // back), "expired", "bad signature" (gpg found that the key it names did not make it),
    // "not checked: the key is not in your keyring", "not checked".
    static QString certificationState(const GpgCertificationDetails &certification);
    // "exportable" or "local" (never leaves this keyring).
    static QString certificationKind(const GpgCertificationDetails &certification);
    // Who certified: the certifier's user id as the keyring knows it, cleaned for display, or
    // "unknown key" when the keyring does not hold the certifier's key.
    static QString certifier(const GpgCertificationDetails &certification);
    // A subkey as a choice in a list: its id, usage, algorithm and expiry ("AE3473D5E725A504:
    // Encrypt, RSA 2048, expires 6/30/35").
    static QString subkeyChoice(const GpgSubkeyDetails &subkey);
    // The key as a question about it names it: its first user id, cleaned for display, and its id.
    static QString keyShown(const GpgKeyDetails &key);

    // "Name <e-mail>", or the name alone when the e-mail is empty, each part cleaned.
    static QString nameWithEmail(const QString &name, const QString &email);
    // The key's owner as its first user id names it, name with e-mail; EMPTY when it has none.
    static QString owner(const GpgKeyDetails &key, const QString &empty = QString());
    static QString owner(const GpgKey &key) { return nameWithEmail(key.name, key.email); }
    // The validity of a key's user id (GPGME's gpgme_validity_t): "Unknown", "Undefined",
    // "Never", "Marginal", "Full", "Ultimate".
    static QString validity(int validity);
    // The owner trust (listed on the validity's scale): "Unknown", "None", "Marginal",
    // "Full", "Ultimate".
    static QString ownerTrust(int ownerTrust);
};
