#include "verify/VerifyNotification.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include "editor/TextEdit.h"
#include "gpg/GpgContext.h"
#include "keys/server/KeyServerImportDialog.h"
#include "verify/VerifyDetailsDialog.h"
#include "verify/VerifyLevelLook.h"

VerifyNotification::VerifyNotification(QWidget *parent, Crypto::GpgContext *ctx, KeyList *keyList,
                                       QTextEdit *edit, VerificationSource source)
    : QWidget(parent), detailsMenu(new QMenu(this)),
      importAction(new QAction(tr("Import missing key from Keyserver"), this)),
      detailsAction(new QAction(tr("Show detailed verify information"), this)),
      detailsButton(new QPushButton(tr("Details"), this)), mPanel(new QFrame(this)),
      mIcon(new QLabel(mPanel)), verifyLabel(new QLabel(mPanel)), context(ctx), keyList(keyList),
      textEditor(edit), mSource(std::move(source))
{
    // A closed bar describes a text that is gone: it is not kept.
    setAttribute(Qt::WA_DeleteOnClose);
    importAction->setObjectName("importAction");
    detailsAction->setObjectName("detailsAction");
    detailsButton->setObjectName("detailsButton");
    verifyLabel->setObjectName("verifyLabel");
    mPanel->setObjectName("verifyPanel");
    mIcon->setObjectName("verifyIcon");
    // Names and addresses come from signatures and keys: never markup.
    verifyLabel->setTextFormat(Qt::PlainText);
    // A long line (a signer, the validity words, a fingerprint) wraps rather than widening
    // the window.
    verifyLabel->setWordWrap(true);

    detailsMenu->addAction(detailsAction);
    detailsMenu->addAction(importAction);
    detailsButton->setMenu(detailsMenu);

    // The icon and the text on the level's colour, the button beside them.
    auto *panelLayout = new QHBoxLayout(mPanel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(mIcon, 0);
    panelLayout->addWidget(verifyLabel, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(mPanel, 2);
    layout->addWidget(detailsButton, 0);

    connect(context, &Crypto::GpgContext::keyDBChanged, this, &VerifyNotification::refresh);
    connect(textEditor, &QTextEdit::textChanged, this, &QWidget::close);
    connect(importAction, &QAction::triggered, this, &VerifyNotification::importFromKeyserver);
    connect(detailsAction, &QAction::triggered, this, &VerifyNotification::showVerifyDetails);
    importAction->setVisible(false);
}

bool VerifyNotification::refresh()
{
    const Verification verification =
        mSource ? mSource() : verifyText(context, TextEdit::documentText(textEditor));
    if (verification.signatures().isEmpty())
        return false;
    const VerifyVerdict verdict = verifyVerdict(verification, signerLookup(context));
    // Only the keys missing now: none found missing by an earlier refresh.
    missingKeyIds = verdict.missingKeyIds;
    mMissingKeyAddresses = verdict.missingKeyAddresses;
    mSignedData = verification.signedData;
    showImportAction(!missingKeyIds.isEmpty());
    setVerifyLabel(verdict.text(), verdict.level);
    return true;
}

void VerifyNotification::setVerifyLabel(QString text, verify_label_status status)
{
    verifyLabel->setText(text);
    setVerifyLevelLook(mPanel, status);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    mIcon->setPixmap(verifyLevelIcon(status, iconSize, devicePixelRatioF()));
    const QString word = verifyLevelWord(status);
    mIcon->setToolTip(word);
    mIcon->setAccessibleName(word);
}

void VerifyNotification::showNoSignature()
{
    showImportAction(false);
    detailsButton->hide();
    setVerifyLabel(tr("This text holds no signature."), LABEL_NONE);
}

void VerifyNotification::showImportAction(bool visible)
{
    importAction->setVisible(visible);
}

void VerifyNotification::importFromKeyserver()
{
    if (missingKeyIds.isEmpty())
        return;
    // The requests run on after this returns, even when this bar has closed since (any change
    // of the text closes it); the import report and keyDBChanged() follow when the keys arrive.
    KeyServerImportDialog::importInBackground(context, keyList, missingKeyIds, this, mSignedData,
                                              mMissingKeyAddresses);
}

void VerifyNotification::showVerifyDetails()
{
    VerifyDetailsDialog dialog(this, context, keyList, textEditor, mSource);
    dialog.exec();
}
