#include "gpg/GnupgAgent.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/AppPaths.h"

namespace Crypto {

GnupgAgent::GnupgAgent()
{
    AppPaths::ensureKeydb();
    // Waits while a copy that is ending stops the agent (it holds the lock exclusively then).
    mInstanceLock = ::open(QFile::encodeName(AppPaths::instanceLockPath()).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mInstanceLock >= 0)
        ::flock(mInstanceLock, LOCK_SH);
    prepareConfig();
}

GnupgAgent::~GnupgAgent() { stop(); }

// gpg-agent keeps passphrases in a cache of its own, which would bypass ours and the
// "remember password" setting. The agent of our keyring caches no passphrase for a key
// (default-cache-ttl 0) and accepts loopback. Within one gpg run the agent hands a passphrase
// from one key of a key pair to the next by a nonce that only that run knows, kept at most
// 120 seconds; max-cache-ttl lets it live that long. With 0 it vanished at the next full
// second, and a passphrase change then asked again for some subkeys, at random, with nothing
// to tell which passphrase gpg wanted.
void GnupgAgent::prepareConfig()
{
    static const QList<QPair<QString, QString>> required{
        {"default-cache-ttl", "0"}, {"max-cache-ttl", "120"}, {"allow-loopback-pinentry", ""}};

    const QString path = AppPaths::keydbDir() + "/gpg-agent.conf";
    QStringList lines;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lines = QString::fromUtf8(file.readAll()).split('\n');
        file.close();
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    bool changed = false;
    for (const auto &option : required) {
        const QString wanted = option.second.isEmpty() ? option.first : option.first + " " + option.second;
        bool found = false;
        for (QString &line : lines) {
            const QString name = line.trimmed().section(QRegularExpression("\\s+"), 0, 0);
            if (name != option.first)
                continue;
            found = true;
            if (line.trimmed() != wanted) {
                line = wanted;
                changed = true;
            }
        }
        if (!found) {
            lines << wanted;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        file.write((lines.join('\n') + '\n').toUtf8());
        file.close();
    }
    // An agent that is already running must read the new rules.
    QProcess::execute(AppPaths::gpgconfPath(),
                      {"--homedir", AppPaths::keydbDir(), "--reload", "gpg-agent"});
}

// Nothing of the program may outlive it: the drive it runs from must be ejectable. Another
// copy of the program on the same keyring may be using the agent, though: only the last one
// stops it, the one that can turn its shared lock into an exclusive one.
void GnupgAgent::stop()
{
    if (mStopped)
        return;
    mStopped = true;
    bool last = true;
    if (mInstanceLock >= 0)
        last = ::flock(mInstanceLock, LOCK_EX | LOCK_NB) == 0;
    if (last)
        QProcess::execute(AppPaths::gpgconfPath(),
                          {"--homedir", AppPaths::keydbDir(), "--kill", "gpg-agent"});
    if (mInstanceLock >= 0) {
        ::close(mInstanceLock);
        mInstanceLock = -1;
    }
}

}  // namespace Crypto
