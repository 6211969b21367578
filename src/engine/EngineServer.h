#pragma once

// The engine process's side of the protocol (EngineProtocol.h): reads requests from its socket,
// runs each operation of EngineOperations.cpp on a GPGME context of its nesting depth, and
// forwards gpg's passphrase requests to the program. While it waits for an answer it serves
// any request that arrives meanwhile, one depth further, on a second context.

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>

#include <gpgme.h>

#include "engine/EngineProtocol.h"

class SecretBytes;

namespace Engine {

class Server;

// One request being served: what an operation reads and fills.
struct Call {
    Server *server = nullptr;
    quint32 id = 0;
    int depth = 0;
    gpgme_ctx_t ctx = nullptr;
    QVariantMap reply;
    QHash<QString, QByteArray> bulk;  // the reply's bulk fields, sent as pieces
    bool lastWasBad = false;          // the try before this one failed for its passphrase
    // While set, gpg's passphrase questions are answered inside the engine and never reach the
    // program: the answer to write, or null to cancel the question (a passphrase change's
    // answers, a key generation's own passphrase).
    std::function<const SecretBytes *()> ownAnswer;
    int answered = 0;  // passphrases written to gpg during this call
};

// An operation of the engine: fills CALL's reply from the request's FIELDS.
using Operation = void (*)(Call &call, const QVariantMap &fields);
// The operation of that name, or null (EngineOperations.cpp holds the table).
Operation operationNamed(const QString &name);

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

    // Writes a DataPiece of the bulk field NAME of the reply to call ID now (listings stream).
    void sendPiece(quint32 id, const QString &name, const QByteArray &bytes);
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
    [[noreturn]] void lost(int status);

    int mFd;
    QString mGpgPath, mHomeDir;
    FrameReader mReader;
    std::array<Depth, maxNesting> mDepths;
    QHash<QString, gpgme_key_t> mKeys;
    quint64 mKeysGeneration = 0;
};

// Runs OPERATION with the passphrase questions of its tries: with loopback pinentry, GnuPG 2
// fails the whole operation on a wrong passphrase instead of asking again, so it runs again (up
// to three tries), the next question saying the last one was wrong.
gpgme_error_t withPassphrase(Call &call, const std::function<gpgme_error_t()> &operation);

}  // namespace Engine
