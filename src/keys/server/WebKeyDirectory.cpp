/*
 * Looks up a mail address's key in its domain's Web Key Directory over HTTPS. The free functions
 * build the two possible URLs from a hash of the local part; WebKeyLookup requests the advanced
 * one and turns to the direct one only when the advanced host does not exist. Either path ends in
 * finish(), which stores the result and emits finished(); the key data is handed on unparsed.
 */
#include "keys/server/WebKeyDirectory.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "keys/server/KeyServerRequest.h"
#include "keys/server/NetworkFailure.h"

namespace WebKeyDirectory {

QString zBase32(const QByteArray &bytes)
{
    static const char alphabet[] = "ybndrfg8ejkmcpqxot1uwisza345h769";
    QString out;
    out.reserve(int((bytes.size() * 8 + 4) / 5));
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // At most 4 bits wait here from the byte before, so 12 are in use at most; older bits
        // shifted out at the top were already written.
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.append(QLatin1Char(alphabet[(buffer >> bits) & 0x1F]));
        }
    }
    // The rest is padded with zero bits on the right: the single byte 0xFF gives 31 and then 111
    // padded to 11100, 28, so "9h". A 20-byte SHA-1 hash fills 32 characters exactly and leaves no
    // rest.
    if (bits > 0)
        out.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1F]));
    return out;
}

QString hashedLocalPart(const QString &localPart)
{
    return zBase32(QCryptographicHash::hash(localPart.toLower().toUtf8(), QCryptographicHash::Sha1));
}

namespace {

QUrl keyUrl(const QString &host, const QString &path, const MailAddress &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(path + hashedLocalPart(address.localPart));
    // The local part goes here in its own case, as the hash is made from the lower-case form. It
    // is encoded beforehand so that a "+" or "&" in it cannot change the query: "a+b" is sent as
    // "a%2Bb".
    url.setQuery(QStringLiteral("l=") + QString::fromLatin1(QUrl::toPercentEncoding(address.localPart)),
                 QUrl::StrictMode);
    return url;
}

}  // namespace

QUrl advancedUrl(const MailAddress &address)
{
    return keyUrl(QStringLiteral("openpgpkey.") + address.domain,
                  QStringLiteral("/.well-known/openpgpkey/") + address.domain + QStringLiteral("/hu/"), address);
}

QUrl directUrl(const MailAddress &address)
{
    return keyUrl(address.domain, QStringLiteral("/.well-known/openpgpkey/hu/"), address);
}

}  // namespace WebKeyDirectory

WebKeyLookup::WebKeyLookup(const MailAddress &address, int timeoutMs, QObject *parent)
    : QObject(parent), mAddress(address), mTimeoutMs(timeoutMs), mManager(new QNetworkAccessManager(this))
{
}

void WebKeyLookup::start()
{
    // The outcome leaves Running only in finish(), so a lookup that has ended is not started
    // again.
    if (mResult.outcome != Outcome::Running || mReply)
        return;
    if (mAddress.isNull()) {
        Result result;
        result.outcome = Outcome::Failed;
        result.failure = tr("This is not a mail address that can be looked up.");
        // Told from the event loop, as every other outcome.
        QTimer::singleShot(0, this, [this, result]() { finish(result); });
        return;
    }
    ask(Method::Advanced);
}

// Sets no outcome itself; replied() reports Cancelled once the reply finishes.
void WebKeyLookup::cancel()
{
    if (mReply)
        KeyServerRequest::cancel(mReply);
}

// Each request gets the whole mTimeoutMs, so a lookup that falls back may take longer than that in
// all.
void WebKeyLookup::ask(Method method)
{
    mResult.method = method;
    mResult.url = method == Method::Advanced ? WebKeyDirectory::advancedUrl(mAddress)
                                             : WebKeyDirectory::directUrl(mAddress);
    QNetworkReply *reply = KeyServerRequest::get(mManager, mResult.url, mTimeoutMs);
    mReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { replied(reply); });
}

void WebKeyLookup::replied(QNetworkReply *reply)
{
    reply->deleteLater();
    Result result = mResult;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const KeyServerRequest::Stop stop = KeyServerRequest::stopped(reply);
    // Cancel and the two stops are tested before error(), since a reply that was cut off also
    // carries an error and would pass for a network failure.
    if (KeyServerRequest::cancelled(reply)) {
        result.outcome = Outcome::Cancelled;
    } else if (stop == KeyServerRequest::Stop::Size) {
        result.outcome = Outcome::Failed;
        result.failure = tr("The Web Key Directory's reply is larger than %1 MiB; it was stopped.")
                             .arg(KeyServerRequest::maxReplyBytes / (1024 * 1024));
    } else if (stop == KeyServerRequest::Stop::Time) {
        result.outcome = Outcome::Failed;
        result.failure = tr("The Web Key Directory did not answer within %1 seconds; the request was stopped.")
                             .arg(KeyServerRequest::timeoutSeconds(reply));
    } else if (reply->error() == QNetworkReply::HostNotFoundError && result.method == Method::Advanced) {
        // The domain has no advanced host: its directory, if any, lies on the domain itself.
        ask(Method::Direct);
        // No finished() yet: the direct request will report. Its method is Direct, so a second
        // missing host ends as Failed.
        return;
    } else if (status == 404) {
        // Tested before the general error, because Qt reports a 404 as an error too. A 404 from
        // the advanced host is final.
        result.outcome = Outcome::NotFound;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.outcome = Outcome::Failed;
        result.failure = networkFailureReason(reply, NetworkPeer::WebServer);
    } else {
        result.keyData = reply->readAll();
        result.outcome = result.keyData.isEmpty() ? Outcome::NotFound : Outcome::Found;
    }
    finish(result);
}

void WebKeyLookup::finish(Result result)
{
    // Stored before the signal, so that receivers find the final result.
    mResult = std::move(result);
    emit finished();
}
