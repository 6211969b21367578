/*
 * Answers HTTP requests on a local socket from key data that gpg has read, so client code can be
 * tested without a real keyserver. addKey() turns gpg's listing into entries of mKeys;
 * onReadyRead() collects a request until it is complete, and answer() or the upload branch builds
 * a Reply from those entries. send() then writes it at once, after a delay, or when releaseReply()
 * asks for it. A Reply is built when its request arrives, so keys added later do not change one
 * that is held or delayed.
 */
#include "HkpTestServer.h"

#include <QDir>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "TestAppDir.h"

namespace {

constexpr const char *bufferProperty = "hkpRequestBuffer";

// Undoes gpg's escapes in colon listings: ":", the backslash and controls are written as
// "\xHH", or as "\n", "\r", "\f", "\v", "\b", "\0" and "\\". A real keyserver serves the user
// id as its owner wrote it, controls included.
QByteArray unescapeColonField(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= field.size()) {
            out.append(c);
            continue;
        }
        const char next = field.at(++i);
        bool ok = false;
        // "\x3a" gives 0x3a, a colon, and the two digits are skipped below. When no hex number
        // follows the "x", ok stays false and the switch keeps the plain "x".
        const int code = next == 'x' ? field.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            out.append(char(code));
            i += 2;
            continue;
        }
        switch (next) {
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 'f': out.append('\f'); break;
        case 'v': out.append('\v'); break;
        case 'b': out.append('\b'); break;
        case '0': out.append('\0'); break;
        default: out.append(next); break;
        }
    }
    return out;
}

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // The 501 from answer() ends up here; the number carries the meaning, not this text.
    default:
        return "Status";
    }
}

// Brings ids to the form gpg prints, bare upper-case hex, because idMatches() compares
// case-sensitively: " 0x4665a190" becomes "4665A190".
QString normalisedId(QString id)
{
    id = id.trimmed();
    if (id.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id.remove(0, 2);
    return id.toUpper();
}

}  // namespace

HkpTestServer::HkpTestServer()
{
    connect(&mServer, &QTcpServer::newConnection, this, &HkpTestServer::onNewConnection);
    // Port 0 lets the system pick a free port, so port() and url() mean something only once this
    // call has succeeded.
    if (!mServer.listen(QHostAddress::LocalHost, 0))
        qWarning("HkpTestServer: cannot listen: %s", qPrintable(mServer.errorString()));
}

HkpTestServer::~HkpTestServer() { mServer.close(); }

quint16 HkpTestServer::port() const { return mServer.serverPort(); }

QString HkpTestServer::url() const { return QStringLiteral("hkp://127.0.0.1:%1").arg(port()); }

QUrlQuery HkpTestServer::queryOf(const QString &target)
{
    // Without a "?" the query is empty, rather than the path being parsed as one.
    const qsizetype mark = target.indexOf('?');
    return QUrlQuery(mark < 0 ? QString() : target.mid(mark + 1));
}

void HkpTestServer::addKey(const QByteArray &keyData)
{
    QTemporaryDir home(QDir::tempPath() + "/hkp-XXXXXX");
    // show-only makes gpg list the keys without importing them, and the temporary home keeps the
    // user's own keyring and settings out of it.
    const QByteArray listing = runProgram(
        "gpg", {"--homedir", home.path(), "--batch", "--no-autostart", "--with-colons",
                "--import-options", "show-only", "--import"},
        keyData);
    // Points at the entry being filled. Appending to mKeys can move the entries, so the pointer is
    // taken anew after each append.
    StoredKey *key = nullptr;
    bool primaryFpr = false;
    for (const QByteArray &line : listing.split('\n')) {
        // Splitting at ":" cannot cut a user id apart, since gpg writes a colon inside a field as
        // "\x3a".
        const QList<QByteArray> f = line.split(':');
        if (f.first() == "pub") {
            mKeys.append(StoredKey());
            key = &mKeys.last();
            key->keyId = QString::fromLatin1(f.value(4));
            key->length = f.value(2);
            key->algo = f.value(3);
            key->created = f.value(5);
            key->expires = f.value(6);
            const QByteArray validity = f.value(1);
            key->flags = validity == "r" ? "r" : validity == "e" ? "e" : "";
            key->block = keyData;
            primaryFpr = true;
        } else if (f.first() == "sub" && key) {
            // An "fpr" record belongs to the "pub" or "sub" record before it, and this flag
            // remembers which of the two that was.
            primaryFpr = false;
        } else if (f.first() == "fpr" && key) {
            const QString fpr = QString::fromLatin1(f.value(9));
            if (primaryFpr)
                key->fpr = fpr;
            else
                key->subFprs << fpr;
        } else if (f.first() == "uid" && key) {
            key->uids << unescapeColonField(f.value(9));
        } else if (f.first() == "sec") {
            // With no current key, the records that follow a secret key are skipped until the next
            // "pub".
            key = nullptr;
        }
    }
}

