#pragma once

// The engine process's side of the protocol (EngineProtocol.h): reads requests from its socket,
// runs each operation it serves (serve<Op>) on a GPGME context of its nesting depth, and
// forwards gpg's passphrase requests to the program. While it waits for an answer it serves
// any request that arrives meanwhile, one depth further, on a second context.

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <type_traits>
#include <vector>

#include <gpgme.h>

#include "engine/shared/DataFlow.h"
#include "engine/shared/EngineFields.h"
#include "engine/shared/EngineProtocol.h"

class SecretBytes;

namespace Engine {

class Server;

// One request being served: the context its operation runs on and what the server knows of it.
struct Call {
    Server *server = nullptr;
    quint32 id = 0;
    int depth = 0;
    gpgme_ctx_t ctx = nullptr;
    bool lastWasBad = false;          // the try before this one failed for its passphrase
    // This try has asked for a key's passphrase, for a message's (asksForMessagePassphrase).
    bool askedForKey = false, askedForMessage = false;
    // While set, gpg's passphrase questions are answered inside the engine and never reach the
    // program: the answer to write, or null to cancel the question (a passphrase change's
    // answers, a key generation's own passphrase).
    std::function<const SecretBytes *()> ownAnswer;
    int answered = 0;  // passphrases written to gpg during this call

    // Sends what the bulk fields of REPLY hold so far ahead of the reply (a listing's first
    // keys), and empties them: the rest follows with the reply.
    template <typename Reply>
    void sendPieces(Reply &reply);
};

// An operation as the engine serves it, under the name of its declaration.
struct Served {
    const char *name;
    // Reads the request from FIELDS, runs the operation on CALL (or, with a REFUSAL, makes its
    // reply say that error without running it) and sends the reply; false when FIELDS are not
    // the request's, a protocol error.
    std::function<bool(Call &call, const QVariantMap &fields, gpgme_error_t refusal)> run;
};

// The operation FUNCTION serves the operation OP (its declaration: a name, a Request and a
// Reply): it runs on call.ctx (the context of the call's nesting depth; never another) and
// returns the reply. Wrap a GPGME call that may ask for a passphrase in withPassphrase(call,
// ...): the question goes to the program. Copy everything out of GPGME's results before the
// next GPGME call on the context.
template <typename Op>
Served serve(typename Op::Reply (*function)(Call &call, const typename Op::Request &request));

// The operations of each part of the engine, each a list of serve<Op>(function) at the end of
// its source: messages and the keyring (EngineOperations.cpp), key generation and runs of gpg
// (EngineKeyOps.cpp), listings of one key, certifications and revocations (EngineCertify.cpp),
// edits of own keys (EngineKeyEdits.cpp).
using Operations = std::vector<Served>;
extern const Operations messageOperations;
extern const Operations keyOperations;
extern const Operations certifyOperations;
extern const Operations keyEditOperations;
// The operation of that name, or null.
const Served *operationNamed(const QString &name);

class Server
{
public:
    // Requests nested deeper than this (each waiting for a passphrase) are refused.
    static constexpr int maxNesting = 8;

    Server(int fd, const QString &gpgPath, const QString &homeDir);
    ~Server();
    // Serves requests until the program closes the connection (0) or sends a malformed frame
    // (the process's exit status then, 3).
    int run();

