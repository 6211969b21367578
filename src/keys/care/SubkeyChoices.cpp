/*
 * Supplies the usage and algorithm lists for adding a subkey and turns the answers into GPGME's
 * usage flag and an expiry time.
 */
#include "keys/care/SubkeyChoices.h"

#include <QDateTime>
#include <QTimeZone>

#include <gpgme.h>

QList<QPair<SubkeyChoices::Usage, QString>> SubkeyChoices::usages()
{
    return {{Sign, tr("Sign")}, {Encrypt, tr("Encrypt")}, {Authenticate, tr("Authenticate")}};
}

QList<SubkeyChoices::Algorithm> SubkeyChoices::algorithmsFor(Usage usage)
{
    QList<Algorithm> list{{"rsa2048", tr("RSA 2048 bits")},
                          {"rsa3072", tr("RSA 3072 bits")},
                          {"rsa4096", tr("RSA 4096 bits")}};
    // Appended last, so that RSA 3072 stays at index 1, which defaultAlgorithm names.
    if (usage == Encrypt)
        list.append({"cv25519", tr("Curve25519 (cv25519)")});
    else
        list.append({"ed25519", tr("Curve25519 (ed25519)")});
    return list;
}

unsigned SubkeyChoices::gpgUsage(Usage usage)
{
    switch (usage) {
    case Sign:
        return GPGME_CREATE_SIGN;
    case Encrypt:
        return GPGME_CREATE_ENCR;
    case Authenticate:
        return GPGME_CREATE_AUTH;
    }
    // Reached only by a number outside the enum, which a cast from int can give.
    return GPGME_CREATE_SIGN;
}

qint64 SubkeyChoices::expiryMoment(bool neverExpire, const QDate &date)
{
    if (neverExpire)
        return 0;
    // For 2 January 1970 this gives 86400 + 43200 = 129600.
    return QDateTime(date, QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
}
