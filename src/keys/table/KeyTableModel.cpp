/*
 * Turns a list of keys into table cells in three layers: mKeys holds the keys, mOrder their
 * positions in sorted order, and mShown the positions the filter keeps, so that a view row reaches
 * its key as mKeys[mShown[row]]. setKeys() rebuilds all three, sort() the last two and
 * setFilterText() only mShown. The steps build on each other: cleaned texts and check marks must
 * be current before sortOrder() runs, and mKept needs one entry per key before applyFilter() runs.
 * Check marks live apart from the rows in mChecked, and isChecked() lays mLockedId over them. A
 * static table gives each column its header, width and sort key.
 */
#include "keys/table/KeyTableModel.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <numeric>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "keys/table/KeyColumns.h"
#include "keys/KeyTexts.h"

namespace {

// A tool tip that shows `text` as typed: a text that holds markup characters is escaped.
QString plainToolTip(const QString &text)
{
    // Qt tool tips detect rich text by themselves, so a name such as "Ann <b>" could be drawn as
    // markup if it were passed on unescaped.
    if (text.contains('<') || text.contains('&'))
        return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    return text;
}

// Revoked, then expired keys sort below every valid one.
qint64 validityOrder(const GpgKey &key)
{
    // Revocation is tested first, so a key that is both revoked and expired sorts as -2, in step
    // with the "Revoked" that cellText() shows for it.
    if (key.revoked)
        return -2;
    if (key.expired)
        return -1;
    // A validity outside 0 to 5 sorts as 0, so it can never mix with the negative ranks above.
    return key.validity >= 0 && key.validity < 6 ? key.validity : 0;
}

// A key that never expires sorts after every date.
qint64 expiryOrder(const GpgKey &key) { return key.expires ? key.expires : std::numeric_limits<qint64>::max(); }
qint64 secretOrder(const GpgKey &key) { return key.privkey ? 0 : 1; }  // own keys first
qint64 ownerTrustOrder(const GpgKey &key) { return key.ownerTrust; }

// One column of the table: its header and how it is shown (KeyList places the columns by
// these), and how it sorts. A column without a number to sort by sorts by its text, the check
// column by check mark.
struct ColumnEntry {
    KeyColumns::Column column;
    const char *header;  // translated in the context "KeyList" unless empty or `hidden`
    const char *name;    // how the settings name a column the user may hide; null: not hideable
    bool hidden;         // never shown: carries what the filter reads
    bool rowFont;        // drawn bold for own keys, struck out for expired and revoked ones
    int width;           // at start; 0: the style's default; KeyTableModel::FitsKeyId
    // Null means sorting by cellText(); the check column is null too, but sortOrder() handles it
    // on its own because its value depends on the model's marks, not on the key alone.
    qint64 (*sortKey)(const GpgKey &key);
};

// Indexed directly by column number, so the entries must stand in the order of KeyColumns::Column.
// The assertion below checks their count, not their order.
const ColumnEntry kColumns[] = {
    {KeyColumns::CheckColumn, "", nullptr, false, false, 24, nullptr},
    {KeyColumns::SecretColumn, "", nullptr, false, false, 20, secretOrder},
    {KeyColumns::NameColumn, QT_TRANSLATE_NOOP("KeyList", "Name"), nullptr, false, true, 0, nullptr},
    {KeyColumns::EmailColumn, QT_TRANSLATE_NOOP("KeyList", "Email"), nullptr, false, true, 0, nullptr},
    {KeyColumns::IdColumn, QT_TRANSLATE_NOOP("KeyList", "Key ID"), "keyid", false, true, KeyTableModel::FitsKeyId,
     nullptr},
    {KeyColumns::FprColumn, "fpr", nullptr, true, false, 0, nullptr},
    {KeyColumns::ValidityColumn, QT_TRANSLATE_NOOP("KeyList", "Validity"), "validity", false, true, 0,
     validityOrder},
    {KeyColumns::ExpiresColumn, QT_TRANSLATE_NOOP("KeyList", "Expires"), "expires", false, true, 0, expiryOrder},
    {KeyColumns::OwnerTrustColumn, QT_TRANSLATE_NOOP("KeyList", "Owner Trust"), "ownertrust", false, false, 0,
     ownerTrustOrder},
};
static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == KeyColumns::ColumnCount, "one entry for each column");

}  // namespace

