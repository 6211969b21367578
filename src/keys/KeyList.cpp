#include "keys/KeyList.h"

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
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QUrl>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/KeyDetailsDialog.h"
#include "keys/KeyCareDialogs.h"
#include "keys/KeyFileWriter.h"
#include "keys/KeyFilter.h"
#include "keys/KeyImportDetailDialog.h"
#include "keys/OwnKeyQuestion.h"

namespace {

// A tool tip that shows `text` as typed: a text that holds markup characters is escaped.
QString plainToolTip(const QString &text)
{
    if (text.contains('<') || text.contains('&'))
        return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    return text;
}

// A cell that sorts by its check mark when it has one, by its text otherwise.
class KeyItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem &other) const override;
};

// A cell that sorts by a number of its own (a date, a validity), kept in the item: thousands of
// rows, and a role's value would take several times the room.
class SortKeyItem : public KeyItem
{
public:
    static constexpr int Type = QTableWidgetItem::UserType + 1;
    SortKeyItem(const QString &text, qint64 sortKey) : KeyItem(text, Type), mSortKey(sortKey) {}
    qint64 sortKey() const { return mSortKey; }

private:
    qint64 mSortKey;
};

bool KeyItem::operator<(const QTableWidgetItem &other) const
{
    if (data(Qt::CheckStateRole).isValid())
        return checkState() < other.checkState();
    if (type() == SortKeyItem::Type && other.type() == SortKeyItem::Type)
        return static_cast<const SortKeyItem *>(this)->sortKey()
               < static_cast<const SortKeyItem &>(other).sortKey();
    return QTableWidgetItem::operator<(other);
}

// What the cells of one refresh share: texts made once, so that thousands of cells share them.
struct Fill {
    QIcon secretIcon{QStringLiteral(":kgpg_key2.png")};
    QHash<qint64, QString> dates;  // most keys share a few expiry dates
    const QString never = QCoreApplication::translate("KeyList", "Never", "expiry");
    const QString revoked = QCoreApplication::translate("KeyList", "Revoked");
    const QString expired = QCoreApplication::translate("KeyList", "Expired");
    // Whether revoked keys can be checked (setRevokedCheckable), and why not.
    bool revokedCheckable = false;
    const QString revokedUnusable =
        QCoreApplication::translate("KeyList", "This key is revoked and cannot be used for encryption.");
    // By GPGME's validity: unknown, undefined, never, marginal, full, ultimate.
    const QString validity[6] = {QCoreApplication::translate("KeyList", "Unknown"),
                                 QCoreApplication::translate("KeyList", "Undefined"),
                                 QCoreApplication::translate("KeyList", "Never", "validity"),
                                 QCoreApplication::translate("KeyList", "Marginal"),
                                 QCoreApplication::translate("KeyList", "Full"),
                                 QCoreApplication::translate("KeyList", "Ultimate")};
};

QTableWidgetItem *textCell(const QString &text)
{
    auto *item = new KeyItem(text);
    item->setToolTip(plainToolTip(text));
    return item;
}

QTableWidgetItem *checkCell(const GpgKey &key, Fill &fill)
{
    auto *check = new KeyItem();
    if (key.revoked && !fill.revokedCheckable) {
        check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        check->setToolTip(fill.revokedUnusable);
    } else {
        check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }
    check->setCheckState(Qt::Unchecked);
    return check;
}

// Only keys with a secret part have a cell in this column.
QTableWidgetItem *secretCell(const GpgKey &key, Fill &fill)
{
    return key.privkey ? new KeyItem(fill.secretIcon, QString()) : nullptr;
}

// User ids come from other people's keys: cells and tool tips show them cleaned, never as
// markup. The key keeps them raw.
QTableWidgetItem *nameCell(const GpgKey &key, Fill &) { return textCell(displayText(key.name)); }
QTableWidgetItem *emailCell(const GpgKey &key, Fill &) { return textCell(displayText(key.email)); }
// The whole 16-digit key id: 8 digits collide too easily.
QTableWidgetItem *idCell(const GpgKey &key, Fill &) { return new KeyItem(key.id); }
QTableWidgetItem *fprCell(const GpgKey &key, Fill &) { return new KeyItem(key.fpr); }

