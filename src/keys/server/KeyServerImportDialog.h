#pragma once

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QUrl>

#include <functional>

#include "records/GpgKeyState.h"
#include "keys/server/KeyServerRequest.h"
#include "keys/server/RequestedKeys.h"
#include "keys/server/WebKeyDirectory.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTableWidget;
class KeyList;
class RequestedKeysFilter;

namespace Crypto {
class GpgContext;
}

// Search and import of keys on an HKP keyserver.
//
// Shown (the key manager's "&Keyserver"): the user types a search text (Return searches: "&Search"
// is the default button and the search field has the focus), picks a keyserver and imports a
// listed key by double-clicking it or with "&Import". Only the reply to the search started last
// is shown: an older one that arrives later is dropped, so the table always belongs to the text
// searched last. Hidden (the verification bar and details): importInBackground(); each key is
// fetched from the default keyserver and only the import report appears.
//
// A failed request says why after its message ("Couldn't contact keyserver!" and the reason,
// see networkFailureReason()); a key the server does not have is told in words.
//
// A search for a mail address also asks the address's Web Key Directory (WebKeyLookup), at the
// same time: the keys it has for the address, with a valid user id of it (RequestedKeys), are
// listed first, tagged "Web Key Directory of DOMAIN", and importing one imports the key as the
// directory sent it (with the user ids of that address only). A line under the keyserver's
// message says what the directory answered. Hidden, a key whose signature names its signer's
// address is looked up in that address's Web Key Directory first and taken from there when the
// directory has a key of that id with a valid user id of the address; otherwise it is fetched
// from the keyserver as any other. The import report says where the key came from.
//
// While a search or an import runs, the dialog shows a busy indicator and a Cancel button,
// which stops every request and check still running. A new search clears the old message; an
// empty search text is not sent. The keys found that the keyring already holds say so in the
// "Tag" column, and a key imported meanwhile gets the mark at once.
//
// Every request is asynchronous and runs on its own; nothing waits in the GUI thread. A reply
// larger than maxReplyBytes or not finished after replyTimeoutMs is stopped with a message.
// A fetched reply is imported only as far as it holds the key asked for: other keys in it are
// left out, and the message says so (a message box too when the dialog is not shown). That
// check runs on a worker thread with its own gpg processes (RequestedKeysFilter), bounded by
// filterTimeout(); a reply of more than RequestedKeys::maxPrimaryKeys keys is refused before
// any engine run. Destroying the dialog stops the checks still running, and nothing of them
// is imported.
// The report of a fetched key that the keyring already holds (a refresh) also lists what the
// import changed on it: new user ids and certifications, revocations, expiry dates (keyChanges).
// Texts from keyservers (user ids, error lines) are shown as plain text.
class KeyServerImportDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr qint64 maxReplyBytes = KeyServerRequest::maxReplyBytes;
    static constexpr int defaultReplyTimeoutMs = 30000;
    static constexpr int defaultFilterTimeoutMs = GpgRunLimits::defaultTimeoutMs;

    KeyServerImportDialog(Crypto::GpgContext *ctx, KeyList *keyList, QWidget *parent = nullptr);

    // Fetches and imports the keys with a hidden dialog that belongs to the outermost window
    // above `from` (the main window for a verification bar or details dialog), not to `from`:
    // the bar closes on any change of its text, and the details dialog when the user is done,
    // while the requests may still run. Their reports appear as usual; the dialog deletes
    // itself once every request has been handled. SIGNED is what the signatures that asked
    // for the keys cover: a key that has a requested id only as a subkey is imported only when
    // one of them verifies against it (see selectRequestedKeys).
    // ADDRESSES: the address each signature names as its signer's (its Signer's User ID), by
    // key id, where the key is looked up first.
    static KeyServerImportDialog *importInBackground(Crypto::GpgContext *ctx, KeyList *keyList,
                                                     const QStringList &keyIds, QWidget *from,
                                                     const QList<SignedData> &signedData = {},
                                                     const QHash<QString, QString> &addresses = {});

    // Fetches each id from keyserver/defaultKeyServer and imports it (hidden use by the
    // verification bar); an id with an address in ADDRESSES from that address's Web Key
    // Directory first.
    void import(const QStringList &keyIds, const QHash<QString, QString> &addresses = {});
    // Fetches each id from the given keyserver; the requests run in parallel.
    void import(const QStringList &keyIds, const QUrl &keyServer);
    // The message line under the table, with the error or information icon.
    void setMessage(const QString &text, bool error);
    // Imports key data through the context and shows the import report.
    void importKeys(QByteArray inBuffer);

    // What a refused or failed check of key data from others says, whoever sent it (a
    // directory, a mail); empty when the check passed.
    static QString checkFailure(const RequestedKeys &selected, int timeoutMs);
    // The texts that tell where an import's keys came from, in the report.
    static QString keyServerOriginText(const QString &keyServer);
    static QString directoryOriginText(const MailAddress &address);

    // How long a request may take in all before it is stopped.
    int replyTimeout() const { return mReplyTimeoutMs; }
    void setReplyTimeout(int milliseconds) { mReplyTimeoutMs = milliseconds; }
    // How long the engine may take to check one fetched reply before it is stopped.
    int filterTimeout() const { return mFilterTimeoutMs; }
    void setFilterTimeout(int milliseconds) { mFilterTimeoutMs = milliseconds; }

    // Stops every request and check still running; nothing more of them is imported.
    void cancelRequests();

