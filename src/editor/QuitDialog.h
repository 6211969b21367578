#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QTableWidget;

// Asked when the program closes with two or more unsaved documents: lists them with a check box
// each (all checked at first); the user saves the checked ones, discards all, or cancels.
class QuitDialog : public QDialog
{
    Q_OBJECT

public:
    // `unsavedDocs` maps tab index to document name; one row per entry, in tab order.
    QuitDialog(QWidget *parent, QHash<int, QString> unsavedDocs);

    // The tab indexes of the checked rows, in row order.
    QList<int> getTabIdsToSave() const;
    bool isDiscarded() const { return discarded; }

private slots:
    void myDiscard();

private:
    QTableWidget *fileTable;
    bool discarded = false;
};
