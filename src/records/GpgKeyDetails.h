#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "base/DisplayText.h"
#include "records/Streamed.h"

// One subkey of a listed key (the primary key is the first), copied out of the engine's listing.
struct GpgSubkeyDetails {
    QString keyId;  // 16 hex digits
    QString fpr;
    // The public key algorithm by GPGME's number (gpgme_pubkey_algo_t) and by the name
    // gpgme_pubkey_algo_name gives it ("RSA", "EdDSA", "ECDH"; empty for one GPGME does not know).
    int pubkeyAlgo = 0;
    QString algorithm;
    unsigned int length = 0;  // bits
    QString curve;            // an elliptic-curve key's curve ("ed25519", "cv25519"); else empty
    qint64 created = 0;       // seconds since 1970-01-01 UTC
    qint64 expires = 0;       // the same; 0: never
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool invalid = false;
    bool canEncrypt = false;
    bool canSign = false;
    bool canCertify = false;
    bool canAuthenticate = false;
    bool secret = false;   // the secret part is in the keyring (a secret listing says so per subkey)
    bool isCardKey = false;  // the secret part is on a smartcard

    template <typename Visit>
    void fields(Visit &v)
    {
        v("keyId", keyId);
        v("fpr", fpr);
        v("pubkeyAlgo", pubkeyAlgo);
        v("algorithm", algorithm);
        v("length", length);
        v("curve", curve);
        v("created", created);
        v("expires", expires);
        v("flags", Records::Flags{&revoked, &expired, &disabled, &invalid, &canEncrypt, &canSign, &canCertify,
                                  &canAuthenticate, &secret, &isCardKey});
    }
};

// A certification of a user id by another key, as gpg checked it (a listing with signatures;
// self-signatures are no certifications and are left out).
struct GpgCertificationDetails {
    QString signerKeyId;  // 16 hex digits
    // The certifier's first user id as the keyring knows it (UTF-8 decoded); empty when the
    // certifier's key is not in the keyring.
    QString signerUserId;
    qint64 created = 0;  // seconds since 1970-01-01 UTC
    qint64 expires = 0;  // the same; 0: never
    bool exportable = true;  // false: local only, never exported
    bool expired = false;
    // Taken back: a revocation by the same key, not older than the certification, stands.
    bool revoked = false;
    qint64 revokedOn = 0;
    // gpg's check of the signature: made by the key it names over this user id (Good), not
    // (Bad), or not checked because the certifier's key is not in the keyring (KeyMissing) or
    // for another reason (Unchecked).
    enum Check { Good, Bad, KeyMissing, Unchecked };
    Check check = Unchecked;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("signerKeyId", signerKeyId);
        v("signerUserId", signerUserId);
        v("created", created);
        v("expires", expires);
        v("revokedOn", revokedOn);
        v("check", Records::Enum<Check>{&check, Unchecked, Unchecked});
        v("flags", Records::Flags{&exportable, &expired, &revoked});
    }
};

// One user id of a listed key.
struct GpgUserIdDetails {
    // Exactly the bytes GPGME lists: what key edits name the user id by (never a text cleaned
    // for display). Mostly UTF-8, but the keyring holds whatever the key's owner wrote. Null
    // when GPGME lists none.
    QByteArray uid;
    QString name;     // the parts GPGME reads from it, decoded for display (userIdText)
    QString email;
    QString comment;
    // The whole user id decoded for display (userIdText of the bytes; cleaned by whatever shows
    // it, through displayText).
    QString shown() const { return userIdText(uid); }
    // How far the engine trusts that the user id belongs to the key's owner, as GPGME counts
    // it (gpgme_validity_t): 0 unknown, 1 undefined, 2 never, 3 marginal, 4 full, 5 ultimate.
    int validity = 0;
    bool revoked = false;
    bool invalid = false;  // no valid self-signature
    // Listed only where asked for (GpgContext::keyDetailsWithCertifications), in the listing's
    // order, at most maxCertifications of them; empty otherwise.
    QList<GpgCertificationDetails> certifications;
    // A user id carries a few certifications; those of a key flooded with them are not read
    // beyond this many.
    static constexpr int maxCertifications = 1000;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("uid", uid);
        v("name", name);
        v("email", email);
        v("comment", comment);
        v("validity", validity);
        v("flags", Records::Flags{&revoked, &invalid});
        v("certifications", certifications);
    }
};

// Everything the windows read about one key, as the engine listed it at one moment: plain
// values, which outlive the listing and any later operation of the engine. The engine makes it
// from GPGME's record in one place (Engine::keyDetailsOf), and the key cache's rows from it
// (Engine::keyRowOf). A default-made one
// (found false) stands for an id the keyring does not know.
struct GpgKeyDetails {
    bool found = false;
    QString fpr;           // the primary key's fingerprint
    bool secret = false;   // the keyring holds the secret key
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool invalid = false;
    bool canEncrypt = false;  // some usable subkey can encrypt (and so on)
    bool canSign = false;
    bool canCertify = false;
    bool canAuthenticate = false;
    // How far the user trusts the owner to certify other keys, on the validity's scale.
    int ownerTrust = 0;
    QList<GpgSubkeyDetails> subkeys;  // the primary key first, then the subkeys in the listing's order
    QList<GpgUserIdDetails> uids;     // the primary user id first

    template <typename Visit>
    void fields(Visit &v)
    {
        v("found", found);
        v("fpr", fpr);
        v("flags", Records::Flags{&secret, &revoked, &expired, &disabled, &invalid, &canEncrypt, &canSign,
                                  &canCertify, &canAuthenticate});
        v("ownerTrust", ownerTrust);
        v("subkeys", subkeys);
        v("uids", uids);
    }

    bool isNull() const { return !found; }
    // The primary key and the first user id; null when the listing holds none.
    const GpgSubkeyDetails *primary() const { return subkeys.isEmpty() ? nullptr : &subkeys.first(); }
    const GpgUserIdDetails *firstUserId() const { return uids.isEmpty() ? nullptr : &uids.first(); }
    // The primary key's id; empty for a null key.
    QString keyId() const { return subkeys.isEmpty() ? QString() : subkeys.first().keyId; }

    // A key read from a stream holds at most this many subkeys and as many user ids; a count
    // beyond it (data from elsewhere that no keyring listing writes) sets the stream's status
    // to QDataStream::ReadCorruptData and gives a null key.
    static constexpr qint32 maxStreamedParts = Records::maxStreamedParts;
};
