/*
 * Searches a keyserver and, when the text is an e-mail address, its domain's Web Key Directory
 * too, lists the keys found and imports the chosen one or a given list of key ids. Replies arrive
 * asynchronously, and fetched key data passes through a RequestedKeysFilter before importKeys()
 * gets it. A requested import is counted in mPendingImports until its one importDone(), which also
 * deletes a background dialog when the count reaches zero. A search is known by mLatestSearch and
 * its directory part by mDirectoryWork; an answer that no longer matches them is dropped. Both
 * parts share one table and one message label.
 */
#include "keys/server/KeyServerImportDialog.h"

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
#include "base/MailAddress.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/transfer/KeyImportDetailDialog.h"
#include "keys/server/KeyServerIndex.h"
#include "keys/server/KeyServerRequest.h"
#include "keys/server/KeyServerUrl.h"
#include "keys/server/NetworkFailure.h"
#include "keys/server/OpenPgpPackets.h"
#include "keys/server/RequestedKeys.h"
#include "keys/server/RequestedKeysFilter.h"
#include "keys/server/WebKeyDirectory.h"

namespace {

// Dynamic properties of a reply: what was asked, and why it was stopped.
constexpr const char *searchTextProperty = "sealpadSearchText";
// Several fetches may run at once and end in the same slot, so each reply carries its own key id
// and keyserver for importFinished() to read.
constexpr const char *keyIdProperty = "sealpadKeyId";
constexpr const char *keyServerProperty = "sealpadKeyServer";
// What a Web Key Directory said before the keyserver was asked; empty when the keyserver was asked
// directly.
constexpr const char *directoryNoteProperty = "sealpadDirectoryNote";
// Set on a filter, not on a reply: it marks the check of a search's directory answer, which
// mPendingImports does not count.
constexpr const char *directoryCheckProperty = "sealpadDirectoryCheck";

// The roles of a key id cell: the id to fetch (every row), and of a key a Web Key Directory
// listed, the key as it sent it and the address it was found for.
constexpr int fetchIdRole = Qt::UserRole;
// This role also tells the two kinds of row apart: import() and removeDirectoryRows() take a row
// for a directory's when it holds data here.
constexpr int directoryDataRole = Qt::UserRole + 1;
constexpr int directoryAddressRole = Qt::UserRole + 2;

// Added to a row's height for each user id after the first: three user ids make the row 2 * 16 =
// 32 pixels higher than the default.
constexpr int uidLineHeight = 16;

// The order of the header labels in createKeysTable(), whose column count of 4 has to match.
enum Column { UidColumn, CreatedColumn, KeyIdColumn, TagColumn };

// An empty result means no tag; markKeysInKeyring() then adds no word for it.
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
    QFont font = item->font();
    font.setStrikeOut(true);
    item->setFont(font);
}

// Releases a handled reply together with the manager made for it.
void release(QNetworkReply *reply)
{
    // get() makes a manager per request as a child of the dialog, so it would pile up until the
    // dialog ends if it were not released here. A manager without a parent is left alone.
    // deleteLater() is needed because this runs inside a slot of the reply's own signal.
    if (QNetworkAccessManager *manager = reply->manager(); manager && manager->parent())
        manager->deleteLater();
    reply->deleteLater();
}

}  // namespace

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

KeyServerImportDialog *KeyServerImportDialog::importInBackground(Crypto::GpgContext *ctx, KeyList *keyList,
                                                                 const QStringList &keyIds, QWidget *from,
                                                                 const QList<SignedData> &signedData,
                                                                 const QHash<QString, QString> &addresses)
{
    // A dialog in between may be closed and destroyed while requests run. As a child of the
    // outermost window, the new dialog does not go with it.
    QWidget *owner = from ? from->window() : nullptr;
    // Windows nest only as deep as dialogs open dialogs; the walk ends at the first top level.
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    auto *dialog = new KeyServerImportDialog(ctx, keyList, owner);
    // Set before import(), like the signed data: importDone() reads the flag to decide on the
    // dialog's end, and the filters are given the data when they are made.
    dialog->mInBackground = true;
    dialog->mSignedData = signedData;
    dialog->import(keyIds, addresses);
    // Nothing was left to wait for, as with an empty id list or an unusable keyserver address, so
    // no importDone() will come to delete the dialog. deleteLater() keeps the returned pointer
    // valid until the event loop runs again.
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
    // Just the listed entries can be chosen, but they come from the settings, so the address is
    // still checked before a request is made.
    comboBox->setEditable(false);
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QSettings settings;
    // Never an empty field while there is a keyserver to offer.
    const QString defaultKeyServer = Settings::defaultKeyServerInDialogs.read(settings);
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
    // import() takes the table's current row, so one key at a time is chosen here.
    mKeysTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mKeysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mKeysTable->verticalHeader()->hide();
    mKeysTable->horizontalHeader()->setSectionResizeMode(UidColumn, QHeaderView::ResizeToContents);
    // The signal follows the platform's way of activating a cell, such as a double click or
    // Return, and does the same as the Import button.
    connect(mKeysTable, &QTableWidget::cellActivated, this, [this]() { import(); });
}

