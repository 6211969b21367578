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
};

using GpgKeyList = QList<GpgKey>;
