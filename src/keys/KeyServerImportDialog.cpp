/*
 * Searches a keyserver, lists the keys it names and fetches chosen ones into the keyring, from a
 * shown dialog or in the background. A search runs from search() through searchFinished() to
 * showIndex(), and only the latest one may fill the table. An import runs from import() through
 * importFinished() to a RequestedKeysFilter, then on to filterFinished() and importKeys().
 * mPendingImports counts the imports under way: import() raises it per key id, and importDone()
 * lowers it when one ends. That count drives the busy display and tells a background dialog when
 * to delete itself.
 */
#include "keys/KeyServerImportDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTableWidget>

#include "base/DialogOwner.h"
#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "base/Logging.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/KeyChanges.h"
#include "keys/KeyImportDetailDialog.h"
#include "keys/KeyServerIndex.h"
#include "keys/KeyServerRequest.h"
#include "keys/KeyServerUrl.h"
#include "keys/NetworkFailure.h"
#include "keys/OpenPgpPackets.h"
#include "keys/RequestedKeys.h"
#include "keys/RequestedKeysFilter.h"

namespace {

// Dynamic properties of a reply: what was asked, and why it was stopped.
constexpr const char *searchTextProperty = "sealpadSearchText";
constexpr const char *keyIdProperty = "sealpadKeyId";

constexpr int uidLineHeight = 16;

// The values are the table's column indexes, so their order must match the header labels in
// createKeysTable(); a new column needs the column count there raised too.
enum Column { UidColumn, CreatedColumn, KeyIdColumn, TagColumn };

// NoTag gives an empty string, which markKeysInKeyring() leaves out, so no stray comma appears in
// the cell.
QString tagText(KeyServerIndexRow::Tag tag)
{
    switch (tag) {
    case KeyServerIndexRow::Expired:
        return QStringLiteral("expired");
    case KeyServerIndexRow::Revoked:
        return KeyServerImportDialog::tr("revoked");
    case KeyServerIndexRow::Disabled:
        return KeyServerImportDialog::tr("disabled");
    case KeyServerIndexRow::NoTag:
        break;
    }
    return QString();
}

void strikeOut(QTableWidgetItem *item)
{
    // font() returns a copy, so the change takes effect only once it is set back on the item.
    QFont font = item->font();
    font.setStrikeOut(true);
    item->setFont(font);
}

// Releases a handled reply together with the manager made for it.
void release(QNetworkReply *reply)
{
    // get() makes a manager per request as a child of the dialog; without this they would pile up
    // until the dialog ends. Deletion is deferred because the callers still run inside the reply's
    // finished signal, and updateBusy() may ask the same reply afterwards whether it is running.
    if (QNetworkAccessManager *manager = reply->manager(); manager && manager->parent())
        manager->deleteLater();
    reply->deleteLater();
}

}  // namespace