void KeyServerImportDialog::setMessage(const QString &text, bool error)
{
    mMessage->setText(text);
    mMessage->setProperty("error", error);
    const QIcon icon = QIcon::fromTheme(error ? QStringLiteral("dialog-error")
                                              : QStringLiteral("dialog-information"));
    // When the theme lacks the icon, an empty pixmap clears the label, so the icon of an earlier
    // message does not stay beside the new text.
    mIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
}

QNetworkReply *KeyServerImportDialog::get(const QUrl &url, void (KeyServerImportDialog::*slot)())
{
    // Each request gets its own manager, which release() disposes of with the reply. The member
    // just points to the newest one; requests still running are found as descendants of the
    // dialog, as cancelRequests() does.
    mNetworkManager = new QNetworkAccessManager(this);
    QNetworkReply *reply = KeyServerRequest::get(mNetworkManager, url, mReplyTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, slot);
    return reply;
}

QString KeyServerImportDialog::stopReason(QNetworkReply *reply) { return KeyServerRequest::stopReason(reply); }

// Makes no check of its own: callers come here once the address has proved unusable. A blank one
// gets the first text, anything else is quoted in the second.
QString KeyServerImportDialog::keyServerProblem(const QString &keyServer)
{
    if (keyServer.trimmed().isEmpty())
        return tr("No keyserver is set up. Keyservers are set up in the settings, on the Keyserver tab.");
    return tr("\"%1\" is not a keyserver address. Keyservers are set up in the settings, on the Keyserver tab.")
        .arg(displayText(keyServer));
}

void KeyServerImportDialog::search()
{
    const QString text = mSearchLineEdit->text();
    // Trimmed for this test alone; the text goes on to the look-ups as it was typed.
    if (text.trimmed().isEmpty()) {
        setMessage(tr("Type a name, an e-mail address or a key ID to search for."), false);
        mSearchLineEdit->setFocus();
        return;
    }
    // What an earlier search said and listed belongs to it.
    mMessage->clear();
    mIcon->clear();
    // Cleared before lookUpDirectory(), which shows a line of its own at once: showSearchMessage()
    // would otherwise put the previous search's keyserver message above it.
    mIndexMessage.clear();
    mIndexError = false;
    // Called for any text, since a null address still has work to do: it ends the previous
    // directory look-up and drops its rows.
    lookUpDirectory(MailAddress::parse(text));
    const QString keyServer = mKeyServerComboBox->currentText();
    const QUrl url = keyServerSearchUrl(keyServer, text);
    if (!url.isValid()) {
        // Without a request no searchFinished() follows to empty the table, so the rows of the
        // last search are removed here.
        mKeysTable->clearContents();
        mKeysTable->setRowCount(0);
        insertDirectoryRows();
        setSearchMessage(keyServerProblem(keyServer), true);
        return;
    }
    QNetworkReply *reply = get(url, &KeyServerImportDialog::searchFinished);
    // Kept with the reply because the search field may hold another text by the time the answer
    // comes.
    reply->setProperty(searchTextProperty, text);
    // From here on an earlier reply counts as overtaken. It is not stopped; searchFinished() drops
    // it when it ends.
    mLatestSearch = reply;
    updateBusy();
}

void KeyServerImportDialog::searchFinished()
{
    // The slot has no argument, so sender() is the one way to know the reply. It is null when the
    // method is called other than by a signal, and then nothing happens.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    if (reply != mLatestSearch) {
        release(reply);  // overtaken by a newer search
        return;
    }
    // The old rows stay in view while a search runs and go now. That takes the directory's rows
    // too, so they are put back from mDirectoryKeys before showIndex() appends the keyserver's
    // below them.
    mKeysTable->clearContents();
    mKeysTable->setRowCount(0);
    insertDirectoryRows();

    const QString stopped = stopReason(reply);
    // Tested before the stop reason, so that a cancelled search shows as a plain message and not
    // as an error.
    if (KeyServerRequest::cancelled(reply))
        setSearchMessage(tr("The request was cancelled."), false);
    else if (!stopped.isEmpty())
        setSearchMessage(stopped, true);
    else
        showIndex(reply);
    // Released after showIndex(), which reads its body and search text. showIndex() may have
    // started another search; `reply` is still the old one, while updateBusy() looks at the new
    // one.
    release(reply);
    updateBusy();
}

