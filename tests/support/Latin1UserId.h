#pragma once

// A user id written in Latin-1, as keys made before UTF-8 was usual hold them: gpg keeps its
// bytes as they are. Decoded as UTF-8, the "é" (0xE9) is no character, and any text made from
// that decoding names no user id of the key.

#include <QByteArray>
#include <QList>
#include <QString>

#include "ColonListing.h"
#include "TestAppDir.h"

namespace Latin1UserId {

inline QByteArray userId() { return QByteArray("Ren\xE9 Latin <rene@example.org>"); }
// What every widget shows of it.
inline QString shownUserId() { return QString::fromUtf8("René Latin <rene@example.org>"); }
inline QString shownName() { return QString::fromUtf8("René Latin"); }

// A plain user id beside it, on keys that have both.
inline QByteArray plainUserId() { return QByteArray("Plain Latin <plain@example.org>"); }

// The user id records of key FPR as gpg's key editor lists them, in its order: the user id's
// bytes and the flags of the editor's listing ("p" marks the primary one).
struct EditorUid {
    QByteArray userId;
    bool primary = false;
    QByteArray validity;
};
inline QList<EditorUid> editorUids(const TestAppDir &dir, const QString &fpr)
{
    QList<EditorUid> uids;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--edit-key", fpr, "quit"}).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.value(0) != "uid")
            continue;
        uids.append({ColonListing::unescaped(fields.value(9)), fields.value(13).split(',').contains("p"),
                     fields.value(1)});
    }
    return uids;
}

// The user id that gpg's key editor flags primary; empty when none is flagged.
inline QByteArray flaggedPrimary(const TestAppDir &dir, const QString &fpr)
{
    for (const EditorUid &uid : editorUids(dir, fpr))
        if (uid.primary)
            return uid.userId;
    return QByteArray();
}

// Makes an ed25519 key pair (certify and sign, no expiry, unprotected) with the user id
// FIRST in the keyring of `dir` through gpg's parameter block, which takes the bytes as they
// are (a command line argument would be text); with SECOND, adds that user id through the key
// editor, then makes FIRST the flagged primary user id again. With `publicOnly`, the secret
// key is deleted afterwards: another person's key. Returns the fingerprint (empty on failure).
inline QString generate(const TestAppDir &dir, const QByteArray &first, const QByteArray &second = QByteArray(),
                        bool publicOnly = false)
{
    const qsizetype open = first.indexOf(" <");
    const QByteArray params = "Key-Type: eddsa\nKey-Curve: ed25519\nKey-Usage: sign\nName-Real: "
                              + first.left(open) + "\nName-Email: " + first.mid(open + 2).chopped(1)
                              + "\nExpire-Date: 0\n%no-protection\n%commit\n";
    int code = -1;
    dir.gpg({"--gen-key"}, params, &code);
    const QString email = QString::fromLatin1(first.mid(open + 2).chopped(1));
    const QString fpr = ColonListing::fingerprint(dir, email);
    if (code != 0 || fpr.isEmpty())
        return QString();
    if (!second.isEmpty()) {
        const qsizetype at = second.indexOf(" <");
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--command-fd", "0", "--edit-key", fpr},
                "adduid\n" + second.left(at) + "\n" + second.mid(at + 2).chopped(1) + "\n\nsave\n", &code);
        if (code != 0)
            return QString();
        // The key editor selects a user id by its number in the editor's listing.
        const QList<EditorUid> uids = editorUids(dir, fpr);
        qsizetype number = 0;
        while (number < uids.size() && uids.at(number).userId != first)
            ++number;
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--command-fd", "0", "--edit-key", fpr},
                "uid " + QByteArray::number(number + 1) + "\nprimary\nsave\n", &code);
        if (code != 0 || flaggedPrimary(dir, fpr) != first)
            return QString();
    }
    if (publicOnly) {
        dir.gpg({"--yes", "--delete-secret-keys", fpr}, QByteArray(), &code);
        if (code != 0)
            return QString();
    }
    return fpr;
}

}  // namespace Latin1UserId
