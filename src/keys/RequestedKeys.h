#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A keyserver answers a request for one key with whatever key data it likes. Before anything
// reaches the keyring, the reply is read by the real engine into a throw-away GnuPG home and
// only the keys asked for are exported again: those whose primary key or one of its subkeys
// has the requested key id (8 or 16 hex digits) or fingerprint (40), with or without "0x", in
// any case. Only public key material is passed on; secret keys in a reply are dropped.
struct RequestedKeys {
    struct Key {
        QString fpr;           // the primary key's fingerprint
        QStringList subFprs;   // the subkeys' fingerprints
        QString uid;           // the first user id, or empty
    };

    QByteArray keys;      // ASCII armour holding the requested keys only; empty when none matched
    QList<Key> kept;      // the keys in `keys`
    QList<Key> leftOut;   // the other keys of the reply
    QString engineError;  // set when the engine could not be run at all
};

// Runs the engine at AppPaths::gpgPath() (a few short local runs; the reply is at most the
// keyserver dialog's size limit).
RequestedKeys selectRequestedKeys(const QByteArray &reply, const QString &requestedId);

// Whether a key with these fingerprints is the one named by requestedId.
bool keyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId);

// The keys of a GnuPG colon listing ("pub"/"sub" records, each followed by its "fpr" record,
// and "uid" records); secret-key records ("sec", "ssb") are skipped.
QList<RequestedKeys::Key> keysOfColonListing(const QByteArray &listing);
