#pragma once

#include <QString>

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
    // When the primary key expires (seconds since 1970-01-01 UTC), 0 for never; and the owner
    // trust as GPGME names it (gpgme_validity_t: 0 unknown, 1 undefined, 2 never, 3 marginal,
    // 4 full, 5 ultimate).
    qint64 expires = 0;
    int ownerTrust = 0;
};

using GpgKeyList = QList<GpgKey>;
