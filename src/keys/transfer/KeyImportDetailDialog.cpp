/*
 * Runs a key import and shows its outcome as a modal report: counters, one table row per key and
 * the lines of what changed on keys held before. The constructor builds the widgets just for a
 * result that has no error and at least one considered key; exec() tests the same two conditions
 * and shows a message box in the other cases. importAndReport() joins the steps: import, compare
 * the earlier key states with the present ones, run the report.
 */
#include "keys/transfer/KeyImportDetailDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/DisplayText.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyChanges.h"

KeyImportDetailDialog::KeyImportDetailDialog(Crypto::GpgContext *ctx, GpgImportInformation result,
                                             QWidget *parent, const QStringList &changes, const QString &origin)
    : QDialog(parent), mCtx(ctx), mResult(std::move(result))
{
    // After this return the widget pointers are still null and there is no layout, so the
    // conditions here and in exec() must stay the same.
    if (!mResult.error.isEmpty() || mResult.considered == 0)
        return;  // exec() shows a message instead

    // These three set the members that the layout below takes in, so they must run before it is
    // filled.
    createGeneralInfoBox();
    createKeysTable();
    createButtonBox();

    auto *mainLayout = new QVBoxLayout;
    if (!origin.isEmpty()) {
        auto *originLabel = new QLabel(origin, this);
        originLabel->setObjectName(QStringLiteral("origin"));
        originLabel->setTextFormat(Qt::PlainText);
        originLabel->setWordWrap(true);
        mainLayout->addWidget(originLabel);
    }
    mainLayout->addWidget(generalInfoBox);
    mainLayout->addWidget(keysTable);
    if (!changes.isEmpty()) {
        auto *changesBox = new QGroupBox(tr("Changes"), this);
        auto *changesLayout = new QVBoxLayout(changesBox);
        auto *changesLabel = new QLabel(changes.join('\n'), changesBox);
        changesLabel->setObjectName(QStringLiteral("changes"));
        changesLabel->setTextFormat(Qt::PlainText);
        changesLayout->addWidget(changesLabel);
        mainLayout->addWidget(changesBox);
    }
    mainLayout->addWidget(buttonBox);
    setLayout(mainLayout);

    setWindowTitle(tr("Key import details"));
    // At least 600 wide, wider where the columns need it: a fingerprint is shown whole.
    const QMargins margins = mainLayout->contentsMargins();
    // The columns have their widths already, since createKeysTable() fits them to their contents.
    // If they add up to 700, the frame, scroll bar and margins come on top and the dialog opens
    // wider than 700; if the whole sum is below 600, it opens at 600.
    int tableWidth = keysTable->verticalHeader()->isVisible() ? keysTable->verticalHeader()->width() : 0;
    for (int c = 0; c < keysTable->columnCount(); ++c)
        tableWidth += keysTable->columnWidth(c);
    tableWidth += 2 * keysTable->frameWidth() + keysTable->verticalScrollBar()->sizeHint().width();
    resize(qMax(600, tableWidth + margins.left() + margins.right()), 300);
    setModal(true);
}

void KeyImportDetailDialog::importAndReport(Crypto::GpgContext *ctx, QByteArray keys,
                                            const QList<GpgKeyState> &before, QWidget *parent,
                                            const QString &origin)
{
    GpgImportInformation result = ctx->importKey(std::move(keys));
    QStringList changes;
    // The states in BEFORE date from before the import, and keyState() now gives the state after
    // it. A key that was not found then has nothing to be compared with and yields no lines; the
    // Status column speaks for it.
    for (const GpgKeyState &state : before)
        if (state.found)
            changes << keyChanges(state, ctx->keyState(state.fpr));
    KeyImportDetailDialog report(ctx, std::move(result), parent, changes, origin);
    report.exec();
}

int KeyImportDetailDialog::exec()
{
    // The error is tested before the counter: a failed import may have considered no key either,
    // and would otherwise be told as "No keys found to import".
    if (!mResult.error.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, tr("Key import details"),
                        tr("The keys could not be imported:\n%1").arg(mResult.error), QMessageBox::Ok,
                        parentWidget());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return Rejected;
    }
    if (mResult.considered == 0) {
        QMessageBox::information(parentWidget(), tr("Key import details"), tr("No keys found to import"),
                                 QMessageBox::Ok);
        return Rejected;
    }
    return QDialog::exec();
}

