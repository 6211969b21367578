#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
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

    Crypto::GpgContext::KeyRevocationReason reason() const;
    QString comment() const;

private:
    QComboBox *mReason = nullptr;
    QPlainTextEdit *mComment = nullptr;
};

// Asks why a part of one of the user's own keys is to be revoked, a subkey or a user id, with
// the reasons OpenPGP has for that part (a subkey: compromised, superseded, no longer used, or
// none given; a user id: no longer used, or none given), and for a comment that others will
// read. QUESTION names the key; the part is chosen from CHOICES (each its fingerprint or its
// user id bytes exactly as listed, with its text for display), or only named when there is
// one. Cancel is the default: a revocation cannot be undone. The dialog only asks; the caller
// revokes the part with what was chosen.
class RevokePartDialog : public QDialog
{
    Q_OBJECT

public:
    enum Part { Subkey, UserId };
    RevokePartDialog(Part part, const QString &question, const QList<QPair<QByteArray, QString>> &choices,
                     QWidget *parent = nullptr);

    QByteArray chosen() const;
    // GpgContext::KeyRevocationReason for a subkey, GpgContext::UserIdRevocationReason for a
    // user id.
    int reason() const;
    QString comment() const;

private:
    QList<QPair<QByteArray, QString>> mChoices;
    QComboBox *mPart = nullptr;  // null with a single choice
    QComboBox *mReason = nullptr;
    QPlainTextEdit *mComment = nullptr;
};
