/*
 * Shows the keyring as a table of keys with a filter line and, on request, a table of recipient
 * groups, and turns key presses, menus and drops into actions on them. The context's keyDBChanged
 * leads to refresh(), which fills the model; check marks and filter live in that model, whose rows
 * are the ones shown. Its reset and data change signals redraw the groups, whose marks are worked
 * out from those of the keys. As a reset empties the selection, applyFilter() saves it before and
 * restores it after. mFillingGroups tells the group table's own writes from the user's clicks.
 */
#include "keys/table/KeyList.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSettings>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/care/KeyCareDialogs.h"
#include "keys/transfer/KeyFileWriter.h"
#include "keys/table/KeyFilter.h"
#include "keys/transfer/KeyImportDetailDialog.h"
#include "keys/table/KeyTableModel.h"
#include "keys/care/OwnKeyQuestion.h"

KeyList::KeyList(Crypto::GpgContext *ctx, QWidget *parent) : QWidget(parent), mCtx(ctx)
{
    mFilter = new QLineEdit(this);
    mFilter->setObjectName("keyFilter");
    mFilter->setPlaceholderText(tr("Find keys by name, e-mail, key id or fingerprint"));
    mFilter->setClearButtonEnabled(true);
    mFilter->installEventFilter(this);
    connect(mFilter, &QLineEdit::textChanged, this, &KeyList::applyFilter);

    mModel = new KeyTableModel(this);
    mKeyList = new QTableView(this);
    // setModel() gives the view its columns and a new selection model, so the widths, the hidden
    // columns and the selectionChanged connection below must come after it.
    mKeyList->setModel(mModel);
    mKeyList->verticalHeader()->hide();
    // Rows of one height: the view places 20,000 of them without measuring each.
    mKeyList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mKeyList->setShowGrid(false);
    // The check box and secret-key columns are narrower than the style's default minimum.
    mKeyList->horizontalHeader()->setMinimumSectionSize(20);
    for (int column = 0; column < ColumnCount; ++column) {
        const KeyTableModel::Layout layout = KeyTableModel::layout(column);
        // FitsKeyId asks for a width measured in the view's own font: sixteen capital D, as many
        // as a long key id has digits, and 16 pixels of room. Any other width that is not above
        // zero leaves the header's default.
        if (layout.width == KeyTableModel::FitsKeyId)
            mKeyList->setColumnWidth(column,
                                     mKeyList->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDDDDDDDDDDDD")) + 16);
        else if (layout.width > 0)
            mKeyList->setColumnWidth(column, layout.width);
        if (layout.hidden)
            mKeyList->setColumnHidden(column, true);
    }
    // Sorted by name until the user clicks another header.
    mKeyList->horizontalHeader()->setSortIndicator(NameColumn, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the column of the sort indicator, so the indicator is
    // set before it.
    mKeyList->setSortingEnabled(true);
    mKeyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mKeyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table takes the focus when clicked, so that keys pressed there act on the table and
    // never reach the text of an editor beside it; Tab leaves it (eventFilter).
    mKeyList->setFocusPolicy(Qt::StrongFocus);
    mKeyList->setTabKeyNavigation(false);
    mKeyList->setAlternatingRowColors(true);
    // A name or address wider than its column ends in "...", on its one line; the tool tip
    // shows it whole.
    mKeyList->setWordWrap(false);
    mKeyList->setTextElideMode(Qt::ElideRight);
    mKeyList->horizontalHeader()->setStretchLastSection(true);
    mKeyList->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mKeyList->horizontalHeader(), &QWidget::customContextMenuRequested, this, &KeyList::showHeaderMenu);
    connect(mKeyList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &KeyList::selectionChanged);
    mKeyList->installEventFilter(this);
    connect(mKeyList, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // A quick second click on a check box only toggles it.
        if (index.isValid() && index.column() != CheckColumn)
            showKeyDetails(mModel->keyAt(index.row()).id);
    });
    setTabOrder(mFilter, mKeyList);

    // Shown instead of the table until the first listing of the keyring has delivered.
    mLoadingLabel = new QLabel(tr("Loading keys..."), this);
    mLoadingLabel->setAlignment(Qt::AlignCenter);
    mLoadingLabel->setObjectName(QStringLiteral("loadingKeys"));

    auto *layout = new QVBoxLayout;
    layout->addWidget(mFilter);
    layout->addWidget(mLoadingLabel);
    layout->addWidget(mKeyList);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    setLayout(layout);

    popupMenu = new QMenu(this);

    mFindAction = new QAction(tr("&Find Key"), this);
    mFindAction->setObjectName("findKeyAction");
    mFindAction->setShortcut(QKeySequence::Find);
    mFindAction->setShortcutContext(Qt::WindowShortcut);
    connect(mFindAction, &QAction::triggered, this, &KeyList::focusFilter);
    addAction(mFindAction);

    // F5 lists the keyring again, for keys changed outside the program that its watch of the
    // keyring has not seen yet.
    mRefreshAction = new QAction(tr("Refresh"), this);
    mRefreshAction->setObjectName("refreshKeysAction");
    mRefreshAction->setToolTip(tr("Read the keyring again, with the changes made outside sealpad"));
    mRefreshAction->setShortcut(QKeySequence(Qt::Key_F5));
    mRefreshAction->setShortcutContext(Qt::WindowShortcut);
    connect(mRefreshAction, &QAction::triggered, mCtx, &Crypto::GpgContext::relistKeyring);
    addAction(mRefreshAction);

    connect(mCtx, &Crypto::GpgContext::keyDBChanged, this, &KeyList::refresh);
    setAcceptDrops(true);
    // keyDBChanged tells of later changes only, so what the context holds already is shown here;
    // while it is still loading, this call puts up the label instead of the table.
    refresh();
}

