#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// A keyserver answers a request for one key with whatever key data it likes, and so may a web
// key directory or a mail's Autocrypt header. Before anything reaches the keyring, the data is
// read by the real gpg into a throw-away GnuPG home and only the keys asked for are passed
// on. A request (KeyRequest) names a key id, an address, or both.
//
// An address (a web key directory's, an Autocrypt header's) keeps only keys with a valid user
// id of exactly that address (case aside): a user id gpg holds neither revoked nor expired, with
// a valid self-signature, on a key that is neither revoked nor expired. Of a kept key only the
// user ids of that address are passed on: the domain or the mail vouches for that address alone,
// while the key's holder may have added any other.
//
// A key id (8 or 16 hex digits) or a fingerprint (40), with or without "0x", in any case:
// - a key whose primary key has that id is kept;
// - a key that has it only as one of its subkeys is kept only when a signature that asked for
//   it (SignedData: the text or file whose signer's key was missing) verifies against that key
//   alone, in a home of its own: gpg's VALIDSIG names the requested id as the signing key and
//   the key's own primary fingerprint. Anyone can put another key's public key material into a
//   key of theirs as a subkey (with the other key's user id, too), so a subkey alone proves
//   nothing; a signing subkey that really belongs to a key carries that key's back-signature,
//   which gpg checks when it verifies.
// The keys kept are selected by their primary fingerprints in gpg's export, never by an
// export of the requested id, which would also take along every key that borrowed it. Only
// public key material is passed on; secret keys in a reply are dropped.
//
// Before any run of gpg the reply's packets are counted (OpenPgpPackets): a reply for one key
// id holding more than maxPrimaryKeys primary keys, or data whose keys cannot be counted
// (compressed packets, more packets than the reader walks), is refused unread, so that a server
// cannot keep gpg busy with thousands of keys.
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
        // The user ids gpg holds valid (neither revoked nor expired, nor invalid) on a key that
        // is neither revoked nor expired; none on a key that is.
        QStringList validUids;
        qint64 created = 0;    // the primary key's creation, seconds since 1970
        // The key as it is passed on (public parts, only the user ids of the address asked
        // for), binary; for kept keys only.
        QByteArray data;
    };

    QByteArray keys;      // ASCII armour holding the requested keys only; empty when none matched
    QList<Key> kept;      // the keys in `keys`
    QList<Key> leftOut;   // the other keys of the reply
    QString gpgError;     // set when gpg could not be run at all
    Refusal refusal = NotRefused;
    int primaryKeys = 0;     // counted in the reply before any run of gpg
    bool timedOut = false;   // the runs of gpg took longer than allowed and were stopped
    bool cancelled = false;  // stopped on request
};

// What a signature covers, so that a key fetched for the signature can be checked against it:
// a signed message or a clear-signed text checked on its own, `message` (or, when it is empty,
// the file at `dataPath`); or a detached `signature` over the bytes `data` (or, when they are
// empty, over the file at `dataPath`, which gpg reads itself, however large).
struct SignedData {
    // A text, a decrypted message or a file holds no more than this many signed parts that
    // a verification reads; more are not checked.
    static constexpr int maxChecked = 20;

    QByteArray message;
    QByteArray signature;
    QByteArray data;
    QString dataPath;
};

// What a fetch asks for: a key id or fingerprint, an address, or both (a key of that id with a
// valid user id of that address). A request that names neither keeps nothing.
struct KeyRequest {
    QString keyId;    // 8 or 16 hex digits or a fingerprint, with or without "0x"; empty: any id
    QString address;  // a mail address (MailAddress::parse); empty: any user id
};

// How the runs of gpg of one selection are bounded. The runs may be made on any thread; a
// caller on a worker thread passes the path of gpg read on the thread that set it.
struct GpgRunLimits {
    static constexpr int defaultTimeoutMs = 60000;

    QString gpgPath;                      // empty: AppPaths::gpgPath()
    int timeoutMs = defaultTimeoutMs;     // all runs of one selection together
    const std::atomic<bool> *cancel = nullptr;  // when set and true, the run in progress is killed
};

// Runs gpg (a few short local runs in temporary homes, two more for each key that has
// the requested id as a subkey, and one per signed part checked against it), each killed when
// the time-out is over or cancel is set; nothing is shared with the program's keyring or the
// sealpad-engine process. SIGNED is what the signatures that asked for the key cover (none for a
// search, a refresh or an id typed by the user); at most SignedData::maxChecked are checked.
RequestedKeys selectRequestedKeys(const QByteArray &reply, const KeyRequest &request,
                                  const GpgRunLimits &limits = GpgRunLimits(),
                                  const QList<SignedData> &signedData = {});
// The keys of a key id alone.
inline RequestedKeys selectRequestedKeys(const QByteArray &reply, const QString &requestedId,
                                         const GpgRunLimits &limits = GpgRunLimits(),
                                         const QList<SignedData> &signedData = {})
{
    return selectRequestedKeys(reply, KeyRequest{requestedId, QString()}, limits, signedData);
}

// A key id or fingerprint as typed or sent: upper case, without blanks and "0x".
QString normalisedKeyId(const QString &id);

// Whether requestedId names the primary key of a key with these fingerprints.
bool keyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId);
// Whether requestedId names one of its subkeys.
bool subkeyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId);
// Whether one of the key's valid user ids names ADDRESS (MailAddress::ofMailbox); false for an
// address that is none.
bool keyHasValidAddress(const RequestedKeys::Key &key, const QString &address);

// Whether a `gpg --status-fd` output holds a VALIDSIG of a signing key named by requestedId
// whose primary key has the fingerprint primaryFpr.
bool validSignatureBy(const QByteArray &status, const QString &requestedId, const QString &primaryFpr);

// The keys of a GnuPG colon listing ("pub"/"sub" records, each followed by its "fpr" record,
// and "uid" records, their validity in field 2: "r" revoked, "e" expired, "i" invalid);
// secret-key records ("sec", "ssb") are skipped.
QList<RequestedKeys::Key> keysOfColonListing(const QByteArray &listing);
