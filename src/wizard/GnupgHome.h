#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Crypto {
class GpgContext;
}

// Reading the keyring of another GnuPG home: the user's own (~/.gnupg) or another copy of this
// program's keydb. That home is only ever read: a GnuPG 1.x keyring as files, a current one by
// gpg on a private copy of its keyring files (no lock, trust database or agent in the home
// itself), whose gpg-agent is stopped when the reading is done.
//
// The private copy holds secret key files, so it lives where the program's own keys live and
// nowhere else: in APPDIR/keydb, as a folder "read-XXXXXX" with mode 0700, on the program's own
// drive rather than in the system's temporary folder. While a program reads through a copy it
// holds an exclusive lock on the copy's folder. Every file of the copy is overwritten with
// zeros before the copy is removed, after its agent has been stopped; a copy that a crash left
// behind is removed in the same way at the next start (removeLeftoverCopies).
namespace GnupgHome {

// gpg-agent binds its sockets by name, and a socket name has room for 107 bytes. The sockets of
// a home go to /run/user/UID/gnupg/d.HASH when the system offers that folder, otherwise into
// the home itself; the longest is "S.gpg-agent.browser".
constexpr int kMaxSocketPath = 107;

enum class Layout {
    None,     // no keyring file at all
    Legacy,   // GnuPG 1.x: secring.gpg and/or pubring.gpg, read as files
    Current,  // GnuPG 2.1 and later: pubring.kbx (or pubring.gpg) and private-keys-v1.d, read by gpg
};

// Which keyring DIR holds. A home with pubring.kbx is current; so is one with pubring.gpg and
// private-keys-v1.d whose secring.gpg (if any) gpg has already migrated. Anything else that
// holds secring.gpg or pubring.gpg is legacy: running gpg there would migrate its secret
// keyring, that is write to it.
Layout layoutOf(const QString &dir);

// gpg's options that name DIR and its public keyring for reading only.
QStringList readOnlyArgs(const QString &dir);

struct SecretKey {
    QString id;      // 16 hex digits
    QString userId;  // the first user id
};

// Parses gpg's --with-colons listing of secret keys.
QList<SecretKey> parseSecretKeys(const QByteArray &colons);

// Whether a gpg-agent answers on DIR's agent socket.
bool agentRunning(const QString &dir);

// Reads every key of a current home through a copy of its keyring files: the secret blocks
// (each protected key asking for its passphrase through CTX, once per key; a key whose
// passphrase is not given is left out), then the public keys, armoured. False with the
// engine's or the system's words in ERROR when the keyring could not be read.
bool readCurrentHome(const QString &dir, Crypto::GpgContext *ctx, QByteArray *keyData, QString *error);

// Removes every private copy in APPDIR/keydb that no running program holds locked: stops its
// gpg-agent, overwrites its files and removes it. Start-up calls it once.
void removeLeftoverCopies();

}  // namespace GnupgHome
