/*
 * Builds translated status texts and does nothing else: the caller shows them. The methods that
 * take a count name the owner for exactly one key; any other count goes through the plural forms
 * of tr() and leaves the owner out.
 */
#include "keys/transfer/KeyReports.h"

#include <QStringList>

#include "base/DisplayText.h"
#include "keys/transfer/KeyImportDetailDialog.h"

QString KeyReports::owner(const GpgKey &key, const QString &keyId)
{
    if (!key.name.isEmpty())
        return displayText(key.name);
    if (!key.email.isEmpty())
        return displayText(key.email);
    return keyId;
}

QString KeyReports::publicKeysWritten(const QString &firstOwner, int count, const QString &path)
{
    if (count == 1)
        return tr("Public key of %1 written to %2").arg(firstOwner, path);
    return tr("%n public keys written to %1", "", count).arg(path);
}

QString KeyReports::privateKeyWritten(const GpgKey &key, const QString &keyId, const QString &path)
{
    // Both values go into one arg() call, which replaces them in a single pass: a "%2" inside the
    // owner's name stays as it is instead of taking the path.
    return tr("Private key of %1 written to %2. Keep this file safe: anyone who gets it can use "
              "your key.")
        .arg(owner(key, keyId), path);
}

QString KeyReports::keysDeleted(const QString &firstOwner, int count)
{
    if (count == 1)
        return tr("Key of %1 deleted").arg(firstOwner);
    return tr("%n keys deleted", "", count);
}

QString KeyReports::keysNotDeleted(const QString &firstOwner, int count)
{
    if (count == 1)
        return tr("The key of %1 could not be deleted").arg(firstOwner);
    return tr("%n keys could not be deleted", "", count);
}

QString KeyReports::importDone(const GpgImportInformation &result)
{
    // The failure goes first, whatever the counters hold, in the same order of tests as
    // KeyImportDetailDialog::exec().
    if (!result.error.isEmpty())
        return tr("The keys could not be imported: %1").arg(displayText(result.error));
    if (result.considered == 0)
        return tr("No keys found to import");
    QStringList counts;
    for (const auto &row : KeyImportDetailDialog::generalInfoRows(result))
        counts << row.first + QLatin1Char(' ') + QString::number(row.second);
    return tr("Key import done. %1").arg(counts.join(QStringLiteral(", ")));
}