// Sets up the widgets and sends nothing; requests start with search() or import(). A background
// import uses the same constructor, so the message label and the keyserver box exist there too,
// only unseen.
KeyServerImportDialog::KeyServerImportDialog(Crypto::GpgContext *ctx, KeyList *keyList, QWidget *parent)
    : QDialog(parent), mCtx(ctx), mKeyList(keyList)
{
    mCloseButton = createButton(tr("&Close"), [this]() { close(); });
    mImportButton = createButton(tr("&Import"), [this]() { import(); });
    mSearchButton = createButton(tr("&Search"), [this]() { search(); });
    mCancelButton = createButton(tr("Cance&l"), [this]() { cancelRequests(); });
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->hide();
    mBusy = new QProgressBar(this);
    mBusy->setObjectName(QStringLiteral("busy"));
    mBusy->setRange(0, 0);  // runs without a measure: how long a keyserver takes is unknown
    mBusy->setTextVisible(false);
    mBusy->setMaximumWidth(160);
    mBusy->hide();

    mKeyServerComboBox = createComboBox();
    mSearchLineEdit = new QLineEdit(this);
    createKeysTable();

    mMessage = new QLabel(this);
    mMessage->setObjectName(QStringLiteral("message"));
    mMessage->setTextFormat(Qt::PlainText);  // keyserver texts are never read as markup
    mIcon = new QLabel(this);
    mIcon->setObjectName(QStringLiteral("icon"));

    auto *messageLayout = new QHBoxLayout;
    messageLayout->addWidget(mIcon);
    messageLayout->addWidget(mMessage, 1);
    messageLayout->addWidget(mBusy);
    messageLayout->addWidget(mCancelButton);

    auto *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(mImportButton);
    buttonsLayout->addWidget(mCloseButton);

    auto *layout = new QGridLayout;
    layout->addWidget(new QLabel(tr("Search string:")), 0, 0);
    layout->addWidget(mSearchLineEdit, 0, 1);
    layout->addWidget(mSearchButton, 0, 2);
    layout->addWidget(new QLabel(tr("Keyserver:")), 1, 0);
    layout->addWidget(mKeyServerComboBox, 1, 1);
    layout->addWidget(mKeysTable, 2, 0, 1, 3);
    layout->addLayout(messageLayout, 3, 0, 1, 3);
    layout->addLayout(buttonsLayout, 4, 0, 1, 3);
    setLayout(layout);

    setWindowTitle(tr("Import Keys from Keyserver"));
    resize(700, 300);
    setModal(true);

    // Return in the search field searches; it never closes the dialog.
    mSearchButton->setDefault(true);
    mSearchLineEdit->setFocus();

    // A key imported meanwhile, here or elsewhere, is marked in the table.
    connect(mCtx, &Crypto::GpgContext::keyDBChanged, this, &KeyServerImportDialog::markKeysInKeyring);
}

// The dialog is not shown here and deletes itself after its last import, so a caller must not hold
// the pointer beyond that. If no request could be started, it is already queued for deletion on
// return.
KeyServerImportDialog *KeyServerImportDialog::importInBackground(Crypto::GpgContext *ctx, KeyList *keyList,
                                                                 const QStringList &keyIds, QWidget *from,
                                                                 const QList<SignedData> &signedData)
{
    // The owner is the outermost window, because a parent deletes its children: owned by a
    // short-lived dialog, the import would end with it. For a button in dialog A opened from
    // window B, window() gives A and the loop goes on to B.
    QWidget *owner = from ? from->window() : nullptr;
    // Windows nest only as deep as dialogs open dialogs; the walk ends at the first top level.
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    auto *dialog = new KeyServerImportDialog(ctx, keyList, owner);
    // Both members are set before import(), since the reply handlers rely on them: importDone()
    // reads the first, importFinished() hands the second to the filter.
    dialog->mInBackground = true;
    dialog->mSignedData = signedData;
    dialog->import(keyIds);
    // With no key ids or an unusable keyserver no reply will come, so importDone() would never run
    // to delete the dialog.
    if (dialog->mPendingImports == 0)
        dialog->deleteLater();
    return dialog;
}

