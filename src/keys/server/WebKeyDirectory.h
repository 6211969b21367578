#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "base/MailAddress.h"

class QNetworkAccessManager;
class QNetworkReply;

// The Web Key Directory (draft-koch-openpgp-webkey-service): a mail domain publishes the key of
// each of its addresses over HTTPS, at a path made from the address. For local@domain the key
// lies at
//   advanced: https://openpgpkey.DOMAIN/.well-known/openpgpkey/DOMAIN/hu/HASH?l=LOCAL
//   direct:   https://DOMAIN/.well-known/openpgpkey/hu/HASH?l=LOCAL
// where HASH is the z-base-32 form of the SHA-1 hash of the local part in lower case, DOMAIN is
// in lower case and LOCAL is the local part as written, percent-encoded. HTTPS only: the
// certificate is checked as for any web site, and a redirect never leads to plain HTTP.
namespace WebKeyDirectory {

// z-base-32 (the alphabet "ybndrfg8ejkmcpqxot1uwisza345h769"), five bits a character from the
// first byte's highest bit on; the last character is padded with zero bits.
QString zBase32(const QByteArray &bytes);
// HASH for a local part: the z-base-32 form of the SHA-1 of its lower-case form (32 characters).
QString hashedLocalPart(const QString &localPart);
QUrl advancedUrl(const MailAddress &address);
QUrl directUrl(const MailAddress &address);

}  // namespace WebKeyDirectory

// One look-up of an address's key in its domain's Web Key Directory: the advanced method first
// and, only when the host openpgpkey.DOMAIN does not exist (its name is not found), the direct
// method. A 404 answer, a refused certificate or any other failure of the advanced method ends
// the look-up: the domain has set up the advanced host, so the direct one is not asked.
//
// Each request is bounded like a keyserver's (KeyServerRequest: at most maxReplyBytes, stopped
// after the time-out) and runs asynchronously; finished() follows once, from the event loop. The
// reply is the directory's word only: its keys still go through the filter of key data from
// others (RequestedKeysFilter with the address) before anything of it is imported.
class WebKeyLookup : public QObject
{
    Q_OBJECT

public:
    enum class Method { Advanced, Direct };
    enum class Outcome {
        Running,
        Found,     // keyData holds what the directory sent
        NotFound,  // the directory has no key for the address (404, or an empty reply)
        Failed,    // failure says why, in words
        Cancelled,
    };
    struct Result {
        Outcome outcome = Outcome::Running;
        Method method = Method::Advanced;  // the method whose answer decided
        QUrl url;                          // the request that decided
        QByteArray keyData;
        QString failure;
    };

    WebKeyLookup(const MailAddress &address, int timeoutMs, QObject *parent = nullptr);

    // Asks the directory; finished() follows once. A null address finishes as Failed.
    void start();
    // Stops the request running; the look-up finishes as Cancelled.
    void cancel();

    const MailAddress &address() const { return mAddress; }
    const Result &result() const { return mResult; }

signals:
    void finished();

private:
    void ask(Method method);
    void replied(QNetworkReply *reply);
    void finish(Result result);

    MailAddress mAddress;
    int mTimeoutMs;
    QNetworkAccessManager *mManager;
    QPointer<QNetworkReply> mReply;
    Result mResult;
};
