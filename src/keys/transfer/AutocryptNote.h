#pragma once

#include <QPointer>
#include <QWidget>

#include "mime/AutocryptHeader.h"

class EditorPage;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class RequestedKeysFilter;
struct RequestedKeys;

namespace Crypto {
class GpgContext;
}

// The note under a page whose mail carries its sender's key in an Autocrypt header
// (AutocryptHeader): "This mail carries the key of alice@example.org (Autocrypt). Import it?"
// with "Import" and "Close". Two ways lead to it:
// - watch(): a page's text that begins with mail headers (a pasted mail, or one opened from a
//   file) is read again a moment after each change; when its header carries a key that the
//   keyring does not hold yet, the note is shown, once for each key the header carries;
// - offer(): the protected headers of a decrypted PGP/MIME message, which the page shows
//   only in part, carry one (the decrypt command passes it on).
// The note closes when the text changes, as it speaks of the text it was made for.
//
// "Import" passes the key through the filter of key data from others (RequestedKeysFilter with
// the address, on a worker): only a key with a valid user id of exactly that address is
// imported, with the user ids of that address alone, never a secret key. The import report says
// the key came from the mail; a key refused says why in a box.
class AutocryptNote : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *noteClass = "autocryptNotification";
    // How long after the last change of a page's text its header is read again.
    static constexpr int settleMs = 300;
    // How long the check of the key may take before it is stopped.
    static constexpr int checkTimeoutMs = 60000;

    AutocryptNote(Crypto::GpgContext *ctx, const AutocryptHeader::Key &key, QTextEdit *edit,
                  QWidget *parent = nullptr);
    ~AutocryptNote() override;

    // Shows the note for KEY under PAGE, unless the keyring already holds each of its keys or
    // the page shows such a note already.
    static void offer(EditorPage *page, Crypto::GpgContext *ctx, const AutocryptHeader::Key &key);
    // Reads PAGE's header again after every change of its text, as long as the page lives.
    static void watch(EditorPage *page, Crypto::GpgContext *ctx);
    // The key of the header that PAGE's text begins with; null when it has none.
    static AutocryptHeader::Key keyOfPage(EditorPage *page);

    const AutocryptHeader::Key &key() const { return mKey; }

public slots:
    // Checks the key and imports what passes; the report or a box follows.
    void importKey();

private:
    void checked(const RequestedKeys &selected);

    Crypto::GpgContext *mCtx;
    AutocryptHeader::Key mKey;
    QLabel *mLabel;
    QPushButton *mImportButton;
    QPointer<RequestedKeysFilter> mFilter;
};
