#pragma once

// Reaches the rows of a KeyList as a user does: by checking and selecting them.

#include <QItemSelectionModel>
#include <QStringList>
#include <QTableWidget>

#include "keys/KeyList.h"

namespace KeyTableAccess {

inline QTableWidget *table(KeyList *list) { return list->findChild<QTableWidget *>(); }

// The row that shows the key with this id (hidden column 4), or -1.
inline int rowOf(KeyList *list, const QString &id)
{
    QTableWidget *t = table(list);
    for (int row = 0; row < t->rowCount(); ++row)
        if (t->item(row, 4) && t->item(row, 4)->text() == id)
            return row;
    return -1;
}

inline void check(KeyList *list, const QStringList &ids)
{
    for (const QString &id : ids)
        table(list)->item(rowOf(list, id), 0)->setCheckState(Qt::Checked);
}

inline void select(KeyList *list, const QStringList &ids)
{
    QTableWidget *t = table(list);
    for (const QString &id : ids)
        t->selectionModel()->select(t->model()->index(rowOf(list, id), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace KeyTableAccess
