#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// A keyserver answers a request for one key with whatever key data it likes. Before anything
// reaches the keyring, the reply is read by the real engine into a throw-away GnuPG home and
// only the keys asked for are exported again: those whose primary key or one of its subkeys
// has the requested key id (8 or 16 hex digits) or fingerprint (40), with or without "0x", in
// any case. Only public key material is passed on; secret keys in a reply are dropped.
//
// Before any engine run the reply's packets are counted (OpenPgpPackets): a reply for one key
// id holding more than maxPrimaryKeys primary keys, or data whose keys cannot be counted
// (compressed packets, more packets than the reader walks), is refused unread, so that a server
// cannot keep the engine busy with thousands of keys.
struct RequestedKeys {
    // A key with all its subkeys is one primary key; a keyserver sends one key for an id, rarely
    // a few that share it, far fewer than a hundred.
    static constexpr int maxPrimaryKeys = 100;

    enum Refusal {
        NotRefused,
        TooManyKeys,     // primaryKeys > maxPrimaryKeys
        CompressedData,  // a compressed packet could hide any number of keys
        TooManyPackets,  // more packets or armour blocks than the reader walks
    };

    struct Key {
        QString fpr;           // the primary key's fingerprint
        QStringList subFprs;   // the subkeys' fingerprints
        QString uid;           // the first user id, or empty
    };

    QByteArray keys;      // ASCII armour holding the requested keys only; empty when none matched
    QList<Key> kept;      // the keys in `keys`
    QList<Key> leftOut;   // the other keys of the reply
    QString engineError;  // set when the engine could not be run at all
    Refusal refusal = NotRefused;
    int primaryKeys = 0;     // counted in the reply before any engine run
    bool timedOut = false;   // the engine runs took longer than allowed and were stopped
    bool cancelled = false;  // stopped on request
};

// How the engine runs of one selection are bounded. The runs may be made on any thread; a
// caller on a worker thread passes the engine path read on the thread that set it.
struct EngineRunLimits {
    static constexpr int defaultTimeoutMs = 60000;

    QString gpgPath;                      // empty: AppPaths::gpgPath()
    int timeoutMs = defaultTimeoutMs;     // all runs of one selection together
    const std::atomic<bool> *cancel = nullptr;  // when set and true, the run in progress is killed
};

// Runs the engine (three short local runs in a temporary home), each killed when the time-out
// is over or cancel is set; nothing is shared with the program's keyring or its engine process.
RequestedKeys selectRequestedKeys(const QByteArray &reply, const QString &requestedId,
                                  const EngineRunLimits &limits = EngineRunLimits());

// Whether a key with these fingerprints is the one named by requestedId.
bool keyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId);

// The keys of a GnuPG colon listing ("pub"/"sub" records, each followed by its "fpr" record,
// and "uid" records); secret-key records ("sec", "ssb") are skipped.
QList<RequestedKeys::Key> keysOfColonListing(const QByteArray &listing);