void KeyServerImportDialog::showIndex(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Today's keyservers answer a search without matches with 404.
    const bool notFound = status == 404;
    const bool failed = reply->error() != QNetworkReply::NoError && !notFound;
    if (failed) {
        // Shown first and the body read all the same, because a failed reply can still carry a
        // verdict or keys. Whatever is found below replaces this text; without rows or a verdict
        // it stays.
        setSearchMessage(tr("Couldn't contact keyserver!") + ' ' + networkFailureReason(reply), true);
        qCDebug(lcKeys) << "Keyserver search failed with error" << int(reply->error());
    }

    KeyServerIndex index = parseKeyServerIndex(reply->readAll());
    // A 404 whose body was taken for a listing still means no match, and its rows are dropped. Any
    // other verdict read from the body stands, so a server's "too many responses" is not lost.
    if (notFound && index.verdict == KeyServerIndex::Listing) {
        index.verdict = KeyServerIndex::NoKeysFound;
        index.rows.clear();
    }

    const QString searched = reply->property(searchTextProperty).toString();
    switch (index.verdict) {
    case KeyServerIndex::TooManyResponses:
        setSearchMessage(tr("Too many responses from keyserver!"), true);
        return;
    case KeyServerIndex::NoKeysFound:
        // A text such as 1234ABCD, if it may be a key id, is searched again as 0x1234ABCD.
        // searchTextMayBeKeyId() has to refuse a text that already starts with 0x, or a key that
        // does not exist would be searched for without end.
        if (searchTextMayBeKeyId(searched)) {
            setSearchMessage(tr("No keys found; the input may be a key ID, retrying the search with 0x."), true);
            mSearchLineEdit->setText(QStringLiteral("0x") + searched);
            search();
        } else {
            setSearchMessage(tr("No keys found containing the search string!"), true);
        }
        return;
    case KeyServerIndex::InsufficientlySpecific:
        setSearchMessage(tr("Insufficiently specific search string!"), true);
        return;
    case KeyServerIndex::OtherError:
        // The server's own words, so they go through displayText() like its user ids.
        setSearchMessage(displayText(index.errorText), true);
        return;
    case KeyServerIndex::Listing:
        break;
    }

    const int defaultHeight = mKeysTable->verticalHeader()->defaultSectionSize();
    for (const KeyServerIndexRow &key : index.rows) {
        // Rows are appended: with two directory keys already in rows 0 and 1, the first keyserver
        // key gets row 2.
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
        keyId->setData(fetchIdRole, key.keyId);
        auto *tag = new QTableWidgetItem(tagText(key.tag));
        // The server's word is stored apart from the text shown, because markKeysInKeyring()
        // builds that text anew on each run and needs the original.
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
        if (key.uids.size() > 1)
            mKeysTable->setRowHeight(row, defaultHeight + uidLineHeight * int(key.uids.size() - 1));
    }
    // The marks come before the column widths are computed, since they lengthen the tag texts.
    markKeysInKeyring();
    mKeysTable->resizeColumnsToContents();

    // A failed reply keeps its error unless it still brought keys.
    if (failed && index.rows.isEmpty())
        return;
    // Counts the keyserver's keys alone; the directory's are counted in the directory's own line
    // of the message.
    if (index.rows.size() == 1)
        setSearchMessage(tr("1 key found. Double-click it to import it."), false);
    else
        setSearchMessage(tr("%1 keys found. Double-click a key to import it.").arg(index.rows.size()), false);
}

void KeyServerImportDialog::markKeysInKeyring()
{
    // Every way a server may name a key: its fingerprint, its key id, its short key id.
    QSet<QString> held;
    for (const GpgKey &key : mCtx->keys()) {
        const QString fpr = key.fpr.toUpper();
        // For a fingerprint ending in 89ABCDEF01234567 this adds the whole of it, 89ABCDEF01234567
        // and 01234567. Upper case on this side requires normalisedKeyId() to give upper case too,
        // or nothing would match.
        held << fpr << fpr.right(16) << fpr.right(8);
    }
    for (int row = 0; row < mKeysTable->rowCount(); ++row) {
        QTableWidgetItem *keyId = mKeysTable->item(row, KeyIdColumn);
        QTableWidgetItem *tag = mKeysTable->item(row, TagColumn);
        // item() returns null for a cell that was never set; such a row is passed over.
        if (!keyId || !tag)
            continue;
        QStringList words;
        const QString serverTag = tag->data(Qt::UserRole).toString();
        if (!serverTag.isEmpty())
            words << serverTag;
        const QString id = normalisedKeyId(keyId->data(fetchIdRole).toString());
        // The lengths of a short key id, a key id and a 40-digit fingerprint; an id of another
        // length is not marked.
        if ((id.size() == 8 || id.size() == 16 || id.size() == 40) && held.contains(id))
            words << tr("in your keyring");
        // Made from the stored word and not from the text shown, so a second run gives "revoked,
        // in your keyring" again and does not add the mark twice.
        tag->setText(words.join(QStringLiteral(", ")));
    }
    mKeysTable->resizeColumnToContents(TagColumn);
}

void KeyServerImportDialog::import()
{
    const int row = mKeysTable->currentRow();
    QTableWidgetItem *keyId = row < 0 ? nullptr : mKeysTable->item(row, KeyIdColumn);
    // Without a current row, currentRow() is -1 and nothing is imported.
    if (!keyId)
        return;
    // A key a directory listed is imported as it sent it: nothing is fetched again.
    const QByteArray directoryData = keyId->data(directoryDataRole).toByteArray();
    if (!directoryData.isEmpty()) {
        const QString fpr = keyId->data(fetchIdRole).toString();
        // keyState() is read while the arguments are made, so it gives the key as it was before
        // the import, for the report to compare with.
        importKeys(directoryData, {mCtx->keyState(fpr)},
                   directoryOriginText(MailAddress::parse(keyId->data(directoryAddressRole).toString())));
        setMessage(tr("Key imported"), false);
        return;
    }
    import(QStringList{keyId->data(fetchIdRole).toString()}, QUrl(mKeyServerComboBox->currentText()));
}