// Revoked, then expired keys sort below every valid one.
QTableWidgetItem *validityCell(const GpgKey &key, Fill &fill)
{
    if (key.revoked)
        return new SortKeyItem(fill.revoked, -2);
    if (key.expired)
        return new SortKeyItem(fill.expired, -1);
    const int validity = key.validity >= 0 && key.validity < 6 ? key.validity : 0;
    return new SortKeyItem(fill.validity[validity], validity);
}

// A key that never expires sorts after every date.
QTableWidgetItem *expiresCell(const GpgKey &key, Fill &fill)
{
    if (!key.expires)
        return new SortKeyItem(fill.never, std::numeric_limits<qint64>::max());
    auto date = fill.dates.find(key.expires);
    if (date == fill.dates.end())
        date = fill.dates.insert(key.expires, DisplayDate::tableDate(key.expires));
    return new SortKeyItem(*date, key.expires);
}

// How far the user trusts the key's owner to certify others (set in the key manager).
QTableWidgetItem *ownerTrustCell(const GpgKey &key, Fill &)
{
    return new SortKeyItem(OwnerTrustDialog::columnText(key.ownerTrust), key.ownerTrust);
}

// A column's width at start that shows 16 hexadecimal digits.
constexpr int kFitsKeyId = -1;

// One column of the table: its header, the cell it makes of a key, and how it is shown.
struct ColumnEntry {
    KeyList::Column column;
    const char *header;    // translated in the context "KeyList" unless empty or `hidden`
    const char *name;      // how the settings name a column the user may hide; null: not hideable
    bool hidden;           // never shown: carries what the rows are found by
    bool rowFont;          // drawn bold for own keys, struck out for expired and revoked ones
    int width;             // at start; 0: the style's default
    QTableWidgetItem *(*cell)(const GpgKey &key, Fill &fill);  // gives null where a row has no cell
};

// The key id column names each row for the queries, shown or hidden.
const ColumnEntry kColumns[] = {
    {KeyList::CheckColumn, "", nullptr, false, false, 24, checkCell},
    {KeyList::SecretColumn, "", nullptr, false, false, 20, secretCell},
    {KeyList::NameColumn, QT_TRANSLATE_NOOP("KeyList", "Name"), nullptr, false, true, 0, nameCell},
    {KeyList::EmailColumn, QT_TRANSLATE_NOOP("KeyList", "Email"), nullptr, false, true, 0, emailCell},
    {KeyList::IdColumn, QT_TRANSLATE_NOOP("KeyList", "Key ID"), "keyid", false, true, kFitsKeyId, idCell},
    {KeyList::FprColumn, "fpr", nullptr, true, false, 0, fprCell},
    {KeyList::ValidityColumn, QT_TRANSLATE_NOOP("KeyList", "Validity"), "validity", false, true, 0,
     validityCell},
    {KeyList::ExpiresColumn, QT_TRANSLATE_NOOP("KeyList", "Expires"), "expires", false, true, 0,
     expiresCell},
    {KeyList::OwnerTrustColumn, QT_TRANSLATE_NOOP("KeyList", "Owner Trust"), "ownertrust", false, false, 0,
     ownerTrustCell},
};
static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == KeyList::ColumnCount, "one entry for each column");

QString headerText(const ColumnEntry &entry)
{
    return entry.hidden || !*entry.header ? QString::fromLatin1(entry.header)
                                        : QCoreApplication::translate("KeyList", entry.header);
}

}  // namespace