void KeyList::refresh() { showKeys(mCtx->keys()); }

// The label and the table take turns, by whether the context is still loading. selectionChanged is
// emitted by hand: a model reset empties the selection without a signal from the selection model,
// and listeners would go on with keys that are no longer selected.
void KeyList::showKeys(const GpgKeyList &keys)
{
    mLoadingLabel->setVisible(mCtx->loadingKeys());
    mKeyList->setVisible(!mCtx->loadingKeys());
    mModel->setKeys(keys);
    emit selectionChanged();
}

void KeyList::setLockedChecked(const QString &keyId) { mModel->setLockedChecked(keyId); }

QString KeyList::lockedChecked() const { return mModel->lockedChecked(); }

QStringList KeyList::getChecked() const { return mModel->checkedIds(); }

QStringList KeyList::getPrivateChecked() const { return mModel->checkedIds(true); }

QStringList KeyList::getHiddenChecked() const { return mModel->hiddenCheckedIds(); }

// The model's rows are the shown ones: a row the filter hides is not what the user sees
// selected, and commands on the selection leave it.
QStringList KeyList::getSelected() const
{
    // One flag a row, filled from the ranges and then read from the top: the ids come out in the
    // order shown, and a row that lies in two ranges is given once.
    const int rows = mModel->rowCount();
    std::vector<bool> selected(rows, false);
    const QItemSelection selection = mKeyList->selectionModel()->selection();
    // Rows are selected whole, so a range that spans the check column stands for its rows, and
    // further ranges over the same rows add nothing.
    for (const QItemSelectionRange &range : selection)
        if (range.left() <= CheckColumn && range.right() >= CheckColumn)
            for (int row = range.top(); row <= range.bottom() && row < rows; ++row)
                selected[row] = true;
    QStringList ids;
    for (int row = 0; row < rows; ++row)
        if (selected[row])
            ids << mModel->keyAt(row).id;
    return ids;
}

// Adds rows to the selection and deselects none. Neighbouring rows are joined to one range: with
// rows 2, 3, 4 and 7 wanted, the selection gets 2 to 4 and 7 to 7, so that selecting a whole table
// costs one range and not one for each row. Ids without a row, such as those the filter hides, are
// passed over.
void KeyList::selectIds(const QStringList &keyIds)
{
    if (keyIds.isEmpty())
        return;
    const QSet<QString> wanted(keyIds.begin(), keyIds.end());
    QItemSelection selection;
    const int rows = mModel->rowCount(), last = ColumnCount - 1;
    for (int row = 0; row < rows; ++row) {
        if (!wanted.contains(mModel->keyAt(row).id))
            continue;
        int end = row;
        while (end + 1 < rows && wanted.contains(mModel->keyAt(end + 1).id))
            ++end;
        selection.select(mModel->index(row, 0), mModel->index(end, last));
        // Goes on behind the run: after rows 2 to 4 the loop's own step leads to row 5.
        row = end;
    }
    mKeyList->selectionModel()->select(selection, QItemSelectionModel::Select);
}

