/*
 * Sends GET and POST requests whose size and time limits are tied to the reply itself. get() and
 * postForm() both pass through bounded(), whose handlers belong to the reply and abort it when a
 * limit is passed. The reason travels as a dynamic property on the reply, so no list of running
 * requests is needed. stopped(), stopReason() and cancelled() read it back from there.
 */
#include "keys/server/KeyServerRequest.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Dynamic properties of a reply: why it was stopped, and its time-out.
constexpr const char *stopProperty = "sealpadStopped";
constexpr const char *timeoutProperty = "sealpadTimeoutMs";

QNetworkRequest newRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QNetworkReply *bounded(QNetworkReply *reply, int timeoutMs)
{
    // Stopping a reply makes it finish, with the reason recorded.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The announced total counts too: a reply that declares 20 MiB is stopped at its first
        // progress report. An unknown total is -1 and never trips the limit.
        if (received > KeyServerRequest::maxReplyBytes || total > KeyServerRequest::maxReplyBytes) {
            reply->setProperty(stopProperty, QStringLiteral("size"));
            if (reply->isRunning())
                reply->abort();
        }
    });
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply]() {
        if (reply->isRunning()) {
            // Recorded before abort(), because abort() makes the reply emit finished() and a
            // handler may ask stopped() right then.
            reply->setProperty(stopProperty, QStringLiteral("time"));
            reply->abort();
        }
    });
    timer->start(timeoutMs);
    reply->setProperty(timeoutProperty, timeoutMs);
    return reply;
}

}  // namespace

namespace KeyServerRequest {

QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, int timeoutMs)
{
    return bounded(manager->get(newRequest(url)), timeoutMs);
}

QNetworkReply *postForm(QNetworkAccessManager *manager, const QUrl &url, const QByteArray &body,
                        int timeoutMs)
{
    QNetworkRequest request = newRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return bounded(manager->post(request, body), timeoutMs);
}

// Call this before reading the body: the bytesAvailable() test only sees what is still unread.
Stop stopped(QNetworkReply *reply)
{
    const QString stopped = reply->property(stopProperty).toString();
    // A reply may also have arrived whole before its progress was reported.
    if (stopped == QLatin1String("size") || reply->bytesAvailable() > maxReplyBytes)
        return Stop::Size;
    if (stopped == QLatin1String("time"))
        return Stop::Time;
    if (stopped == QLatin1String("cancel"))
        return Stop::Cancelled;
    return Stop::NotStopped;
}

// 1500 ms gives 1.5; a reply without the property gives 0.
double timeoutSeconds(QNetworkReply *reply) { return reply->property(timeoutProperty).toInt() / 1000.0; }

QString stopReason(QNetworkReply *reply)
{
    switch (stopped(reply)) {
    case Stop::Size:
        return QCoreApplication::translate("KeyServerImportDialog",
                                           "The keyserver's reply is larger than %1 MiB; it was stopped.")
            .arg(maxReplyBytes / (1024 * 1024));
    case Stop::Time:
        return QCoreApplication::translate(
                   "KeyServerImportDialog",
                   "The keyserver did not answer within %1 seconds; the request was stopped.")
            .arg(timeoutSeconds(reply));
    // A cancelled reply gets no message here, so an empty text alone does not mean success.
    case Stop::Cancelled:
    case Stop::NotStopped:
        break;
    }
    return QString();
}

void cancel(QNetworkReply *reply)
{
    // A reply that has already finished keeps its outcome, and cancelled() stays false for it.
    if (!reply->isRunning())
        return;
    reply->setProperty(stopProperty, QStringLiteral("cancel"));
    reply->abort();
}

bool cancelled(QNetworkReply *reply) { return reply->property(stopProperty).toString() == QLatin1String("cancel"); }

}  // namespace KeyServerRequest
