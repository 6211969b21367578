#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

// A small HKP keyserver for tests: HTTP/1.1 on 127.0.0.1 on a free port, one request per
// connection ("Connection: close"). It lives in the test's thread and answers from its event
// loop, so the code under test must not block while it waits (QTRY_* and QSignalSpy::wait run
// the loop).
//
//     HkpTestServer server;
//     server.addKey(TestAppDir::fixture("bob.pub.asc"));
//     settings: keyserver/defaultKeyServer = server.url()      // "hkp://127.0.0.1:PORT"
//     ... QTRY_COMPARE(server.requests().size(), 1);
//     HkpTestServer::queryOf(server.requests().first()).queryItemValue("search") == "0x..."
//
// GET /pks/lookup answers from the keys added:
//   op=get&search=0xID    every added key whose primary key or subkey has that key id (8 or
//                         16 hex digits) or fingerprint, as ASCII armour, one block after the
//                         other; none: 404 "No keys found".
//   op=index&search=TEXT  a machine-readable listing ("info:1:N", "pub:KEYID:algo:length:
//                         created:expires:flags", "uid:..." per user id, percent-escaped) of the
//                         keys whose user id contains TEXT (case-insensitive) or whose id or
//                         fingerprint follows "0x" in TEXT; flags "r" for revoked and
//                         "e" for expired keys. None: 404, or the classic "Error" page with
//                         "No keys found" after setNotFoundAsErrorPage(true).
// POST /pks/add reads the form as servers do ('+' as a blank, then percent-decoding), keeps the
// "keytext" it received (uploads()) and serves its keys from then on; 200 "Key(s) added", or
// the refusal set by refuseUploads().
// Any other path: 404. The canned replies below replace these answers for every request until
// clearCannedReply().
class HkpTestServer : public QObject
{
    Q_OBJECT

public:
    HkpTestServer();
    ~HkpTestServer() override;

    quint16 port() const;
    // "hkp://127.0.0.1:PORT", a keyserver entry that reaches this server.
    QString url() const;

    // Adds a key (ASCII armour or binary, one or more keys); the real gpg reads its ids and
    // user ids, which are served as their owners wrote them (controls included). A block holding several keys is stored once per key, each served with the
    // whole block, so a get for one of them sends all of them (a server slipping in keys).
    void addKey(const QByteArray &keyData);

    // Every request received so far, as its target ("/pks/lookup?op=get&search=..."), in order.
    QStringList requests() const { return mRequests; }
    void clearRequests() { mRequests.clear(); }
    // The query of a recorded target, for queryItemValue(name, QUrl::FullyDecoded).
    static QUrlQuery queryOf(const QString &target);

    // The "keytext" of every upload received, decoded, in order.
    QList<QByteArray> uploads() const { return mUploads; }
    // Uploads are answered with this status and text and their keys are not kept (0: accept).
    void refuseUploads(int status, const QByteArray &text)
    {
        mRefuseStatus = status;
        mRefuseText = text;
    }
    // A form value as servers decode it.
    static QByteArray formValue(const QByteArray &body, const QByteArray &name);

    // Searches without match answer 200 with the classic error page instead of 404.
    void setNotFoundAsErrorPage(bool errorPage) { mNotFoundAsErrorPage = errorPage; }

    // Canned answer for every request: this status and body.
    void setCannedReply(int status, const QByteArray &body);
    // Canned answer: 200 with a body of `bytes` bytes, announced in Content-Length, or else
    // ended only by closing the connection.
    void setOversizedReply(qint64 bytes, bool announced = true);
    void clearCannedReply();
    // Every answer is held back this long before anything is sent (0: at once).
    void setDelay(int milliseconds) { mDelayMs = milliseconds; }
    // While holding, every answer waits until releaseReply() names its request (the index in
    // requests()), so a test decides the order in which answers arrive. Stopping to hold does
    // not send the answers held so far.
    void setHoldReplies(bool hold) { mHold = hold; }
    // Sends the held answer of request `index`; false when none is held for it.
    bool releaseReply(int index);
    int heldReplies() const { return int(mHeld.size()); }

    // Listings as servers write them today: without the leading "info" line, and with the
    // flags left empty for expired keys (the expiration time in field 5 then says it alone).
    void setInfoLine(bool sent) { mInfoLine = sent; }
    void setExpiredFlag(bool sent) { mExpiredFlag = sent; }

    // The classic error page of older servers: first line with "Error", the message on the
    // second line.
    static QByteArray errorPage(const QByteArray &message);
    // A listing line's percent-escaping: ":", "%", controls and non-ASCII bytes.
    static QByteArray escapeField(const QByteArray &field);

private:
    struct StoredKey {
        QString fpr;
        QStringList subFprs;
        QString keyId;
        QList<QByteArray> uids;  // UTF-8
        QByteArray algo, length, created, expires, flags;
        QByteArray block;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        qint64 padding = 0;  // extra bytes of filler after body
        bool announced = true;  // with Content-Length
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    Reply answer(const QString &target) const;
    Reply answerGet(const QString &search) const;
    Reply answerIndex(const QString &search) const;
    void send(QTcpSocket *socket, const Reply &reply);
    static bool idMatches(const StoredKey &key, QString id);

    QTcpServer mServer;
    QStringList mRequests;
    QList<StoredKey> mKeys;
    bool mNotFoundAsErrorPage = false;
    bool mCanned = false;
    Reply mCannedReply;
    int mDelayMs = 0;
    bool mHold = false;
    QMap<int, QPair<QPointer<QTcpSocket>, Reply>> mHeld;
    QList<QByteArray> mUploads;
    int mRefuseStatus = 0;
    QByteArray mRefuseText;
    bool mInfoLine = true;
    bool mExpiredFlag = true;
};