QString KeyList::currentId() const
{
    const QModelIndex current = mKeyList->currentIndex();
    return current.isValid() ? mModel->keyAt(current.row()).id : QString();
}

void KeyList::setChecked(const QStringList &keyIds) { mModel->setChecked(keyIds); }

// A null pointer leaves the check marks as they are; an empty list is still handed to the model.
void KeyList::setChecked(const QStringList *keyIds)
{
    if (keyIds)
        setChecked(*keyIds);
}

bool KeyList::containsPrivateKeys() const
{
    const GpgKeyList &keys = mModel->keys();
    return std::any_of(keys.begin(), keys.end(), [](const GpgKey &key) { return key.privkey; });
}

void KeyList::setRevokedCheckable(bool checkable) { mModel->setRevokedCheckable(checkable); }

QString KeyList::filterText() const { return mFilter->text(); }

void KeyList::setFilterText(const QString &text) { mFilter->setText(text); }

// The model keeps the rows the filter keeps (one reset, bench_keyfilter); the rows that stay
// keep their selection and the current row stays where it was.
void KeyList::applyFilter()
{
    // Selection and current row are remembered as ids, because the reset in setFilterText() makes
    // indexes invalid and the same key may then stand in another row.
    const QStringList selected = getSelected();
    const QString current = currentId();
    mModel->setFilterText(mFilter->text());
    selectIds(selected);
    // NoUpdate moves the current row without a change to the selection; the view's own
    // setCurrentIndex() would select the row too. When the filter hides the key that was current,
    // no row is made current here.
    const int row = mModel->rowOf(current);
    if (row >= 0)
        mKeyList->selectionModel()->setCurrentIndex(mModel->index(row, NameColumn), QItemSelectionModel::NoUpdate);
    // Rows the filter has hidden left the selection in the reset, which sends no signal for it, so
    // listeners are told here. With nothing selected before, nothing can have been lost.
    if (!selected.isEmpty())
        emit selectionChanged();
}

void KeyList::focusFilter()
{
    // A list that sits directly in a dock may be closed or lie behind another tab; the dock is
    // brought to the front first, as a hidden filter line could not be typed into.
    if (auto *dock = qobject_cast<QDockWidget *>(parentWidget())) {
        dock->show();
        dock->raise();
    }
    mFilter->setFocus(Qt::ShortcutFocusReason);
    mFilter->selectAll();
}

void KeyList::setColumnsSetting(const Settings::Key<QStringList> &setting)
{
    // Only the address is kept, so the setting must live as long as this widget. It lists the
    // hidden columns by their layout names: for a named column it replaces what the constructor
    // took from the layout, while a column without a name keeps its state.
    mColumnsSetting = &setting;
    const QStringList hidden = setting.read(QSettings());
    for (int column = 0; column < ColumnCount; ++column)
        if (const char *name = KeyTableModel::layout(column).name)
            mKeyList->setColumnHidden(column, hidden.contains(QLatin1String(name)));
}

void KeyList::setColumnShown(int column, bool shown)
{
    mKeyList->setColumnHidden(column, !shown);
    // Without a setting the change holds for this table alone and is not stored.
    if (!mColumnsSetting)
        return;
    // The list is made anew from the view, so it holds every named column hidden now, not just the
    // one that has changed.
    QStringList hidden;
    for (int column = 0; column < ColumnCount; ++column)
        if (const char *name = KeyTableModel::layout(column).name; name && mKeyList->isColumnHidden(column))
            hidden << QLatin1String(name);
    QSettings settings;
    mColumnsSetting->write(settings, hidden);
}

