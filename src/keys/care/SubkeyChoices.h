#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

// What "Add Subkey..." offers, without a widget: the usages a subkey can have and, for each,
// the algorithms GnuPG 2.2 makes for it. RSA serves every usage; of Curve25519, ed25519 signs
// and authenticates and cv25519 encrypts.
class SubkeyChoices
{
    Q_DECLARE_TR_FUNCTIONS(SubkeyChoices)

public:
    enum Usage { Sign, Encrypt, Authenticate };
    struct Algorithm {
        QByteArray gpgName;  // as gpg names it: "rsa3072", "ed25519", "cv25519"
        QString label;          // as the dialog shows it
    };

    // The usages in the order the dialog offers them, each with its label.
    static QList<QPair<Usage, QString>> usages();
    // RSA 2048, 3072 and 4096, then the Curve25519 key of the usage.
    static QList<Algorithm> algorithmsFor(Usage usage);
    // The algorithm the dialog chooses first: RSA 3072, as for a new key.
    static constexpr int defaultAlgorithm = 1;
    // GPGME's flag for the usage (GPGME_CREATE_SIGN, _ENCR, _AUTH).
    static unsigned gpgUsage(Usage usage);
    // When a subkey chosen to expire on DATE expires: at noon UTC of that day, so that the day
    // shown is the chosen one in every time zone of Europe, Africa and the Americas; 0 (never)
    // when neverExpire.
    static qint64 expiryMoment(bool neverExpire, const QDate &date);
};
