#pragma once

// Another person's keyring beside the user's: a GnuPG home of its own in a folder of the test's
// application directory, on which gpg runs directly, as that person would run it. Its agent is
// stopped when it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "Fixtures.h"
#include "TestAppDir.h"

class OtherKeyring
{
public:
    // NAME is the folder's name inside DIR (short: the agent's socket path stays short).
    OtherKeyring(const TestAppDir &dir, const QString &name) : mHome(dir.file(name))
    {
        QDir().mkpath(mHome);
        QFile::setPermissions(mHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~OtherKeyring()
    {
        runProgram(QStandardPaths::findExecutable("gpgconf"), {"--homedir", mHome, "--kill", "all"});
    }
    OtherKeyring(const OtherKeyring &) = delete;
    OtherKeyring &operator=(const OtherKeyring &) = delete;

    // gpg --homedir HOME --batch ARGS, with PASSPHRASE given for every secret key it uses.
    QByteArray gpg(const QStringList &args, const QByteArray &stdIn = QByteArray(),
                   const QString &passphrase = QString()) const
    {
        QStringList all{"--homedir", mHome, "--batch", "--no-tty", "--pinentry-mode", "loopback", "--passphrase",
                        passphrase};
        return runProgram(QStandardPaths::findExecutable("gpg"), all + args, stdIn);
    }
    // A new key without passphrase (ed25519, certifying and signing) for USERID; its fingerprint.
    QString generate(const QString &userId) const
    {
        gpg({"--quick-gen-key", userId, "ed25519", "sign", "never"});
        QString fpr;
        for (const QByteArray &line : gpg({"--with-colons", "--list-keys", userId}).split('\n'))
            if (line.startsWith("fpr:") && fpr.isEmpty())
                fpr = QString::fromLatin1(line.split(':').value(9));
        return fpr;
    }
    QByteArray exportKey(const QString &fpr) const { return gpg({"--armor", "--export", fpr}); }
    void importKey(const QByteArray &key) const { gpg({"--import"}, key); }
    void importFixture(const QString &name, const QString &passphrase = QString()) const
    {
        gpg({"--import", TestAppDir::fixturePath(name)}, QByteArray(), passphrase);
    }

private:
    QString mHome;
};

// Three's key (the fixture with three user ids) with its second user id, two@example.org,
// revoked by its owner in OWNER's keyring, as exported from there: the public key, or with
// SECRET the secret key with it.
inline QByteArray threeWithSecondUidRevoked(const OtherKeyring &owner, bool secret = false)
{
    owner.importFixture("three.sec.asc");
    owner.gpg({"--quick-revoke-uid", Fixtures::threeFpr, Fixtures::threeUid2});
    return owner.gpg({secret ? "--export-secret-keys" : "--export", Fixtures::threeFpr});
}
