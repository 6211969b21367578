#pragma once

#include <QString>

#include <gpgme.h>

#include "base/SecretBytes.h"
#include "gpg/PassphraseQuestion.h"

namespace Crypto {

// The passphrase cache of the program's operations: filled by asking the installed
// PassphraseQuestion, used by every engine call and file operation that needs a passphrase,
// wiped at the end of an operation unless "General/rememberPassword" is set.
class Passphrases
{
public:
    explicit Passphrases(PassphraseQuestion *question = PassphraseQuestion::installed());

    // The answer to a request of the engine naming the key by UIDHINT ("KEYID USERID"):
    // the cache, filled first through the question when it is empty or PREVWASBAD. FORMESSAGE:
    // gpg asks for the passphrase a message was encrypted with, not for a key's
    // (Engine::asksForMessagePassphrase); a passphrase cached for the one kind of question
    // never answers the other. Null when the user cancelled (or no question can be asked on
    // this thread).
    const SecretBytes *answer(const QString &uidHint, bool prevWasBad, bool forMessage = false);
    // Whether answer() would ask the user rather than answer from the cache.
    bool wouldAsk(bool prevWasBad, bool forMessage = false) const
    {
        return prevWasBad || mCache.isEmpty() || mCacheForMessage != forMessage;
    }
    // Answers a passphrase request of a GPGME context of this process (a file operation's) on
    // file descriptor FD, INFO being GPGME's passphrase_info; GPG_ERR_CANCELED when the user
    // cancels. Call it on the GUI thread.
    gpgme_error_t answerOnFd(const char *uidHint, const char *info, int prevWasBad, int fd);
    // Fills the cache through the question when it is empty; false when the user cancels.
    // FINGERPRINT, when given, is shown under the user id.
    bool ensure(const QString &uidHint, bool prevWasBad, const QString &fingerprint = QString(),
                bool forMessage = false);
    const SecretBytes &cached() const { return mCache; }

    void clear() { mCache.wipe(); }
    // Clears it unless "General/rememberPassword" is set: at the end of every operation.
    void clearUnlessRemembered();

    // Names the key whose passphrase the operations inside this scope ask for: the engine
    // names none when a key is edited (expiry, passphrase, user ids, certifications), so the
    // passphrase question shows this user id, exactly as listed, and the key's fingerprint.
    class Subject
    {
    public:
        Subject(Passphrases *passphrases, const QString &userId, const QString &fingerprint);
        ~Subject();
        Subject(const Subject &) = delete;
        Subject &operator=(const Subject &) = delete;

    private:
        Passphrases *mPassphrases;
        QString mUserId, mFingerprint;  // the scope's predecessor, set back at its end
    };

private:
    // The engine's hint, or the subject's user id when a scope names one.
    QString hintFor(const QString &uidHint) const;

    PassphraseQuestion *mQuestion;
    SecretBytes mCache;
    bool mCacheForMessage = false;  // the cache holds a message's passphrase, not a key's
    QString mSubjectUserId, mSubjectFingerprint;
};

}  // namespace Crypto
