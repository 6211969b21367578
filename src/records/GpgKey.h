#pragma once

#include <QList>
#include <QString>

#include "records/Streamed.h"

// One key of the key cache. The id (16 hex digits of the primary key) names a key everywhere.
class GpgKey
{
public:
    QString id;
    QString name;
    QString email;
    QString fpr;
    bool privkey = false;
    bool expired = false;
    bool revoked = false;
    // How far the engine trusts that the first user id belongs to the key's owner, as GPGME
    // counts it: 0 unknown, 1 undefined, 2 never, 3 marginal, 4 full, 5 ultimate.
    int validity = 0;
    // When the primary key expires, in seconds since 1970-01-01 UTC; 0: never.
    qint64 expires = 0;
    // How far the user trusts the owner to certify other keys, counted as validity is.
    int ownerTrust = 0;
    // What else the key table's filter finds the key by, one a line: each user id after the
    // first, whole as the engine lists it (decoded from UTF-8), and the fingerprint of each
    // subkey after the primary key (which holds the subkey's id; an id that it does not hold
    // follows on a line of its own). Empty for a key of one user id without subkeys.
    QString otherUserIds;
    QString subkeyIds;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("id", id);
        v("name", name);
        v("email", email);
        v("fpr", fpr);
        v("privkey", privkey);
        v("expired", expired);
        v("revoked", revoked);
        v("validity", validity);
        v("expires", expires);
        v("ownerTrust", ownerTrust);
        v("otherUserIds", otherUserIds);
        v("subkeyIds", subkeyIds);
    }
};

using GpgKeyList = QList<GpgKey>;
