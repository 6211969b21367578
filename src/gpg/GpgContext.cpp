#include "gpg/GpgContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "base/Logging.h"
#include "base/SettingsKeys.h"
#include "engine/KeyringOperations.h"

namespace Crypto {

GpgContext::GpgContext(FirstListing first)
{
    const QString appDir = AppPaths::appDir();
    AppPaths::ensureKeydb();
    // Waits while a copy that is ending stops the agent (it holds the lock exclusively then).
    mInstanceLock = ::open(QFile::encodeName(AppPaths::instanceLockPath()).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (mInstanceLock >= 0)
        ::flock(mInstanceLock, LOCK_SH);
    prepareAgentConfig();

    // A gpg (or engine process) that dies or is missing must not take the program with it
    // when GPGME or the engine's client writes to its pipes. GPGME is initialised for the file
    // operations, whose contexts live on their worker threads, and for the error texts.
    std::signal(SIGPIPE, SIG_IGN);
    gpgme_check_version(nullptr);
    setlocale(LC_ALL, "");
    gpgme_set_locale(nullptr, LC_CTYPE, setlocale(LC_CTYPE, nullptr));
#ifdef LC_MESSAGES
    gpgme_set_locale(nullptr, LC_MESSAGES, setlocale(LC_MESSAGES, nullptr));
#endif

    // The engine process starts with the context, so that the first operation does not wait
    // for it; it runs every operation.
    mEngine = std::make_unique<Engine::Client>(AppPaths::cryptoEnginePath(),
                                               QStringList{AppPaths::gpgPath(), AppPaths::keydbDir()});
    mEngine->start();

    if (QCoreApplication::arguments().contains("-d"))
        qCDebug(lcGpg) << "gpgme_data_t debug on";

    connect(this, &GpgContext::keyDBChanged, this, &GpgContext::refreshKeyList);
    watchKeyring();
    if (first == FirstListing::InBackground)
        listInBackground();
    else
        refreshKeyList();
}

void GpgContext::listInBackground()
{
    mLoadingKeys = true;
    const quint64 started = ++mListingsStarted;
    const KeyringStamp stamp = keyringStamp();
    mEngine->callAsync<Engine::ListKeys>({}, [this, started, stamp](const Engine::ListKeys::Reply &reply) {
        mLoadingKeys = false;
        if (reply.lost)
            qCWarning(lcGpg) << "the first listing of the keyring failed:" << reply.lostReason;
        // A change of the keyring listed meanwhile is newer than this listing.
        if (started >= mNewestStored) {
            mNewestStored = started;
            mKeyCache = reply.keys;
            mListedStamp = stamp;
            ++mListings;
        }
        emit keysLoaded();
        mListedInBackground = true;
        emit keyDBChanged();
    });
}

GpgContext::~GpgContext()
{
    // The engine exits when its connection closes (and is killed when it does not, soon).
    mEngine.reset();
    clearPasswordCache();
    stopAgent();
}

// gpg-agent keeps passphrases in a cache of its own, which would bypass ours and the
// "remember password" setting. The agent of our keyring caches no passphrase for a key
// (default-cache-ttl 0) and accepts loopback. Within one gpg run the agent hands a passphrase
// from one key of a key pair to the next by a nonce that only that run knows, kept at most
// 120 seconds; max-cache-ttl lets it live that long. With 0 it vanished at the next full
// second, and a passphrase change then asked again for some subkeys, at random, with nothing
// to tell which passphrase gpg wanted.
void GpgContext::prepareAgentConfig()
{
    static const QList<QPair<QString, QString>> required{
        {"default-cache-ttl", "0"}, {"max-cache-ttl", "120"}, {"allow-loopback-pinentry", ""}};

    const QString path = AppPaths::keydbDir() + "/gpg-agent.conf";
    QStringList lines;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lines = QString::fromUtf8(file.readAll()).split('\n');
        file.close();
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    bool changed = false;
    for (const auto &option : required) {
        const QString wanted = option.second.isEmpty() ? option.first : option.first + " " + option.second;
        bool found = false;
        for (QString &line : lines) {
            const QString name = line.trimmed().section(QRegularExpression("\\s+"), 0, 0);
            if (name != option.first)
                continue;
            found = true;
            if (line.trimmed() != wanted) {
                line = wanted;
                changed = true;
            }
        }
        if (!found) {
            lines << wanted;
            changed = true;
        }
    }
    if (!changed)
        return;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        file.write((lines.join('\n') + '\n').toUtf8());
        file.close();
    }
    // An agent that is already running must read the new rules.
    QProcess::execute(AppPaths::gpgconfPath(),
                      {"--homedir", AppPaths::keydbDir(), "--reload", "gpg-agent"});
}

// Nothing of the program may outlive it: the drive it runs from must be ejectable. Another
// copy of the program on the same keyring may be using the agent, though: only the last one
// stops it, the one that can turn its shared lock into an exclusive one.
void GpgContext::stopAgent()
{
    bool last = true;
    if (mInstanceLock >= 0)
        last = ::flock(mInstanceLock, LOCK_EX | LOCK_NB) == 0;
    if (last)
        QProcess::execute(AppPaths::gpgconfPath(),
                          {"--homedir", AppPaths::keydbDir(), "--kill", "gpg-agent"});
    if (mInstanceLock >= 0) {
        ::close(mInstanceLock);
        mInstanceLock = -1;
    }
}

GpgKeyList GpgContext::listKeys()
{
    const Engine::ListKeys::Reply reply = callEngine<Engine::ListKeys>({});
    if (reply.lost) {
        showEngineLost(tr("Error listing the keys:"), reply);
        return GpgKeyList();
    }
    checkErr(reply.error);
    return reply.keys;
}

const SecretBytes *GpgContext::answerQuestion(const Engine::PassphraseQuestion &question)
{
    const QString hint = mSubjectUserId.isEmpty() ? question.uidHint : QStringLiteral("- ") + mSubjectUserId;
    const bool forMessage = Engine::asksForMessagePassphrase(question.info);
    // Only a question the user sees pauses the indication; a cached answer goes at once.
    const bool asks = question.prevWasBad || mPasswordCache.isEmpty() || mCacheForMessage != forMessage;
    if (asks)
        pauseBusyWait();
    const bool answered = ensurePassphrase(hint, question.prevWasBad, mSubjectFingerprint, forMessage);
    if (asks)
        resumeBusyWait();
    if (!answered)
        return nullptr;
    return &mPasswordCache;
}

void GpgContext::showEngineLost(const QString &title, const Engine::ReplyBase &reply)
{
    QMessageBox box(QMessageBox::Critical, title, reply.lostReason, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void GpgContext::refreshKeyList()
{
    // The first listing in the background has just filled the cache; the other receivers of
    // this signal refresh from it.
    if (mListedInBackground) {
        mListedInBackground = false;
        return;
    }
    // The listing waits in an event loop, where another change may start (and store) a newer
    // listing: an older one that ends after it is stale.
    const quint64 started = ++mListingsStarted;
    const KeyringStamp stamp = keyringStamp();
    GpgKeyList listed = listKeys();
    if (started < mNewestStored)
        return;
    mNewestStored = started;
    mKeyCache = std::move(listed);
    mListedStamp = stamp;
    ++mListings;
}

GpgKey GpgContext::getKeyById(QString id)
{
    for (const GpgKey &key : mKeyCache)
        if (key.id == id)
            return key;
    return GpgKey();
}

GpgKey GpgContext::getKeyByFpr(QString fpr)
{
    for (const GpgKey &key : mKeyCache)
        if (key.fpr == fpr)
            return key;
    return GpgKey();
}

GpgKeyDetails GpgContext::getKeyDetails(QString id) { return listedDetails({id, false, false}); }

GpgKeyDetails GpgContext::keyDetailsWithCertifications(const QString &id)
{
    return listedDetails({id, false, false, true});
}

GpgKeyDetails GpgContext::relistKeyDetails(const QString &fpr, bool secret)
{
    return listedDetails({fpr, true, secret});
}

GpgKeyDetails GpgContext::listedDetails(const Engine::KeyDetails::Request &request, QString *lost)
{
    if (request.key.isEmpty())
        return GpgKeyDetails();
    const Engine::KeyDetails::Reply reply = callEngine<Engine::KeyDetails>(request);
    if (reply.lost) {
        if (lost)
            *lost = reply.lostReason;
        else
            showEngineLost(tr("Error listing the keys:"), reply);
        return GpgKeyDetails();
    }
    return reply.details;
}

gpgme_error_t GpgContext::checkErr(gpgme_error_t err)
{
    if (err != GPG_ERR_NO_ERROR)
        qCDebug(lcGpg) << "[Error] Source: " << gpgme_strsource(err) << " String: " << gpgErrString(err);
    return err;
}

QString GpgContext::gpgErrString(gpgme_error_t err) { return QString::fromUtf8(gpgme_strerror(err)); }

QString GpgContext::getGpgmeVersion() { return QString::fromLatin1(gpgme_check_version(nullptr)); }

QString GpgContext::beautifyFingerprint(QString fpr)
{
    const int len = fpr.length();
    if (len > 4 && len % 4 == 0)
        for (int n = len / 4 - 1; n > 0; --n)
            fpr.insert(n * 4, ' ');
    return fpr;
}

void GpgContext::clearPasswordCache() { mPasswordCache.wipe(); }

void GpgContext::clearPasswordCacheUnlessRemembered()
{
    if (!rememberPassword())
        clearPasswordCache();
}

bool GpgContext::rememberPassword() const
{
    return Settings::rememberPassword.read(mSettings);
}

}  // namespace Crypto
