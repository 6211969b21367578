#pragma once

#include <QCoreApplication>
#include <QString>

#include "records/GpgImportInformation.h"
#include "records/GpgKey.h"

// The status texts that tell what a key command did: which file an export went to and whose
// key it holds, how many keys were deleted, what an import found. Names come from other
// people's keys and are shown through displayText().
class KeyReports
{
    Q_DECLARE_TR_FUNCTIONS(KeyReports)

public:
    // Whose key it is, as a status text names it: the first user id's name, its e-mail when
    // it has no name, the key id when it has neither (or the key is not found).
    static QString owner(const GpgKey &key, const QString &keyId);
    // "Public key of Bob Example written to /home/bob/bob.asc"; for COUNT keys (more than one)
    // "3 public keys written to /home/bob/keys.asc".
    static QString publicKeysWritten(const QString &firstOwner, int count, const QString &path);
    // Where the private key KEYID (KEY in the key cache) went, with the reminder to keep that
    // file safe.
    static QString privateKeyWritten(const GpgKey &key, const QString &keyId, const QString &path);
    // "Key of Bob Example deleted"; for COUNT keys (more than one) "3 keys deleted".
    static QString keysDeleted(const QString &firstOwner, int count);
    // "The key of Bob Example could not be deleted"; for COUNT keys "3 keys could not be deleted".
    static QString keysNotDeleted(const QString &firstOwner, int count);
    // An import's counts, those of the import report's general information in its order and
    // words ("Key import done. Considered: 3, Imported: 2, Public unchanged: 1"); "No keys found to
    // import" when the data held none, and the failure when the import failed.
    static QString importDone(const GpgImportInformation &result);
};
