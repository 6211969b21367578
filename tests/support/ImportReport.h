#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include "DialogAnswerer.h"

// What the import report showed: the fingerprints of its rows and the line that says where the
// keys came from ("Fetched from ...", empty when it has none).
struct ImportReport {
    bool seen = false;
    QStringList fprs;  // without the report's grouping blanks
    QString origin;
};

// An answer for the import report: reads it into REPORT, then closes it.
inline DialogAnswerer::Answer readImportReport(ImportReport *report)
{
    return [report](QWidget *w) {
        report->seen = true;
        if (auto *table = w->findChild<QTableWidget *>())
            for (int row = 0; row < table->rowCount(); ++row)
                report->fprs << table->item(row, 3)->text().remove(QChar(0x20));
        if (auto *origin = w->findChild<QLabel *>("origin"))
            report->origin = origin->text();
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->accept();
    };
}
