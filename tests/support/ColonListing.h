#pragma once

// A key as gpg's --with-colons listing shows it from outside the program.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "TestAppDir.h"

namespace ColonListing {

// The fields of every record of TYPE ("uid", "sub", ...) of the key FPR, in listing order.
inline QList<QList<QByteArray>> records(const TestAppDir &dir, const QString &fpr, const QByteArray &type)
{
    QList<QList<QByteArray>> found;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.value(0) == type)
            found.append(fields);
    }
    return found;
}

// The fingerprint of the first key that PATTERN (a key id, an e-mail address) finds in the
// keyring of `dir`; empty when there is none.
inline QString fingerprint(const TestAppDir &dir, const QString &pattern)
{
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", pattern}).split('\n'))
        if (line.startsWith("fpr:"))
            return QString::fromLatin1(line.split(':').value(9));
    return QString();
}

// The primary fingerprints of every public key in the keyring, in listing order.
inline QStringList primaryFingerprints(const TestAppDir &dir)
{
    QStringList fprs;
    bool primary = false;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys"}).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.value(0) == "fpr" && primary)
            fprs << QString::fromLatin1(fields.value(9));
        primary = fields.value(0) == "pub";
    }
    return fprs;
}

// A field as it was before gpg escaped it for the listing: "\\xNN" for a control character or a
// colon, "\\n" and the like, "\\\\" for a backslash.
inline QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 >= field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        if (c == 'x' && i + 2 < field.size()) {
            out += char(field.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            static const QByteArray from = "nrtvbf0", to = QByteArray("\n\r\t\v\b\f", 6) + '\0';
            const int at = from.indexOf(c);
            out += at >= 0 ? to[at] : c;
        }
    }
    return out;
}

// One revocation signature of gpg's --list-sigs colon listing: what it revokes (the user id,
// the subkey's key id, or the primary key's id), its class with its reason ("30x,20": a user
// id no longer valid; "28x,02": a subkey superseded) and its comment, unescaped.
struct Revocation {
    QByteArray of;
    QByteArray classAndReason;
    QByteArray comment;
};

inline QList<Revocation> revocations(const TestAppDir &dir, const QString &fpr)
{
    QList<Revocation> found;
    QByteArray part;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-sigs", fpr}).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        const QByteArray type = fields.value(0);
        if (type == "pub" || type == "sub")
            part = fields.value(4);
        else if (type == "uid")
            part = unescaped(fields.value(9));
        else if (type == "rev")
            found.append({part, fields.value(10), unescaped(fields.value(20))});
    }
    return found;
}

}  // namespace ColonListing
