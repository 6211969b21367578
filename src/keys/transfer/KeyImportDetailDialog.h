#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "records/GpgImportInformation.h"
#include "records/GpgKeyState.h"

class QDialogButtonBox;
class QGroupBox;
class QTableWidget;

namespace Crypto {
class GpgContext;
}

// The report that ends every key import: the import's counters and one row per key the engine
// reported, or the short message "No keys found to import" when the data held no key at all.
// Built modal; its caller runs it with exec(), which shows the message instead of the report
// where the import failed or found no key.
class KeyImportDetailDialog : public QDialog
{
    Q_OBJECT

public:
    // CHANGES, when given, are lines that say what the import changed on keys already in the
    // keyring (keyChanges of a refresh); they are shown in a group of their own. ORIGIN, when
    // given, says where the keys came from ("Fetched from the keyserver ..."), above the rest.
    KeyImportDetailDialog(Crypto::GpgContext *ctx, GpgImportInformation result, QWidget *parent = nullptr,
                          const QStringList &changes = QStringList(), const QString &origin = QString());

    // The report, or the message box that stands in for it; returns when it is closed.
    int exec() override;

    // Imports KEYS through the context and runs the report over PARENT; BEFORE are the states
    // of the keys listed before the import, for the lines of what changed on those the keyring
    // held already, and ORIGIN says where the keys came from.
    static void importAndReport(Crypto::GpgContext *ctx, QByteArray keys, const QList<GpgKeyState> &before,
                                QWidget *parent, const QString &origin = QString());

    // The Status column's text for GPGME's import status bits, e.g. "public, new key".
    static QString getStatusString(int importStatus);
    // The rows of the general information grid: "Considered:" first, then only the counters
    // that are not zero, in the report's order.
    static QList<QPair<QString, int>> generalInfoRows(const GpgImportInformation &result);

private:
    void createGeneralInfoBox();
    void createKeysTable();
    void createButtonBox();

    Crypto::GpgContext *mCtx;
    GpgImportInformation mResult;
    QGroupBox *generalInfoBox = nullptr;
    QTableWidget *keysTable = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