KeyList::KeyList(GpgME::GpgContext *ctx, QWidget *parent) : QWidget(parent), mCtx(ctx)
{
    mFilter = new QLineEdit(this);
    mFilter->setObjectName("keyFilter");
    mFilter->setPlaceholderText(tr("Find keys by name, e-mail, key id or fingerprint"));
    mFilter->setClearButtonEnabled(true);
    mFilter->installEventFilter(this);
    connect(mFilter, &QLineEdit::textChanged, this, &KeyList::applyFilter);

    mKeyList = new QTableWidget(this);
    mKeyList->setColumnCount(ColumnCount);
    mKeyList->verticalHeader()->hide();
    mKeyList->setShowGrid(false);
    // The check box and secret-key columns are narrower than the style's default minimum.
    mKeyList->horizontalHeader()->setMinimumSectionSize(20);
    QStringList headers;
    for (const ColumnEntry &entry : kColumns) {
        headers << headerText(entry);
        if (entry.width == kFitsKeyId)
            mKeyList->setColumnWidth(entry.column,
                                     mKeyList->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDDDDDDDDDDDD")) + 16);
        else if (entry.width > 0)
            mKeyList->setColumnWidth(entry.column, entry.width);
    }
    mKeyList->sortByColumn(NameColumn, Qt::AscendingOrder);
    mKeyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const ColumnEntry &entry : kColumns)
        if (entry.hidden)
            mKeyList->setColumnHidden(entry.column, true);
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
    mKeyList->setHorizontalHeaderLabels(headers);
    mKeyList->horizontalHeader()->setStretchLastSection(true);
    mKeyList->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mKeyList->horizontalHeader(), &QWidget::customContextMenuRequested, this, &KeyList::showHeaderMenu);
    // Rows that sorting moves keep what the filter decided; decided anew all the same.
    connect(mKeyList->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &KeyList::applyFilter);
    connect(mKeyList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &KeyList::selectionChanged);
    mKeyList->installEventFilter(this);
    connect(mKeyList, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // A quick second click on a check box only toggles it.
        if (column != CheckColumn && mKeyList->item(row, IdColumn))
            showKeyDetails(mKeyList->item(row, IdColumn)->text());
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

    connect(mCtx, &GpgME::GpgContext::keyDBChanged, this, &KeyList::refresh);
    setAcceptDrops(true);
    refresh();
}

void KeyList::refresh() { showKeys(mCtx->keys()); }

void KeyList::showKeys(const GpgKeyList &keys)
{
    mLoadingLabel->setVisible(mCtx->loadingKeys());
    mKeyList->setVisible(!mCtx->loadingKeys());
    QStringList checked = getChecked();
    if (!mLockedWasChecked)
        checked.removeAll(mLockedId);

    // Filling thousands of rows item by item: no sorting, painting or per-item signals until
    // the table is complete, then one sort.
    mKeyList->setUpdatesEnabled(false);
    mKeyList->setSortingEnabled(false);
    mKeyList->clearContents();
    mKeyList->setRowCount(int(keys.size()));

    Fill fill;
    fill.revokedCheckable = mRevokedCheckable;
    int row = 0;
    for (const GpgKey &key : keys) {
        const bool bold = key.privkey, struck = key.expired || key.revoked;
        for (const ColumnEntry &entry : kColumns) {
            QTableWidgetItem *item = entry.cell(key, fill);
            if (!item)
                continue;
            if (entry.rowFont && (bold || struck)) {
                QFont font = item->font();
                font.setBold(bold);
                font.setStrikeOut(struck);
                item->setFont(font);
            }
            mKeyList->setItem(row, entry.column, item);
        }
        ++row;
    }

    // Sorts by the header's current section and order: by name until the user picks another.
    mKeyList->setSortingEnabled(true);
    setChecked(checked);
    applyLock();
    applyFilter();
    mKeyList->setUpdatesEnabled(true);
    emit selectionChanged();
}

QTableWidgetItem *KeyList::checkItemOf(const QString &keyId) const
{
    if (keyId.isEmpty())
        return nullptr;
    const int rows = mKeyList->rowCount();
    for (int i = 0; i < rows; ++i) {
        QTableWidgetItem *id = mKeyList->item(i, IdColumn);
        if (id && id->text() == keyId)
            return mKeyList->item(i, CheckColumn);
    }
    return nullptr;
}

void KeyList::setLockedChecked(const QString &keyId)
{
    if (keyId != mLockedId) {
        if (QTableWidgetItem *old = checkItemOf(mLockedId)) {
            old->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            old->setCheckState(mLockedWasChecked ? Qt::Checked : Qt::Unchecked);
            old->setToolTip(QString());
        }
        mLockedId = keyId;
        QTableWidgetItem *item = checkItemOf(mLockedId);
        mLockedWasChecked = item && item->checkState() == Qt::Checked;
    }
    applyLock();
}