void KeyServerImportDialog::import(const QStringList &keyIds, const QHash<QString, QString> &addresses)
{
    QSettings settings;
    // The default keyserver from the settings, whatever the combo box shows: this overload serves
    // imports for which nobody chose a keyserver in the dialog.
    const QUrl keyServer(Settings::defaultKeyServerInDialogs.read(settings));
    QStringList fromKeyServer;
    for (const QString &id : keyIds) {
        // An id without an entry gets an empty text here. Where no address can be read, the id
        // goes straight to the keyserver; with one, the address's directory is asked first.
        const MailAddress address = MailAddress::parse(addresses.value(id));
        if (address.isNull())
            fromKeyServer << id;
        else
            lookUpSignerKey(id, address, keyServer);
    }
    import(fromKeyServer, keyServer);
    // Needed when the ids all went to a directory: the call above then returns at once, without a
    // look at the busy state.
    updateBusy();
}

void KeyServerImportDialog::import(const QStringList &keyIds, const QUrl &keyServer)
{
    if (keyIds.isEmpty())
        return;
    // Checked once for the whole list and before anything is counted, so a bad address gives one
    // report instead of one per key and leaves mPendingImports as it was.
    if (!keyServerOrigin(keyServer.toString()).isValid()) {
        reportImport(keyServerProblem(keyServer.toString()), true);
        return;
    }
    for (const QString &id : keyIds) {
        fetchFromKeyServer(id, keyServer);
        ++mPendingImports;
    }
    updateBusy();
}

// Does not count the request; the caller answers for that. import() adds one per id, while
// fetchAfterDirectory() goes on with the count that lookUpSignerKey() took.
void KeyServerImportDialog::fetchFromKeyServer(const QString &keyId, const QUrl &keyServer,
                                               const QString &directoryNote)
{
    QNetworkReply *reply = get(keyServerGetUrl(keyServer.toString(), keyId), &KeyServerImportDialog::importFinished);
    reply->setProperty(keyIdProperty, keyId);
    reply->setProperty(keyServerProperty, keyServer.toString());
    reply->setProperty(directoryNoteProperty, directoryNote);
}

void KeyServerImportDialog::importFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString stopped = stopReason(reply);
    // Shown with setMessage() and not with reportImport(), so cancelling opens no message box when
    // the dialog is hidden.
    if (KeyServerRequest::cancelled(reply)) {
        setMessage(tr("The request was cancelled."), false);
        release(reply);
        importDone();
        return;
    }
    // A key looked up in a Web Key Directory first: what the directory said comes first.
    const QString directoryNote = reply->property(directoryNoteProperty).toString();
    // Puts the directory's answer on a line above the keyserver's failure, so the user learns that
    // both were asked. Without a note the text stays as it is.
    const auto failure = [&directoryNote](const QString &text) {
        return directoryNote.isEmpty() ? text : directoryNote + '\n' + text;
    };
    // Tested before error(), because an aborted reply reports a network error too, and that text
    // would not give the reason it was stopped.
    if (!stopped.isEmpty()) {
        reportImport(failure(stopped), true);
        release(reply);
        importDone();
        return;
    }
    // Today's keyservers answer a request for a key they do not have with 404.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404) {
        reportImport(failure(tr("The keyserver has no key %1.")
                                 .arg(Crypto::GpgContext::beautifyFingerprint(
                                     normalisedKeyId(reply->property(keyIdProperty).toString())))),
                     true);
        release(reply);
        importDone();
        return;
    }
    // Has to follow the test for 404, which Qt reports as an error as well; the other way round, a
    // key the server does not have would be shown as a failed connection.
    if (reply->error() != QNetworkReply::NoError) {
        reportImport(failure(tr("Error while contacting keyserver!") + ' ' + networkFailureReason(reply)), true);
        qCDebug(lcKeys) << "Keyserver import failed with error" << int(reply->error());
        release(reply);
        importDone();
        return;
    }

    QByteArray body = reply->readAll();
    // The body is used up to its first zero byte and is whole when there is none.
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    const QString keyId = reply->property(keyIdProperty).toString();
    const QString keyServer = reply->property(keyServerProperty).toString();
    // The reply is finished with, since its properties were copied above, but the import is not:
    // its count stays until filterFinished().
    release(reply);

    // Only the key asked for reaches the keyring, whatever else the server sent. The check runs
    // on a worker; its filter is a child of this dialog and ends with it.
    auto *filter = new RequestedKeysFilter(body, KeyRequest{keyId, QString()}, mFilterTimeoutMs, this, mSignedData);
    // The filter carries the keyserver's address on, for the report of where the key came from.
    filter->setProperty(keyServerProperty, keyServer);
    connect(filter, &RequestedKeysFilter::finished, this,
            [this, filter](const RequestedKeys &selected) { filterFinished(filter, selected); });
    // Listed while it runs, so that cancelRequests() can find it and end it.
    mRunningFilters.append(filter);
    filter->start();
}

void KeyServerImportDialog::filterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected)
{
    // Taken off the list before the report, which can open a message box with an event loop of its
    // own. A cancel meanwhile must not find this filter and count its import down a second time.
    mRunningFilters.removeAll(filter);
    reportFilterResult(filter, selected);
    importDone();
}

