#pragma once

#include <QDialog>
#include <QString>

#include "gpg/GpgContext.h"

class QComboBox;
class QPlainTextEdit;

// Asks why one of the user's own keys is to be revoked (compromised, superseded, no longer
// used) and for a comment that others will read, with the key's user id and fingerprint
// shown for a last look: a revocation cannot be undone. The dialog only asks; the caller
// revokes the key with what was chosen.
class RevokeKeyDialog : public QDialog
{
    Q_OBJECT

public:
    RevokeKeyDialog(const QString &userId, const QString &fpr, QWidget *parent = nullptr);

    GpgME::GpgContext::KeyRevocationReason reason() const;
    QString comment() const;

private:
    QComboBox *mReason = nullptr;
    QPlainTextEdit *mComment = nullptr;
};