void KeyList::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName("columnMenu");
    for (int column = 0; column < ColumnCount; ++column) {
        // A column without a layout name is not offered, since the setting could not hold its
        // state.
        if (!KeyTableModel::layout(column).name)
            continue;
        QAction *shown = menu.addAction(KeyTableModel::headerText(column));
        shown->setCheckable(true);
        // The mark is set before toggled is connected; the other way round, building the menu
        // would already run setColumnShown() and write the setting.
        shown->setChecked(!mKeyList->isColumnHidden(column));
        connect(shown, &QAction::toggled, this, [this, column](bool on) { setColumnShown(column, on); });
    }
    menu.exec(mKeyList->horizontalHeader()->mapToGlobal(pos));
}

void KeyList::showKeyDetails(const QString &id)
{
    const GpgKeyDetails key = mCtx->getKeyDetails(id);
    if (key.isNull())
        return;
    KeyDetailsDialog dialog(mCtx, key, this);
    dialog.exec();
    if (!dialog.exportedPrivateKeyFile().isEmpty())
        emit privateKeyExported(id, dialog.exportedPrivateKeyFile());
}

// Returns true for the table's own keys even when no row is current: the press is then used up and
// does not reach the view, where Space, for one, would act on the selection.
bool KeyList::tableKeyPressed(int key)
{
    const QModelIndex current = mKeyList->currentIndex();
    switch (key) {
    case Qt::Key_Space:
        if (current.isValid())
            mModel->toggleChecked(current.row());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            showKeyDetails(mModel->keyAt(current.row()).id);
        return true;
    case Qt::Key_Delete:
        // The press is only announced; which keys are meant and what happens to them is up to the
        // receiver.
        emit deleteKeyPressed();
        return true;
    default:
        return false;
    }
}

// False when no neighbour function is set, or when it gives no widget or a hidden one.
// eventFilter() returns this value, so Tab then takes its usual way through the window.
bool KeyList::focusNeighbour()
{
    QWidget *next = mFocusNeighbour ? mFocusNeighbour() : nullptr;
    if (!next || !next->isVisible())
        return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

// Returning true ends an event here, false lets it go on to the child. A press may come twice:
// first as ShortcutOverride, where accepting it keeps the key from the window's shortcuts, then as
// KeyPress, where the work is done. Acting on the first as well would do things twice.
bool KeyList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    // Enter on the number pad carries KeypadModifier; it is masked out so that this Enter counts
    // as plain like Return.
    const bool plain = (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;

    // Tab in the table and Shift+Tab in the filter line are the two ways out of this widget.
    // Key_Backtab already is the shifted Tab and comes with the Shift modifier, so its modifiers
    // are not tested.
    if (event->type() == QEvent::KeyPress
        && ((watched == mKeyList && key == Qt::Key_Tab && keyEvent->modifiers() == Qt::NoModifier)
            || (watched == mFilter && key == Qt::Key_Backtab)))
        return focusNeighbour();

    if (watched == mFilter) {
        // Escape clears a filter; with none it is left to the window (a dialog closes).
        const bool clears = key == Qt::Key_Escape && !mFilter->text().isEmpty();
        // Down, Return and Enter go on to the table; Return would press a dialog's default button.
        const bool toTable = plain && (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter);
        if (event->type() == QEvent::ShortcutOverride) {
            if (clears)
                event->accept();
            return false;
        }
        if (clears) {
            mFilter->clear();
            return true;
        }
        if (toTable) {
            mKeyList->setFocus(Qt::OtherFocusReason);
            // A current row is kept. Without one the first row is made current, so that Space and
            // Return have a key to act on at once.
            if (!mKeyList->currentIndex().isValid() && mModel->rowCount() > 0)
                mKeyList->setCurrentIndex(mModel->index(0, NameColumn));
            return true;
        }
        return false;
    }

    if (watched == mKeyList && plain
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete)) {
        // The table's keys win over any shortcut of its window.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        return tableKeyPressed(key);
    }
    return QWidget::eventFilter(watched, event);
}

