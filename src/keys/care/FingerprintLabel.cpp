/*
 * Builds a label whose text is the fingerprint as GpgContext groups it; the parent owns the label.
 */
#include "keys/care/FingerprintLabel.h"

#include <QLabel>

#include "gpg/GpgContext.h"

QLabel *fingerprintLabel(const QString &fpr, QWidget *parent)
{
    auto *label = new QLabel(Crypto::GpgContext::beautifyFingerprint(fpr), parent);
    label->setObjectName(QStringLiteral("fingerprint"));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setFamily(QStringLiteral("monospace"));
    // Lets Qt pick another fixed-width font where no family has the name above.
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
