#pragma once

// The program's side of the engine process (EngineProtocol.h): starts sealpad-engine with its
// end of a socket pair, sends requests and waits for their replies in a local event loop, so
// that windows repaint and timers fire during every operation (user input waits, as behind a
// modal dialog). Calls asked for while another waits (a timer, a dialog's event loop) are
// matched to their replies by id: a nested call returns first, the outer one finds its reply
// stored. When the engine exits, crashes or sends a malformed frame (a reply, too, whose fields
// are not those of its operation's Reply), every waiting call ends as lost, with the reason in
// words; the next call starts a new engine.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

#include "engine/shared/EngineFields.h"
#include "engine/shared/EngineProtocol.h"

class QEventLoop;
class QProcess;
class QSocketNotifier;
class SecretBytes;

namespace Engine {

class Client : public QObject
{
    Q_OBJECT

public:
    // Answers a passphrase question of the engine: the passphrase to send, or null to cancel.
    // Called in the waiting call's own frame.
    using PassphraseHandler = std::function<const SecretBytes *(const PassphraseQuestion &question)>;

    // PROGRAM is started with ARGUMENTS at the first call, or by start().
    Client(const QString &program, const QStringList &arguments, QObject *parent = nullptr);
    ~Client() override;

    // Starts the engine unless it runs; false when it could not be started.
    bool start();
    // Closes the connection; the engine exits on it, or is killed after a short wait.
    void stop();

    // Calls the operation OP (its declaration: a name, a Request, a Reply) and waits for its
    // reply; a lost engine gives a reply with lost set and its fields default-made.
    template <typename Op>
    typename Op::Reply call(const typename Op::Request &request, const PassphraseHandler &passphrases = {});
    // The same without waiting: DONE receives the reply from the event loop. A passphrase
    // question of such a call is cancelled.
    template <typename Op>
    void callAsync(const typename Op::Request &request, std::function<void(const typename Op::Reply &)> done);

    // For tests: the engine's process id (0 while none runs), the program's end of the socket
    // (-1 while none), and raw bytes written to the engine as they are (a malformed frame).
    qint64 enginePid() const;
    int socketFd() const { return mFd; }
    bool writeRaw(const QByteArray &bytes);
    // For tests: handles BYTES as if the engine had sent them (a malformed frame of its own).
    void receiveRaw(const QByteArray &bytes);

private:
    // Reads a reply's fields into the caller's reply; false, with FAULT said, when they are not
    // its fields.
    using ReplyReader = std::function<bool(const QVariantMap &fields, QString *fault)>;
    // How a call ended: replied (its reply read), or lost with the reason in words.
    struct Ending {
        bool lost = false;
        QString lostReason;
    };
    struct Pending {
        QEventLoop *loop = nullptr;
        bool done = false;
        ReplyReader read;
        Ending ending;
        QList<PassphraseQuestion> questions;
        std::function<void(const Ending &)> async;
    };
    Ending exchange(const char *operation, const FieldWriter &request, ReplyReader read,
                    const PassphraseHandler &passphrases);
    void exchangeAsync(const char *operation, const FieldWriter &request, ReplyReader read,
                       std::function<void(const Ending &)> done);
    quint32 send(const char *operation, const FieldWriter &request, const std::shared_ptr<Pending> &pending);
    // Writes the frame whole, reading what the engine sends meanwhile; false when it is lost.
    bool writeFrame(const FrameBytes &bytes);
    void answer(quint32 id, const SecretBytes *passphrase);
    // Reads what the socket holds; false at its end.
    bool readAvailable();
    void onReadable();
    // Waits a moment for the socket without an event loop, and takes what came.
    void awaitFrames();
    void processFrames();
    void finish(quint32 id, Ending ending);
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

namespace Detail {

template <typename Reply>
void endReply(Reply *reply, bool lost, const QString &lostReason)
{
    if (!lost)
        return;
    *reply = Reply();
    reply->lost = true;
    reply->lostReason = lostReason;
}

}  // namespace Detail

template <typename Op>
typename Op::Reply Client::call(const typename Op::Request &request, const PassphraseHandler &passphrases)
{
    typename Op::Reply reply;
    const auto read = [&reply](const QVariantMap &fields, QString *fault) {
        return readFields(fields, &reply, fault);
    };
    const Ending ending = exchange(Op::name, fieldsOf(request), read, passphrases);
    Detail::endReply(&reply, ending.lost, ending.lostReason);
    return reply;
}

template <typename Op>
void Client::callAsync(const typename Op::Request &request, std::function<void(const typename Op::Reply &)> done)
{
    auto reply = std::make_shared<typename Op::Reply>();
    const auto read = [reply](const QVariantMap &fields, QString *fault) {
        return readFields(fields, reply.get(), fault);
    };
    exchangeAsync(Op::name, fieldsOf(request), read, [reply, done](const Ending &ending) {
        Detail::endReply(reply.get(), ending.lost, ending.lostReason);
        done(*reply);
    });
}

}  // namespace Engine
