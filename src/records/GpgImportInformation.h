#pragma once

#include <QList>
#include <QString>

#include "records/Streamed.h"

// One key for which an import was attempted, with GPGME's status bits
// (1 new key, 2 new user ids, 4 new signatures, 8 new subkeys, 16 secret key material).
class GpgImportedKey
{
public:
    QString fpr;
    int importStatus = 0;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("fpr", fpr);
        v("importStatus", importStatus);
    }
};

// The counters and per-key entries of one import, as GPGME counts them.
class GpgImportInformation
{
public:
    int considered = 0;
    int noUserId = 0;
    int imported = 0;
    int importedRsa = 0;
    int unchanged = 0;
    int newUserIds = 0;
    int newSubKeys = 0;
    int newSignatures = 0;
    int newRevocations = 0;
    int secretRead = 0;
    int secretImported = 0;
    int secretUnchanged = 0;
    int notImported = 0;
    QList<GpgImportedKey> importedKeys;
    // The engine's reason when the import failed (for example a keyring that cannot be
    // written); empty when it ran normally.
    QString error;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("considered", considered);
        v("noUserId", noUserId);
        v("imported", imported);
        v("importedRsa", importedRsa);
        v("unchanged", unchanged);
        v("newUserIds", newUserIds);
        v("newSubKeys", newSubKeys);
        v("newSignatures", newSignatures);
        v("newRevocations", newRevocations);
        v("secretRead", secretRead);
        v("secretImported", secretImported);
        v("secretUnchanged", secretUnchanged);
        v("notImported", notImported);
        v("importedKeys", importedKeys);
        v("error", error);
    }
};
