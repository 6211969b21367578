#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

#include "records/GpgKeyDetails.h"

class QWidget;

namespace Crypto {
class GpgContext;
}

// The care of one subkey of an own key, from the key manager's Key menu and from the key
// details: its own expiration date and its revocation. Each asks with its dialog, runs the
// context's operation (which checks the change in a fresh listing) and tells a failure in
// gpg's words in a box over PARENT; it returns the status text when the change was made, and
// nothing when it was cancelled or failed.
class SubkeyCare
{
    Q_DECLARE_TR_FUNCTIONS(SubkeyCare)

public:
    // The subkeys of KEY (not the primary key) that are not revoked: each its fingerprint with
    // its text (KeyTexts::subkeyChoice), as the choice dialogs take them.
    static QList<QPair<QByteArray, QString>> choices(const GpgKeyDetails &key);
    // Asks for a new expiration date of the subkey SUBKEYFPR of the own key KEY (ExpiryDialog,
    // from the date it has now) and sets it.
    static QString changeExpiry(Crypto::GpgContext *ctx, const GpgKeyDetails &key, const QString &subkeyFpr,
                                QWidget *parent);
    // Asks which of CHOICES (subkeys of the own key KEY, as choices() gives them) is to be
    // revoked, why and with what comment (RevokePartDialog), and revokes it.
    static QString revoke(Crypto::GpgContext *ctx, const GpgKeyDetails &key,
                          const QList<QPair<QByteArray, QString>> &choices, QWidget *parent);
};