void KeyList::setGroupsShown(bool shown)
{
    // The group table is built once, at the first call with true; building it again would connect
    // the signals below a second time. Until then mGroupTable is null, which the other group
    // methods test for.
    if (!shown || mGroupTable)
        return;
    mGroupTable = new QTableWidget(0, 2, this);
    mGroupTable->setObjectName("groupTable");
    mGroupTable->horizontalHeader()->hide();
    mGroupTable->verticalHeader()->hide();
    mGroupTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mGroupTable->horizontalHeader()->setStretchLastSection(true);
    mGroupTable->setShowGrid(false);
    mGroupTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mGroupTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mGroupTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mGroupTable->setWordWrap(false);
    mGroupTable->setTextElideMode(Qt::ElideRight);
    mGroupTable->setContextMenuPolicy(Qt::CustomContextMenu);
    mGroupMenu = new QMenu(this);
    connect(mGroupTable, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position a scroll area reports counts from its viewport and not from its outer edge,
        // so it is mapped from there.
        if (!mGroupMenu->isEmpty())
            mGroupMenu->exec(mGroupTable->viewport()->mapToGlobal(pos));
    });
    connect(mGroupTable, &QTableWidget::itemChanged, this, &KeyList::groupCheckChanged);
    connect(mGroupTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < mGroupRows.size())
            emit groupActivated(mGroupRows.at(row).group.name);
    });
    // Index 1 is the place right below the filter line. The cast holds because the constructor
    // sets a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, mGroupTable);
    setTabOrder(mFilter, mGroupTable);
    setTabOrder(mGroupTable, mKeyList);

    // A new listing of the keyring and a new filter reset the key model; check marks change
    // its check column.
    connect(mModel, &QAbstractItemModel::modelReset, this, &KeyList::showGroups);
    connect(mModel, &QAbstractItemModel::dataChanged, this, &KeyList::showGroupChecks);
    connect(RecipientGroups::instance(), &RecipientGroups::changed, this, &KeyList::showGroups);
    showGroups();
}

// Makes the group rows anew: first the states in mGroupRows, then one table row for each in the
// same order, so that a row number of the table is an index into mGroupRows, which the click and
// check handlers rely on. The selected group is remembered by name, as its row may move.
void KeyList::showGroups()
{
    if (!mGroupTable)
        return;
    const QString current = currentGroup();
    const Settings::RecipientGroupList groups = RecipientGroups::groups();
    // This runs at each letter typed in the filter: only the members' keys are looked up.
    const RecipientGroups::KeysByFpr keys = RecipientGroups::byFingerprint(mModel->keys(), groups);
    const QString filter = mFilter->text().trimmed();
    mGroupRows.clear();
    for (const Settings::RecipientGroup &group : groups) {
        const RecipientGroups::State state = RecipientGroups::state(group, keys);
        // The trimmed filter text is looked for as a whole here, not word by word as for keys:
        // "ali" keeps a group with a member named Alice, but "alice org" only one where these
        // words stand side by side as typed.
        bool kept = filter.isEmpty() || group.name.contains(filter, Qt::CaseInsensitive);
        for (const RecipientGroups::Member &member : state.members)
            kept = kept || member.key.name.contains(filter, Qt::CaseInsensitive)
                   || member.key.email.contains(filter, Qt::CaseInsensitive);
        if (kept)
            mGroupRows << state;
    }

    // Putting an item into the table emits itemChanged just as a click on its box does. With the
    // flag up, groupCheckChanged() ignores it; otherwise the unchecked boxes made here would take
    // the marks off the members' keys.
    mFillingGroups = true;
    mGroupTable->clearContents();
    mGroupTable->setRowCount(int(mGroupRows.size()));
    QFont bold = mGroupTable->font();
    bold.setBold(true);
    for (int row = 0; row < mGroupRows.size(); ++row) {
        const RecipientGroups::State &state = mGroupRows.at(row);
        auto *name = new QTableWidgetItem(displayText(state.group.name));
        name->setFont(bold);
        // A group without a usable member has nothing to check.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                       | (state.usableIds().isEmpty() ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        name->setCheckState(Qt::Unchecked);
        const QString toolTip = RecipientGroups::rowToolTip(state);
        name->setToolTip(toolTip);
        auto *members = new QTableWidgetItem(RecipientGroups::rowText(state));
        members->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        members->setToolTip(toolTip);
        if (!state.leftOut().isEmpty())
            members->setForeground(QColor(0x9c, 0x1c, 0x1c));
        mGroupTable->setItem(row, 0, name);
        mGroupTable->setItem(row, 1, members);
    }
    mGroupTable->resizeColumnToContents(0);
    mFillingGroups = false;
    // The boxes were all made unchecked; their real state is read from the keys only now that the
    // rows are complete.
    showGroupChecks();
    setCurrentGroup(current);

    // As high as its rows, up to a few; more scroll.
    const int shownRows = std::min<int>(int(mGroupRows.size()), 4);
    // With six groups and rows of 30 pixels the height is 4 * 30 plus the frame above and below,
    // and the last two are reached by scrolling. Without any group the table is hidden.
    mGroupTable->setFixedHeight(shownRows * mGroupTable->verticalHeader()->defaultSectionSize()
                                + 2 * mGroupTable->frameWidth());
    mGroupTable->setVisible(!mGroupRows.isEmpty());
}

