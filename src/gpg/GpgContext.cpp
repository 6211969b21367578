#include "gpg/GpgContext.h"

#include <QCoreApplication>
#include <QHash>

#include <clocale>
#include <csignal>

#include "base/AppPaths.h"
#include "base/Logging.h"
#include "engine/shared/KeyringOperations.h"

namespace Crypto {

namespace {

// What the validity column and the checks of a key show, by key id.
struct Validity {
    bool revoked, expired;
    int validity;
    bool operator==(const Validity &other) const
    {
        return revoked == other.revoked && expired == other.expired && validity == other.validity;
    }
};

// Whether a key listed in both listings is valid otherwise in the second.
bool validitiesChanged(const GpgKeyList &before, const GpgKeyList &after)
{
    QHash<QString, Validity> earlier;
    earlier.reserve(before.size());
    for (const GpgKey &key : before)
        earlier.insert(key.id, Validity{key.revoked, key.expired, key.validity});
    for (const GpgKey &key : after) {
        const auto it = earlier.constFind(key.id);
        if (it != earlier.cend() && !(*it == Validity{key.revoked, key.expired, key.validity}))
            return true;
    }
    return false;
}

}  // namespace

GpgContext::GpgContext(FirstListing first)
    : mBusy(new EngineBusy(this)), mKeyCache(new KeyCache([this] { return !mBusy->callsRunning() && !mLoadingKeys; }, this))
{
    connect(mBusy, &EngineBusy::busyChanged, this, &GpgContext::busyChanged);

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
    connect(mKeyCache, &KeyCache::changedOutside, this, &GpgContext::relistKeyring);
    if (first == FirstListing::InBackground)
        listInBackground();
    else
        refreshKeyList();
}

void GpgContext::listInBackground()
{
    mLoadingKeys = true;
    const KeyCache::Listing listing = mKeyCache->begin();
    mEngine->callAsync<Engine::ListKeys>({}, [this, listing](const Engine::ListKeys::Reply &reply) {
        mLoadingKeys = false;
        // The window shows that the keyring could not be listed, not just an empty table.
        if (reply.lost)
            tellEngineLost(tr("Error listing the keys:"), reply);
        // A change of the keyring listed meanwhile is newer than this listing.
        mKeyCache->store(listing, reply.keys);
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
    mAgent.stop();
}

GpgKeyList GpgContext::listKeys()
{
    const Engine::ListKeys::Reply reply = callEngine<Engine::ListKeys>({});
    if (reply.lost) {
        tellEngineLost(tr("Error listing the keys:"), reply);
        return GpgKeyList();
    }
    checkErr(reply.error);
    return reply.keys;
}

const SecretBytes *GpgContext::answerQuestion(const Engine::PassphraseQuestion &question)
{
    // Only a question the user sees pauses the indication; a cached answer goes at once.
    const bool forMessage = Engine::asksForMessagePassphrase(question.info);
    const bool asks = mPassphrases.wouldAsk(question.prevWasBad, forMessage);
    if (asks)
        mBusy->pause();
    const SecretBytes *answer = mPassphrases.answer(question.uidHint, question.prevWasBad, forMessage);
    if (asks)
        mBusy->resume();
    return answer;
}

void GpgContext::tellEngineLost(const QString &title, const Engine::ReplyBase &reply)
{
    FailureNotice::tellInstalled({title, reply.lostReason});
}

void GpgContext::refreshKeyList()
{
    // The first listing in the background has just filled the cache; the other receivers of
    // this signal refresh from it.
    if (mListedInBackground) {
        mListedInBackground = false;
        return;
    }
    const KeyCache::Listing listing = mKeyCache->begin();
    mKeyCache->store(listing, listKeys());
}

void GpgContext::relistKeyring()
{
    const GpgKeyList before = mKeyCache->keys();
    emit keyDBChanged();
    // gpg updates its trust database when a listing finds it due, after an import of a
    // revocation for instance; the listing that ran the update may show the validities of
    // before.
    if (validitiesChanged(before, mKeyCache->keys()))
        emit keyDBChanged();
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
            tellEngineLost(tr("Error listing the keys:"), reply);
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

}  // namespace Crypto