KeyTableModel::Layout KeyTableModel::layout(int column)
{
    const ColumnEntry &entry = kColumns[column];
    return {entry.name, entry.hidden, entry.width};
}

QString KeyTableModel::headerText(int column)
{
    const ColumnEntry &entry = kColumns[column];
    // An empty header and that of a hidden column skip the translation and are returned as
    // written.
    return entry.hidden || !*entry.header ? QString::fromLatin1(entry.header)
                                        : QCoreApplication::translate("KeyList", entry.header);
}

// Sorting by name is set before any keys arrive, so the first setKeys() already gives an ordered
// table.
KeyTableModel::KeyTableModel(QObject *parent)
    : QAbstractTableModel(parent), mSortColumn(KeyColumns::NameColumn), mSecretIcon(QStringLiteral(":kgpg_key2.png"))
{
    mBold.setBold(true);
    mStruck.setStrikeOut(true);
    mBoldStruck.setBold(true);
    mBoldStruck.setStrikeOut(true);
}

// A valid parent gets 0 because the table is flat: Qt asks the same method for the children of a
// cell.
int KeyTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(mShown.size()); }

int KeyTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : KeyColumns::ColumnCount; }

QString KeyTableModel::shownName(int key) const
{
    // Looked up by position in mKeys, not by row, so an entry holds only until the next setKeys(),
    // which clears the hash. No entry means that the key's own text can be shown as it is.
    const auto clean = mCleanNames.constFind(key);
    return clean == mCleanNames.cend() ? mKeys[key].name : *clean;
}

QString KeyTableModel::shownEmail(int key) const
{
    const auto clean = mCleanEmails.constFind(key);
    return clean == mCleanEmails.cend() ? mKeys[key].email : *clean;
}

// User ids come from other people's keys: cells and tool tips show them cleaned, never as
// markup. The key keeps them raw.
QString KeyTableModel::cellText(int position, int column) const
{
    const GpgKey &key = mKeys[position];
    switch (column) {
    case KeyColumns::NameColumn:
        return shownName(position);
    case KeyColumns::EmailColumn:
        return shownEmail(position);
    case KeyColumns::IdColumn:
        return key.id;  // the whole 16-digit key id: 8 digits collide too easily
    case KeyColumns::FprColumn:
        return key.fpr;
    case KeyColumns::ValidityColumn:
        if (key.revoked)
            return QCoreApplication::translate("KeyList", "Revoked");
        if (key.expired)
            return QCoreApplication::translate("KeyList", "Expired");
        return KeyTexts::validity(key.validity);
    case KeyColumns::ExpiresColumn: {
        if (!key.expires)
            return QCoreApplication::translate("KeyList", "Never", "expiry");
        // mDates is mutable so that this const method can fill it. Keys with the same expiry value
        // share one text, and the date is formatted only the first time it is needed.
        auto date = mDates.find(key.expires);
        if (date == mDates.end())
            date = mDates.insert(key.expires, DisplayDate::tableDate(key.expires));
        return *date;
    }
    case KeyColumns::OwnerTrustColumn:
        // How far the user trusts the key's owner to certify others (set in the key manager).
        return KeyTexts::ownerTrust(key.ownerTrust);
    default:
        return QString();
    }
}

