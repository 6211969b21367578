#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <vector>

#include "records/GpgKey.h"
#include "keys/table/KeyFilter.h"

// The rows of a key table (KeyList) as a model: one row per key of a GpgKeyList, the columns
// of KeyList::Column. The model holds a copy of the list it is given (implicitly shared with
// the context's key cache, so no key is copied) and makes every cell's text, font, check state
// and tool tip when the view asks, so that 20,000 keys cost a few bytes each beyond the cache.
//
// Filter and order are the model's own: a vector of the keys' positions in display order
// (sorted by the header's column, stable, so that equal cells keep the order they had) and the
// part of it the filter keeps, which are the model's rows. A new filter text resets the model
// (one signal, however scattered the rows it hides: a filtering proxy model announces each run
// of rows and takes several times longer on 20,000 keys, bench_keyfilter); a sort changes the
// layout, so that the selection and the current row follow their keys.
//
// Check marks belong to key ids, not to rows: a filter, a sort or new keys (setKeys) keep them,
// and keys the filter hides still count as checked. A key that is no longer listed loses its
// mark, and so does a revoked one while revoked keys cannot be checked (setRevokedCheckable).
// The locked key (setLockedChecked) is shown checked and greyed and counts as checked; the
// user's own mark of it is kept underneath and is back when the lock moves on.
class KeyTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit KeyTableModel(QObject *parent = nullptr);

    // How a column is placed (KeyList::Column): the settings' name of a column the user may
    // hide (null: not hideable), whether it is never shown (it carries what the filter reads),
    // and its width at start (0: the style's default; FitsKeyId: 16 hexadecimal digits).
    static constexpr int FitsKeyId = -1;
    struct Layout {
        const char *name;
        bool hidden;
        int width;
    };
    static Layout layout(int column);
    static QString headerText(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows these keys, sorted and filtered as before, keeping the marks of the ids that stay.
    void setKeys(const GpgKeyList &keys);
    const GpgKeyList &keys() const { return mKeys; }
    // Keeps the rows whose name, e-mail, key id or fingerprint, or another user id or a
    // subkey's id or fingerprint, hold the text (KeyFilter).
    void setFilterText(const QString &text);

    // The key of a row (a row of the model, as filtered and sorted).
    const GpgKey &keyAt(int row) const { return mKeys[mShown[row]]; }
    // The row that shows the key with this id, or -1 (also for a key the filter hides).
    int rowOf(const QString &keyId) const;

    // The ids of the checked keys in display order, shown or hidden; privateOnly: only keys
    // with a secret part.
    QStringList checkedIds(bool privateOnly = false) const;
    // The ids of the keys checked by the user that the filter hides, in display order (not
    // the locked key, which no check mark of the user's holds).
    QStringList hiddenCheckedIds() const;
    // Checks the keys with these ids that can be checked; never unchecks one.
    void setChecked(const QStringList &keyIds);
    // Unchecks the keys with these ids (a group's members unchecked with the group).
    void setUnchecked(const QStringList &keyIds);
    // Checks or unchecks the key of this row, when it can be checked.
    void toggleChecked(int row);
    bool isChecked(const GpgKey &key) const;
    bool isCheckable(const GpgKey &key) const;

    void setLockedChecked(const QString &keyId);
    QString lockedChecked() const { return mLockedId; }
    void setRevokedCheckable(bool checkable);

private:
    // The name and e-mail as the table shows them (displayText), shared with the key when
    // nothing in them needs cleaning.
    QString shownName(int key) const;
    QString shownEmail(int key) const;
    QString cellText(int key, int column) const;
    // Sorts mOrder by mSortColumn and mSortOrder, stable.
    void sortOrder();
    // mShown from mOrder and the filter.
    void applyFilter();
    // Drops the marks of keys that are gone or can no longer be checked.
    void dropUncheckable();
    void checksChanged();

    GpgKeyList mKeys;
    // The display forms of the names and e-mails that differ from the key's text, by position.
    QHash<int, QString> mCleanNames, mCleanEmails;
    std::vector<int> mOrder;   // every key's position in mKeys, in display order
    std::vector<bool> mKept;   // by position: what the filter keeps
    QVector<int> mShown;       // the rows: positions in mKeys, in display order
    KeyFilter mFilter;
    int mSortColumn;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    QSet<QString> mChecked;
    QString mLockedId;
    bool mRevokedCheckable = false;
    QFont mBold, mStruck, mBoldStruck;
    QIcon mSecretIcon;
    mutable QHash<qint64, QString> mDates;  // most keys share a few expiry dates
};
