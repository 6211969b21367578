/*
 * Keeps the control file of a bundled GnuPG pointing at the folder the application lies in now.
 * pointAtAppDir() gets the wanted bytes from controlFileContent() and writes them only when the
 * file holds something else.
 */
#include "app/GnupgRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/AppPaths.h"
#include "base/Logging.h"


namespace GnupgRoot {

QByteArray controlFileContent(const QString &appDir)
{
    // GnuPG compares with the folder of its resolved executable; give it the same, real path.
    QString dir = QFileInfo(appDir).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the cleaned absolute path
    // stands in then.
    if (dir.isEmpty())
        dir = QDir::cleanPath(QDir(appDir).absolutePath());
    if (dir.contains('\n') || dir.contains('\r'))
        return QByteArray();
    return "rootdir=" + QFile::encodeName(dir) + "\n";
}

bool pointAtAppDir()
{
    const QFileInfo agent(AppPaths::gpgAgentPath());
    if (!agent.exists() || agent.isSymLink())
        return false;
    const QByteArray content = controlFileContent(AppPaths::appDir());
    if (content.isEmpty()) {
        qCDebug(lcApp) << "GnuPG cannot be pointed at" << AppPaths::appDir();
        return false;
    }
    const QString path = AppPaths::gnupgControlPath();
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    current.close();
    // QSaveFile puts the new content in place only at commit(), so a failed write leaves the
    // earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCDebug(lcApp) << "Cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

}  // namespace GnupgRoot
