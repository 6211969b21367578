/*
 * Hands out the passphrase from one cache and asks the user only when that cache cannot answer. A
 * request on a descriptor runs from answerOnFd() through answer(), which applies the current
 * Subject, to ensure(), which drops an unfit passphrase and asks until it has one or is refused.
 * The installed question is read when a Passphrases is built, so by default it has to be installed
 * before that.
 */
#include "gpg/Passphrases.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include "base/Logging.h"
#include "base/SettingsKeys.h"
#include "engine/shared/EngineFields.h"

namespace Crypto {

namespace {

PassphraseQuestion *installedQuestion = nullptr;

}  // namespace

void PassphraseQuestion::install(PassphraseQuestion *question) { installedQuestion = question; }

PassphraseQuestion *PassphraseQuestion::installed() { return installedQuestion; }

Passphrases::Passphrases(PassphraseQuestion *question) : mQuestion(question) {}

QString Passphrases::hintFor(const QString &uidHint) const
{
    return mSubjectUserId.isEmpty() ? uidHint : QStringLiteral("- ") + mSubjectUserId;
}

const SecretBytes *Passphrases::answer(const QString &uidHint, bool prevWasBad, bool forMessage)
{
    if (!ensure(hintFor(uidHint), prevWasBad, mSubjectFingerprint, forMessage))
        return nullptr;
    // Points at the cache itself, so the next clear() also wipes what the caller holds.
    return &mCache;
}

bool Passphrases::ensure(const QString &uidHint, bool prevWasBad, const QString &fingerprint, bool forMessage)
{
    // With a key's passphrase cached, a request with forMessage true wipes it and asks anew.
    if (prevWasBad || mCacheForMessage != forMessage)
        clear();
    bool again = prevWasBad;
    // An empty answer that the user confirmed leaves the cache empty, so the question comes again.
    while (mCache.isEmpty()) {
        // A question can only be asked on the GUI thread; a request from another thread is
        // refused instead.
        QCoreApplication *app = QCoreApplication::instance();
        if (!mQuestion || !app || QThread::currentThread() != app->thread())
            return false;
        if (!mQuestion->ask({uidHint, fingerprint, again, forMessage}, &mCache)) {
            clear();
            return false;
        }
        mCacheForMessage = forMessage;
        again = prevWasBad;
    }
    return true;
}

gpgme_error_t Passphrases::answerOnFd(const char *uidHint, const char *info, int prevWasBad, int fd)
{
    const SecretBytes *passphrase = answer(QString::fromUtf8(uidHint), prevWasBad,
                                           Engine::asksForMessagePassphrase(QString::fromUtf8(info)));
    if (!passphrase) {
        // A refused request still gets its newline, since gpg reads a line from the descriptor.
        gpgme_io_writen(fd, "\n", 1);
        return gpgme_error(GPG_ERR_CANCELED);
    }
    if (gpgme_io_writen(fd, passphrase->data(), passphrase->size()) != 0 || gpgme_io_writen(fd, "\n", 1) != 0)
        qCDebug(lcGpg) << "the passphrase could not be handed to gpg";
    return GPG_ERR_NO_ERROR;
}

void Passphrases::clearUnlessRemembered()
{
    if (!Settings::rememberPassword.read(QSettings()))
        clear();
}

// The values in force are saved before the body replaces them, so an inner scope gives back those
// of the outer one; the Passphrases object must outlive the scope.
Passphrases::Subject::Subject(Passphrases *passphrases, const QString &userId, const QString &fingerprint)
    : mPassphrases(passphrases), mUserId(passphrases->mSubjectUserId),
      mFingerprint(passphrases->mSubjectFingerprint)
{
    passphrases->mSubjectUserId = userId;
    passphrases->mSubjectFingerprint = fingerprint;
}

Passphrases::Subject::~Subject()
{
    mPassphrases->mSubjectUserId = mUserId;
    mPassphrases->mSubjectFingerprint = mFingerprint;
}

}  // namespace Crypto