// Needs no dialog, so KeyReports::importDone() builds its status text from the same rows. With
// considered 3, imported 2 and unchanged 1 the result is "Considered:" 3, "Public unchanged:" 1,
// "Imported:" 2.
QList<QPair<QString, int>> KeyImportDetailDialog::generalInfoRows(const GpgImportInformation &result)
{
    QList<QPair<QString, int>> rows;
    rows.append({tr("Considered:"), result.considered});
    const QList<QPair<QString, int>> optional{
        {tr("Public unchanged:"), result.unchanged},
        {tr("Imported:"), result.imported},
        {tr("Not imported:"), result.notImported},
        {tr("Private read:"), result.secretRead},
        {tr("Private imported:"), result.secretImported},
        {tr("Private unchanged:"), result.secretUnchanged},
    };
    for (const auto &row : optional)
        if (row.second != 0)
            rows.append(row);
    return rows;
}

void KeyImportDetailDialog::createGeneralInfoBox()
{
    generalInfoBox = new QGroupBox(tr("General key import info"), this);
    auto *grid = new QGridLayout(generalInfoBox);
    // Row 1 onwards, without gaps: absent counters take no row.
    int row = 1;
    for (const auto &entry : generalInfoRows(mResult)) {
        grid->addWidget(new QLabel(entry.first, generalInfoBox), row, 0);
        grid->addWidget(new QLabel(QString::number(entry.second), generalInfoBox), row, 1);
        ++row;
    }
}

void KeyImportDetailDialog::createKeysTable()
{
    keysTable = new QTableWidget(this);
    keysTable->setRowCount(0);
    keysTable->setColumnCount(4);
    keysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    keysTable->setSelectionMode(QAbstractItemView::NoSelection);
    keysTable->verticalHeader()->hide();
    keysTable->setHorizontalHeaderLabels({tr("Name"), tr("Email"), tr("Status"), tr("Fingerprint")});

    int row = 0;
    for (const GpgImportedKey &imported : mResult.importedKeys) {
        keysTable->setRowCount(row + 1);
        // Name and e-mail are looked up in the keyring after the import, whereas status and
        // fingerprint come from the result itself. Without a context a default GpgKey takes the
        // place of the lookup.
        const GpgKey key = mCtx ? mCtx->getKeyByFpr(imported.fpr) : GpgKey();
        keysTable->setItem(row, 0, new QTableWidgetItem(displayText(key.name)));
        keysTable->setItem(row, 1, new QTableWidgetItem(displayText(key.email)));
        keysTable->setItem(row, 2, new QTableWidgetItem(getStatusString(imported.importStatus)));
        keysTable->setItem(row, 3, new QTableWidgetItem(Crypto::GpgContext::beautifyFingerprint(imported.fpr)));
        ++row;
    }
    // The sizing has to follow the filling of the rows, because the constructor adds up these
    // column widths to find the width of the dialog.
    keysTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    keysTable->horizontalHeader()->setStretchLastSection(true);
    keysTable->resizeColumnsToContents();
}

void KeyImportDetailDialog::createButtonBox()
{
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    // close() ends a visible dialog through reject(), so exec() returns Rejected after OK too;
    // importAndReport() ignores the value.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::close);
}

// Takes the status apart from the highest bit down; each subtraction leaves a rest below the next
// threshold, so the order of the tests matters. Expects 0 to 31. For example, 17 gives "private"
// and leaves 1, hence "private, new key"; 14 is "public", then 14 - 8 = 6, 6 - 4 = 2, hence
// "public, new subkey, new signature, new user ID".
QString KeyImportDetailDialog::getStatusString(int importStatus)
{
    QStringList parts;
    int rest = importStatus;
    if (rest > 15) {
        parts << tr("private");
        rest -= 16;
    } else {
        parts << tr("public");
    }
    if (rest == 0) {
        parts << tr("unchanged");
    } else if (rest == 1) {
        parts << tr("new key");
    } else {
        if (rest > 7) {
            parts << tr("new subkey");
            rest -= 8;
        }
        if (rest > 3) {
            parts << tr("new signature");
            rest -= 4;
        }
        if (rest > 1)
            parts << tr("new user ID");
    }
    return parts.join(", ");
}