QVariant KeyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mShown.size())
        return QVariant();
    // From here on the key is known by its position in mKeys, which the cleaned texts are stored
    // under; the row only holds for the current sort and filter.
    const int position = mShown[index.row()];
    const GpgKey &key = mKeys[position];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return column == KeyColumns::CheckColumn || column == KeyColumns::SecretColumn ? QVariant()
                                                                                : QVariant(cellText(position, column));
    case Qt::ToolTipRole:
        if (column == KeyColumns::NameColumn || column == KeyColumns::EmailColumn)
            return plainToolTip(cellText(position, column));
        // The locked key must be tested before isCheckable(), which is false for it too; the other
        // way round it would be described as revoked.
        if (column == KeyColumns::CheckColumn && key.id == mLockedId)
            return QCoreApplication::translate("KeyList", "Every message is also encrypted for this key of yours "
                                                          "(settings: \"Also encrypt for my own key\").");
        if (column == KeyColumns::CheckColumn && !isCheckable(key))
            return QCoreApplication::translate("KeyList", "This key is revoked and cannot be used for encryption.");
        return QVariant();
    case Qt::FontRole: {
        const bool bold = key.privkey, struck = key.expired || key.revoked;
        // An empty value leaves the cell in the view's own font.
        if (!kColumns[column].rowFont || !(bold || struck))
            return QVariant();
        return bold && struck ? mBoldStruck : bold ? mBold : mStruck;
    }
    case Qt::CheckStateRole:
        if (column != KeyColumns::CheckColumn)
            return QVariant();
        return int(isChecked(key) ? Qt::Checked : Qt::Unchecked);
    case Qt::DecorationRole:
        if (column == KeyColumns::SecretColumn && key.privkey)
            return mSecretIcon;
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags KeyTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() != KeyColumns::CheckColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const GpgKey &key = keyAt(index.row());
    if (key.id == mLockedId)
        return Qt::ItemIsSelectable;  // neither enabled nor checkable: greyed
    // The row stays enabled but its box cannot be clicked. data() still returns a check state for
    // it, so the box is drawn.
    if (!isCheckable(key))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

bool KeyTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Check marks are the only thing a view can edit here; any other role or column is refused.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != KeyColumns::CheckColumn)
        return false;
    const GpgKey &key = keyAt(index.row());
    if (!isCheckable(key))
        return false;
    // Only Qt::Checked sets the mark; any other state, a partial one included, removes it.
    if (value.toInt() == Qt::Checked)
        mChecked.insert(key.id);
    else
        mChecked.remove(key.id);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant KeyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which numbers them.
    if (orientation != Qt::Horizontal || section < 0 || section >= KeyColumns::ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    // A click on another column's header sorts it ascending first.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return QVariant();
}

bool KeyTableModel::isChecked(const GpgKey &key) const { return key.id == mLockedId || mChecked.contains(key.id); }

bool KeyTableModel::isCheckable(const GpgKey &key) const
{
    // False for the locked key whatever its state, so neither a click nor setChecked() can alter
    // the user's own mark under the lock.
    return key.id != mLockedId && (mRevokedCheckable || !key.revoked);
}

void KeyTableModel::setKeys(const GpgKeyList &keys)
{
    beginResetModel();
    mKeys = keys;
    mCleanNames.clear();
    mCleanEmails.clear();
    const int count = int(mKeys.size());
    for (int i = 0; i < count; ++i) {
        // Read with at(), since operator[] on a non-const list would detach it from the cache it
        // is shared with and copy the keys.
        const GpgKey &key = mKeys.at(i);
        if (displayTextChanges(key.name))
            mCleanNames.insert(i, displayText(key.name));
        if (displayTextChanges(key.email))
            mCleanEmails.insert(i, displayText(key.email));
    }
    mOrder.resize(count);
    // Starts again from the order of the list, so keys that compare equal come out in that order
    // and not as earlier sorts had left them.
    std::iota(mOrder.begin(), mOrder.end(), 0);
    // Goes before sorting because the check column sorts by these marks.
    dropUncheckable();
    sortOrder();
    mKept.assign(count, true);
    applyFilter();
    endResetModel();
}

