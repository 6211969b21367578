#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "base/SettingsKeys.h"
#include "keys/table/KeyColumns.h"
#include "keys/table/RecipientGroups.h"
#include "records/GpgKey.h"

class QAction;
class QContextMenuEvent;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class KeyTableModel;

namespace Crypto {
class GpgContext;
}

// The key table used everywhere keys are shown and picked: one row per key of the keyring with
// a check box, a mark for keys with a secret part, name, e-mail, the 16-digit key id, the
// validity of the first user id, the expiry date and the owner trust. Own keys (with a secret
// part) are bold, expired and revoked ones struck out. Column 4 (the key id, shown or hidden)
// and the hidden column 5 (fingerprint) name each row; every query gives ids in display order.
// Keys or key files dropped on the table are imported. While the context's first listing runs,
// the table is replaced by "Loading keys...".
//
// Above the table a filter line keeps the rows whose name, e-mail, key id or fingerprint hold
// the typed text, or one of the key's other user ids or subkeys does (KeyFilter); hidden rows
// keep their check marks and still count as checked, but never as selected; rows that stay
// shown keep their selection. Escape in the filter line clears it (and only when it holds
// text, so that Escape still closes a dialog); Down and Return move to the table.
// findAction() (Ctrl+F) focuses the filter line, showing the dock the list sits in.
//
// The table takes the keyboard focus when clicked, so keys pressed there never reach a window's
// editor: the arrows move the current row, Space toggles its check box, Enter and a double click
// open the key's details, Delete emits deleteKeyPressed(). Tab goes from the filter line to the
// table and on to the focus neighbour, Shift+Tab back. Clicking a header sorts by that column
// (the check column by check mark). The key id, validity, expiry and owner trust columns can be
// hidden through the header's context menu; setColumnsSetting() names where the choice is
// remembered.
//
// The rows are a KeyTableModel over the context's key cache in a QTableView: cells are made
// when painted, so that a table of 20,000 keys costs under 3 MB beside the cache (a table of
// cells took some 38 MB), fills within a few tens of milliseconds and filters at each typed
// letter without a pause (bench_keyfilter). A refresh drops the selection; check marks belong
// to key ids and stay (KeyTableModel).
// The columns are KeyColumns' (KeyList::NameColumn and so on).
class KeyList : public QWidget, public KeyColumns
{
    Q_OBJECT

public:
    explicit KeyList(Crypto::GpgContext *ctx, QWidget *parent = nullptr);

    // Each query returns a new list of key ids, in display order. Checked rows count whether
    // the filter shows them or not; selected ones only while shown.
    QStringList getChecked() const;
    QStringList getPrivateChecked() const;
    QStringList getSelected() const;
    // The checked rows that the filter hides (the locked row aside): what an encryption for
    // the checked keys would add without the user seeing it.
    QStringList getHiddenChecked() const;
    // Checks the rows whose id is in the list (exact comparison); never unchecks a row.
    void setChecked(const QStringList &keyIds);
    void setChecked(const QStringList *keyIds);
    // Shows the row of this key checked, with a greyed check box the user cannot change (the
    // own key every encryption adds); the queries count it as checked. Empty: no row is locked.
    // The row locked before gets back the check the user had given it, and the lock stays on
    // the key across refreshes.
    void setLockedChecked(const QString &keyId);
    QString lockedChecked() const;
    bool containsPrivateKeys() const;
    // Whether a revoked key's row can be checked. Not by default: where keys are picked for
    // encryption a revoked key is refused, and a check mark it had is dropped. The key manager
    // allows it, for exports and deletion.
    void setRevokedCheckable(bool checkable);
    void setColumnWidth(int column, int width);
    void addMenuAction(QAction *action);
    // Imports the bytes as key material and shows the import report.
    void importKeys(QByteArray inBuffer);
    // The question "Import Keys" before keys dropped anywhere on the program are imported,
    // saying what was dropped (`dropped`, plain text); asked only while "Import dropped keys
    // without confirmation" is off, and its box "Always import without bothering." turns that
    // on. False when the user cancels.
    static bool confirmImport(QWidget *parent, const QString &dropped);