// Works out each group's box from the marks of its usable members: of three, none checked gives
// Unchecked, one or two give PartiallyChecked and all three Checked. A group without a usable
// member stays Unchecked.
void KeyList::showGroupChecks()
{
    if (!mGroupTable)
        return;
    const QStringList checkedIds = getChecked();
    const QSet<QString> checked(checkedIds.begin(), checkedIds.end());
    mFillingGroups = true;
    for (int row = 0; row < mGroupRows.size(); ++row) {
        // The locked own key is checked whatever the user does: a group of it and others shows
        // what the user checked of the others.
        QStringList usable = mGroupRows.at(row).usableIds();
        // With the locked key and two others in a group, only the two are counted, so the box is
        // Unchecked and not partial as long as neither is marked. A group whose one usable member
        // is the locked key keeps it, as nothing would be left to count.
        if (usable.size() > 1)
            usable.removeAll(mModel->lockedChecked());
        const auto marked =
            std::count_if(usable.begin(), usable.end(), [&](const QString &id) { return checked.contains(id); });
        const Qt::CheckState state = usable.isEmpty() || marked == 0 ? Qt::Unchecked
                                     : marked == usable.size()       ? Qt::Checked
                                                                     : Qt::PartiallyChecked;
        // Only a box whose state differs is written, which saves needless item changes each time a
        // key is checked.
        if (QTableWidgetItem *item = mGroupTable->item(row, 0); item && item->checkState() != state)
            item->setCheckState(state);
    }
    mFillingGroups = false;
}

// A click on a group's box is carried over to the keys of its usable members; the group itself
// stores no mark. A partly checked box becomes Checked when clicked, so the first click adds the
// missing members and the next takes them all off.
void KeyList::groupCheckChanged(QTableWidgetItem *item)
{
    if (mFillingGroups || item->column() != 0 || item->row() >= mGroupRows.size())
        return;
    const QStringList usable = mGroupRows.at(item->row()).usableIds();
    if (item->checkState() == Qt::Checked)
        mModel->setChecked(usable);
    else
        mModel->setUnchecked(usable);
    // The boxes are read back from the keys instead of relying on the click: where the model
    // leaves a mark as it was, such as the locked key's, no data change need follow that would set
    // the box right.
    showGroupChecks();
}

// Goes by the stored groups and not by mGroupRows, so a group whose row the filter hides is looked
// at too. Gives an empty list as long as the group table is not built.
QList<RecipientGroups::State> KeyList::checkedGroups() const
{
    QList<RecipientGroups::State> groups;
    const Settings::RecipientGroupList stored = RecipientGroups::groups();
    if (!mGroupTable || stored.isEmpty())
        return groups;
    const QStringList checkedIds = getChecked();
    const QSet<QString> checked(checkedIds.begin(), checkedIds.end());
    const RecipientGroups::KeysByFpr keys = RecipientGroups::byFingerprint(mModel->keys(), stored);
    for (const Settings::RecipientGroup &group : stored) {
        const RecipientGroups::State state = RecipientGroups::state(group, keys);
        const QStringList usable = state.usableIds();
        // all_of is true for an empty list, so a group without a usable member has to be ruled out
        // first or it would count as checked.
        if (!usable.isEmpty()
            && std::all_of(usable.begin(), usable.end(), [&](const QString &id) { return checked.contains(id); }))
            groups << state;
    }
    return groups;
}

