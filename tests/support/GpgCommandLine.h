#pragma once

#include <QByteArray>
#include <QString>

#include "TestAppDir.h"

// gpg's command line on the test's keyring, as a person would run it: the judge of messages and
// passphrases from outside the program.

// gpg's exit code for decrypting MESSAGE with PASSPHRASE (0: decrypted); the plaintext in PLAIN
// when given.
inline int decryptsWith(const TestAppDir &dir, const QByteArray &message, const QString &passphrase,
                        QByteArray *plain = nullptr)
{
    int code = -1;
    const QByteArray out = dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--decrypt"},
                                   passphrase.toUtf8() + "\n" + message, &code);
    if (plain)
        *plain = out;
    return code;
}

// PLAIN encrypted by gpg for the key ID, in armour.
inline QByteArray encryptedByGpg(const TestAppDir &dir, const QString &id, const QByteArray &plain = "secret\n")
{
    return dir.gpg({"--trust-model", "always", "--armor", "--recipient", id, "--encrypt"}, plain);
}

// The ids of the keys (subkeys) MESSAGE is encrypted for, sorted, as gpg's ENC_TO status lines
// name them, without decrypting it.
inline QStringList encryptionKeyIds(const TestAppDir &dir, const QByteArray &message)
{
    QByteArray status;
    dir.gpg({"--status-fd", "2", "--list-only", "--decrypt"}, message, nullptr, &status);
    QStringList ids;
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith("[GNUPG:] ENC_TO "))
            ids << QString::fromLatin1(line.split(' ').value(2));
    ids.sort();
    return ids;
}

// The id of the first subkey of the key FPR on the keyring, as gpg lists it; empty for none.
inline QString firstSubkeyId(const TestAppDir &dir, const QString &fpr)
{
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n'))
        if (line.startsWith("sub:"))
            return QString::fromLatin1(line.split(':').value(4));
    return QString();
}
