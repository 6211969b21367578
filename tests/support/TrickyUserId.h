#pragma once

// A user id written to deceive: a right-to-left override that makes "Bob" plus a reversed text
// read as another address, a C0 control, a line feed, an isolate, a mark and a tab. gpg accepts
// it as it stands. What every widget must show of it is given beside it.

#include <QString>
#include <QStringList>

#include "TestAppDir.h"

namespace TrickyUserId {

inline QString name() { return QString::fromUtf8("Bob\x01\u202Egro.elpmaxe@bob\u202C\nx"); }
inline QString comment() { return QString::fromUtf8("c\u200F\tq"); }
inline QString email() { return QString::fromUtf8("bob\u2066@example.org\u2069"); }
inline QString userId() { return name() + " (" + comment() + ") <" + email() + ">"; }

inline QString shownName() { return QString::fromUtf8("Bob\uFFFDgro.elpmaxe@bob\uFFFDx"); }
inline QString shownComment() { return QStringLiteral("c q"); }
inline QString shownEmail() { return QStringLiteral("bob@example.org"); }
inline QString shownUserId() { return shownName() + " (" + shownComment() + ") <" + shownEmail() + ">"; }

// A second user id of the same kind, for the lists of further user ids.
inline QString secondName() { return QString::fromUtf8("\u2067Eve\u2069\x1b[1m"); }
inline QString secondEmail() { return QString::fromUtf8("eve\u200E@example.org"); }
inline QString secondUserId() { return secondName() + " <" + secondEmail() + ">"; }
inline QString shownSecondName() { return QString::fromUtf8("Eve\uFFFD[1m"); }
inline QString shownSecondEmail() { return QStringLiteral("eve@example.org"); }
inline QString shownSecondUserId() { return shownSecondName() + " <" + shownSecondEmail() + ">"; }

// Makes an ed25519 key with userId() in the keyring of `dir` with the real gpg, with
// secondUserId() added when asked (the first one stays primary), protected when a passphrase is given, for the usage gpg's
// --quick-gen-key takes ("default": signing and encryption; "sign": no encryption key);
// returns its 16-hex-digit key id (empty on failure).
inline QString generate(const TestAppDir &dir, bool withSecond = false, const QString &passphrase = QString(),
                        const QString &usage = QStringLiteral("default"))
{
    int code = -1;
    dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--quick-gen-key", userId(), "ed25519",
             usage, "never"},
            passphrase.toUtf8() + "\n", &code);
    if (code != 0)
        return QString();
    QString fpr, id;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys"}).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.value(0) == "pub")
            id = QString::fromLatin1(fields.value(4));
        if (fields.value(0) == "fpr" && fpr.isEmpty())
            fpr = QString::fromLatin1(fields.value(9));
    }
    if (withSecond) {
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--quick-add-uid", fpr, secondUserId()},
                passphrase.toUtf8() + "\n", &code);
        if (code != 0)
            return QString();
        // gpg makes the user id with the newest self-signature primary: the added one when the
        // clock ticked between the two, the first otherwise. The first stays primary always.
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "--quick-set-primary-uid", fpr,
                 userId()},
                passphrase.toUtf8() + "\n", &code);
        if (code != 0)
            return QString();
    }
    return id;
}

}  // namespace TrickyUserId