    // The filter line's text; setting it filters at once.
    QString filterText() const;
    void setFilterText(const QString &text);
    // Ctrl+F: shows the list (and a dock it sits in) and puts the focus into its filter line.
    // Works while the list is visible; a window that shows the list in a dock adds the action
    // to itself too, so that it brings back a closed dock.
    QAction *findAction() const { return mFindAction; }
    // F5, "Refresh": lists the keyring afresh for every table (GpgContext::relistKeyring), for a
    // change made outside the program. Works while the list is visible; a window adds it to
    // its menu or to itself as it does the find action.
    QAction *refreshAction() const { return mRefreshAction; }
    // Where the columns the user hides are remembered; applies what is stored there now.
    // Without it hidden columns last as long as the list.
    void setColumnsSetting(const Settings::Key<QStringList> &setting);
    // The widget that Tab goes to from the table and Shift+Tab from the filter line (the main
    // window gives the text of its current page); without one, or when it gives none, the
    // window's focus chain decides.
    void setFocusNeighbour(std::function<QWidget *()> neighbour) { mFocusNeighbour = std::move(neighbour); }
    // Opens the details dialog of the key with this id (nothing for an unknown id); a private
    // key exported from it is told by privateKeyExported().
    void showKeyDetails(const QString &id);

    // Shows the recipient groups (RecipientGroups) as rows above the keys, each with a check
    // box, its name and its members, saying which members are missing, expired or revoked.
    // Checking a group checks every usable member's row, unchecking it unchecks them; the
    // group's box shows checked while all of them are, partly while some are. The filter
    // keeps the groups whose name, or a member's name or address, holds its text. Off unless
    // set: where keys are picked for encryption, and in the key manager.
    void setGroupsShown(bool shown);
    // The groups every usable member of which is checked (shown or hidden by the filter),
    // with their members as the keyring has them now; none while groups are not shown.
    QList<RecipientGroups::State> checkedGroups() const;
    // The name of the current group row; empty when there is none.
    QString currentGroup() const;
    // Makes the row of this group current.
    void setCurrentGroup(const QString &name);
    // Appends the action to the group rows' pop-up menu.
    void addGroupMenuAction(QAction *action);

signals:
    // Delete was pressed in the table.
    void deleteKeyPressed();
    // A group row was double-clicked.
    void groupActivated(const QString &name);
    // The details dialog opened from this table wrote the private key of KEYID to PATH.
    void privateKeyExported(const QString &keyId, const QString &path);

public slots:
    void refresh();
    // Shows these keys in place of the context's key cache, keeping the check marks of the ids
    // that stay (refresh() shows the cache through it).
    void showKeys(const GpgKeyList &keys);

signals:
    // The selected rows changed (also when a refresh drops the selection).
    void selectionChanged();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Selects the rows of these ids that are shown.
    void selectIds(const QStringList &keyIds);
    // The id of the current row; empty without one.
    QString currentId() const;
    // Hides the rows the filter line's text does not keep.
    void applyFilter();
    void focusFilter();
    void showHeaderMenu(const QPoint &pos);
    void setColumnShown(int column, bool shown);
    bool tableKeyPressed(int key);
    // Tab from the table or Shift+Tab from the filter line; false when the focus chain decides.
    bool focusNeighbour();
    // Fills the group rows from the stored groups, the keys and the filter.
    void showGroups();
    // Gives each group row's box the state of its members' check marks.
    void showGroupChecks();
    void groupCheckChanged(QTableWidgetItem *item);

    Crypto::GpgContext *mCtx;
    QLineEdit *mFilter;
    KeyTableModel *mModel;
    QTableView *mKeyList;
    QLabel *mLoadingLabel;
    QMenu *popupMenu;
    QAction *mFindAction;
    QAction *mRefreshAction;
    const Settings::Key<QStringList> *mColumnsSetting = nullptr;
    QTableWidget *mGroupTable = nullptr;  // while groups are shown
    QMenu *mGroupMenu = nullptr;
    QList<RecipientGroups::State> mGroupRows;  // the groups of the rows, in their order
    bool mFillingGroups = false;
    std::function<QWidget *()> mFocusNeighbour;
};