QPushButton *KeyServerImportDialog::createButton(const QString &text, const std::function<void()> &action)
{
    auto *button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

QComboBox *KeyServerImportDialog::createComboBox()
{
    auto *comboBox = new QComboBox(this);
    comboBox->setEditable(false);
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QSettings settings;
    // Never an empty field while there is a keyserver to offer.
    const QString defaultKeyServer = Settings::defaultKeyServerInDialogs.read(settings);
    // The index below is looked up in this list, not in the stored one, since this is what the box
    // holds.
    const QStringList offered = keyServersOffered(Settings::keyServerListInDialogs.read(settings), defaultKeyServer);
    comboBox->addItems(offered);
    comboBox->setCurrentIndex(defaultKeyServerIndex(offered, defaultKeyServer));
    return comboBox;
}

void KeyServerImportDialog::createKeysTable()
{
    mKeysTable = new QTableWidget(this);
    mKeysTable->setColumnCount(4);
    mKeysTable->setHorizontalHeaderLabels(
        {tr("UID"), tr("Creation date"), tr("Key ID"), tr("Tag")});
    mKeysTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mKeysTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mKeysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mKeysTable->verticalHeader()->hide();
    mKeysTable->horizontalHeader()->setSectionResizeMode(UidColumn, QHeaderView::ResizeToContents);
    connect(mKeysTable, &QTableWidget::cellActivated, this, [this]() { import(); });
}

void KeyServerImportDialog::setMessage(const QString &text, bool error)
{
    mMessage->setText(text);
    mMessage->setProperty("error", error);
    // The icon theme may lack the icon; an empty pixmap then takes the place of the one from an
    // earlier message.
    const QIcon icon = QIcon::fromTheme(error ? QStringLiteral("dialog-error")
                                              : QStringLiteral("dialog-information"));
    mIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

QNetworkReply *KeyServerImportDialog::get(const QUrl &url, void (KeyServerImportDialog::*slot)())
{
    // The member holds only the newest manager; older ones stay children of the dialog until
    // release() finds them through their reply. Replies are children of their manager, which is
    // how findChildren() in cancelRequests() reaches them.
    mNetworkManager = new QNetworkAccessManager(this);
    QNetworkReply *reply = KeyServerRequest::get(mNetworkManager, url, mReplyTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, slot);
    return reply;
}

QString KeyServerImportDialog::stopReason(QNetworkReply *reply) { return KeyServerRequest::stopReason(reply); }

QString KeyServerImportDialog::keyServerProblem(const QString &keyServer)
{
    if (keyServer.trimmed().isEmpty())
        return tr("No keyserver is set up. Keyservers are set up in the settings, on the Keyserver tab.");
    return tr("\"%1\" is not a keyserver address. Keyservers are set up in the settings, on the Keyserver tab.")
        .arg(displayText(keyServer));
}

void KeyServerImportDialog::search()
{
    // Trimming serves only the test for emptiness: a few spaces are refused, while " alice " goes
    // to keyServerSearchUrl() with its spaces.
    const QString text = mSearchLineEdit->text();
    if (text.trimmed().isEmpty()) {
        setMessage(tr("Type a name, an e-mail address or a key ID to search for."), false);
        mSearchLineEdit->setFocus();
        return;
    }
    const QString keyServer = mKeyServerComboBox->currentText();
    const QUrl url = keyServerSearchUrl(keyServer, text);
    if (!url.isValid()) {
        setMessage(keyServerProblem(keyServer), true);
        return;
    }
    // What an earlier search said belongs to it.
    mMessage->clear();
    mIcon->clear();
    QNetworkReply *reply = get(url, &KeyServerImportDialog::searchFinished);
    // The text travels with the reply, because the field may have been edited by the time the
    // answer arrives, and the retry with 0x must build on what was asked.
    reply->setProperty(searchTextProperty, text);
    // An earlier search still under way is not aborted. Its reply no longer matches this pointer,
    // so searchFinished() drops the result.
    mLatestSearch = reply;
    updateBusy();
}

void KeyServerImportDialog::searchFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (reply != mLatestSearch) {
        release(reply);  // overtaken by a newer search
        return;
    }
    // The table is emptied before the outcome is looked at, so a cancelled or failed search leaves
    // no rows of the one before it.
    mKeysTable->clearContents();
    mKeysTable->setRowCount(0);

    const QString stopped = stopReason(reply);
    if (KeyServerRequest::cancelled(reply))
        setMessage(tr("The request was cancelled."), false);
    else if (!stopped.isEmpty())
        setMessage(stopped, true);
    else
        showIndex(reply);
    release(reply);
    updateBusy();
}

void KeyServerImportDialog::showIndex(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Today's keyservers answer a search without matches with 404.
    const bool notFound = status == 404;
    // Qt reports a 404 as an error as well, so it is taken out here and treated as an answer
    // without matches.
    const bool failed = reply->error() != QNetworkReply::NoError && !notFound;
    if (failed) {
        setMessage(tr("Couldn't contact keyserver!") + ' ' + networkFailureReason(reply), true);
        qCDebug(lcKeys) << "Keyserver search failed with error" << int(reply->error());
    }

    // The body is parsed even after a failure: if it yields a verdict other than Listing, that
    // message replaces the one set above.
    KeyServerIndex index = parseKeyServerIndex(reply->readAll());
    // On a 404 the status outranks a listing, and its rows are dropped. Other verdicts stand, so a
    // more exact message is kept.
    if (notFound && index.verdict == KeyServerIndex::Listing) {
        index.verdict = KeyServerIndex::NoKeysFound;
        index.rows.clear();
    }

    const QString searched = reply->property(searchTextProperty).toString();
    switch (index.verdict) {
    case KeyServerIndex::TooManyResponses:
        setMessage(tr("Too many responses from keyserver!"), true);
        return;
    case KeyServerIndex::NoKeysFound:
        if (searchTextMayBeKeyId(searched)) {
            setMessage(tr("No keys found; the input may be a key ID, retrying the search with 0x."), true);
            // If searchTextMayBeKeyId() accepts "1234ABCD", the field becomes "0x1234ABCD" and a
            // second search starts from it. That makes the new reply the latest while the old one
            // is still being handled; searchFinished() then releases the old one, and updateBusy()
            // sees the new one running.
            mSearchLineEdit->setText(QStringLiteral("0x") + searched);
            search();
        } else {
            setMessage(tr("No keys found containing the search string!"), true);
        }
        return;
    case KeyServerIndex::InsufficientlySpecific:
        setMessage(tr("Insufficiently specific search string!"), true);
        return;
    case KeyServerIndex::OtherError:
        setMessage(displayText(index.errorText), true);
        return;
    case KeyServerIndex::Listing:
        break;
    }

    const int defaultHeight = mKeysTable->verticalHeader()->defaultSectionSize();
    for (const KeyServerIndexRow &key : index.rows) {
        const int row = mKeysTable->rowCount();
        mKeysTable->insertRow(row);
        // One line per user id, each cleaned: a line break inside one makes no line of its own.
        QStringList uids;
        for (const QString &text : key.uids)
            uids << displayText(text);
        auto *uid = new QTableWidgetItem(uids.join('\n'));
        auto *created = new QTableWidgetItem(DisplayDate::tableDate(key.created));
        // The cell shows the id cleaned; the fetch asks for it as the server sent it.
        auto *keyId = new QTableWidgetItem(displayText(key.keyId));
        keyId->setData(Qt::UserRole, key.keyId);
        auto *tag = new QTableWidgetItem(tagText(key.tag));
        // The server's word is stored apart from the shown text, because markKeysInKeyring()
        // rewrites the text and has to start from this word each time.
        tag->setData(Qt::UserRole, tag->text());
        if (key.struckOut) {
            strikeOut(uid);
            strikeOut(created);
            strikeOut(keyId);
        }
        mKeysTable->setItem(row, UidColumn, uid);
        mKeysTable->setItem(row, CreatedColumn, created);
        mKeysTable->setItem(row, KeyIdColumn, keyId);
        mKeysTable->setItem(row, TagColumn, tag);
        // Each user id after the first adds uidLineHeight: with a default height of 30, three user
        // ids give 30 + 16 * 2 = 62.
        if (key.uids.size() > 1)
            mKeysTable->setRowHeight(row, defaultHeight + uidLineHeight * int(key.uids.size() - 1));
    }
    markKeysInKeyring();
    mKeysTable->resizeColumnsToContents();

    // A failed reply keeps its error unless it still brought keys.
    if (failed && index.rows.isEmpty())
        return;
    if (index.rows.size() == 1)
        setMessage(tr("1 key found. Double-click it to import it."), false);
    else
        setMessage(tr("%1 keys found. Double-click a key to import it.").arg(index.rows.size()), false);
}

// Builds each tag text anew from the stored data, so it can run after every keyring change without
// adding words twice. A revoked key reads "revoked, in your keyring", and just "revoked" again
// once it has left the keyring.
void KeyServerImportDialog::markKeysInKeyring()
{
    // Every way a server may name a key: its fingerprint, its key id, its short key id.
    QSet<QString> held;
    for (const GpgKey &key : mCtx->keys()) {
        const QString fpr = key.fpr.toUpper();
        held << fpr << fpr.right(16) << fpr.right(8);
    }
    for (int row = 0; row < mKeysTable->rowCount(); ++row) {
        QTableWidgetItem *keyId = mKeysTable->item(row, KeyIdColumn);
        QTableWidgetItem *tag = mKeysTable->item(row, TagColumn);
        // item() returns null for a cell that has no item.
        if (!keyId || !tag)
            continue;
        QStringList words;
        const QString serverTag = tag->data(Qt::UserRole).toString();
        if (!serverTag.isEmpty())
            words << serverTag;
        const QString id = normalisedKeyId(keyId->data(Qt::UserRole).toString());
        // The lengths are those put into the set above: 40 digits for a fingerprint, 16 for a key
        // id, 8 for a short one. An id of another length is not marked.
        if ((id.size() == 8 || id.size() == 16 || id.size() == 40) && held.contains(id))
            words << tr("in your keyring");
        tag->setText(words.join(QStringLiteral(", ")));
    }
    mKeysTable->resizeColumnToContents(TagColumn);
}

void KeyServerImportDialog::import()
{
    // The current row is -1 while no cell is current, for instance before the first search; then
    // nothing is fetched.
    const int row = mKeysTable->currentRow();
    if (row < 0 || !mKeysTable->item(row, KeyIdColumn))
        return;
    import(QStringList{mKeysTable->item(row, KeyIdColumn)->data(Qt::UserRole).toString()},
           QUrl(mKeyServerComboBox->currentText()));
}

// Takes the default keyserver from the settings, not the choice in the box; importInBackground()
// comes this way.
void KeyServerImportDialog::import(const QStringList &keyIds)
{
    QSettings settings;
    import(keyIds, QUrl(Settings::defaultKeyServerInDialogs.read(settings)));
}

void KeyServerImportDialog::import(const QStringList &keyIds, const QUrl &keyServer)
{
    if (keyIds.isEmpty())
        return;
    // Tested once ahead of the loop, so a bad address gives one message instead of one per key id,
    // and nothing is counted as pending.
    if (!keyServerOrigin(keyServer.toString()).isValid()) {
        reportImport(keyServerProblem(keyServer.toString()), true);
        return;
    }
    // Each id gets a request of its own, repeated ids included. Three ids raise mPendingImports by
    // 3, and it takes three calls of importDone() to bring it back.
    for (const QString &id : keyIds) {
        QNetworkReply *reply =
            get(keyServerGetUrl(keyServer.toString(), id), &KeyServerImportDialog::importFinished);
        reply->setProperty(keyIdProperty, id);
        ++mPendingImports;
    }
    updateBusy();
}

void KeyServerImportDialog::importFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // The early returns from here on release the reply and call importDone(). The path to the
    // filter releases the reply but leaves the import pending, since it ends only with the check.
    const QString stopped = stopReason(reply);
    // A cancelled import only sets the label and skips reportImport(), so a background import
    // opens no message box for it.
    if (KeyServerRequest::cancelled(reply)) {
        setMessage(tr("The request was cancelled."), false);
        release(reply);
        importDone();
        return;
    }
    if (!stopped.isEmpty()) {
        reportImport(stopped, true);
        release(reply);
        importDone();
        return;
    }
    // Today's keyservers answer a request for a key they do not have with 404.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404) {
        reportImport(tr("The keyserver has no key %1.")
                         .arg(Crypto::GpgContext::beautifyFingerprint(
                             normalisedKeyId(reply->property(keyIdProperty).toString()))),
                     true);
        release(reply);
        importDone();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        reportImport(tr("Error while contacting keyserver!") + ' ' + networkFailureReason(reply), true);
        qCDebug(lcKeys) << "Keyserver import failed with error" << int(reply->error());
        release(reply);
        importDone();
        return;
    }

    QByteArray body = reply->readAll();
    // Everything from the first zero byte on is cut off: a zero byte at index 100 leaves 100
    // bytes, one at index 0 leaves none.
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    const QString keyId = reply->property(keyIdProperty).toString();
    release(reply);

    // Only the key asked for reaches the keyring, whatever else the server sent. The check runs
    // on a worker; its filter is a child of this dialog and ends with it.
    auto *filter = new RequestedKeysFilter(body, keyId, mFilterTimeoutMs, this, mSignedData);
    connect(filter, &RequestedKeysFilter::finished, this,
            [this, filter](const RequestedKeys &selected) { filterFinished(filter, selected); });
    // The filter is connected and listed before it starts, so its result finds a receiver and
    // cancelRequests() can find the filter.
    mRunningFilters.append(filter);
    filter->start();
}

