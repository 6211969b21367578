#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}

QString &startHome()
{
    static QString dir;
    return dir;
}
}  // namespace

namespace AppPaths {

QString appDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

void setAppDir(const QString &dir) { overrideDir() = dir; }

QString keydbDir() { return appDir() + "/keydb"; }
QString gpgPath() { return appDir() + "/bin/gpg"; }
QString gpgconfPath() { return appDir() + "/bin/gpgconf"; }
QString cryptoEnginePath() { return appDir() + "/bin/sealpad-engine"; }
QString gpgAgentPath() { return appDir() + "/bin/gpg-agent"; }
QString gnupgControlPath() { return appDir() + "/bin/gpgconf.ctl"; }
QString confDir() { return appDir() + "/conf"; }
QString attachmentsDir() { return appDir() + "/attachments/"; }
QString helpDir() { return appDir() + "/help"; }
QString cssPath() { return appDir() + "/css/default.css"; }
QString instanceLockPath() { return keydbDir() + "/sealpad.lock"; }

QString startGnupgHome() { return startHome(); }
void setStartGnupgHome(const QString &dir) { startHome() = dir; }

bool ensureKeydb()
{
    const QString dir = keydbDir();
    if (!QDir().mkpath(dir))
        return false;
    return QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace AppPaths
