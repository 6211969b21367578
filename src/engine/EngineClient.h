#pragma once

// The program's side of the engine process (EngineProtocol.h): starts sealpad-engine with its
// end of a socket pair, sends requests and waits for their replies in a local event loop, so
// that windows repaint and timers fire during every operation (user input waits, as behind a
// modal dialog). Calls asked for while another waits (a timer, a dialog's event loop) are
// matched to their replies by id: a nested call returns first, the outer one finds its reply
// stored. When the engine exits, crashes or sends a malformed frame, every waiting call ends
// as lost, with the reason in words; the next call starts a new engine.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

#include "engine/EngineProtocol.h"

class QEventLoop;
class QProcess;
class QSocketNotifier;
class SecretBytes;

namespace Engine {

class Client : public QObject
{
    Q_OBJECT

public:
    struct Reply {
        QVariantMap fields;     // the reply's fields, bulk fields joined
        bool lost = false;      // the engine ended (or was stopped) before it replied
        QString lostReason;     // then: what happened, for the user
    };
    // Answers a passphrase question of the engine (fields "uidHint", "info", "prevWasBad"):
    // the passphrase to send, or null to cancel. Called in the waiting call's own frame.
    using PassphraseHandler = std::function<const SecretBytes *(const QVariantMap &question)>;

    // PROGRAM is started with ARGUMENTS at the first call, or by start().
    Client(const QString &program, const QStringList &arguments, QObject *parent = nullptr);
    ~Client() override;

    // Starts the engine unless it runs; false when it could not be started.
    bool start();
    // Closes the connection; the engine exits on it, or is killed after a short wait.
    void stop();

    Reply call(const QString &operation, const QVariantMap &fields,
               const QHash<QString, QByteArray> &bulk = {}, const PassphraseHandler &passphrases = {});
    // The same without waiting: DONE receives the reply from the event loop. A passphrase
    // question of such a call is cancelled.
    void callAsync(const QString &operation, const QVariantMap &fields, std::function<void(const Reply &)> done);

    // For tests: the engine's process id (0 while none runs), the program's end of the socket
    // (-1 while none), and raw bytes written to the engine as they are (a malformed frame).
    qint64 enginePid() const;
    int socketFd() const { return mFd; }
    bool writeRaw(const QByteArray &bytes);
    // For tests: handles BYTES as if the engine had sent them (a malformed frame of its own).
    void receiveRaw(const QByteArray &bytes);

private:
    struct Pending {
        QEventLoop *loop = nullptr;
        bool done = false;
        Reply reply;
        QList<QVariantMap> questions;
        std::function<void(const Reply &)> async;
    };
    quint32 send(const QString &operation, const QVariantMap &fields, const QHash<QString, QByteArray> &bulk,
                 const std::shared_ptr<Pending> &pending);
    bool writeFrames(const QList<QByteArray> &frames);
    void answer(quint32 id, const SecretBytes *passphrase);
    // Reads what the socket holds; false at its end.
    bool readAvailable();
    void onReadable();
    void processFrames();
    void finish(quint32 id, Reply reply);
    // Ends the connection and every waiting call, MALFORMED telling why.
    void connectionLost(bool malformed);
    // Closes the program's end of the socket and drops what was read but not yet taken.
    void closeSocket();

    QString mProgram;
    QStringList mArguments;
    QProcess *mProcess = nullptr;
    QSocketNotifier *mNotifier = nullptr;
    int mFd = -1;
    FrameReader mReader;
    quint32 mNextId = 1;
    std::map<quint32, std::shared_ptr<Pending>> mPending;
    QString mStartFailure;
};

}  // namespace Engine
