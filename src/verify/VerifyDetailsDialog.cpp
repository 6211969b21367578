#include "verify/VerifyDetailsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editor/TextEdit.h"
#include "gpg/GpgContext.h"
#include "verify/VerifyKeyDetailBox.h"
#include "verify/VerifyVerdict.h"

VerifyDetailsDialog::VerifyDetailsDialog(QWidget *parent, Crypto::GpgContext *ctx, KeyList *keyList,
                                         QTextEdit *edit, VerificationSource source)
    : QDialog(parent), context(ctx), keyList(keyList), textEditor(edit), mSource(std::move(source)),
      dialogLayout(new QHBoxLayout(this)), contentWidget(new QWidget(this))
{
    setWindowTitle(tr("Signature Details"));
    connect(context, &Crypto::GpgContext::keyDBChanged, this, &VerifyDetailsDialog::refresh);
    dialogLayout->addWidget(contentWidget);
    refresh();
}

void VerifyDetailsDialog::refresh()
{
    // The engine runs with the event loop going: the verification is over before the content
    // is replaced, so that no half-built content is laid out meanwhile.
    const Verification verification =
        mSource ? mSource() : verifyText(context, TextEdit::documentText(textEditor));
    // The old content goes once control is back in the event loop: a box whose import changed
    // the keyring may still be running.
    contentWidget->hide();
    dialogLayout->removeWidget(contentWidget);
    contentWidget->deleteLater();
    contentWidget = new QWidget(this);
    auto *content = new QVBoxLayout(contentWidget);
    dialogLayout->addWidget(contentWidget);

    const QString header = detailsHeader(verification);
    if (!header.isEmpty()) {
        auto *headerLabel = new QLabel(header, contentWidget);
        headerLabel->setObjectName("headerLabel");
        headerLabel->setTextFormat(Qt::PlainText);
        content->addWidget(headerLabel);
    }
    for (const DetailsBlock &block : detailsBlocks(verification)) {
        if (!block.label.isEmpty()) {
            auto *blockLabel = new QLabel(block.label, contentWidget);
            blockLabel->setObjectName("blockLabel");
            blockLabel->setTextFormat(Qt::PlainText);
            content->addWidget(blockLabel);
        }
        for (const SignatureCheck &signature : block.signatures)
            content->addWidget(
                new VerifyKeyDetailBox(contentWidget, context, keyList, signature, verification.signedData));
    }

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, contentWidget);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    content->addWidget(buttonBox);
    contentWidget->show();
}