// The filter leaves the list first, so a later cancelRequests() cannot delete it and count its
// import again. importDone() comes last because the report may open a box with its own event loop:
// with two imports, the second may finish meanwhile, but the count stays at 1 and a background
// dialog lives until the first report is closed.
void KeyServerImportDialog::filterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected)
{
    mRunningFilters.removeAll(filter);
    reportFilterResult(filter, selected);
    importDone();
}

void KeyServerImportDialog::importDone()
{
    // The decrement stands first in the condition, so it happens for a shown dialog too.
    // deleteLater() only queues the deletion, which is why updateBusy() and the callers may still
    // use the dialog after it.
    if (--mPendingImports <= 0 && mInBackground)
        deleteLater();
    updateBusy();
}

void KeyServerImportDialog::cancelRequests()
{
    // A cancelled reply finishes and is handled as cancelled; a check is stopped by ending it.
    for (QNetworkReply *reply : findChildren<QNetworkReply *>())
        KeyServerRequest::cancel(reply);
    // The list is copied and emptied before any filter is deleted, so the loop does not depend on
    // a member that could change under it.
    const QList<QPointer<RequestedKeysFilter>> filters = mRunningFilters;
    mRunningFilters.clear();
    for (const QPointer<RequestedKeysFilter> &filter : filters) {
        if (!filter)
            continue;
        // A deleted filter no longer emits finished, so filterFinished() will not run for it. Its
        // importDone() has to be made up here, or the dialog would stay busy.
        delete filter.data();
        importDone();
    }
    setMessage(tr("The request was cancelled."), false);
    updateBusy();
}

