#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per application directory. The first copy listens on a local socket named
// after the canonical path of APPDIR; a later copy connects to it, asks it to bring its window
// to the front and waits for the answer, so that two copies never share one keyring (a second
// copy would remove the first one's private keyring copies and stop its agent).
// The socket lives in the user's runtime folder (XDG_RUNTIME_DIR, else a private folder of mode
// 0700 under the temporary folder), never on the stick: a FAT file system cannot hold a socket.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);

    // The full socket path for APPDIR; the same for every spelling of one folder (symbolic
    // links, "..", a trailing "/"). Empty when no private runtime folder can be had.
    static QString socketPath(const QString &appDir);

    // Asks a copy already listening for APPDIR to show its window. Returns true when one answered;
    // otherwise this object listens for APPDIR (a socket left by a copy that crashed is removed
    // first) and returns false. When it can listen nowhere, it says so in the log and returns
    // false: the program then runs alone unguarded rather than not at all.
    bool contactRunningCopy(const QString &appDir);

signals:
    // Another copy on the same APPDIR was started and asks for the window.
    void showRequested();

private:
    void answer();

    QLocalServer *mServer = nullptr;
};