void KeyServerImportDialog::importDone()
{
    // To be called exactly once per counted import: with two ids the count goes from 2 to 1 and
    // then to 0, where a background dialog ends. deleteLater() lets the callers finish first, and
    // updateBusy() still has a live dialog to work on.
    if (--mPendingImports <= 0 && mInBackground)
        deleteLater();
    updateBusy();
}

// Ends the replies, found as descendants of the dialog through their managers, and the checks in
// mRunningFilters. Imports of both kinds are counted down, so a background dialog ends after a
// cancel as well.
void KeyServerImportDialog::cancelRequests()
{
    // A cancelled reply finishes and is handled as cancelled; a check is stopped by ending it.
    for (QNetworkReply *reply : findChildren<QNetworkReply *>())
        KeyServerRequest::cancel(reply);
    // The list is emptied before the filters are deleted, and the loop runs over a copy, so
    // nothing called on the way meets a filter that is already gone.
    const QList<QPointer<RequestedKeysFilter>> filters = mRunningFilters;
    mRunningFilters.clear();
    for (const QPointer<RequestedKeysFilter> &filter : filters) {
        // The QPointer is null when the filter was destroyed in the meantime.
        if (!filter)
            continue;
        // The check of a search's directory answer holds no import.
        const bool directory = filter->property(directoryCheckProperty).toBool();
        // A deleted filter sends no finished signal, so filterFinished() will not run and its
        // importDone() is made up for here. The mark is read first, as it goes with the filter.
        delete filter.data();
        if (!directory)
            importDone();
    }
    // Said last, over whatever the handlers of the cancelled replies showed, and also when just
    // checks were running.
    setMessage(tr("The request was cancelled."), false);
    updateBusy();
}

void KeyServerImportDialog::updateBusy()
{
    // To be called after a change in any of the three: the search's reply, the counted imports, or
    // the directory's look-up or check. mLatestSearch may still point to a finished reply, hence
    // isRunning().
    const bool busy = (mLatestSearch && mLatestSearch->isRunning()) || mPendingImports > 0 || mDirectoryWork;
    mBusy->setVisible(busy);
    mCancelButton->setVisible(busy);
}

void KeyServerImportDialog::reportFilterResult(RequestedKeysFilter *filter, const RequestedKeys &selected)
{
    // Copied before the filter is given up, so nothing below has to touch it again.
    const QString keyId = filter->requestedId();
    const int timeoutMs = filter->timeout();
    const QString keyServer = filter->property(keyServerProperty).toString();
    filter->deleteLater();

    // Refusal, timeout, cancel and gpg's error are settled in this order, and each returns before
    // importKeys(). The keys kept are looked at when none of them applies.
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
    // The division by 1000.0 keeps fractions: a limit of 1500 ms is shown as 1.5 seconds.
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
    // One state per kept key, read before importKeys() changes the keyring; read afterwards, the
    // report would have no change to show.
    for (const RequestedKeys::Key &key : selected.kept)
        before << mCtx->keyState(key.fpr);
    importKeys(selected.keys, before, keyServerOriginText(keyServer));

    // Left-out keys are named whether or not the right key came; reportLeftOutKeys() chooses the
    // wording by the second argument. With none left out, the result is either no key at all or a
    // plain success.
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
    // Reached when the reply could be checked, even if it held no matching key. A refused,
    // timed-out or unreadable reply has returned above and adds no keyserver to the list.
    rememberKeyServer();
}