void KeyServerImportDialog::updateBusy()
{
    // An import stays pending while its filter checks the reply, so the cancel button remains
    // available after the download has ended.
    const bool busy = (mLatestSearch && mLatestSearch->isRunning()) || mPendingImports > 0;
    mBusy->setVisible(busy);
    mCancelButton->setVisible(busy);
}

void KeyServerImportDialog::reportFilterResult(RequestedKeysFilter *filter, const RequestedKeys &selected)
{
    // Both values are copied out first, so nothing after deleteLater() needs the filter.
    const QString keyId = filter->requestedId();
    const int timeoutMs = filter->timeout();
    filter->deleteLater();

    // The refusals, the timeout, a cancelled check and a read error each return before
    // importKeys(), so the keyring is not changed in these cases.
    switch (selected.refusal) {
    case RequestedKeys::TooManyKeys:
        reportImport(tr("The keyserver sent %1 keys for one key id; nothing was imported.")
                         .arg(selected.primaryKeys),
                     true);
        return;
    case RequestedKeys::CompressedData:
        reportImport(tr("The keyserver sent compressed data for one key id, whose keys cannot be "
                        "counted; nothing was imported."),
                     true);
        return;
    case RequestedKeys::TooManyPackets:
        reportImport(tr("The keyserver's reply holds more than %1 OpenPGP packets; nothing was "
                        "imported.")
                         .arg(OpenPgpPacketCount::maxPackets),
                     true);
        return;
    case RequestedKeys::NotRefused:
        break;
    }
    // Dividing by 1000.0 keeps the fraction: 1500 ms reads as 1.5 seconds.
    if (selected.timedOut) {
        reportImport(tr("The keyserver's reply could not be checked within %1 seconds; nothing "
                        "was imported.")
                         .arg(timeoutMs / 1000.0),
                     true);
        return;
    }
    if (selected.cancelled)
        return;
    if (!selected.gpgError.isEmpty()) {
        reportImport(tr("The keyserver's reply could not be read: %1").arg(selected.gpgError), true);
        return;
    }
    // The report of a key already in the keyring (a refresh) says what the import changed.
    QList<GpgKeyState> before;
    for (const RequestedKeys::Key &key : selected.kept)
        before << mCtx->keyState(key.fpr);
    // The states have to be read before this call, as importKeys() compares them with those it
    // finds after the import.
    importKeys(selected.keys, before);

    if (!selected.leftOut.isEmpty()) {
        QStringList leftOut;
        for (const RequestedKeys::Key &key : selected.leftOut)
            leftOut << Crypto::GpgContext::beautifyFingerprint(key.fpr) + "  " + displayText(key.uid);
        reportLeftOutKeys(keyId, !selected.kept.isEmpty(), leftOut);
    } else if (selected.kept.isEmpty()) {
        reportImport(tr("The keyserver sent no key for %1.").arg(keyId), true);
    } else {
        setMessage(tr("Key imported"), false);
    }
    rememberKeyServer();
}

