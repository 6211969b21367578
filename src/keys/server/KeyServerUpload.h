#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Publishes public keys on an HKP keyserver: one POST of the form "keytext=ARMOUR" to
// /pks/add. The armour is percent-encoded whole (QUrl::toPercentEncoding), so that its "+",
// "/" and "=" reach the server as they are: a form that left "+" bare would be read as a blank
// by the server, and the key would arrive broken. The request goes through KeyServerRequest,
// bounded in size and time like every keyserver request, and finished() follows once.
class KeyServerUpload : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 30000;
    // At most this much of the server's reply is shown: a page of text, not a whole web site.
    static constexpr int maxShownReplyChars = 2000;
    static constexpr int maxShownReplyLines = 30;

    explicit KeyServerUpload(QObject *parent = nullptr);

    // The form body for the armoured keys.
    static QByteArray formBody(const QByteArray &armouredKeys);
    // The server's reply as plain lines to show, cleaned and cut to the caps above.
    static QString shownReply(const QByteArray &body);

    // Starts the upload; false (and no finished()) when the keyserver entry is not usable.
    bool send(const QString &keyServer, const QByteArray &armouredKeys, int timeoutMs = defaultTimeoutMs);

signals:
    // ACCEPTED when the server answered with success. SERVERTEXT is what it said (shownReply),
    // FAILURE why it did not accept, empty on success.
    void finished(bool accepted, const QString &serverText, const QString &failure);

private:
    void replyFinished();

    QPointer<QNetworkAccessManager> mManager;
    QPointer<QNetworkReply> mReply;
};