void KeyServerImportDialog::reportLeftOutKeys(const QString &requestedId, bool imported,
                                              const QStringList &leftOut)
{
    const int count = int(leftOut.size());
    // tr() puts the count in for %n and picks the plural form. The list of keys is appended after
    // arg(), so a "%1" inside a user id is not taken for a placeholder.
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

void KeyServerImportDialog::reportImport(const QString &text, bool error, bool warning)
{
    setMessage(text, error);
    // A visible dialog shows the text in its label, and that is enough. A hidden one would leave
    // an error or warning unseen, so it gets a message box; a plain success stays quiet.
    if (!(error || warning) || isVisible())
        return;
    // The box belongs to the parent window, because the dialog itself is not on screen. exec()
    // returns when the box is closed, and a counted import calls importDone() after that, so the
    // dialog outlives the box.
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
    // A keyserver already in the list is not added again, however often keys are imported from it.
    if (list.contains(keyServer))
        return;
    list.append(keyServer);
    Settings::keyServerList.write(settings, list);
}

// Passes no earlier key states and no origin, for data whose source the caller does not name.
void KeyServerImportDialog::importKeys(QByteArray inBuffer) { importKeys(std::move(inBuffer), {}); }

// The states in `before` have to be read by the caller ahead of this call, since the import
// changes what keyState() returns. The buffer is moved on, not copied again.
void KeyServerImportDialog::importKeys(QByteArray inBuffer, const QList<GpgKeyState> &before, const QString &origin)
{
    // A background import (for the verification bar) has no window shown: its report opens
    // over the window in use.
    KeyImportDetailDialog::importAndReport(mCtx, std::move(inBuffer), before, dialogOwner(this), origin);
}

QString KeyServerImportDialog::keyServerOriginText(const QString &keyServer)
{
    // Without an address there is no origin to tell, and the report gets an empty text.
    if (keyServer.isEmpty())
        return QString();
    return tr("Fetched from the keyserver %1.").arg(displayText(keyServer));
}

QString KeyServerImportDialog::directoryOriginText(const MailAddress &address)
{
    // Both values go into one arg() call, which replaces the two placeholders together; with
    // chained calls a "%2" inside the first value would be replaced as well.
    return tr("Fetched from the Web Key Directory of %1, for %2.")
        .arg(displayText(address.domain), displayText(address.text()));
}

// Puts a failed check of directory data into words, in the order reportFilterResult() uses for a
// keyserver's. An empty result means no such failure, but the check may still have been cancelled
// or have kept no key, which callers test for themselves.
QString KeyServerImportDialog::checkFailure(const RequestedKeys &selected, int timeoutMs)
{
    switch (selected.refusal) {
    case RequestedKeys::TooManyKeys:
        return tr("The key data holds %1 keys, more than one address has; nothing of it was imported.")
            .arg(selected.primaryKeys);
    case RequestedKeys::CompressedData:
        return tr("The key data is compressed, so its keys cannot be counted; nothing of it was imported.");
    case RequestedKeys::TooManyPackets:
        return tr("The key data holds more than %1 OpenPGP packets; nothing of it was imported.")
            .arg(OpenPgpPacketCount::maxPackets);
    case RequestedKeys::NotRefused:
        break;
    }
    if (selected.timedOut)
        return tr("The key data could not be checked within %1 seconds; nothing of it was imported.")
            .arg(timeoutMs / 1000.0);
    if (!selected.gpgError.isEmpty())
        return tr("The key data could not be read: %1").arg(selected.gpgError);
    return QString();
}

// The signer's key from its address's directory -------------------------------------------

void KeyServerImportDialog::lookUpSignerKey(const QString &keyId, const MailAddress &address, const QUrl &keyServer)
{
    auto *lookup = new WebKeyLookup(address, mReplyTimeoutMs, this);
    // One count for the whole chain of look-up, check and, if need be, keyserver fetch. It is
    // taken before start(), so it is in place however soon the look-up ends.
    ++mPendingImports;
    // The id and the keyserver are captured by value, because the references passed in may be gone
    // when the answer comes.
    connect(lookup, &WebKeyLookup::finished, this,
            [this, lookup, keyId, keyServer]() { signerLookupFinished(lookup, keyId, keyServer); });
    lookup->start();
}

void KeyServerImportDialog::signerLookupFinished(WebKeyLookup *lookup, const QString &keyId, const QUrl &keyServer)
{
    // `result` and `address` refer to members of the look-up; deleteLater() leaves it alive while
    // this slot uses them, where a plain delete would not.
    lookup->deleteLater();
    const WebKeyLookup::Result &result = lookup->result();
    const MailAddress &address = lookup->address();
    switch (result.outcome) {
    case WebKeyLookup::Outcome::Cancelled:
        setMessage(tr("The request was cancelled."), false);
        importDone();
        return;
    case WebKeyLookup::Outcome::Found:
        break;
    case WebKeyLookup::Outcome::NotFound:
        // No importDone() here: the count passes to the keyserver's request, and the note goes
        // along to head its failure message.
        fetchAfterDirectory(keyId, keyServer,
                            tr("The Web Key Directory of %1 has no key for %2.")
                                .arg(displayText(address.domain), displayText(address.text())));
        return;
    case WebKeyLookup::Outcome::Failed:
    case WebKeyLookup::Outcome::Running:
        // Running shares this branch, so whatever outcome is reported, the import goes on and its
        // count is taken back in the end.
        qCDebug(lcKeys) << "Web Key Directory look-up failed:" << result.url << result.failure;
        fetchAfterDirectory(keyId, keyServer,
                            tr("The Web Key Directory of %1 could not be asked: %2")
                                .arg(displayText(address.domain), result.failure));
        return;
    }
    // Only a key of that id with a valid user id of that address is taken from the directory.
    auto *filter = new RequestedKeysFilter(result.keyData, KeyRequest{keyId, address.text()}, mFilterTimeoutMs,
                                           this, mSignedData);
    connect(filter, &RequestedKeysFilter::finished, this, [this, filter, keyServer](const RequestedKeys &selected) {
        signerFilterFinished(filter, selected, keyServer);
    });
    mRunningFilters.append(filter);
    filter->start();
}

void KeyServerImportDialog::signerFilterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected,
                                                 const QUrl &keyServer)
{
    mRunningFilters.removeAll(filter);
    filter->deleteLater();
    const MailAddress address = MailAddress::parse(filter->request().address);
    // Ends the import without asking the keyserver, as a cancelled check must not start a new
    // request.
    if (selected.cancelled) {
        importDone();
        return;
    }
    const QString failed = checkFailure(selected, filter->timeout());
    // Both conditions are needed: a check can run through without a failure and still find no key
    // of that id and address. Either way the keyserver is asked next.
    if (failed.isEmpty() && !selected.kept.isEmpty()) {
        QList<GpgKeyState> before;
        for (const RequestedKeys::Key &key : selected.kept)
            before << mCtx->keyState(key.fpr);
        importKeys(selected.keys, before, directoryOriginText(address));
        setMessage(tr("Key imported"), false);
        importDone();
        return;
    }
    // Keeps the two causes apart: key data that was refused, with the reason, and readable data
    // without the key wanted.
    const QString note =
        !failed.isEmpty()
            ? tr("The Web Key Directory of %1 sent key data that was refused: %2")
                  .arg(displayText(address.domain), failed)
            : tr("The Web Key Directory of %1 has no key %2 with a valid user id %3.")
                  .arg(displayText(address.domain),
                       Crypto::GpgContext::beautifyFingerprint(normalisedKeyId(filter->requestedId())),
                       displayText(address.text()));
    fetchAfterDirectory(filter->requestedId(), keyServer, note);
}

