// The key cache and the watch of the keyring file: changes of the keyring file outside the
// program (gpg on the command line, another copy of the program) are listed as the program's
// own changes are (GpgContext::relistKeyring).
#include "gpg/KeyCache.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

#include "base/AppPaths.h"

namespace Crypto {

KeyCache::KeyCache(std::function<bool()> engineIdle, QObject *parent)
    : QObject(parent), mEngineIdle(std::move(engineIdle)), mWatcher(new QFileSystemWatcher(this)),
      mChange(new QTimer(this))
{
    mChange->setSingleShot(true);
    mChange->setInterval(keyringChangeDelayMs);
    // The changes of one gpg run, or of several in a row, are listed once: the first starts
    // the delay, and those that follow within it wait for the same listing.
    const auto changed = [this] {
        watchKeyring();
        if (!mChange->isActive())
            mChange->start();
    };
    connect(mWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(mWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(mChange, &QTimer::timeout, this, &KeyCache::keyringChangeSettled);
    watchKeyring();
}

GpgKey KeyCache::byId(const QString &id) const
{
    for (const GpgKey &key : mKeys)
        if (key.id == id)
            return key;
    return GpgKey();
}

GpgKey KeyCache::byFpr(const QString &fpr) const
{
    for (const GpgKey &key : mKeys)
        if (key.fpr == fpr)
            return key;
    return GpgKey();
}

KeyCache::Listing KeyCache::begin() { return Listing{++mBegun, keyringStamp()}; }

bool KeyCache::store(const Listing &listing, GpgKeyList keys)
{
    if (listing.started < mNewestStored)
        return false;
    mNewestStored = listing.started;
    mKeys = std::move(keys);
    mListedStamp = listing.stamp;
    ++mGeneration;
    return true;
}

bool KeyCache::KeyringStamp::operator==(const KeyringStamp &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

QString KeyCache::keyringPath() { return AppPaths::keydbDir() + QStringLiteral("/pubring.kbx"); }

KeyCache::KeyringStamp KeyCache::keyringStamp()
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

void KeyCache::watchKeyring()
{
    const QString file = keyringPath(), folder = AppPaths::keydbDir();
    // The watch of a file that gpg replaced stays on the file that is gone: it is set anew.
    if (mWatcher->files().contains(file))
        mWatcher->removePath(file);
    if (QFileInfo::exists(file)) {
        if (mWatcher->directories().contains(folder))
            mWatcher->removePath(folder);
        mWatcher->addPath(file);
    } else if (!mWatcher->directories().contains(folder) && QFileInfo::exists(folder)) {
        mWatcher->addPath(folder);
    }
}

void KeyCache::keyringChangeSettled()
{
    watchKeyring();
    if (!mEngineIdle()) {
        mChange->start();
        return;
    }
    if (keyringStamp() != mListedStamp)
        emit changedOutside();
}

}  // namespace Crypto
