#pragma once

// What Sequoia's `sq inspect` says about the primary key and the subkeys of a certificate, and
// which certificates a file holds: an independent reading of keys the program made, changed or
// exported.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>

#include "TestAppDir.h"

namespace SqInspect {

struct Part {
    QString fpr;        // upper-case hex, as sq prints it
    QString algorithm;  // "RSA", "EdDSA", "ECDH", ...
    QString size;       // "3072 bits", "256 bits"
    QString flags;      // "certification, signing", "authentication", ...
    QString expires;    // empty when it has no expiry
};

// The parts of the certificate in FILE, the primary key first; empty when sq refuses it.
inline QList<Part> parts(const QString &file, QByteArray *errors = nullptr)
{
    int code = -1;
    const QByteArray out = runProgram("sq", {"inspect", file}, QByteArray(), &code, errors);
    QList<Part> list;
    if (code != 0)
        return list;
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (name == "Fingerprint" || name == "Subkey") {
            list.append(Part{value, {}, {}, {}, {}});
        } else if (name == "UserID") {
            break;  // the keys come first
        } else if (!list.isEmpty()) {
            if (name == "Public-key algo")
                list.last().algorithm = value;
            else if (name == "Public-key size")
                list.last().size = value;
            else if (name == "Key flags")
                list.last().flags = value;
            else if (name == "Expiration time")
                list.last().expires = value;
        }
    }
    return list;
}

// The primary fingerprints of every certificate sq reads in FILE (a keyring of several, or one),
// in the file's order; empty when sq refuses it.
inline QStringList certificates(const QString &file, QByteArray *errors = nullptr)
{
    int code = -1;
    const QByteArray out = runProgram("sq", {"inspect", file}, QByteArray(), &code, errors);
    QStringList fprs;
    if (code != 0)
        return fprs;
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith("Fingerprint:"))
            fprs << line.mid(int(strlen("Fingerprint:"))).trimmed();
    }
    return fprs;
}

}  // namespace SqInspect