void KeyList::applyLock()
{
    QTableWidgetItem *item = checkItemOf(mLockedId);
    if (!item)
        return;
    item->setCheckState(Qt::Checked);
    item->setFlags(Qt::ItemIsSelectable);  // neither enabled nor checkable: greyed
    item->setToolTip(tr("Every message is also encrypted for this key of yours (settings: "
                        "\"Also encrypt for my own key\")."));
}

QStringList KeyList::idsOfRows(const std::function<bool(int row)> &wanted) const
{
    QStringList ids;
    const int rows = mKeyList->rowCount();
    for (int i = 0; i < rows; ++i)
        if (mKeyList->item(i, CheckColumn) && wanted(i))
            ids << mKeyList->item(i, IdColumn)->text();
    return ids;
}

bool KeyList::isChecked(int row) const
{
    return mKeyList->item(row, CheckColumn)->checkState() == Qt::Checked;
}

QStringList KeyList::getChecked() const
{
    return idsOfRows([this](int row) { return isChecked(row); });
}

QStringList KeyList::getPrivateChecked() const
{
    return idsOfRows([this](int row) { return isChecked(row) && mKeyList->item(row, SecretColumn); });
}

// A row the filter hides is not what the user sees selected: commands on the selection leave it.
QStringList KeyList::getSelected() const
{
    return idsOfRows([this](int row) {
        return mKeyList->item(row, CheckColumn)->isSelected() && !mKeyList->isRowHidden(row);
    });
}

void KeyList::setChecked(const QStringList &keyIds)
{
    if (keyIds.isEmpty())
        return;
    const QSet<QString> wanted(keyIds.begin(), keyIds.end());
    const int rows = mKeyList->rowCount();
    for (int i = 0; i < rows; ++i) {
        QTableWidgetItem *id = mKeyList->item(i, IdColumn);
        QTableWidgetItem *check = mKeyList->item(i, CheckColumn);
        if (id && check && (check->flags() & Qt::ItemIsUserCheckable) && wanted.contains(id->text()))
            check->setCheckState(Qt::Checked);
    }
}

void KeyList::setChecked(const QStringList *keyIds)
{
    if (keyIds)
        setChecked(*keyIds);
}

bool KeyList::containsPrivateKeys() const
{
    const int rows = mKeyList->rowCount();
    for (int i = 0; i < rows; ++i)
        if (mKeyList->item(i, SecretColumn))
            return true;
    return false;
}

void KeyList::setRevokedCheckable(bool checkable)
{
    if (mRevokedCheckable == checkable)
        return;
    mRevokedCheckable = checkable;
    refresh();
}

QString KeyList::filterText() const { return mFilter->text(); }

void KeyList::setFilterText(const QString &text) { mFilter->setText(text); }

// Rows are hidden one by one, and only those whose state changes: on 20,000 keys a typed letter
// takes about 30 ms with the painting. A filtering proxy model over a table model is as fast on
// most letters but takes several times longer on one that hides or brings back rows scattered
// over the table (bench_keyfilter).
void KeyList::applyFilter()
{
    const KeyFilter filter(mFilter->text());
    const int rows = mKeyList->rowCount();
    const bool updates = mKeyList->updatesEnabled();
    mKeyList->setUpdatesEnabled(false);
    for (int i = 0; i < rows; ++i) {
        auto field = [this, i](int column) {
            return [this, i, column] {
                const QTableWidgetItem *item = mKeyList->item(i, column);
                return item ? item->text() : QString();
            };
        };
        const bool shown = filter.keepsAll()
                           || filter.matchesFields(field(NameColumn), field(EmailColumn), field(IdColumn),
                                                   field(FprColumn));
        if (mKeyList->isRowHidden(i) == shown)
            mKeyList->setRowHidden(i, !shown);
    }
    mKeyList->setUpdatesEnabled(updates);
}

void KeyList::focusFilter()
{
    if (auto *dock = qobject_cast<QDockWidget *>(parentWidget())) {
        dock->show();
        dock->raise();
    }
    mFilter->setFocus(Qt::ShortcutFocusReason);
    mFilter->selectAll();
}

void KeyList::setColumnsSetting(const Settings::Key<QStringList> &setting)
{
    mColumnsSetting = &setting;
    const QStringList hidden = setting.read(QSettings());
    for (const ColumnEntry &entry : kColumns)
        if (entry.name)
            mKeyList->setColumnHidden(entry.column, hidden.contains(QLatin1String(entry.name)));
}

