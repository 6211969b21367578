#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "mime/AutocryptHeader.h"
#include "mime/Mime.h"

// What the decrypt command does with the text of a page and shows of the message decrypted,
// decided without a widget: the main window asks the engine in between and shows the result.
namespace DecryptView {

// A message box that stands in for a result: nothing else is shown then.
struct Refusal {
    QString title;
    QString text;
    bool isNull() const { return text.isEmpty(); }
};

// What the page's text asks of the command, before the engine is called.
struct Request {
    // The text as the engine gets it: Latin-1 bytes (a character outside Latin-1 becomes "?"),
    // with an armour begin line put on a line of its own (GpgContext::preventNoDataErr).
    QByteArray message;
    // Signed blocks and nothing to decrypt: a clear-signed text or a signed message that is not
    // encrypted. What can be said about it is who signed it; the verification bar says that,
    // and the text stays as it is. When none of its signatures can be verified, decrypting goes
    // on (an encrypted message inside compressed data looks signed by its first packet; the
    // verification refuses it unread).
    bool signedOnly = false;
    // Set when the text holds no armoured message: the engine would answer "No data" (the text
    // is plain, a key, or signed text none of whose signatures verifies).
    Refusal refusal;
};

Request request(const QString &pageText);

// How a decrypted MIME entity is read ("mime/parseMime", "mime/parseQP").
struct Policy {
    bool splitMime = true;
    bool decodeQuotedPrintable = true;
};

// What the page shows of a decrypted message.
struct View {
    // Set when nothing is shown: the text has more lines than a page is given
    // (GpgContext::maxDecryptedTextLines), told whole before anything of it is shown, rather than
    // freezing the window. The page keeps its text, notes and attachments then.
    Refusal refusal;
    QString text;  // the page's new text
    // A note shown above the page ("mimeNotification"); empty for none. It says why a
    // multipart message was not split.
    QString note;
    // The page's attachments, offered in the attachments dock; empty for none. The page's
    // earlier note and attachments spoke of the text replaced now: they go either way.
    QList<MimePart> attachments;
    // The key the message's protected header carries in its Autocrypt field, which the page
    // does not show; null for none (a message shown whole shows its header on the page).
    AutocryptHeader::Key autocrypt;
};

// A PGP/MIME message decrypts to a MIME entity. With splitMime, a multipart one is split into
// its text and its attachments (MimeContent::extract) and a single text/plain one shows its
// text; without it, a single quoted-printable text/plain one is decoded whole, header lines
// included, when decodeQuotedPrintable holds. Anything else is shown as it is, from UTF-8.
// PLAINTEXT is the message to show (DecryptVerification::Result::content); it is let go before
// this returns.
View view(QByteArray plaintext, const Policy &policy);

}  // namespace DecryptView
