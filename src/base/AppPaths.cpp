/*
 * Builds the program's paths from one root folder: the override when set, else the executable's
 * folder. Paths are computed on each call, so a new override takes effect at once.
 */
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
// The static is created on first use; the setter assigns through the returned reference.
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

// An empty `dir` brings back the executable's folder.
void setAppDir(const QString &dir) { overrideDir() = dir; }

QString keydbDir() { return appDir() + "/keydb"; }
QString gpgPath() { return appDir() + "/bin/gpg"; }
QString gpgconfPath() { return appDir() + "/bin/gpgconf"; }
QString gpgtarPath() { return appDir() + "/bin/gpgtar"; }
QString cryptoEnginePath() { return appDir() + "/bin/sealpad-engine"; }
QString gpgAgentPath() { return appDir() + "/bin/gpg-agent"; }
QString gnupgControlPath() { return appDir() + "/bin/gpgconf.ctl"; }
QString confDir() { return appDir() + "/conf"; }
QString attachmentsDir() { return appDir() + "/attachments/"; }
QString helpDir() { return appDir() + "/help"; }

// For "keys.html#add" and "de_AT" it tries de_AT/keys.html, then de/keys.html, and otherwise
// returns the top-level page without checking that it exists. The result keeps "#add"; only the
// existence test drops it, since an anchor is no part of a file name.
QString helpPage(const QString &page, const QString &language)
{
    const QString file = page.section(QLatin1Char('#'), 0, 0);
    QStringList languages{language};
    if (language.contains(QLatin1Char('_')))
        languages << language.section(QLatin1Char('_'), 0, 0);
    for (const QString &candidate : languages) {
        // Only a folder name of the language's own: nothing that leads out of the help.
        if (candidate.isEmpty() || candidate.contains(QLatin1Char('/')) || candidate.startsWith(QLatin1Char('.')))
            continue;
        if (QFile::exists(helpDir() + "/" + candidate + "/" + file))
            return helpDir() + "/" + candidate + "/" + page;
    }
    return helpDir() + "/" + page;
}
QString cssPath() { return appDir() + "/css/default.css"; }
QString instanceLockPath() { return keydbDir() + "/sealpad.lock"; }

QString startGnupgHome() { return startHome(); }
void setStartGnupgHome(const QString &dir) { startHome() = dir; }

// mkpath() also succeeds for an existing folder, so each call sets owner-only access again; false
// means that either step failed.
bool ensureKeydb()
{
    const QString dir = keydbDir();
    if (!QDir().mkpath(dir))
        return false;
    return QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace AppPaths
