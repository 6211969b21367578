#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

#include "base/Logging.h"

namespace {

// How long a copy waits for the first one to connect and to answer; the first copy answers from
// its event loop, which a modal dialog keeps running.
constexpr int AnswerWaitMs = 5000;
const QByteArray ShowRequest = "show\n";
const QByteArray ShownAnswer = "shown\n";

// XDG_RUNTIME_DIR when it is a folder, else TMP/sealpad-UID created with mode 0700 and checked to
// be this user's own and private (another user could otherwise plant a socket there).
QString runtimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return xdg;
    const QString dir = QDir::tempPath() + "/sealpad-" + QString::number(::getuid());
    const QByteArray encoded = QFile::encodeName(dir);
    ::mkdir(encoded.constData(), 0700);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0) {
        qCWarning(lcApp) << "No private runtime folder at" << dir;
        return QString();
    }
    return dir;
}

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

QString SingleInstance::socketPath(const QString &appDir)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    QString canonical = QFileInfo(appDir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(appDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256);
    return folder + "/sealpad-" + QString::fromLatin1(hash.toHex().left(32));
}

bool SingleInstance::contactRunningCopy(const QString &appDir)
{
    const QString path = socketPath(appDir);
    if (path.isEmpty())
        return false;
    // Two copies started at once must not both find no one and both listen.
    QLockFile lock(path + ".lock");
    if (!lock.tryLock(AnswerWaitMs))
        qCWarning(lcApp) << "Start-up lock" << lock.fileName() << "not taken; checking anyway";

    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(AnswerWaitMs)) {
        socket.write(ShowRequest);
        socket.waitForBytesWritten(AnswerWaitMs);
        QByteArray reply;
        while (!reply.contains('\n') && reply.size() < 64 && socket.waitForReadyRead(AnswerWaitMs))
            reply += socket.read(64 - reply.size());
        if (reply == ShownAnswer)
            return true;
        // Something answers that is not a copy that shows its window: treated as stale below.
        qCWarning(lcApp) << "The socket" << path << "answered" << reply;
    }
    // Nothing listens: a copy that crashed left its socket behind.
    QLocalServer::removeServer(path);
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(path)) {
        qCWarning(lcApp) << "Cannot listen on" << path << ":" << mServer->errorString();
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return false;
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = mServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->read(64);
            if (!request.startsWith(ShowRequest.trimmed()))
                return;
            emit showRequested();
            socket->write(ShownAnswer);
            socket->flush();
        });
    }
}
