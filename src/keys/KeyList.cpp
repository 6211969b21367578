#include "keys/KeyList.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QUrl>
#include <QTextDocument>
#include <QVBoxLayout>

#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/KeyFileWriter.h"
#include "keys/KeyImportDetailDialog.h"

namespace {

// A tool tip that shows `text` as typed: a text that holds markup characters is escaped.
QString plainToolTip(const QString &text)
{
    if (text.contains('<') || text.contains('&'))
        return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    return text;
}

enum Column { CheckColumn = 0, SecretColumn = 1, NameColumn = 2, EmailColumn = 3, IdColumn = 4, FprColumn = 5 };
}

KeyList::KeyList(GpgME::GpgContext *ctx, QWidget *parent) : QWidget(parent), mCtx(ctx)
{
    mKeyList = new QTableWidget(this);
    mKeyList->setColumnCount(6);
    mKeyList->verticalHeader()->hide();
    mKeyList->setShowGrid(false);
    // The check box and secret-key columns are narrower than the style's default minimum.
    mKeyList->horizontalHeader()->setMinimumSectionSize(20);
    mKeyList->setColumnWidth(CheckColumn, 24);
    mKeyList->setColumnWidth(SecretColumn, 20);
    mKeyList->sortByColumn(NameColumn, Qt::AscendingOrder);
    mKeyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mKeyList->setColumnHidden(IdColumn, true);
    mKeyList->setColumnHidden(FprColumn, true);
    mKeyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mKeyList->setFocusPolicy(Qt::NoFocus);
    mKeyList->setAlternatingRowColors(true);
    mKeyList->setHorizontalHeaderLabels(
        {QString(), QString(), tr("Name"), tr("EMail"), QStringLiteral("id"), QStringLiteral("fpr")});
    mKeyList->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout;
    layout->addWidget(mKeyList);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    setLayout(layout);

    popupMenu = new QMenu(this);

    connect(mCtx, &GpgME::GpgContext::keyDBChanged, this, &KeyList::refresh);
    setAcceptDrops(true);
    refresh();
}

void KeyList::refresh()
{
    const QStringList checked = getChecked();

    // Filling thousands of rows item by item: no sorting, painting or per-item signals until
    // the table is complete, then one sort.
    mKeyList->setUpdatesEnabled(false);
    mKeyList->setSortingEnabled(false);
    mKeyList->clearContents();

    const GpgKeyList &keys = mCtx->keys();
    mKeyList->setRowCount(int(keys.size()));

    const QIcon secretIcon(QStringLiteral(":kgpg_key2.png"));
    int row = 0;
    for (const GpgKey &key : keys) {
        auto *check = new QTableWidgetItem();
        if (key.revoked && !mRevokedCheckable) {
            check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            check->setToolTip(tr("This key is revoked and cannot be used for encryption."));
        } else {
            check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        }
        check->setCheckState(Qt::Unchecked);
        mKeyList->setItem(row, CheckColumn, check);

        if (key.privkey)
            mKeyList->setItem(row, SecretColumn, new QTableWidgetItem(secretIcon, QString()));

        // User ids come from other people's keys: cells and tool tips show them cleaned, never
        // as markup. The key keeps them raw.
        const QString shownName = displayText(key.name);
        const QString shownEmail = displayText(key.email);
        auto *name = new QTableWidgetItem(shownName);
        name->setToolTip(plainToolTip(shownName));
        auto *email = new QTableWidgetItem(shownEmail);
        email->setToolTip(plainToolTip(shownEmail));
        if (key.expired || key.revoked) {
            QFont strike = name->font();
            strike.setStrikeOut(true);
            name->setFont(strike);
            email->setFont(strike);
        }
        mKeyList->setItem(row, NameColumn, name);
        mKeyList->setItem(row, EmailColumn, email);
        mKeyList->setItem(row, IdColumn, new QTableWidgetItem(key.id));
        mKeyList->setItem(row, FprColumn, new QTableWidgetItem(key.fpr));
        ++row;
    }

    // Sorts by the header's current section and order: by name until the user picks another.
    mKeyList->setSortingEnabled(true);
    setChecked(checked);
    mKeyList->setUpdatesEnabled(true);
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

QStringList KeyList::getSelected() const
{
    return idsOfRows([this](int row) { return mKeyList->item(row, CheckColumn)->isSelected(); });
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
        tr("You've dropped something on the keylist.\n sealpad will now try to import key(s).") + "\n",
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
}
