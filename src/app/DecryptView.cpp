/*
 * Decides what the decrypt command sends to the engine and what the page shows of the answer.
 * request() runs before the engine and turns the page's text into bytes, along with a possible
 * early refusal. view() runs after it and turns the plaintext into text, attachments and a note,
 * or into a refusal instead. The two share no state: the caller takes the result of the first to
 * the engine and passes the decrypted content to the second.
 */
#include "app/DecryptView.h"

#include <QCoreApplication>

#include "editor/TextLines.h"
#include "gpg/ClearSigned.h"
#include "gpg/GpgContext.h"
#include "mime/MimeContent.h"
#include "verify/VerifyVerdict.h"

namespace {

// The texts belong to the window that shows them.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

}  // namespace

namespace DecryptView {

Request request(const QString &pageText)
{
    Request request;
    request.message = pageText.toLatin1();
    Crypto::GpgContext::preventNoDataErr(&request.message);
    // Both checks come after preventNoDataErr() has changed the message in place, so they judge
    // the same bytes that the engine gets.
    request.signedOnly = holdsOnlySignedBlocks(request.message);
    if (!ClearSigned::holdsArmouredMessage(request.message))
        request.refusal = {Texts::tr("Error decrypting:"), Texts::tr("This text holds no encrypted message.")};
    return request;
}

View view(QByteArray plaintext, const Policy &policy)
{
    View view;
    MimeContent::Content content;
    bool extracted = false, decoded = false;
    if (Mime::isMime(&plaintext)) {
        const Header header = Mime::getHeader(&plaintext);
        const QString type = header.getValue("Content-Type").toLower();
        // A text/plain entity comes this way only while splitMime holds. With it off, the same
        // entity can still reach the quoted-printable branch below, while a multipart one stays
        // whole.
        if ((type.startsWith(QLatin1String("multipart/")) || type == QLatin1String("text/plain"))
            && policy.splitMime) {
            content = MimeContent::extract(plaintext);
            extracted = true;
            // The page shows a few of the protected header fields only.
            if (content.split)
                view.autocrypt = AutocryptHeader::fromMessage(plaintext);
        } else if (type == QLatin1String("text/plain") && policy.decodeQuotedPrintable
                   && header.getValue("Content-Transfer-Encoding").compare("quoted-printable", Qt::CaseInsensitive)
                          == 0) {
            view.text = MimeContent::quotedPrintableMessageText(plaintext);
            decoded = true;
        }
    }
    // split stays false when extract() was not called, so a plaintext that is not MIME falls
    // through to the UTF-8 reading.
    if (content.split)
        view.text = std::move(content.text);
    else if (!decoded)
        view.text = QString::fromUtf8(plaintext);
    plaintext = QByteArray();

    const qsizetype lines = TextLines::count(view.text);
    // A text of exactly the maximum passes and one line more is refused. The note and the
    // attachments are filled only after this point, so a refusal carries neither.
    if (lines > Crypto::GpgContext::maxDecryptedTextLines) {
        view.text = QString();
        view.refusal = {Texts::tr("Too many lines"),
                        Texts::tr("The decrypted text has %1 lines, too many lines to be shown here (at "
                                  "most %2); nothing was decrypted.\nDecrypt the message as a file "
                                  "instead.")
                            .arg(lines)
                            .arg(Crypto::GpgContext::maxDecryptedTextLines)};
        return view;
    }
    if (extracted && content.tooManyParts)
        view.note = Texts::tr("This message has more than %1 parts, so it was not split into its text and "
                              "attachments: so many parts could use up the memory. It is shown as it was "
                              "decrypted.")
                        .arg(Mime::maxParts);
    else if (extracted && content.tooManyHeaderFields)
        view.note = Texts::tr("The parts of this message have more than %1 header lines, so it was not "
                              "split into its text and attachments: so many header lines could use up the "
                              "memory. It is shown as it was decrypted.")
                        .arg(Mime::maxHeaderFields);
    if (content.split)
        view.attachments = std::move(content.attachments);
    return view;
}

}  // namespace DecryptView
