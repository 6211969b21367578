#include "wizard/GnupgHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QObject>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/GpgColons.h"
#include "base/Logging.h"
#include "gpg/GpgContext.h"

namespace GnupgHome {

namespace {

bool exists(const QString &path) { return QFileInfo::exists(path); }

// The .kbx file wins when both exist. With neither, the result still names pubring.gpg, so a
// returned path does not prove that the file is there.
QString publicKeyring(const QString &dir)
{
    return exists(dir + "/pubring.kbx") ? dir + "/pubring.kbx" : dir + "/pubring.gpg";
}

// gpg --with-colons escapes ":" and other bytes as \xHH.
QString unescapeColons(const QByteArray &field) { return QString::fromUtf8(GpgColons::unescaped(field)); }

// Copies the public keyring and the secret key files of DIR into TARGET (mode 0700).
bool copyKeyring(const QString &dir, const QString &target, QString *error)
{
    const auto privateOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(target, privateOnly);
    // The copy keeps the file's own name, so publicKeyring picks the same kind of keyring in the
    // copy as in the source.
    const QString keyring = QFileInfo(publicKeyring(dir)).fileName();
    QStringList files{keyring};
    const QDir privateKeys(dir + "/private-keys-v1.d");
    // A home without this folder is no error: the copy then holds the public keyring alone.
    if (privateKeys.exists()) {
        QDir(target).mkdir("private-keys-v1.d");
        QFile::setPermissions(target + "/private-keys-v1.d", privateOnly);
        for (const QString &name : privateKeys.entryList({"*.key"}, QDir::Files))
            files << "private-keys-v1.d/" + name;
    }
    for (const QString &name : files) {
        QFile source(dir + "/" + name);
        // The first file that fails ends the copying. Files already in the target stay there;
        // removing them is left to the owner of the folder, here PrivateCopy.
        if (!source.copy(target + "/" + name)) {
            *error = QObject::tr("Cannot read file %1:\n%2.").arg(source.fileName(), source.errorString());
            return false;
        }
        // QFile::copy takes over the permissions of the source, which may be wider than the owner
        // alone.
        QFile::setPermissions(target + "/" + name, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// Used both to create copies and to find leftover ones. After a change of this value, copies left
// behind under the old prefix would no longer be found.
const QString kCopyPrefix = QStringLiteral("read-");
const QByteArray kLongestSocketName = "S.gpg-agent.browser";

// Opens the folder DIR and takes an exclusive lock on it; -1 when the folder cannot be opened
// or (with WAIT false) another program holds the lock.
int lockFolder(const QString &dir, bool wait)
{
    // O_NOFOLLOW and O_DIRECTORY refuse a link or a plain file in the folder's place. O_CLOEXEC
    // keeps the descriptor out of the gpg processes started later; one that outlived the program
    // would otherwise keep the lock held.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The system drops this lock when the descriptor closes, also when the program crashes, so a
    // folder that can be locked has no living reader.
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Overwrites every regular file below DIR with zeros, in place, then removes DIR.
void overwriteAndRemove(const QString &dir)
{
    static const QByteArray zeros(64 * 1024, '\0');
    // Links are left out, so that nothing outside DIR is overwritten through one.
    QDirIterator files(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // ReadWrite keeps the file's length and contents in place; WriteOnly would truncate it
        // first, and the zeros might then land elsewhere on the disk.
        bool overwritten = file.open(QIODevice::ReadWrite);
        // A file of 150000 bytes takes three writes: 65536, 65536 and 18928. One that could not be
        // opened takes none and goes straight to the warning.
        for (qint64 left = overwritten ? file.size() : 0; left > 0;) {
            const qint64 written = file.write(zeros.constData(), std::min<qint64>(left, zeros.size()));
            if (written <= 0) {
                overwritten = false;
                break;
            }
            left -= written;
        }
        // flush hands Qt's buffer to the system and fsync the system's to the disk; without both,
        // the removal below could come before the zeros were ever written.
        overwritten = overwritten && file.flush() && ::fsync(file.handle()) == 0;
        if (!overwritten)
            qCWarning(lcGpg) << "could not overwrite" << file.fileName() << file.errorString();
    }
    if (!QDir(dir).removeRecursively())
        qCWarning(lcGpg) << "could not remove the private keyring copy" << dir;
}

// Stops the agent of the private copy DIR, then overwrites and removes the copy.
void disposeOfCopy(const QString &dir)
{
    // Both commands need the folder to exist, as they find the agent and its socket directory
    // through it, so they run before the removal.
    QProcess::execute(AppPaths::gpgconfPath(), {"--homedir", dir, "--kill", "gpg-agent"});
    QProcess::execute(AppPaths::gpgconfPath(), {"--homedir", dir, "--remove-socketdir"});
    overwriteAndRemove(dir);
}

// A private copy of a keyring in APPDIR/keydb, locked while this object lives and disposed of
// (agent stopped, files overwritten, folder removed) when it ends.
class PrivateCopy
{
public:
    PrivateCopy()
    {
        if (!AppPaths::ensureKeydb()) {
            mError = QObject::tr("Cannot write file %1:\n%2.").arg(AppPaths::keydbDir(), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // mkdtemp replaces the six X in this buffer with the characters it chose, so the path is
        // read back from it afterwards.
        QByteArray path = QFile::encodeName(AppPaths::keydbDir() + "/" + kCopyPrefix + "XXXXXX");
        if (!::mkdtemp(path.data())) {  // mode 0700
            mError = QObject::tr("Cannot write file %1:\n%2.").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // Set only once the folder exists; the destructor takes an empty path to mean that there
        // is nothing to dispose of.
        mPath = QFile::decodeName(path);
        mLock = lockFolder(mPath, true);
    }
    ~PrivateCopy()
    {
        // The lock is still held here, so another program starting up meanwhile passes over the
        // folder instead of disposing of it too.
        if (!mPath.isEmpty())
            disposeOfCopy(mPath);
        if (mLock >= 0)
            ::close(mLock);
    }
    // A second object with the same path and descriptor would dispose of the folder while the
    // first still used it.
    PrivateCopy(const PrivateCopy &) = delete;
    PrivateCopy &operator=(const PrivateCopy &) = delete;

    QString path() const { return mPath; }
    QString error() const { return mError; }

private:
    QString mPath;
    QString mError;
    int mLock = -1;
};

// Empty when gpg-agent can bind its sockets for the home DIR, else the reason in words.
QString socketProblem(const QString &dir)
{
    QProcess gpgconf;
    gpgconf.start(AppPaths::gpgconfPath(), {"--homedir", dir, "--list-dirs", "socketdir"});
    QByteArray socketDir;
    if (gpgconf.waitForFinished(10000))
        socketDir = gpgconf.readAllStandardOutput().trimmed();
    // Without an answer from gpgconf, the sockets are taken to go into the home itself.
    if (socketDir.isEmpty())
        socketDir = QFile::encodeName(dir);
    // The 1 is the slash before the name. With 19 bytes for the longest name, a directory of 87
    // bytes just fits (87 + 1 + 19 = 107) and one of 88 does not.
    if (socketDir.size() + 1 + kLongestSocketName.size() <= kMaxSocketPath)
        return QString();
    return QObject::tr("GnuPG cannot read the keyring through the folder %1: the names of its agent's "
                       "sockets there would be longer than %2 bytes. Move sealpad to a folder with a "
                       "shorter path and try again.")
        .arg(QFile::decodeName(socketDir))
        .arg(kMaxSocketPath);
}

}  // namespace

Layout layoutOf(const QString &dir)
{
    const bool kbx = exists(dir + "/pubring.kbx");
    const bool pubring = exists(dir + "/pubring.gpg");
    const bool secring = exists(dir + "/secring.gpg");
    const bool privateKeys = QFileInfo(dir + "/private-keys-v1.d").isDir();
    if (kbx)
        return Layout::Current;
    // With pubring.gpg, private-keys-v1.d and secring.gpg but no migration marker, this test fails
    // and the home counts as Legacy.
    if (pubring && privateKeys && (!secring || exists(dir + "/.gpg-v21-migrated")))
        return Layout::Current;
    if (pubring || secring)
        return Layout::Legacy;
    return Layout::None;
}

QStringList readOnlyArgs(const QString &dir)
{
    // Callers append their command after these options. "--no-default-keyring" makes the named
    // keyring the only one read, and the trust model "always" spares gpg the trust database, which
    // the copy does not contain.
    return {"--homedir", dir, "--no-tty", "--lock-never", "--no-auto-check-trustdb",
            "--trust-model", "always", "--no-permission-warning", "--no-default-keyring",
            "--keyring", publicKeyring(dir)};
}

QList<SecretKey> parseSecretKeys(const QByteArray &colons)
{
    QList<SecretKey> keys;
    for (const QByteArray &line : colons.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        // Field 4 of a "sec" line is the key id: "sec:u:255:22:0123456789ABCDEF:" gives
        // 0123456789ABCDEF. Shorter lines are skipped.
        if (fields.value(0) == "sec" && fields.size() > 4) {
            // The user id stays empty until the first "uid" line after this one fills it; later
            // "uid" lines of the same key then change nothing.
            keys.append({QString::fromLatin1(fields.at(4)), QString()});
        } else if (fields.value(0) == "uid" && fields.size() > 9 && !keys.isEmpty()
                   && keys.last().userId.isEmpty()) {
            keys.last().userId = unescapeColons(fields.at(9));
        }
    }
    return keys;
}

bool agentRunning(const QString &dir)
{
    QProcess gpgconf;
    gpgconf.start(AppPaths::gpgconfPath(), {"--homedir", dir, "--list-dirs", "agent-socket"});
    if (!gpgconf.waitForFinished(10000))
        return false;
    const QString socket = QString::fromLocal8Bit(gpgconf.readAllStandardOutput()).trimmed();
    if (socket.isEmpty() || !exists(socket))
        return false;
    // A socket file can outlast its agent, so only an accepted connection counts as running.
    QLocalSocket probe;
    probe.connectToServer(socket);
    const bool connected = probe.waitForConnected(1000);
    probe.abort();
    return connected;
}

bool readCurrentHome(const QString &dir, Crypto::GpgContext *ctx, QByteArray *keyData, QString *error)
{
    keyData->clear();
    // gpg-agent rewrites a secret key file it reads when the key was imported in the transfer
    // format, so even reading the other home through its agent could change it. gpg therefore
    // reads a private copy of the keyring files, with an agent of its own that ends with it.
    const PrivateCopy copy;
    QString copyError = copy.error();
    if (copyError.isEmpty())
        copyError = socketProblem(copy.path());
    if (copyError.isEmpty())
        copyKeyring(dir, copy.path(), &copyError);
    if (!copyError.isEmpty()) {
        if (error)
            *error = copyError;
        return false;
    }

    // gpg runs from the engine process, read only on the copy.
    const QStringList homeArgs = readOnlyArgs(copy.path());
    QByteArray publicKeys, stdErr;
    int exitCode = 0;
    ctx->executeGpgCommandOn(homeArgs, {"--armor", "--export"}, &publicKeys, &stdErr, &exitCode);
    const bool ok = exitCode == 0;
    if (ok) {
        QByteArray listing;
        ctx->executeGpgCommandOn(homeArgs, {"--with-colons", "--list-secret-keys"}, &listing, &stdErr, &exitCode);
        for (const SecretKey &key : parseSecretKeys(listing)) {
            QByteArray secret = ctx->exportSecretKeyFrom(homeArgs, key.id, key.userId);
            keyData->append(secret);
            secret.fill('\0');
        }
        keyData->append(publicKeys);
    } else if (error) {
        *error = QString::fromLocal8Bit(stdErr).trimmed();
    }
    return ok;
}

void removeLeftoverCopies()
{
    const QDir keydb(AppPaths::keydbDir());
    const QStringList copies =
        keydb.entryList({kCopyPrefix + "*"}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : copies) {
        const QString copy = keydb.filePath(name);
        // Does not wait: a held lock means the copy is in use. Once taken, the lock is kept
        // through the disposal, so two programs starting together do not both work on one folder.
        const int lock = lockFolder(copy, false);
        if (lock < 0)
            continue;  // another program is reading through it
        qCDebug(lcGpg) << "removing the private keyring copy left behind in" << copy;
        disposeOfCopy(copy);
        ::close(lock);
    }
}

}  // namespace GnupgHome
