#pragma once

#include <QString>

// The OpenPGP armour marker lines that the program looks for in text.
class GpgConstants
{
public:
    static const QString PGP_CRYPT_BEGIN;
    static const QString PGP_CRYPT_END;
    static const QString PGP_SIGNED_BEGIN;
    static const QString PGP_SIGNATURE_BEGIN;
};
