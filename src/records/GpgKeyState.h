#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QDataStream;

// One key as a fresh listing with its signatures shows it: what an edit of the key (a
// certification, a revocation) or a refresh from a keyserver is checked against afterwards.
// Plain values, read without the engine once listed.
struct GpgUserIdState {
    QString uid;         // exactly as the engine lists it (UTF-8 decoded)
    bool revoked = false;
    bool invalid = false;
    // Key ids (16 hex digits) of the keys whose latest certification of this user id stands:
    // not revoked by a later revocation of the same key, not expired. Self-signatures are not
    // certifications and are left out.
    QStringList certifiers;
    // Of those, the certifications that are local only (not exportable).
    QStringList localCertifiers;
};

struct GpgSubkeyState {
    QString keyId;
    long long expires = 0;  // seconds since 1970; 0 never
    bool revoked = false;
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

    const GpgUserIdState *userId(const QString &uid) const
    {
        for (const GpgUserIdState &state : uids)
            if (state.uid == uid)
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

// The values in the stream's own encoding, for the other process of this program. A count of
// parts beyond Engine::maxStreamedParts (data that no listing writes) sets the stream's
// status to QDataStream::ReadCorruptData and gives a state not found.
QDataStream &operator<<(QDataStream &out, const GpgUserIdState &state);
QDataStream &operator>>(QDataStream &in, GpgUserIdState &state);
QDataStream &operator<<(QDataStream &out, const GpgSubkeyState &state);
QDataStream &operator>>(QDataStream &in, GpgSubkeyState &state);
QDataStream &operator<<(QDataStream &out, const GpgKeyState &state);
QDataStream &operator>>(QDataStream &in, GpgKeyState &state);