    // Writes a DataPiece of the bulk field NAME of the reply to call ID now (listings stream),
    // cut into pieces of pieceSize.
    void sendPiece(quint32 id, const QString &name, QByteArrayView bytes);
    // Tells the program to drop what it was sent of the bulk field NAME of the reply to call ID.
    void dropPieces(quint32 id, const QString &name);
    // Sends REPLY as the reply to call ID of the operation NAME.
    template <typename Reply>
    void sendReply(quint32 id, const char *name, const Reply &reply);
    // Recipients and signers looked up since the program's keyring generation GENERATION.
    gpgme_key_t cachedKey(const QString &id, quint64 generation, gpgme_ctx_t ctx);
    // Asks the program for a passphrase during CALL and writes the answer, with a line feed, to
    // FD (a line feed alone when the user cancels: then GPG_ERR_CANCELED). Requests that arrive
    // meanwhile are served one depth further.
    gpgme_error_t askPassphrase(Call *call, const char *uidHint, const char *info, int prevWasBad, int fd);

private:
    struct Depth {
        Server *server = nullptr;
        Call *call = nullptr;
        gpgme_ctx_t ctx = nullptr;
    };
    static gpgme_error_t passphraseCb(void *hook, const char *uidHint, const char *info, int prevWasBad,
                                      int fd);
    // The next frame, read blocking; ends the process at the end of the connection or on a
    // malformed frame.
    Frame readFrame();
    void serve(const Frame &request, int depth);
    void send(const Frame &frame, const QHash<QString, QByteArray> &bulk = {});
    void sendFields(quint32 id, FrameKind kind, const QString &operation, const FieldWriter &fields);
    [[noreturn]] void lost(int status);

    int mFd;
    QString mGpgPath, mHomeDir;
    FrameReader mReader;
    std::array<Depth, maxNesting> mDepths;
    QHash<QString, gpgme_key_t> mKeys;
    quint64 mKeysGeneration = 0;
};

// A bulk field of the reply to a call that goes to the program while the operation runs, each
// piece's worth as it comes, instead of piling up in the engine; what is left at the end goes
// with the reply. Each try of the operation takes a new sink: what an earlier try sent is
// dropped by the program, as is all that was sent before drop() (a reply that carries none).
class ReplyStream
{
public:
    ReplyStream(Call &call, const char *name) : mCall(call), mName(QLatin1String(name)) {}
    ReplyStream(const ReplyStream &) = delete;
    ReplyStream &operator=(const ReplyStream &) = delete;
    // The sink of a try: BYTES (emptied) hold what is not yet sent, LIMIT counts all of it.
    DataFlow::Sink sink(QByteArray *bytes, qsizetype limit);
    void drop();

private:
    Call &mCall;
    QString mName;
    bool mSent = false;
};

// Runs OPERATION with the passphrase questions of its tries: with loopback pinentry, GnuPG 2
// fails the whole operation on a wrong passphrase instead of asking again, so it runs again (up
// to three tries), the next question saying the last one was wrong.
gpgme_error_t withPassphrase(Call &call, const std::function<gpgme_error_t()> &operation);

namespace Detail {

template <typename Reply, typename = void>
struct HasError : std::false_type {
};
template <typename Reply>
struct HasError<Reply, std::void_t<decltype(std::declval<Reply &>().error)>> : std::true_type {
};

// Sends each bulk field as it is now, and empties it.
class PieceSender
{
public:
    explicit PieceSender(Call &call) : mCall(call) {}
    template <typename T>
    void operator()(const char *, T &&)
    {
    }
    template <typename T>
    void bulk(const char *name, T &member)
    {
        mCall.server->sendPiece(mCall.id, QLatin1String(name), bulkBytes(member));
        member = T();
    }

private:
    Call &mCall;
};

}  // namespace Detail

template <typename Reply>
void Call::sendPieces(Reply &reply)
{
    Detail::PieceSender sender(*this);
    reply.fields(sender);
}

template <typename Reply>
void Server::sendReply(quint32 id, const char *name, const Reply &reply)
{
    sendFields(id, FrameKind::Reply, QLatin1String(name), fieldsOf(reply));
}

template <typename Op>
Served serve(typename Op::Reply (*function)(Call &call, const typename Op::Request &request))
{
    return Served{Op::name, [function](Call &call, const QVariantMap &fields, gpgme_error_t refusal) {
                      typename Op::Request request;
                      if (!readFields(fields, &request))
                          return false;
                      typename Op::Reply reply;
                      if (!refusal)
                          reply = function(call, request);
                      else if constexpr (Detail::HasError<typename Op::Reply>::value)
                          reply.error = refusal;
                      call.server->sendReply(call.id, Op::name, reply);
                      return true;
                  }};
}

}  // namespace Engine