// Both short and long key ids are the tail of the fingerprint, so one suffix test covers all three
// lengths: "4665A190", "A394A23E4665A190" and the full 40 digits find the same key.
bool HkpTestServer::idMatches(const StoredKey &key, QString id)
{
    id = normalisedId(id);
    // The length check also keeps out an empty id, which would be a suffix of every fingerprint.
    if (id.size() != 8 && id.size() != 16 && id.size() != 40)
        return false;
    if (key.fpr.endsWith(id))
        return true;
    for (const QString &sub : key.subFprs)
        if (sub.endsWith(id))
            return true;
    return false;
}

QByteArray HkpTestServer::formValue(const QByteArray &body, const QByteArray &name)
{
    for (const QByteArray &pair : body.split('&')) {
        // Including the "=" stops "keytext" from matching a longer field name that starts with it.
        if (!pair.startsWith(name + '='))
            continue;
        QByteArray value = pair.mid(name.size() + 1);
        // Must come before the percent-decoding: a "+" from the base64 text arrives as "%2B" and
        // would turn into a blank if the order were reversed.
        value.replace('+', ' ');
        return QByteArray::fromPercentEncoding(value);
    }
    return QByteArray();
}

void HkpTestServer::setCannedReply(int status, const QByteArray &body)
{
    mCanned = true;
    mCannedReply = Reply{status, body, 0, true};
}

void HkpTestServer::setOversizedReply(qint64 bytes, bool announced)
{
    mCanned = true;
    // The size goes into padding, not the body, so that send() produces the filler in chunks.
    mCannedReply = Reply{200, QByteArray(), bytes, announced};
}

void HkpTestServer::clearCannedReply() { mCanned = false; }

QByteArray HkpTestServer::errorPage(const QByteArray &message)
{
    return "<html><head><title>Error handling request</title></head><body><h1>Error handling request</h1>\n"
           + message + "\n</body></html>\n";
}

