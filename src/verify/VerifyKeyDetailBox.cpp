#include "verify/VerifyKeyDetailBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "base/MailAddress.h"
#include "gpg/GpgContext.h"
#include "keys/server/KeyServerImportDialog.h"

namespace {
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
}  // namespace

VerifyKeyDetailBox::VerifyKeyDetailBox(QWidget *parent, Crypto::GpgContext *ctx, KeyList *keyList,
                                       const SignatureCheck &signature, const QList<SignedData> &signedData)
    : QGroupBox(parent), context(ctx), keyList(keyList), signatureId(signature.fpr),
      signerUid(signature.signerUid), mSignedData(signedData)
{
    const DetailBoxContent content = detailBoxContent(signature, signerLookup(context));
    // A group box title is never markup, but "&" marks a shortcut letter in it: doubled, a
    // name such as "Tom & Jerry" shows as it is.
    setTitle(QString(content.title).replace(QLatin1Char('&'), QLatin1String("&&")));
    auto *grid = new QGridLayout(this);
    for (int row = 0; row < content.rows.size(); ++row) {
        grid->addWidget(plainLabel(content.rows[row].first, this), row, 0);
        auto *value = plainLabel(content.rows[row].second, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 1);
    }
    if (content.importButton) {
        auto *importButton = new QPushButton(tr("Import from keyserver"), this);
        importButton->setObjectName("importButton");
        connect(importButton, &QPushButton::clicked, this, &VerifyKeyDetailBox::importFormKeyserver);
        grid->addWidget(importButton, 2, 0, 2, 1);
    }
}

QString VerifyKeyDetailBox::beautifyFingerprint(QString fingerprint)
{
    return Crypto::GpgContext::beautifyFingerprint(fingerprint);
}

void VerifyKeyDetailBox::importFormKeyserver()
{
    // The details dialog rebuilds its boxes when the keyring changes, destroying this one, and
    // the user may close the dialog while the request runs: the request belongs to neither.
    QHash<QString, QString> addresses;
    if (const MailAddress address = MailAddress::ofMailbox(signerUid); !address.isNull())
        addresses.insert(signatureId, address.text());
    KeyServerImportDialog::importInBackground(context, keyList, QStringList{signatureId}, this, mSignedData,
                                              addresses);
}
