#pragma once

// Shared by the certification tests: gpg's own view of a key's validity and certifications,
// and the usual cast of an own key and another person's key.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Fixtures.h"
#include "TestAppDir.h"

// The validity field of the key's "pub" record in gpg's colon listing ("f", "r", "-", ...).
inline QByteArray validityOf(const TestAppDir &dir, const QString &fpr)
{
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n'))
        if (line.startsWith("pub:"))
            return line.split(':').value(1);
    return QByteArray();
}

// The classes ("10l" local, "10x" exportable, "30x" revocation) of the certifications by
// SIGNERID in gpg's --check-sigs colon listing of the key, sorted.
inline QStringList certificationClasses(const TestAppDir &dir, const QString &keyFpr, const QString &signerId)
{
    QStringList classes;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--check-sigs", keyFpr}).split('\n')) {
        const QList<QByteArray> f = line.split(':');
        if ((f.first() == "sig" || f.first() == "rev") && f.value(4) == signerId.toLatin1())
            classes << QString::fromLatin1(f.value(10)).section(',', 0, 0);  // a revocation adds ",reason"
    }
    classes.sort();
    return classes;
}

// Bob, unprotected, as the user's own key with ultimate owner trust (as gpg gives it to keys
// generated here); Alice's public key as the key of another person.
inline void ownBobAndAlice(const TestAppDir &dir)
{
    dir.importFixture("bob.sec.asc");
    dir.importFixture("alice.pub.asc");
    dir.gpg({"--import-ownertrust"}, QByteArray(Fixtures::bobFpr) + ":6:\n");
}
