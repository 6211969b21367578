/*
 * Posts armoured keys to a keyserver and turns the outcome into one finished() signal. send()
 * builds the address and starts the request; replyFinished() then picks the failure text, a stop
 * reason before a network error, and cleans up. The server's own words are passed on for HTTP
 * errors too.
 */
#include "keys/server/KeyServerUpload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include "base/DisplayText.h"
#include "keys/server/KeyServerRequest.h"
#include "keys/server/KeyServerUrl.h"
#include "keys/server/NetworkFailure.h"

KeyServerUpload::KeyServerUpload(QObject *parent) : QObject(parent) {}

QByteArray KeyServerUpload::formBody(const QByteArray &armouredKeys)
{
    return QByteArrayLiteral("keytext=") + QUrl::toPercentEncoding(QString::fromLatin1(armouredKeys));
}

QString KeyServerUpload::shownReply(const QByteArray &body)
{
    QStringList lines;
    // A character takes at most 4 bytes in UTF-8, so 8000 bytes are enough for 2000 characters and
    // the rest is never decoded.
    const QString text = QString::fromUtf8(body.left(maxShownReplyChars * 4)).left(maxShownReplyChars);
    for (const QString &line : text.split('\n')) {
        const QString shown = displayText(line).trimmed();
        if (shown.isEmpty())
            continue;
        if (lines.size() == maxShownReplyLines) {
            lines << QStringLiteral("...");
            break;
        }
        lines << shown;
    }
    if (text.size() == maxShownReplyChars && (lines.isEmpty() || lines.last() != QLatin1String("...")))
        lines << QStringLiteral("...");
    return lines.join('\n');
}

bool KeyServerUpload::send(const QString &keyServer, const QByteArray &armouredKeys, int timeoutMs)
{
    const QUrl url = keyServerAddUrl(keyServer);
    // mReply clears itself when the reply is destroyed; until then a second send() is refused.
    if (!url.isValid() || mReply)
        return false;
    mManager = new QNetworkAccessManager(this);
    mReply = KeyServerRequest::postForm(mManager, url, formBody(armouredKeys), timeoutMs);
    connect(mReply, &QNetworkReply::finished, this, &KeyServerUpload::replyFinished);
    return true;
}

void KeyServerUpload::replyFinished()
{
    QNetworkReply *reply = mReply;
    if (!reply)
        return;
    // Must precede readAll(), which would empty the buffer that the size check looks at.
    QString failure = KeyServerRequest::stopReason(reply);
    const QString serverText = failure.isEmpty() ? shownReply(reply->readAll()) : QString();
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = networkFailureReason(reply);
    // Deletion is deferred because this runs inside the reply's own signal.
    reply->deleteLater();
    mManager->deleteLater();
    emit finished(failure.isEmpty(), serverText, failure);
}
