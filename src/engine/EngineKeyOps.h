#pragma once

// The key generation and the runs of the gpg executable in the engine process
// (EngineKeyOps.cpp), listed in kOperations with the other operations.

#include <QVariantMap>

namespace Engine {

struct Call;

// A key from the parameter block "params" (Latin-1 bytes, without a Passphrase line). The
// optional "passphrase" (UTF-8 bytes) answers every passphrase request of gpg during this
// generation here, without a question to the program, and is wiped afterwards. The reply:
// "error" and, when it failed, gpg's "diagnostics".
void generateKey(Call &call, const QVariantMap &fields);

// One run of the gpg executable with "arguments", on the engine's keyring or on the home that
// "homeArgs" name, stopped after "timeoutMs". Its standard input is bulk "input", or, with
// "passphrase" (bytes) or "ask" set, a passphrase and a line feed on a pipe of their own: with
// "ask", the program is asked for it first (question fields "uidHint" and "prevWasBad" as in
// the request), and a cancelled question runs nothing ("cancelled"). The passphrase is wiped
// here once it is in the pipe. The reply: "started", "finished" (ended by itself), "exitCode",
// "timedOut", "cancelled", and bulk "output" and "errors" (standard output and error, each
// kept up to maxBulkSize).
void runGpg(Call &call, const QVariantMap &fields);

}  // namespace Engine
