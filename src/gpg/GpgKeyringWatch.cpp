// The keyring as it is now: changes of the keyring file outside the program (gpg on the command
// line, another copy of the program) are listed as the program's own changes are, and a key
// table's "Refresh" lists it by hand (GpgContext::relistKeyring).
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QTimer>

#include <sys/stat.h>

#include "base/AppPaths.h"
#include "gpg/GpgContext.h"

namespace Crypto {

namespace {

// What the validity column and the checks of a key show, by key id.
struct Validity {
    bool revoked, expired;
    int validity;
    bool operator==(const Validity &other) const
    {
        return revoked == other.revoked && expired == other.expired && validity == other.validity;
    }
};

// Whether a key listed in both listings is valid otherwise in the second.
bool validitiesChanged(const GpgKeyList &before, const GpgKeyList &after)
{
    QHash<QString, Validity> earlier;
    earlier.reserve(before.size());
    for (const GpgKey &key : before)
        earlier.insert(key.id, Validity{key.revoked, key.expired, key.validity});
    for (const GpgKey &key : after) {
        const auto it = earlier.constFind(key.id);
        if (it != earlier.cend() && !(*it == Validity{key.revoked, key.expired, key.validity}))
            return true;
    }
    return false;
}

}  // namespace

bool GpgContext::KeyringStamp::operator==(const KeyringStamp &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

QString GpgContext::keyringPath() { return AppPaths::keydbDir() + QStringLiteral("/pubring.kbx"); }

GpgContext::KeyringStamp GpgContext::keyringStamp()
{
    KeyringStamp stamp;
    struct stat info;
    if (::stat(QFile::encodeName(keyringPath()).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

void GpgContext::watchKeyring()
{
    if (!mKeyringWatcher) {
        mKeyringWatcher = new QFileSystemWatcher(this);
        mKeyringChange = new QTimer(this);
        mKeyringChange->setSingleShot(true);
        mKeyringChange->setInterval(keyringChangeDelayMs);
        // The changes of one gpg run, or of several in a row, are listed once: the first starts
        // the delay, and those that follow within it wait for the same listing.
        const auto changed = [this] {
            watchKeyring();
            if (!mKeyringChange->isActive())
                mKeyringChange->start();
        };
        connect(mKeyringWatcher, &QFileSystemWatcher::fileChanged, this, changed);
        connect(mKeyringWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
        connect(mKeyringChange, &QTimer::timeout, this, &GpgContext::keyringChangeSettled);
    }
    const QString file = keyringPath(), folder = AppPaths::keydbDir();
    // The watch of a file that gpg replaced stays on the file that is gone: it is set anew.
    if (mKeyringWatcher->files().contains(file))
        mKeyringWatcher->removePath(file);
    if (QFileInfo::exists(file)) {
        if (mKeyringWatcher->directories().contains(folder))
            mKeyringWatcher->removePath(folder);
        mKeyringWatcher->addPath(file);
    } else if (!mKeyringWatcher->directories().contains(folder) && QFileInfo::exists(folder)) {
        mKeyringWatcher->addPath(folder);
    }
}

void GpgContext::keyringChangeSettled()
{
    watchKeyring();
    // A change that comes while the engine works may be the program's own, which that call
    // announces and lists; it is looked at again once the engine is idle.
    if (mEngineCallDepth > 0 || mLoadingKeys) {
        mKeyringChange->start();
        return;
    }
    if (keyringStamp() != mListedStamp)
        relistKeyring();
}

void GpgContext::relistKeyring()
{
    const GpgKeyList before = mKeyCache;
    emit keyDBChanged();
    // gpg updates its trust database when a listing finds it due, after an import of a
    // revocation for instance; the listing that ran the update may show the validities of
    // before.
    if (validitiesChanged(before, mKeyCache))
        emit keyDBChanged();
}

}  // namespace Crypto