void KeyServerImportDialog::reportLeftOutKeys(const QString &requestedId, bool imported,
                                              const QStringList &leftOut)
{
    // tr() puts the count in for %n and picks the plural form, then arg() fills in %1. The
    // left-out keys are appended only after that, so a "%1" inside someone's user id is not
    // replaced.
    const int count = int(leftOut.size());
    const QString text =
        (imported ? tr("Key imported. The keyserver also sent %n other key(s), not the key %1 "
                       "asked for; they were left out:", nullptr, count)
                  : tr("The keyserver sent %n key(s), none of them the key %1 asked for; "
                       "nothing was imported. Left out:", nullptr, count))
            .arg(requestedId)
        + '\n' + leftOut.join('\n');
    // Left-out keys are worth a word even after a successful import.
    reportImport(text, !imported, true);
}

// A shown dialog has its label to speak through. A hidden one opens a message box, but only for an
// error or a warning; other texts stay in the unseen label. The box blocks until it is closed,
// while events go on being handled.
void KeyServerImportDialog::reportImport(const QString &text, bool error, bool warning)
{
    setMessage(text, error);
    if (!(error || warning) || isVisible())
        return;
    QMessageBox box(QMessageBox::Warning, tr("Import Keys from Keyserver"), text, QMessageBox::Ok,
                    parentWidget());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void KeyServerImportDialog::rememberKeyServer()
{
    const QString keyServer = mKeyServerComboBox->currentText();
    if (keyServer.isEmpty())
        return;
    QSettings settings;
    QStringList list = Settings::keyServerListInDialogs.read(settings);
    // The comparison is exact, so the same address with a trailing slash counts as another entry.
    if (list.contains(keyServer))
        return;
    list.append(keyServer);
    Settings::keyServerList.write(settings, list);
}

// With no earlier states to compare, the report lists no changes.
void KeyServerImportDialog::importKeys(QByteArray inBuffer) { importKeys(std::move(inBuffer), {}); }

void KeyServerImportDialog::importKeys(QByteArray inBuffer, const QList<GpgKeyState> &before)
{
    // The import has to come before the loop, where keyState() is to give the new state. A key not
    // found beforehand is skipped there, as it has nothing to be compared with.
    GpgImportInformation result = mCtx->importKey(std::move(inBuffer));
    QStringList changes;
    for (const GpgKeyState &state : before)
        if (state.found)
            changes << keyChanges(state, mCtx->keyState(state.fpr));
    // A background import (for the verification bar) has no window shown: its report opens
    // over the window in use.
    KeyImportDetailDialog report(mCtx, result, dialogOwner(this), changes);
    report.exec();
}
