#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "records/Streamed.h"

// The recipients of a failed decryption whose secret key is missing, as the keyring names them:
// the first few (key id, first user id as the keyring knows it, or empty), the rest counted.
struct MissingSecretKeys {
    QList<QPair<QString, QString>> named;
    int notListed = 0;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("named", named);
        v("notListed", notListed);
    }
};