void KeyList::setColumnShown(int column, bool shown)
{
    mKeyList->setColumnHidden(column, !shown);
    if (!mColumnsSetting)
        return;
    QStringList hidden;
    for (const ColumnEntry &entry : kColumns)
        if (entry.name && mKeyList->isColumnHidden(entry.column))
            hidden << QLatin1String(entry.name);
    QSettings settings;
    mColumnsSetting->write(settings, hidden);
}

void KeyList::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName("columnMenu");
    for (const ColumnEntry &entry : kColumns) {
        if (!entry.name)
            continue;
        QAction *shown = menu.addAction(headerText(entry));
        shown->setCheckable(true);
        shown->setChecked(!mKeyList->isColumnHidden(entry.column));
        const int column = entry.column;
        connect(shown, &QAction::toggled, this, [this, column](bool on) { setColumnShown(column, on); });
    }
    menu.exec(mKeyList->horizontalHeader()->mapToGlobal(pos));
}

void KeyList::showKeyDetails(const QString &id)
{
    const GpgKeyDetails key = mCtx->getKeyDetails(id);
    if (key.isNull())
        return;
    const KeyDetailsDialog dialog(mCtx, key, this);  // modal inside its constructor
    if (!dialog.exportedPrivateKeyFile().isEmpty())
        emit privateKeyExported(id, dialog.exportedPrivateKeyFile());
}

bool KeyList::tableKeyPressed(int key)
{
    const int row = mKeyList->currentRow();
    const bool onRow = row >= 0 && !mKeyList->isRowHidden(row) && mKeyList->item(row, CheckColumn);
    switch (key) {
    case Qt::Key_Space:
        if (onRow) {
            QTableWidgetItem *check = mKeyList->item(row, CheckColumn);
            check->setCheckState(check->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onRow)
            showKeyDetails(mKeyList->item(row, IdColumn)->text());
        return true;
    case Qt::Key_Delete:
        emit deleteKeyPressed();
        return true;
    default:
        return false;
    }
}

bool KeyList::focusNeighbour()
{
    QWidget *next = mFocusNeighbour ? mFocusNeighbour() : nullptr;
    if (!next || !next->isVisible())
        return false;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

bool KeyList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const bool plain = (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;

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
            const int current = mKeyList->currentRow();
            if (current < 0 || mKeyList->isRowHidden(current))
                for (int row = 0; row < mKeyList->rowCount(); ++row)
                    if (!mKeyList->isRowHidden(row)) {
                        mKeyList->setCurrentCell(row, NameColumn);
                        break;
                    }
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

void KeyList::setColumnWidth(int column, int width) { mKeyList->setColumnWidth(column, width); }

void KeyList::addMenuAction(QAction *action) { popupMenu->addAction(action); }

void KeyList::contextMenuEvent(QContextMenuEvent *event) { popupMenu->exec(event->globalPos()); }

void KeyList::dragEnterEvent(QDragEnterEvent *event) { event->acceptProposedAction(); }

bool KeyList::confirmImport()
{
    QSettings settings;
    if (!Settings::confirmImportKeys.read(settings))
        return true;

    QDialog dialog(this);
    dialog.setWindowTitle(tr("Import Keys"));
    auto *label = new QLabel(
        tr("You've dropped something on the key list.\nsealpad will now try to import key(s).") + "\n",
        &dialog);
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
    Settings::confirmImportKeys.write(settings, !checkBox->isChecked());
    return true;
}

void KeyList::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!confirmImport())
        return;
    event->acceptProposedAction();

    if (mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        for (const QUrl &url : urls) {
            // A file that cannot be read is told as such, not as a file without keys.
            const QString fileName = url.isLocalFile() ? url.toLocalFile() : url.toString();
            QByteArray content;
            if (readKeyFile(fileName, &content, this))
                importKeys(content);
        }
    } else {
        importKeys(mime->text().toUtf8());
    }
}

void KeyList::importKeys(QByteArray inBuffer)
{
    GpgImportInformation result = mCtx->importKey(std::move(inBuffer));
    KeyImportDetailDialog report(mCtx, result, this);
    OwnKeyQuestion::ask(mCtx, result, this);
}