void KeyServerImportDialog::fetchAfterDirectory(const QString &keyId, const QUrl &keyServer,
                                                const QString &directoryNote)
{
    // Tells the user what the directory said while the keyserver is being asked; importFinished()
    // replaces it, repeating the note if the fetch fails.
    setMessage(directoryNote, false);
    if (!::keyServerOrigin(keyServer.toString()).isValid()) {
        reportImport(directoryNote + '\n' + keyServerProblem(keyServer.toString()), true);
        // No request follows, so the count taken in lookUpSignerKey() has to be given back here,
        // or a background dialog would never end.
        importDone();
        return;
    }
    // Still counted in mPendingImports: the same request goes on.
    fetchFromKeyServer(keyId, keyServer, directoryNote);
    updateBusy();
}

// The directory's part of a search ---------------------------------------------------------

void KeyServerImportDialog::lookUpDirectory(const MailAddress &address)
{
    // An earlier search's look-up or check no longer counts.
    if (mDirectoryWork) {
        // mDirectoryWork is a look-up or, later, a filter. A look-up is cancelled; a filter runs
        // to its end, and directoryFilterFinished() drops its result because the pointer no longer
        // matches.
        if (auto *lookup = qobject_cast<WebKeyLookup *>(mDirectoryWork.data()))
            lookup->cancel();
        mDirectoryWork = nullptr;
    }
    // Follows the cancel above, so that anything a cancelled look-up still wrote is wiped before
    // the new search starts. The keyserver's old rows stay until its reply comes.
    removeDirectoryRows();
    mDirectoryKeys.clear();
    mDirectoryLine.clear();
    mDirectoryError = false;
    mDirectoryAddress = address;
    if (address.isNull())
        return;
    auto *lookup = new WebKeyLookup(address, mReplyTimeoutMs, this);
    mDirectoryWork = lookup;
    connect(lookup, &WebKeyLookup::finished, this, [this, lookup]() { directoryLookupFinished(lookup); });
    lookup->start();
    setDirectoryLine(tr("Asking the Web Key Directory of %1...").arg(displayText(address.domain)), false);
    updateBusy();
}

void KeyServerImportDialog::directoryLookupFinished(WebKeyLookup *lookup)
{
    lookup->deleteLater();
    if (lookup != mDirectoryWork)
        return;  // overtaken by a newer search
    // Emptied before the outcome is handled, so that updateBusy() in the branches below sees no
    // directory work. When a key was found, the filter takes this place.
    mDirectoryWork = nullptr;
    const WebKeyLookup::Result &result = lookup->result();
    const MailAddress &address = lookup->address();
    switch (result.outcome) {
    case WebKeyLookup::Outcome::Found:
        break;
    case WebKeyLookup::Outcome::NotFound:
        setDirectoryLine(tr("The Web Key Directory of %1 has no key for %2.")
                             .arg(displayText(address.domain), displayText(address.text())),
                         false);
        updateBusy();
        return;
    case WebKeyLookup::Outcome::Cancelled:
        setDirectoryLine(tr("The request was cancelled."), false);
        updateBusy();
        return;
    case WebKeyLookup::Outcome::Failed:
    case WebKeyLookup::Outcome::Running:
        setDirectoryLine(tr("The Web Key Directory of %1 could not be asked: %2")
                             .arg(displayText(address.domain), result.failure),
                         true);
        updateBusy();
        return;
    }
    // The key id is left empty: a search wants the address's keys whatever their ids, while
    // signerLookupFinished() asks for one id as well.
    auto *filter = new RequestedKeysFilter(result.keyData, KeyRequest{QString(), address.text()}, mFilterTimeoutMs,
                                           this);
    // Tells cancelRequests() not to call importDone() for this check; the count would otherwise go
    // down for an import that never was.
    filter->setProperty(directoryCheckProperty, true);
    mDirectoryWork = filter;
    mRunningFilters.append(filter);
    connect(filter, &RequestedKeysFilter::finished, this,
            [this, filter](const RequestedKeys &selected) { directoryFilterFinished(filter, selected); });
    filter->start();
}

