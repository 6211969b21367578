#pragma once

#include <QString>

class SecretBytes;

namespace Crypto {

// The question for a key's passphrase: the crypto layer says whose passphrase it needs, the
// windows ask it (src/cryptoui's PassphraseDialog). Asked on the GUI thread only.
class PassphraseQuestion
{
public:
    struct Asked {
        // "KEYID USERID" as the engine names the key, or "- USERID" for a key named by the
        // operation (Passphrases::Subject); empty when the engine names none.
        QString uidHint;
        QString fingerprint;    // shown under the user id; empty when not known
        bool again = false;     // the passphrase given before was wrong
        // gpg asks for the passphrase a message was encrypted with, not for a key's: the hint
        // is then not shown (it may be that of the key asked for before).
        bool forMessage = false;
    };
    virtual ~PassphraseQuestion() = default;
    // The passphrase typed, as UTF-8 in ANSWER; false when the user cancelled.
    virtual bool ask(const Asked &asked, SecretBytes *answer) = 0;

    // The question every context of the process asks with: the GUI's, installed at start
    // (Startup; the tests' TestAppDir). Without one every passphrase request is cancelled.
    static void install(PassphraseQuestion *question);
    static PassphraseQuestion *installed();
};

}  // namespace Crypto
