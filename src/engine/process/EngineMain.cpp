// sealpad-engine: the program's crypto engine process. The program starts it with its end of a
// socket pair on Engine::engineFd, and the gpg executable and GnuPG home as arguments:
//   sealpad-engine GPG HOMEDIR
// It serves the requests of EngineProtocol.h until the program closes the socket.
#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>

#include <gpgme.h>

#include "engine/shared/EngineGpgme.h"
#include "engine/shared/EngineProtocol.h"
#include "engine/process/EngineServer.h"

int main(int argc, char **argv)
{
    // Nothing this process starts (gpg, the agent) may hold the program's connection.
    const int flags = ::fcntl(Engine::engineFd, F_GETFD);
    int type = 0;
    socklen_t length = sizeof type;
    if (flags < 0 || ::fcntl(Engine::engineFd, F_SETFD, flags | FD_CLOEXEC) < 0
        || ::getsockopt(Engine::engineFd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM
        || argc != 3) {
        std::fprintf(stderr, "sealpad-engine: to be started by sealpad only\n");
        return 2;
    }
    // A gpg that dies (or is missing) must not take the engine with it when GPGME writes to its
    // pipes; a program that is gone shows as a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    const QString gpgPath = QString::fromLocal8Bit(argv[1]);
    Engine::pointLibraryAt(QFileInfo(gpgPath).path());
    setlocale(LC_ALL, "");
    gpgme_set_locale(nullptr, LC_CTYPE, setlocale(LC_CTYPE, nullptr));
#ifdef LC_MESSAGES
    gpgme_set_locale(nullptr, LC_MESSAGES, setlocale(LC_MESSAGES, nullptr));
#endif
    Engine::Server server(Engine::engineFd, gpgPath, QString::fromLocal8Bit(argv[2]));
    return server.run();
}
