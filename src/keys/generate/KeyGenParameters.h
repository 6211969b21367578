#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

// What the key generation dialog collects, and everything about it that needs no widget: the
// checks of the input, the password strength and the GnuPG key-generation parameter block.
class KeyGenParameters
{
    Q_DECLARE_TR_FUNCTIONS(KeyGenParameters)

public:
    // RSA: an RSA primary key for signing and an RSA subkey for encryption, both of keySize
    // bits. Curve25519: an ed25519 (EdDSA) primary key for signing and a cv25519 (ECDH) subkey
    // for encryption, the elliptic-curve keys of GnuPG 2.2 that every current OpenPGP program
    // reads; keySize does not apply.
    enum Algorithm { Rsa, Curve25519 };

    QString name;
    QString email;
    QString comment;
    // The primary key and its encryption subkey expire alike ("Expire-Date" is gpg's for both).
    bool neverExpire = false;
    QDate expireDate = defaultExpiry();
    Algorithm algorithm = Rsa;
    int keySize = defaultKeySize;
    QString password;
    QString repeat;

    // Sizes GnuPG really makes for RSA keys.
    static constexpr int minKeySize = 2048;
    static constexpr int maxKeySize = 4096;
    static constexpr int keySizeStep = 256;
    static constexpr int defaultKeySize = 3072;

    // Empty when the input can be used; else the messages shown in the dialog's error label.
    QString errorText() const;
    // The checks of a new password, shared with the passphrase change: the repeat must match,
    // and no line break (gpg would read the password only up to it). Empty when it passes.
    static QString passwordErrorText(const QString &password, const QString &repeat);
    // The part of errorText() about the user id, which every dialog that makes one checks: a
    // name of at least one character that is not blank (any script: "王伟" will do), or an
    // e-mail address alone; a comment goes with a name.
    static QString userIdErrorText(const QString &name, const QString &email, const QString &comment);
    // The user id gpg makes of name, comment and e-mail: "Name (Comment) <e-mail>", each part
    // left out when empty; an address alone without brackets.
    static QString userIdOf(const QString &name, const QString &email, const QString &comment);
    // A new key expires two years from today unless the user says otherwise: a key whose secret
    // is lost, or whose owner forgot it, runs out by itself. The key's owner is reminded 30 days
    // before (KeyExpiryHint) and can move the date on.
    static QDate defaultExpiry();
    // The block handed to GpgContext::generateKey, with the keys of `algorithm`. The
    // "Passphrase:" line holds the password exactly as typed, blanks included; the context
    // takes it out of the block.
    QString parameterBlock() const;

    // "Expire-Date: 0", or "Expire-Date: yyyy-MM-dd" of the given date.
    static QString expireDateLine(bool neverExpire, const QDate &date);
    // 0 to 6: 2 for at least eight characters, 1 each for a digit, a lower-case letter, an
    // upper-case letter and a character that is neither letter, digit nor underscore.
    static int passwordStrength(const QString &password);
    // The UTF-8 bytes of text, each as one character of that code (0 to 255): the context hands
    // the block to the engine in Latin-1, so the engine receives UTF-8.
    static QString utf8AsLatin1(const QString &text);
};
