/*
 * Turns a failed network request into one sentence for the user. The reply overload collects
 * error, status, reason phrase and library text from a finished reply and hands them to the other,
 * which needs no live reply and decides in a fixed order: no error, HTTP status, known transport
 * error, fallback. The peer only changes the wording.
 */
#include "keys/server/NetworkFailure.h"

#include <QCoreApplication>
#include <QNetworkRequest>

#include "base/DisplayText.h"

namespace {

// The texts are marked for lupdate with QT_TRANSLATE_NOOP at each use.
QString say(const char *text) { return QCoreApplication::translate("NetworkFailure", text); }

}  // namespace

QString networkFailureReason(QNetworkReply::NetworkError error, int httpStatus, const QString &httpReason,
                             const QString &errorString, NetworkPeer peer)
{
    if (error == QNetworkReply::NoError)
        return QString();
    const bool keyServer = peer == NetworkPeer::KeyServer;
    // Qt reports an HTTP error status as a network error as well, so the status is tested before
    // the switch. With 404 and "Not Found" the sentence is "The keyserver answered 404 Not
    // Found."; with a blank phrase only the number is shown.
    if (httpStatus > 0) {
        const QString status =
            httpReason.trimmed().isEmpty()
                ? QString::number(httpStatus)
                : QString::number(httpStatus) + ' ' + displayText(httpReason.trimmed().left(80));
        return (keyServer ? say(QT_TRANSLATE_NOOP("NetworkFailure", "The keyserver answered %1."))
                          : say(QT_TRANSLATE_NOOP("NetworkFailure", "The server answered %1.")))
            .arg(status);
    }
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return keyServer ? say(QT_TRANSLATE_NOOP("NetworkFailure", "The keyserver's host was not found."))
                         : say(QT_TRANSLATE_NOOP("NetworkFailure", "The server's host was not found."));
    case QNetworkReply::ConnectionRefusedError:
        return keyServer ? say(QT_TRANSLATE_NOOP("NetworkFailure", "The keyserver refused the connection."))
                         : say(QT_TRANSLATE_NOOP("NetworkFailure", "The server refused the connection."));
    case QNetworkReply::RemoteHostClosedError:
        return keyServer ? say(QT_TRANSLATE_NOOP("NetworkFailure", "The keyserver closed the connection."))
                         : say(QT_TRANSLATE_NOOP("NetworkFailure", "The server closed the connection."));
    case QNetworkReply::TimeoutError:
        return keyServer ? say(QT_TRANSLATE_NOOP("NetworkFailure", "The connection to the keyserver timed out."))
                         : say(QT_TRANSLATE_NOOP("NetworkFailure", "The connection to the server timed out."));
    case QNetworkReply::SslHandshakeFailedError:
        // Both wordings hold a %1, so the TLS library's text is filled in after the choice between
        // them.
        return (keyServer ? say(QT_TRANSLATE_NOOP("NetworkFailure", "The secure connection failed; the keyserver's "
                                                                    "TLS certificate may have been rejected: %1"))
                          : say(QT_TRANSLATE_NOOP("NetworkFailure", "The secure connection failed; the server's TLS "
                                                                    "certificate may have been rejected: %1")))
            .arg(errorString);
    // These concern the user's own connection, so the peer is not named.
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return say(QT_TRANSLATE_NOOP("NetworkFailure", "The network is not reachable."));
    default:
        break;
    }
    // The numeric code is the last resort that keeps the sentence from being empty when the
    // library gives no text.
    return errorString.isEmpty()
               ? say(QT_TRANSLATE_NOOP("NetworkFailure", "Unknown network error %1.")).arg(int(error))
               : errorString;
}

QString networkFailureReason(const QNetworkReply *reply, NetworkPeer peer)
{
    // When no HTTP answer arrived the status attribute is unset and toInt() gives 0, which leads
    // to the transport errors.
    return networkFailureReason(
        reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), reply->errorString(), peer);
}
