#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "records/Streamed.h"

// One key as a fresh listing with its signatures shows it: what an edit of the key (a
// certification, a revocation) or a refresh from a keyserver is checked against afterwards.
// Plain values, read without the engine once listed; the engine derives them from the key
// record (GpgKeyDetails, Engine::keyStateOf), so a user id's bytes are the ones GPGME listed.
struct GpgUserIdState {
    QString uid;         // for display only: userIdText of the bytes (DisplayText.h)
    bool revoked = false;
    bool invalid = false;
    // Key ids (16 hex digits) of the keys whose latest certification of this user id stands:
    // not revoked by a later revocation of the same key, not expired. Self-signatures are not
    // certifications and are left out.
    QStringList certifiers;
    // Of those, the certifications that are local only (not exportable).
    QStringList localCertifiers;
    // Exactly the bytes GPGME lists: what an edit names the user id by.
    QByteArray bytes;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("uid", uid);
        v("revoked", revoked);
        v("invalid", invalid);
        v("certifiers", certifiers);
        v("localCertifiers", localCertifiers);
        v("bytes", bytes);
    }
};

struct GpgSubkeyState {
    QString keyId;
    long long expires = 0;  // seconds since 1970; 0 never
    bool revoked = false;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("keyId", keyId);
        v("expires", expires);
        v("revoked", revoked);
    }
};

struct GpgKeyState {
    bool found = false;
    QString fpr;
    QString keyId;
    bool secret = false;  // the keyring holds the secret key
    bool revoked = false;
    bool expired = false;
    long long expires = 0;  // the primary key's, 0 never
    // The primary user id's validity as the trust model computes it: 0 unknown, 1 undefined,
    // 2 never, 3 marginal, 4 full, 5 ultimate (GPGME's gpgme_validity_t).
    int validity = 0;
    // The owner trust: the same scale.
    int ownerTrust = 0;
    QList<GpgUserIdState> uids;
    QList<GpgSubkeyState> subkeys;  // without the primary key

    template <typename Visit>
    void fields(Visit &v)
    {
        v("found", found);
        v("fpr", fpr);
        v("keyId", keyId);
        v("secret", secret);
        v("revoked", revoked);
        v("expired", expired);
        v("expires", expires);
        v("validity", validity);
        v("ownerTrust", ownerTrust);
        v("uids", uids);
        v("subkeys", subkeys);
    }

    const GpgUserIdState *userId(const QString &uid) const
    {
        for (const GpgUserIdState &state : uids)
            if (state.uid == uid)
                return &state;
        return nullptr;
    }
    // The user id with exactly these bytes (two user ids may read alike).
    const GpgUserIdState *userIdWithBytes(const QByteArray &bytes) const
    {
        for (const GpgUserIdState &state : uids)
            if (state.bytes == bytes)
                return &state;
        return nullptr;
    }
    // All certifications by other keys that stand, over all user ids.
    int certificationCount() const
    {
        int n = 0;
        for (const GpgUserIdState &state : uids)
            n += int(state.certifiers.size());
        return n;
    }
};