private slots:
    void search();
    void searchFinished();
    void import();
    void importFinished();

private:
    QPushButton *createButton(const QString &text, const std::function<void()> &action);
    QComboBox *createComboBox();
    void createKeysTable();
    // Sends a GET and watches its size and duration; the reply's finished() goes to slot.
    QNetworkReply *get(const QUrl &url, void (KeyServerImportDialog::*slot)());
    // The message for a reply that was stopped by the size or time limit, or empty.
    static QString stopReason(QNetworkReply *reply);
    void showIndex(QNetworkReply *reply);
    // Sends the GET of one key id; the caller counts it in mPendingImports. DIRECTORYNOTE, when
    // given, is what the Web Key Directory answered before, told with a failure.
    void fetchFromKeyServer(const QString &keyId, const QUrl &keyServer, const QString &directoryNote = QString());
    // The look-up of a signer's key in its address's directory, and what became of it.
    void lookUpSignerKey(const QString &keyId, const MailAddress &address, const QUrl &keyServer);
    void signerLookupFinished(WebKeyLookup *lookup, const QString &keyId, const QUrl &keyServer);
    void signerFilterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected, const QUrl &keyServer);
    // The keyserver, after the directory had no key of the id: told when it has none either.
    void fetchAfterDirectory(const QString &keyId, const QUrl &keyServer, const QString &directoryNote);
    // The directory's part of a search for an address: looked up, filtered, listed first.
    void lookUpDirectory(const MailAddress &address);
    void directoryLookupFinished(WebKeyLookup *lookup);
    void directoryFilterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected);
    void insertDirectoryRows();
    void removeDirectoryRows();
    // The message of a search: the keyserver's (TEXT), then the line of the directory's answer.
    void setSearchMessage(const QString &text, bool error);
    void setDirectoryLine(const QString &text, bool error);
    void showSearchMessage();
    // Imports what the check of a fetched reply kept, or says why nothing was imported.
    void filterFinished(RequestedKeysFilter *filter, const RequestedKeys &selected);
    void reportFilterResult(RequestedKeysFilter *filter, const RequestedKeys &selected);
    // One import by id has been handled; a background dialog goes when none is left.
    void importDone();
    // Imports and reports; the report also says what changed on the keys BEFORE describes
    // (listed before the import).
    void importKeys(QByteArray inBuffer, const QList<GpgKeyState> &before, const QString &origin = QString());
    void rememberKeyServer();
    // Shows the busy indicator and Cancel while a request or a check runs.
    void updateBusy();
    // The "Tag" column says which keys found the keyring holds.
    void markKeysInKeyring();
    // Why KEYSERVER cannot be asked: no keyserver set up, or no keyserver address.
    static QString keyServerProblem(const QString &keyServer);
    void reportLeftOutKeys(const QString &requestedId, bool imported, const QStringList &leftOut);
    // Sets the message of an import by id. Used hidden (by the verification display), the
    // dialog's message is never seen, so a failure or a warning also comes up in a box.
    void reportImport(const QString &text, bool error, bool warning = false);

    Crypto::GpgContext *mCtx;
    KeyList *mKeyList;  // handed over by the caller, not used here
    QLineEdit *mSearchLineEdit = nullptr;
    QComboBox *mKeyServerComboBox = nullptr;
    QTableWidget *mKeysTable = nullptr;
    QLabel *mMessage = nullptr;
    QLabel *mIcon = nullptr;
    QPushButton *mCloseButton = nullptr;
    QPushButton *mImportButton = nullptr;
    QPushButton *mSearchButton = nullptr;
    QPushButton *mCancelButton = nullptr;
    QProgressBar *mBusy = nullptr;
    // The manager of the most recent request; each request has its own, released with its reply.
    QPointer<QNetworkAccessManager> mNetworkManager;
    // The search started last; the replies of earlier ones are dropped.
    QPointer<QNetworkReply> mLatestSearch;
    int mPendingImports = 0;
    bool mInBackground = false;
    QList<SignedData> mSignedData;  // of the signatures that asked for the keys (background only)
    QList<QPointer<RequestedKeysFilter>> mRunningFilters;
    // The directory's part of the search started last: its look-up or check while it runs, the
    // keys it listed and the line it said.
    QPointer<QObject> mDirectoryWork;
    MailAddress mDirectoryAddress;
    QList<RequestedKeys::Key> mDirectoryKeys;
    QString mDirectoryLine;
    bool mDirectoryError = false;
    QString mIndexMessage;
    bool mIndexError = false;
    int mReplyTimeoutMs = defaultReplyTimeoutMs;
    int mFilterTimeoutMs = defaultFilterTimeoutMs;
};