void KeyServerImportDialog::directoryFilterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected)
{
    mRunningFilters.removeAll(filter);
    filter->deleteLater();
    // A newer search has replaced this check. The filter was taken off the list and released above
    // in any case, so an overtaken one does not linger.
    if (filter != mDirectoryWork)
        return;
    mDirectoryWork = nullptr;
    const MailAddress address = mDirectoryAddress;
    const QString domain = displayText(address.domain);
    const QString failed = checkFailure(selected, filter->timeout());
    // Tested ahead of `failed` and the empty list, as checkFailure() says nothing about a cancel
    // and a cancelled check would pass for one that found no key.
    if (selected.cancelled) {
        setDirectoryLine(tr("The request was cancelled."), false);
    } else if (!failed.isEmpty()) {
        setDirectoryLine(tr("The Web Key Directory of %1 sent key data that was refused: %2").arg(domain, failed),
                         true);
    } else if (selected.kept.isEmpty()) {
        // Shown as an error, unlike a directory without a key for the address: this one did send
        // data, but none that fits.
        setDirectoryLine(tr("The Web Key Directory of %1 sent no key with a valid user id %2; nothing of it "
                            "is listed.")
                             .arg(domain, displayText(address.text())),
                         true);
    } else {
        // Set before insertDirectoryRows(), which reads it. It also outlasts this call, so that
        // searchFinished() can put the rows back after clearing the table.
        mDirectoryKeys = selected.kept;
        insertDirectoryRows();
        const int count = int(selected.kept.size());
        QString line = tr("The Web Key Directory of %1 has %n key(s) for %2, listed first.", nullptr, count)
                           .arg(domain, displayText(address.text()));
        if (!selected.leftOut.isEmpty())
            line += ' '
                    + tr("%n other key(s) of its reply, without a valid user id of that address, were left out.",
                         nullptr, int(selected.leftOut.size()));
        setDirectoryLine(line, false);
    }
    updateBusy();
}

void KeyServerImportDialog::insertDirectoryRows()
{
    // The directory and the keyserver may answer in either order, and both handlers call this
    // method. Removing the earlier rows first keeps a key from being listed twice.
    removeDirectoryRows();
    const QString tagWord = tr("Web Key Directory of %1").arg(displayText(mDirectoryAddress.domain));
    const int defaultHeight = mKeysTable->verticalHeader()->defaultSectionSize();
    for (int index = 0; index < mDirectoryKeys.size(); ++index) {
        const RequestedKeys::Key &key = mDirectoryKeys.at(index);
        // Inserted from the top, so two directory keys take rows 0 and 1 and push the keyserver's
        // rows down.
        mKeysTable->insertRow(index);
        // The user ids of the address, the only ones the key is imported with.
        QStringList uids;
        for (const QString &uid : key.validUids)
            if (MailAddress::ofMailbox(uid) == mDirectoryAddress)
                uids << displayText(uid);
        // The cell shows the last 16 digits, while the role below keeps the whole fingerprint,
        // which import() needs for keyState() and markKeysInKeyring() for its comparison.
        auto *keyId = new QTableWidgetItem(key.fpr.right(16));
        keyId->setData(fetchIdRole, key.fpr);
        keyId->setData(directoryDataRole, key.data);
        keyId->setData(directoryAddressRole, mDirectoryAddress.text());
        auto *tag = new QTableWidgetItem(tagWord);
        // Stored like a server's tag, so markKeysInKeyring() keeps the directory's name and adds
        // its own mark after it.
        tag->setData(Qt::UserRole, tagWord);
        mKeysTable->setItem(index, UidColumn, new QTableWidgetItem(uids.join('\n')));
        mKeysTable->setItem(index, CreatedColumn, new QTableWidgetItem(DisplayDate::tableDate(key.created)));
        mKeysTable->setItem(index, KeyIdColumn, keyId);
        mKeysTable->setItem(index, TagColumn, tag);
        // Counts the user ids shown, not the key's valid ones: a key with four valid user ids, two
        // of them for this address, gets 16 pixels more, not 48.
        if (uids.size() > 1)
            mKeysTable->setRowHeight(index, defaultHeight + uidLineHeight * int(uids.size() - 1));
    }
    markKeysInKeyring();
    mKeysTable->resizeColumnsToContents();
}

void KeyServerImportDialog::removeDirectoryRows()
{
    // Goes from the last row to the first, because removeRow() moves the rows below up by one:
    // going down, the row after a removed one would be skipped.
    for (int row = mKeysTable->rowCount() - 1; row >= 0; --row) {
        QTableWidgetItem *keyId = mKeysTable->item(row, KeyIdColumn);
        if (keyId && !keyId->data(directoryDataRole).isNull())
            mKeysTable->removeRow(row);
    }
}

// Stores the keyserver's half of the message and shows both halves again, so neither overwrites
// the other, whichever answer comes first.
void KeyServerImportDialog::setSearchMessage(const QString &text, bool error)
{
    mIndexMessage = text;
    mIndexError = error;
    showSearchMessage();
}

void KeyServerImportDialog::setDirectoryLine(const QString &text, bool error)
{
    mDirectoryLine = text;
    mDirectoryError = error;
    showSearchMessage();
}

void KeyServerImportDialog::showSearchMessage()
{
    QStringList lines;
    if (!mIndexMessage.isEmpty())
        lines << mIndexMessage;
    if (!mDirectoryLine.isEmpty())
        lines << mDirectoryLine;
    // The keyserver's error counts only when the directory listed nothing in its place.
    const bool error = (mIndexError && mDirectoryKeys.isEmpty()) || (mDirectoryError && mIndexMessage.isEmpty());
    // If the keyserver failed but the directory listed a key, both lines appear without the error
    // mark. A directory's failure marks the message as long as the keyserver has said nothing;
    // after that, the keyserver's result decides.
    setMessage(lines.join('\n'), error);
}
