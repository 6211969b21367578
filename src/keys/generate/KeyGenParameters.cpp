/*
 * Checks the input for a new key and turns it into the parameter block for gpg's key generation.
 * errorText() has to come back empty before parameterBlock() is used, since the block is built
 * without another check. The user ID functions are static and work on plain strings, so that
 * adding a user ID to an existing key follows the same rules.
 */
#include "keys/generate/KeyGenParameters.h"

#include <QRegularExpression>

QString KeyGenParameters::userIdErrorText(const QString &name, const QString &email, const QString &comment)
{
    // A name is enough, whatever the other two fields hold. A name of blanks counts as missing,
    // here as in userIdOf() and parameterBlock().
    if (!name.trimmed().isEmpty())
        return QString();
    if (email.trimmed().isEmpty())
        return tr("  Enter a name or an email address.  \n");
    // gpg would start the user id with a blank: " (comment) <address>".
    if (!comment.trimmed().isEmpty())
        return tr("  A comment needs a name.  \n");
    return QString();
}

QString KeyGenParameters::userIdOf(const QString &name, const QString &email, const QString &comment)
{
    QString userId = name.trimmed().isEmpty() ? QString() : name;
    if (!comment.isEmpty())
        userId += " (" + comment + ")";
    // An address alone stands without brackets, as gpg writes it.
    if (!email.isEmpty())
        userId += userId.isEmpty() ? email : " <" + email + ">";
    return userId;
}

QDate KeyGenParameters::defaultExpiry()
{
    // From 29 February the result is 28 February, as the year two years on has no leap day.
    return QDate::currentDate().addYears(2);
}

QString KeyGenParameters::errorText() const
{
    // Both checks run, so one refused OK can show a user ID message and a password message
    // together. Two empty passwords match and pass.
    QString error = userIdErrorText(name, email, comment);
    error.append(passwordErrorText(password, repeat));
    return error;
}

QString KeyGenParameters::passwordErrorText(const QString &password, const QString &repeat)
{
    QString error;
    if (password != repeat)
        error.append(tr("  Password and Repeat don't match.  "));
    // gpg reads a passphrase up to the end of its line: the rest would be lost.
    if (password.contains('\n') || password.contains('\r'))
        error.append(tr("  Password must not contain line breaks.  "));
    return error;
}

QString KeyGenParameters::expireDateLine(bool neverExpire, const QDate &date)
{
    if (neverExpire)
        return QStringLiteral("Expire-Date: 0");
    // A fixed format for gpg, whatever format the dialog shows the date in.
    return QStringLiteral("Expire-Date: ") + date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString KeyGenParameters::parameterBlock() const
{
    const QString size = QString::number(keySize);
    QString block;
    block += "<GnupgKeyParms format=\"internal\">\n";
    // Either way the primary key only signs and a subkey encrypts. EdDSA cannot encrypt, so
    // Curve25519 needs a second key type, ECDH, for the subkey; keySize is not used there.
    if (algorithm == Curve25519) {
        block += "Key-Type: EdDSA\n";
        block += "Key-Curve: ed25519\n";
        block += "Key-Usage: sign\n";
        block += "Subkey-Type: ECDH\n";
        block += "Subkey-Curve: cv25519\n";
        block += "Subkey-Usage: encrypt\n";
    } else {
        block += "Key-Type: RSA\n";
        block += "Key-Length: " + size + "\n";
        block += "Key-Usage: sign\n";
        block += "Subkey-Type: RSA\n";
        block += "Subkey-Length: " + size + "\n";
        block += "Subkey-Usage: encrypt\n";
    }
    // An address alone is a user id of its own (gpg refuses an empty Name-Real).
    if (!name.trimmed().isEmpty())
        block += "Name-Real: " + utf8AsLatin1(name) + "\n";
    if (!comment.isEmpty())
        block += "Name-Comment: " + utf8AsLatin1(comment) + "\n";
    if (!email.isEmpty())
        block += "Name-Email: " + utf8AsLatin1(email) + "\n";
    // One line sets the expiry of the primary key and of the subkey.
    block += expireDateLine(neverExpire, expireDate) + "\n";
    // An empty passphrase writes no line at all.
    if (!password.isEmpty())
        block += "Passphrase: " + password + "\n";
    block += "</GnupgKeyParms>";
    return block;
}

int KeyGenParameters::passwordStrength(const QString &password)
{
    // Digits and word characters in the Unicode sense: "é" is a letter, not punctuation.
    static const auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("\\d"), unicode),
        QRegularExpression(QStringLiteral("[a-z]")), QRegularExpression(QStringLiteral("[A-Z]")),
        QRegularExpression(QStringLiteral("\\W"), unicode)};
    // Length gives 2 points and each kind of character 1. "password" gets 2 + 1 = 3, "Test-1234"
    // gets 2 + 4 = 6, and "abc" gets 1. An "é" adds no point of its own, as [a-z] covers only
    // plain letters, and neither does an underscore, which is a word character.
    int strength = password.length() >= 8 ? 2 : 0;
    for (const QRegularExpression &pattern : patterns)
        if (pattern.match(password).hasMatch())
            ++strength;
    return strength;
}

QString KeyGenParameters::utf8AsLatin1(const QString &text)
{
    // Each UTF-8 byte becomes one character: "é" turns into the two characters C3 and A9. Writing
    // the result out as Latin-1 gives back the exact UTF-8 bytes, so a text must go through here
    // only once.
    return QString::fromLatin1(text.toUtf8());
}