void KeyTableModel::dropUncheckable()
{
    if (mChecked.isEmpty())
        return;
    QSet<QString> kept;
    // isCheckable() would not do here: it is false for the locked key, and the mark kept under the
    // lock would be lost. Ids that are no longer listed fall away because the new set is built
    // from mKeys.
    for (const GpgKey &key : std::as_const(mKeys))
        if (mChecked.contains(key.id) && (mRevokedCheckable || !key.revoked))
            kept.insert(key.id);
    mChecked = kept;
}

void KeyTableModel::setFilterText(const QString &text)
{
    beginResetModel();
    mFilter = KeyFilter(text);
    // applyFilter() leaves mKept alone when the filter keeps everything. Without this reset,
    // clearing the text "bob" would leave the rows hidden that it had hidden.
    mKept.assign(mKeys.size(), true);
    applyFilter();
    endResetModel();
}

void KeyTableModel::applyFilter()
{
    const int count = int(mKeys.size());
    if (!mFilter.keepsAll())
        for (int i = 0; i < count; ++i) {
            const GpgKey &key = mKeys.at(i);
            // The fields are passed as functions, so a text is fetched only if the match asks for
            // it. Name and e-mail are matched in the form the table shows.
            mKept[i] = mFilter.matchesFields([&] { return shownName(i); }, [&] { return shownEmail(i); },
                                             [&] { return key.id; }, [&] { return key.fpr; },
                                             [&] { return key.otherUserIds; }, [&] { return key.subkeyIds; });
        }
    mShown.clear();
    mShown.reserve(count);
    for (int position : mOrder)
        if (mKept[position])
            mShown.append(position);
}

void KeyTableModel::sortOrder()
{
    const bool ascending = mSortOrder == Qt::AscendingOrder;
    const int count = int(mKeys.size());
    // The keys are indexed by position while mOrder is rearranged. Descending swaps the operands
    // instead of reversing the result, so ties keep their order: with keys 5, 2, 5 and mOrder 0,
    // 1, 2, ascending gives 1, 0, 2 and descending 0, 2, 1.
    auto sortBy = [&](const auto &sortKeys) {
        if (ascending)
            std::stable_sort(mOrder.begin(), mOrder.end(), [&](int a, int b) { return sortKeys[a] < sortKeys[b]; });
        else
            std::stable_sort(mOrder.begin(), mOrder.end(), [&](int a, int b) { return sortKeys[b] < sortKeys[a]; });
    };
    const ColumnEntry &entry = kColumns[mSortColumn];
    if (mSortColumn == KeyColumns::CheckColumn || entry.sortKey) {
        // Each key's value is worked out once before sorting, not at every comparison. For the
        // check column it is 0 or 1, so ascending puts unchecked keys first, and the locked key
        // counts as 1.
        std::vector<qint64> sortKeys(count);
        for (int i = 0; i < count; ++i)
            sortKeys[i] = entry.sortKey ? entry.sortKey(mKeys.at(i)) : qint64(isChecked(mKeys.at(i)));
        sortBy(sortKeys);
    } else {
        // QString compares by character code, so capitals come first: "Zoe" sorts before "adam".
        std::vector<QString> sortKeys(count);  // shared with the keys' texts
        for (int i = 0; i < count; ++i)
            sortKeys[i] = cellText(i, mSortColumn);
        sortBy(sortKeys);
    }
}

void KeyTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= KeyColumns::ColumnCount)
        return;
    // Must come before the persistent indexes are read and mShown changes, so that views can save
    // what they hold by row.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Remembers which key each index stood for while mShown still has the old order. With mShown
    // 2, 0, 1, an index in row 0 stands for position 2; if sorting gives 0, 1, 2, it moves to row
    // 2.
    std::vector<int> positions;
    positions.reserve(before.size());
    for (const QModelIndex &index : before)
        positions.push_back(index.isValid() ? mShown[index.row()] : -1);

    mSortColumn = column;
    mSortOrder = order;
    sortOrder();
    applyFilter();

    std::vector<int> rowOfPosition(mKeys.size(), -1);
    for (int row = 0; row < mShown.size(); ++row)
        rowOfPosition[mShown[row]] = row;
    QModelIndexList after;
    after.reserve(before.size());
    // An invalid index keeps its place as an invalid one, since both lists must match entry by
    // entry. A saved position always has a row again, because keys and filter are the same as
    // before.
    for (int i = 0; i < before.size(); ++i)
        after << (positions[i] < 0 ? QModelIndex() : index(rowOfPosition[positions[i]], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int KeyTableModel::rowOf(const QString &keyId) const
{
    // An empty id means "no key" and must not match a key whose id is empty.
    if (keyId.isEmpty())
        return -1;
    for (int row = 0; row < mShown.size(); ++row)
        if (mKeys[mShown[row]].id == keyId)
            return row;
    return -1;
}

QStringList KeyTableModel::checkedIds(bool privateOnly) const
{
    QStringList ids;
    if (mChecked.isEmpty() && mLockedId.isEmpty())
        return ids;
    // Walks mOrder rather than mShown, which is what includes the keys the filter hides.
    for (int position : mOrder) {
        const GpgKey &key = mKeys[position];
        if (isChecked(key) && (!privateOnly || key.privkey))
            ids << key.id;
    }
    return ids;
}

QStringList KeyTableModel::hiddenCheckedIds() const
{
    QStringList ids;
    if (mChecked.isEmpty())
        return ids;
    for (int position : mOrder) {
        const GpgKey &key = mKeys[position];
        // The lock is excluded by name because mChecked may also hold the user's own mark for that
        // key.
        if (!mKept[position] && mChecked.contains(key.id) && key.id != mLockedId)
            ids << key.id;
    }
    return ids;
}

void KeyTableModel::setChecked(const QStringList &keyIds)
{
    if (keyIds.isEmpty())
        return;
    const QSet<QString> wanted(keyIds.begin(), keyIds.end());
    // Going through the listed keys, not the wanted ids, keeps unknown ids out of mChecked.
    for (const GpgKey &key : std::as_const(mKeys))
        if (isCheckable(key) && wanted.contains(key.id))
            mChecked.insert(key.id);
    checksChanged();
}

void KeyTableModel::setUnchecked(const QStringList &keyIds)
{
    // An id without a mark is passed over. The locked key goes on counting as checked, since
    // isChecked() looks at the lock first.
    for (const QString &id : keyIds)
        mChecked.remove(id);
    checksChanged();
}

void KeyTableModel::toggleChecked(int row)
{
    // Also takes a row of -1, as rowOf() returns for a key that is not shown. A key that cannot be
    // checked is refused by setData().
    if (row < 0 || row >= mShown.size())
        return;
    const QModelIndex check = index(row, KeyColumns::CheckColumn);
    setData(check, isChecked(keyAt(row)) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void KeyTableModel::setLockedChecked(const QString &keyId)
{
    if (keyId == mLockedId)
        return;
    // Only the lock moves and mChecked stays untouched, which is how the key locked before gets
    // its own mark back.
    mLockedId = keyId;
    checksChanged();
}

void KeyTableModel::setRevokedCheckable(bool checkable)
{
    if (mRevokedCheckable == checkable)
        return;
    mRevokedCheckable = checkable;
    // Takes effect when checking is switched off: marks on revoked keys go, and switching it on
    // again does not bring them back.
    dropUncheckable();
    checksChanged();
}

void KeyTableModel::checksChanged()
{
    // With no rows the last index would be row -1, which is invalid. The whole column is announced
    // since a change may touch scattered rows, and the tool tips go with it because they depend on
    // the lock and on what can be checked.
    if (!mShown.isEmpty())
        emit dataChanged(index(0, KeyColumns::CheckColumn), index(int(mShown.size()) - 1, KeyColumns::CheckColumn),
                         {Qt::CheckStateRole, Qt::ToolTipRole});
}