QByteArray HkpTestServer::escapeField(const QByteArray &field)
{
    QByteArray out;
    for (const char c : field) {
        // As a signed char, a UTF-8 byte such as 0xC3 would be negative and miss the range test.
        // "é" becomes "%C3%A9", and a newline is padded to "%0A".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == ':' || c == '%')
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

void HkpTestServer::onNewConnection()
{
    // Takes every waiting connection, as several may be pending by the time the signal is handled.
    while (QTcpSocket *socket = mServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HkpTestServer::onReadyRead(QTcpSocket *socket)
{
    // A request may arrive in pieces, so what came so far is kept on the socket itself and goes
    // away with it.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(bufferProperty, buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("hkpAnswered").toBool())
        return;
    // Guards against a second answer if more data arrives while the reply is held or delayed.
    socket->setProperty("hkpAnswered", true);

    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QString target = QString::fromLatin1(requestLine.value(1));
    Reply reply;
    if (requestLine.value(0) == "POST") {
        // The body follows the header; wait until Content-Length bytes of it are there.
        qint64 length = 0;
        for (const QByteArray &line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line "\r\n\r\n" after the header. The flag is taken back so that the
        // next piece of the body gets through the check above.
        if (buffer.size() < end + 4 + length) {
            socket->setProperty("hkpAnswered", false);
            return;
        }
        const QByteArray body = buffer.mid(end + 4, length);
        if (target.left(target.indexOf('?')) != QLatin1String("/pks/add")) {
            reply = Reply{404, "Not Found\n", 0, true};
        } else if (mRefuseStatus != 0) {
            // A refused upload is still recorded, so a test can see what was sent.
            mUploads << formValue(body, "keytext");
            reply = Reply{mRefuseStatus, mRefuseText, 0, true};
        } else {
            const QByteArray keys = formValue(body, "keytext");
            mUploads << keys;
            addKey(keys);
            reply = Reply{200, "Key(s) added\n", 0, true};
        }
        // Recorded only once the body is complete and handled, so a test that sees the request
        // here also finds its upload.
        mRequests << target;
    } else {
        mRequests << target;
        reply = answer(target);
    }
    if (mHold) {
        // The target was appended just before, so its index in mRequests is size - 1. The QPointer
        // turns null if the client disconnects and the socket is deleted. Holding takes precedence
        // over the delay.
        mHeld.insert(int(mRequests.size()) - 1, qMakePair(QPointer<QTcpSocket>(socket), reply));
        return;
    }
    if (mDelayMs <= 0) {
        send(socket, reply);
        return;
    }
    // With the socket as context object, the timer's call is dropped if the socket is deleted
    // first.
    QTimer::singleShot(mDelayMs, socket, [this, socket, reply]() { send(socket, reply); });
}

bool HkpTestServer::releaseReply(int index)
{
    if (!mHeld.contains(index))
        return false;
    // take() removes the entry, so a second release of the same index returns false.
    const auto held = mHeld.take(index);
    if (!held.first)
        return false;  // the client gave up
    send(held.first, held.second);
    return true;
}

HkpTestServer::Reply HkpTestServer::answer(const QString &target) const
{
    // Checked before the path, so a canned reply also covers unknown paths and operations.
    if (mCanned)
        return mCannedReply;
    const QString path = target.left(target.indexOf('?'));
    if (path != QLatin1String("/pks/lookup"))
        return Reply{404, "Not Found\n", 0, true};
    const QUrlQuery query = queryOf(target);
    // FullyDecoded resolves percent escapes but leaves a "+" as it is, unlike formValue().
    const QString op = query.queryItemValue("op", QUrl::FullyDecoded);
    const QString search = query.queryItemValue("search", QUrl::FullyDecoded);
    if (op == QLatin1String("get"))
        return answerGet(search);
    if (op == QLatin1String("index"))
        return answerIndex(search);
    return Reply{501, "Not Implemented\n", 0, true};
}

HkpTestServer::Reply HkpTestServer::answerGet(const QString &search) const
{
    QByteArray body;
    QList<QByteArray> sent;
    for (const StoredKey &key : mKeys) {
        // When the same data was added twice, two entries match, but the block is sent once.
        if (idMatches(key, search) && !sent.contains(key.block)) {
            body += key.block;
            sent << key.block;
        }
    }
    if (body.isEmpty())
        return Reply{404, "No keys found\n", 0, true};
    return Reply{200, body, 0, true};
}

HkpTestServer::Reply HkpTestServer::answerIndex(const QString &search) const
{
    // Pointers into mKeys, valid because nothing changes the list during this const call.
    QList<const StoredKey *> found;
    for (const StoredKey &key : mKeys) {
        // As on real servers, a search names a key id only with "0x" in front.
        bool match = search.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && idMatches(key, search);
        // An empty search is excluded, since every user id contains the empty string.
        for (const QByteArray &uid : key.uids)
            match = match || (!search.isEmpty() && QString::fromUtf8(uid).contains(search, Qt::CaseInsensitive));
        if (match)
            found << &key;
    }
    if (found.isEmpty()) {
        if (mNotFoundAsErrorPage)
            return Reply{200, errorPage("No keys found"), 0, true};
        return Reply{404, "No keys found\n", 0, true};
    }
    QByteArray body = mInfoLine ? "info:1:" + QByteArray::number(found.size()) + "\n" : QByteArray();
    for (const StoredKey *key : found) {
        // Only "e" can be blanked; a revoked key keeps its "r".
        const QByteArray flags = key->flags == "e" && !mExpiredFlag ? QByteArray() : key->flags;
        // The algorithm comes before the length here, the reverse of gpg's listing: bob's line
        // starts "pub:34A4A48998FC9387:1:2048:".
        body += "pub:" + key->keyId.toLatin1() + ':' + key->algo + ':' + key->length + ':' + key->created
                + ':' + key->expires + ':' + flags + '\n';
        for (const QByteArray &uid : key->uids)
            body += "uid:" + escapeField(uid) + ':' + key->created + "::\n";
    }
    return Reply{200, body, 0, true};
}

void HkpTestServer::send(QTcpSocket *socket, const Reply &reply)
{
    const qint64 length = reply.body.size() + reply.padding;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + statusText(reply.status)
                      + "\r\nContent-Type: text/plain; charset=utf-8\r\n";
    if (reply.announced)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(reply.body);
    if (reply.padding > 0) {
        // Filler goes out in pieces of 1 MiB, the last one cut to what is left: 2.5 MiB is written
        // as 1, 1 and 0.5 MiB.
        const QByteArray chunk(1024 * 1024, 'A');
        for (qint64 left = reply.padding; left > 0; left -= chunk.size())
            socket->write(chunk.constData(), qMin<qint64>(left, chunk.size()));
    }
    // Closes only after the queued data is written; without a Content-Length, this close is what
    // marks the end of the body.
    socket->disconnectFromHost();
}