QString KeyList::currentGroup() const
{
    if (!mGroupTable)
        return QString();
    // A current row alone is not enough: clearSelection() in setCurrentGroup() leaves the current
    // row in place, and without the selection test a group that is no longer highlighted would
    // still be given.
    const int row = mGroupTable->currentRow();
    return row >= 0 && row < mGroupRows.size() && mGroupTable->selectionModel()->isRowSelected(row)
               ? mGroupRows.at(row).group.name
               : QString();
}

// An empty name, or one that no shown row has, clears the selection. A group the filter hides
// therefore loses its selection and does not get it back when the filter is cleared.
void KeyList::setCurrentGroup(const QString &name)
{
    if (!mGroupTable)
        return;
    for (int row = 0; row < mGroupRows.size() && !name.isEmpty(); ++row)
        if (mGroupRows.at(row).group.name == name) {
            mGroupTable->selectRow(row);
            return;
        }
    mGroupTable->clearSelection();
}

// The group menu is made in setGroupsShown(true); an action added before that is dropped, so the
// groups must be shown first.
void KeyList::addGroupMenuAction(QAction *action)
{
    if (mGroupMenu)
        mGroupMenu->addAction(action);
}

void KeyList::setColumnWidth(int column, int width) { mKeyList->setColumnWidth(column, width); }


// The menu does not take ownership: the action must be kept alive by its owner for as long as the
// menu is to offer it.
void KeyList::addMenuAction(QAction *action) { popupMenu->addAction(action); }

// A right click in the key table comes up to this widget, as the table does not handle it; the
// filter line, the column header and the group table answer with menus of their own.
void KeyList::contextMenuEvent(QContextMenuEvent *event) { popupMenu->exec(event->globalPos()); }

// Any drag is let in without a look at its content; dropEvent() sorts out what it holds, after the
// user has agreed.
void KeyList::dragEnterEvent(QDragEnterEvent *event) { event->acceptProposedAction(); }

bool KeyList::confirmImport(QWidget *parent, const QString &dropped)
{
    QSettings settings;
    if (!Settings::confirmImportKeys.read(settings))
        return true;

    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Import Keys"));
    auto *label = new QLabel(dropped + "\n", &dialog);
    // Plain text keeps the label from taking tags in the given text for markup.
    label->setTextFormat(Qt::PlainText);
    auto *checkBox = new QCheckBox(tr("Always import without bothering."), &dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(checkBox);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so a ticked box has no effect when the dialog is cancelled. The
    // setting says whether to ask, the box whether to stop asking, hence the negation.
    Settings::confirmImportKeys.write(settings, !checkBox->isChecked());
    return true;
}

void KeyList::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!confirmImport(this, tr("You've dropped something on the key list.\nsealpad will now try to import the keys in it.")))
        return;
    event->acceptProposedAction();

    // URLs are tried before text, because a drag of files often carries their paths as text too,
    // and those would then be read as key data.
    if (mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        for (const QUrl &url : urls) {
            // A file that cannot be read is told as such, not as a file without keys.
            const QString fileName = url.isLocalFile() ? url.toLocalFile() : url.toString();
            QByteArray content;
            // Each file is imported and reported by itself, so three files bring up to three
            // reports in turn; one that cannot be read is skipped and the others still follow.
            if (readKeyFile(fileName, &content, this))
                importKeys(content);
        }
    } else {
        importKeys(mime->text().toUtf8());
    }
}

// The buffer comes by value and is moved on, so the key data is not copied again here. exec()
// returns when the report is closed, so the question about own keys, which works from the same
// result, never covers it.
void KeyList::importKeys(QByteArray inBuffer)
{
    GpgImportInformation result = mCtx->importKey(std::move(inBuffer));
    KeyImportDetailDialog report(mCtx, result, this);
    report.exec();
    OwnKeyQuestion::ask(mCtx, result, this);
}
