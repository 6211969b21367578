/*
 * Turns a list of unsaved documents into check-box rows and the user's answer into a dialog
 * result. The constructor stores each tab index as text in a hidden column, and getTabIdsToSave
 * reads it back from the checked rows once the dialog has ended. Save ends in accept; Discard and
 * Cancel both end in reject, so after a rejection only isDiscarded tells them apart.
 */
#include "editor/QuitDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

QuitDialog::QuitDialog(QWidget *parent, QHash<int, QString> unsavedDocs)
    : QDialog(parent), fileTable(new QTableWidget(this))
{
    setWindowTitle(tr("Unsaved files"));
    setModal(true);

    fileTable->setColumnCount(3);
    fileTable->horizontalHeader()->hide();
    fileTable->verticalHeader()->hide();
    fileTable->setShowGrid(false);
    fileTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileTable->setFocusPolicy(Qt::NoFocus);
    fileTable->horizontalHeader()->setStretchLastSection(true);

    // A QHash gives its keys in no defined order: keys 5, 0, 2 are sorted so that the rows show
    // tabs 0, 2, 5.
    QList<int> indexes = unsavedDocs.keys();
    std::sort(indexes.begin(), indexes.end());
    fileTable->setRowCount(indexes.size());
    int row = 0;
    for (int index : indexes) {
        auto *check = new QTableWidgetItem();
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Checked);
        fileTable->setItem(row, 0, check);
        fileTable->setItem(row, 1, new QTableWidgetItem(unsavedDocs.value(index)));
        // Row and tab index differ as soon as a saved tab lies between: with unsaved tabs 1 and 4,
        // row 1 holds "4", and unchecking row 0 makes getTabIdsToSave return just 4.
        fileTable->setItem(row, 2, new QTableWidgetItem(QString::number(index)));
        ++row;
    }
    fileTable->setColumnWidth(0, 20);
    fileTable->setColumnHidden(2, true);

    auto *warnIcon = new QLabel();
    warnIcon->setPixmap(QPixmap(QStringLiteral(":error.png")));
    auto *warnLabel = new QLabel(
        tr("<h3>%1 files contain unsaved information.<br/>Save the changes before closing?</h3>")
            .arg(fileTable->rowCount()));
    auto *headRow = new QHBoxLayout();
    headRow->setAlignment(Qt::AlignLeft);
    headRow->addWidget(warnIcon);
    headRow->addWidget(warnLabel);

    auto *checkLabel = new QLabel(tr("Check the files you want to save:"));
    auto *noteLabel = new QLabel(
        tr("<b>Note:</b> If you don't save these files, all changes are lost.<br/>"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Discard
                                         | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Discard has the destructive role, for which the button box emits neither accepted nor
    // rejected, so its click is connected directly.
    connect(buttons->button(QDialogButtonBox::Discard), &QAbstractButton::clicked, this,
            &QuitDialog::myDiscard);

    auto *layout = new QVBoxLayout();
    layout->addLayout(headRow);
    layout->addWidget(checkLabel);
    layout->addWidget(fileTable);
    layout->addWidget(noteLabel);
    layout->addWidget(buttons);
    setLayout(layout);
}

QList<int> QuitDialog::getTabIdsToSave() const
{
    QList<int> ids;
    for (int row = 0; row < fileTable->rowCount(); ++row)
        if (fileTable->item(row, 0)->checkState() == Qt::Checked)
            ids << fileTable->item(row, 2)->text().toInt();
    return ids;
}

void QuitDialog::myDiscard()
{
    // Set before reject, so that a slot run by the rejected signal already sees it.
    discarded = true;
    reject();
}
