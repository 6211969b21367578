#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The one way this program talks to a keyserver or a web key directory: an asynchronous HTTP
// request whose reply is bounded. Whatever a server sends, at most maxReplyBytes are kept, and a
// request that has not finished after its time-out is stopped; a stopped reply finishes (with an
// error), and stopped() and stopReason() say why. A redirect is followed only from HTTPS to
// HTTPS (or from HTTP to either), never from HTTPS to HTTP. The network work happens in the
// network library's own thread; the GUI thread only handles the finished reply from its event
// loop.
namespace KeyServerRequest {

inline constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

enum class Stop { NotStopped, Size, Time, Cancelled };

// A GET of `url`.
QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, int timeoutMs);

// A POST of `body` to `url` as an HTML form (application/x-www-form-urlencoded).
QNetworkReply *postForm(QNetworkAccessManager *manager, const QUrl &url, const QByteArray &body,
                        int timeoutMs);

// Why a reply was stopped: larger than maxReplyBytes, not finished within its time-out, or
// cancelled; NotStopped for one that finished by itself.
Stop stopped(QNetworkReply *reply);
// The reply's time-out in seconds.
double timeoutSeconds(QNetworkReply *reply);
// The message for a keyserver's reply that was stopped by the size or time limit, or empty.
QString stopReason(QNetworkReply *reply);

// Stops a running request at the user's wish; the reply finishes, and cancelled() says so.
void cancel(QNetworkReply *reply);
bool cancelled(QNetworkReply *reply);

}  // namespace KeyServerRequest
