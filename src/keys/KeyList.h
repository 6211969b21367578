#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QContextMenuEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QTableWidget;

namespace GpgME {
class GpgContext;
}

// The key table used everywhere keys are shown and picked: one row per key of the keyring with
// a check box, a mark for keys with a secret part, name and e-mail. Hidden columns 4 (id) and 5
// (fingerprint) name each row; every query reads them in display order. Keys or key files
// dropped on the table are imported.
class KeyList : public QWidget
{
    Q_OBJECT

public:
    explicit KeyList(GpgME::GpgContext *ctx, QWidget *parent = nullptr);

    // Each query returns a new list of key ids, in display order.
    QStringList getChecked() const;
    QStringList getPrivateChecked() const;
    QStringList getSelected() const;
    // Checks the rows whose id is in the list (exact comparison); never unchecks a row.
    void setChecked(const QStringList &keyIds);
    void setChecked(const QStringList *keyIds);
    bool containsPrivateKeys() const;
    // Whether a revoked key's row can be checked. Not by default: where keys are picked for
    // encryption a revoked key is refused, and a check mark it had is dropped. The key manager
    // allows it, for exports and deletion.
    void setRevokedCheckable(bool checkable);
    void setColumnWidth(int column, int width);
    void addMenuAction(QAction *action);
    // Imports the bytes as key material and shows the import report.
    void importKeys(QByteArray inBuffer);

public slots:
    void refresh();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The ids of the rows, in display order, for which wanted(row) holds.
    QStringList idsOfRows(const std::function<bool(int row)> &wanted) const;
    bool isChecked(int row) const;
    // The drop's question "Import Keys"; false when the user cancels.
    bool confirmImport();

    GpgME::GpgContext *mCtx;
    QTableWidget *mKeyList;
    QMenu *popupMenu;
    bool mRevokedCheckable = false;
};
