#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "records/GpgKey.h"

class QFileSystemWatcher;
class QTimer;

namespace Crypto {

// The key cache of a context: the keys of the newest listing, with its generation, and the
// watch of the keyring file for changes made outside the program (gpg on the command line,
// another copy of the program). The context lists; the cache keeps what a listing found,
// unless a listing that began later has stored already.
class KeyCache : public QObject
{
    Q_OBJECT

public:
    // A change of the keyring file outside the program is told this long after it, gathering
    // the changes meanwhile.
    static constexpr int keyringChangeDelayMs = 300;

    // ENGINEIDLE tells whether the context may list now: a change that comes while the engine
    // works may be the program's own, which that call announces and lists; it is looked at
    // again once the engine is idle.
    explicit KeyCache(std::function<bool()> engineIdle, QObject *parent = nullptr);

    // A snapshot: a refresh while the caller holds it (in a nested event loop) replaces the
    // cache for later readers and leaves the caller's list as it was.
    GpgKeyList keys() const { return mKeys; }
    // The key with this key id (16 hex digits) or fingerprint; a key with an empty id when the
    // cache has none.
    GpgKey byId(const QString &id) const;
    GpgKey byFpr(const QString &fpr) const;
    // The generation: listings that filled the cache. The recipient and signer lookups in the
    // engine keep their cache as long as it.
    quint64 generation() const { return mGeneration; }

    // The keyring file's identity and times, which every change of it moves.
    struct KeyringStamp {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const KeyringStamp &other) const;
        bool operator!=(const KeyringStamp &other) const { return !(*this == other); }
    };
    // A listing as it begins: its place in the order of listings and the keyring file then.
    struct Listing {
        quint64 started = 0;
        KeyringStamp stamp;
    };
    Listing begin();
    // Stores the keys that LISTING found, unless a listing that began later has stored
    // already (the listing waited in an event loop, where another change started and stored a
    // newer one); true when stored.
    bool store(const Listing &listing, GpgKeyList keys);

signals:
    // The keyring file changed outside the program, and differs from the one the listing in
    // the cache began on (the program's own changes, announced by their listings, do not
    // count).
    void changedOutside();

private:
    static QString keyringPath();
    static KeyringStamp keyringStamp();
    // gpg writes a changed keyring as a new file that replaces the old one, so the watch
    // follows the file's name, set again after every change; the folder is watched only while
    // the file does not exist yet (it changes with every gpg run, through the keyring's lock
    // file).
    void watchKeyring();
    void keyringChangeSettled();

    std::function<bool()> mEngineIdle;
    GpgKeyList mKeys;
    quint64 mGeneration = 0;
    // Listings begun so far, and the newest of them that stored.
    quint64 mBegun = 0;
    quint64 mNewestStored = 0;
    // The keyring file as the listing in the cache began.
    KeyringStamp mListedStamp;
    QFileSystemWatcher *mWatcher;
    QTimer *mChange;
};

}  // namespace Crypto
