#include "keys/transfer/AutocryptNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <memory>

#include "base/DialogOwner.h"
#include "base/DisplayText.h"
#include "editor/EditorPage.h"
#include "gpg/GpgContext.h"
#include "keys/transfer/KeyImportDetailDialog.h"
#include "keys/server/KeyServerImportDialog.h"
#include "keys/server/OpenPgpPackets.h"
#include "keys/server/RequestedKeysFilter.h"

namespace {

// True when LINE begins like a header field: a name of printable characters without blanks,
// then a colon.
bool isFieldLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const ushort c = line.at(i).unicode();
        if (c <= 32 || c >= 127)
            return false;
    }
    return true;
}

// True when the keyring holds every key of KEYDATA already.
bool keyringHolds(Crypto::GpgContext *ctx, const QByteArray &keyData)
{
    const QList<OpenPgpKeyBlock> blocks = OpenPgpPackets::keyBlocks(keyData);
    if (blocks.isEmpty())
        return false;
    for (const OpenPgpKeyBlock &block : blocks)
        if (block.fpr.isEmpty() || ctx->getKeyByFpr(block.fpr).id.isEmpty())
            return false;
    return true;
}

}  // namespace

AutocryptNote::AutocryptNote(Crypto::GpgContext *ctx, const AutocryptHeader::Key &key, QTextEdit *edit,
                             QWidget *parent)
    : QWidget(parent), mCtx(ctx), mKey(key), mLabel(new QLabel(this)),
      mImportButton(new QPushButton(tr("Import"), this))
{
    // A closed note speaks of a text that is gone: it is not kept.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("autocryptNote");
    mLabel->setObjectName("autocryptText");
    mImportButton->setObjectName("importButton");
    // The address comes from the mail: never markup.
    mLabel->setTextFormat(Qt::PlainText);
    mLabel->setWordWrap(true);
    mLabel->setFrameShape(QFrame::StyledPanel);
    mLabel->setMargin(4);
    mLabel->setText(tr("This mail carries the key of %1 (Autocrypt). Import it?").arg(displayText(key.address.text())));
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName("closeButton");

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(mLabel, 1);
    layout->addWidget(mImportButton, 0);
    layout->addWidget(closeButton, 0);

    connect(mImportButton, &QPushButton::clicked, this, &AutocryptNote::importKey);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    if (edit)
        connect(edit, &QTextEdit::textChanged, this, &QWidget::close);
}

AutocryptNote::~AutocryptNote() = default;

void AutocryptNote::offer(EditorPage *page, Crypto::GpgContext *ctx, const AutocryptHeader::Key &key)
{
    if (!page || key.isNull() || keyringHolds(ctx, key.keyData))
        return;
    // A closed note is hidden until it is deleted.
    for (const AutocryptNote *shown : page->findChildren<AutocryptNote *>())
        if (!shown->isHidden())
            return;
    page->showNotificationWidget(new AutocryptNote(ctx, key, page->getTextPage()), noteClass);
}

void AutocryptNote::watch(EditorPage *page, Crypto::GpgContext *ctx)
{
    auto *timer = new QTimer(page);
    timer->setSingleShot(true);
    timer->setInterval(settleMs);
    connect(page->getTextPage()->document(), &QTextDocument::contentsChanged, timer, qOverload<>(&QTimer::start));
    // A key is offered once while the header carries it: a note closed, or closed by typing in
    // the mail's text, does not come back for it. (A note shown meanwhile, one made by the
    // decrypt command, has closed with any change.)
    auto offered = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, page, [page, ctx, offered]() {
        const AutocryptHeader::Key key = keyOfPage(page);
        if (key.keyData == *offered)
            return;
        *offered = key.keyData;
        offer(page, ctx, key);
    });
    // A file opened into the page, or text put there before, counts as well.
    timer->start();
}

AutocryptHeader::Key AutocryptNote::keyOfPage(EditorPage *page)
{
    // The header alone is read, block by block up to its empty line, so that a page of a
    // hundred megabytes costs no more than its first lines.
    const QTextDocument *document = page->getTextPage()->document();
    QTextBlock block = document->begin();
    if (!block.isValid() || !isFieldLine(block.text()))
        return AutocryptHeader::Key();
    QByteArray header;
    bool autocrypt = false;
    for (; block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (line.trimmed().isEmpty()) {
            if (!autocrypt)
                return AutocryptHeader::Key();
            return AutocryptHeader::fromMessage(header + '\n');
        }
        autocrypt = autocrypt || line.startsWith(QLatin1String("autocrypt:"), Qt::CaseInsensitive);
        header += line.toUtf8() + '\n';
        if (header.size() > AutocryptHeader::maxHeaderBytes)
            break;
    }
    return AutocryptHeader::Key();
}

void AutocryptNote::importKey()
{
    if (mFilter)
        return;
    mImportButton->setEnabled(false);
    auto *filter = new RequestedKeysFilter(mKey.keyData, KeyRequest{QString(), mKey.address.text()}, checkTimeoutMs,
                                           this);
    mFilter = filter;
    connect(filter, &RequestedKeysFilter::finished, this, [this, filter](const RequestedKeys &selected) {
        filter->deleteLater();
        checked(selected);
    });
    filter->start();
}

void AutocryptNote::checked(const RequestedKeys &selected)
{
    mImportButton->setEnabled(true);
    // Over the window, not the note: the note may close while a dialog runs.
    QWidget *owner = dialogOwner(window());
    const QString address = displayText(mKey.address.text());
    const QString failed = KeyServerImportDialog::checkFailure(selected, checkTimeoutMs);
    QString refusal;
    if (!failed.isEmpty())
        refusal = tr("The key in this mail's Autocrypt header was refused: %1").arg(failed);
    else if (selected.kept.isEmpty())
        refusal = tr("The key in this mail's Autocrypt header has no valid user id %1; it was not imported.")
                      .arg(address);
    if (!refusal.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("Import Key from Mail"), refusal, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    QList<GpgKeyState> before;
    for (const RequestedKeys::Key &key : selected.kept)
        before << mCtx->keyState(key.fpr);
    // The note has done its part; the report runs over the window, and the page may change
    // meanwhile.
    const QPointer<AutocryptNote> self(this);
    hide();
    KeyImportDetailDialog::importAndReport(mCtx, selected.keys, before, owner,
                                           tr("Taken from the Autocrypt header of a mail from %1.").arg(address));
    if (self)
        close();
}
