#pragma once

#include <QNetworkReply>
#include <QString>

// Whom a request went to: a keyserver, or another web server (a domain's web key directory).
// The reasons name it.
enum class NetworkPeer { KeyServer, WebServer };

// Why a request failed, in one short sentence for the user, read without any widget.
//
// An HTTP answer with an error status (`httpStatus` > 0) is named by its status and the server's
// reason phrase ("The keyserver answered 503 Service Unavailable."); transport failures by what
// happened (host not found, connection refused, closed, timed out, the secure connection or its
// TLS certificate rejected, with the TLS library's reason). Any other failure falls back to the
// network library's own text (`errorString`), so the reason is never empty for a failed
// request. NoError gives an empty text.
QString networkFailureReason(QNetworkReply::NetworkError error, int httpStatus, const QString &httpReason,
                             const QString &errorString, NetworkPeer peer = NetworkPeer::KeyServer);
// The same for a finished reply.
QString networkFailureReason(const QNetworkReply *reply, NetworkPeer peer = NetworkPeer::KeyServer);
