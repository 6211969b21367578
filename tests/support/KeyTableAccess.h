#pragma once

// Reaches the rows of a KeyList as a user does: by checking and selecting them, and reads its
// cells as the view shows them. Rows are the rows shown (a filter hides the others), in
// display order; columns are KeyList::Column.

#include <QAbstractItemModel>
#include <QFont>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTableView>

#include "keys/table/KeyList.h"

namespace KeyTableAccess {

inline QTableView *table(KeyList *list) { return list->findChild<QTableView *>(); }

inline int rowCount(KeyList *list) { return table(list)->model()->rowCount(); }

// One cell of the table, read through the model as the view reads it.
class Cell
{
public:
    Cell(QAbstractItemModel *model, int row, int column) : mModel(model), mIndex(model->index(row, column)) {}
    QString text() const { return mIndex.data(Qt::DisplayRole).toString(); }
    QString toolTip() const { return mIndex.data(Qt::ToolTipRole).toString(); }
    QFont font() const { return mIndex.data(Qt::FontRole).value<QFont>(); }
    Qt::ItemFlags flags() const { return mModel->flags(mIndex); }
    Qt::CheckState checkState() const { return Qt::CheckState(mIndex.data(Qt::CheckStateRole).toInt()); }
    bool setCheckState(Qt::CheckState state) { return mModel->setData(mIndex, int(state), Qt::CheckStateRole); }
    // Whether the cell shows anything (a text or an icon): the secret-key column only for own keys.
    bool shows() const
    {
        return mIndex.isValid() && (!text().isEmpty() || !mIndex.data(Qt::DecorationRole).isNull());
    }
    bool isSelected(QTableView *view) const { return view->selectionModel()->isSelected(mIndex); }

private:
    QAbstractItemModel *mModel;
    QModelIndex mIndex;
};

inline Cell cell(QTableView *view, int row, int column) { return Cell(view->model(), row, column); }
inline Cell cell(KeyList *list, int row, int column) { return cell(table(list), row, column); }

inline int currentRow(KeyList *list) { return table(list)->currentIndex().row(); }

// The row that shows the key with this id (column 4, shown or hidden), or -1.
inline int rowOf(KeyList *list, const QString &id)
{
    for (int row = 0; row < rowCount(list); ++row)
        if (cell(list, row, KeyList::IdColumn).text() == id)
            return row;
    return -1;
}

// The ids of the rows shown, in display order.
inline QStringList shownIds(KeyList *list)
{
    QStringList ids;
    for (int row = 0; row < rowCount(list); ++row)
        ids << cell(list, row, KeyList::IdColumn).text();
    return ids;
}

// Checks the check boxes of these keys, as a click on each does; each key must be shown.
inline bool check(KeyList *list, const QStringList &ids)
{
    bool all = true;
    for (const QString &id : ids)
        all = cell(list, rowOf(list, id), KeyList::CheckColumn).setCheckState(Qt::Checked) && all;
    return all;
}

inline void select(KeyList *list, const QStringList &ids)
{
    QTableView *t = table(list);
    for (const QString &id : ids)
        t->selectionModel()->select(t->model()->index(rowOf(list, id), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace KeyTableAccess
