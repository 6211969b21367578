/*
 * Runs a Python server as a child process and points the application's proxy and default SSL
 * configuration at it until destruction. The temporary directory is shared with that process: the
 * CA certificate is read from it and put() writes the served files there. Standard output first
 * carries the ready line, then the request log that requests() reads.
 */
#include "WkdTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QUrl>

WkdTestServer::WkdTestServer(const QStringList &hosts, const QStringList &rogueHosts,
                             const QStringList &badGatewayHosts)
    : mProxyBefore(QNetworkProxy::applicationProxy()), mSslBefore(QSslConfiguration::defaultConfiguration())
{
    QStringList args{QStringLiteral(SEALPAD_SOURCE_DIR) + "/tests/support/wkd_server.py", mDir.path()};
    args << hosts;
    if (!rogueHosts.isEmpty())
        args << "--rogue" << rogueHosts;
    if (!badGatewayHosts.isEmpty())
        args << "--bad-gateway" << badGatewayHosts;
    // Errors go to the test's own standard error, so mOutput holds only the ready line and the
    // log.
    mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mServer.start(QStandardPaths::findExecutable("python3"), args);
    if (!mServer.waitForStarted(10000))
        return;
    // The certificates are made first; then the proxy's port is told.
    while (!mOutput.contains('\n') && mServer.waitForReadyRead(30000))
        mOutput += mServer.readAllStandardOutput();
    const qsizetype end = mOutput.indexOf('\n');
    const QByteArray ready = mOutput.left(end);
    // Whatever arrived behind the ready line stays, as the start of the log.
    mOutput.remove(0, end + 1);
    if (!ready.startsWith("READY "))
        return;
    // "READY 40123" gives 40123; text that is no number gives 0, which leaves mReady false.
    const int port = ready.mid(6).trimmed().toInt();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", quint16(port)));
    QSslConfiguration ssl = mSslBefore;
    ssl.addCaCertificates(QSslCertificate::fromPath(mDir.filePath("ca.pem")));
    QSslConfiguration::setDefaultConfiguration(ssl);
    mReady = port > 0;
}

WkdTestServer::~WkdTestServer()
{
    QNetworkProxy::setApplicationProxy(mProxyBefore);
    QSslConfiguration::setDefaultConfiguration(mSslBefore);
    // The server ends when its standard input closes.
    mServer.closeWriteChannel();
    if (!mServer.waitForFinished(5000)) {
        mServer.kill();
        mServer.waitForFinished(5000);
    }
}

void WkdTestServer::put(const QUrl &url, const QByteArray &data) const
{
    // url.path() leaves out the query, so ".../hu/abc?l=alice" is stored as ".../hu/abc".
    const QString file = mDir.filePath("www/" + url.host().toLower() + url.path());
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(data);
}

QStringList WkdTestServer::requests()
{
    // mOutput is never shortened here, so each call returns the log from its beginning.
    mOutput += mServer.readAllStandardOutput();
    QStringList lines;
    // A line still on its way is left for the next call.
    for (const QByteArray &line : mOutput.left(mOutput.lastIndexOf('\n') + 1).split('\n'))
        if (!line.isEmpty())
            lines << QString::fromUtf8(line);
    return lines;
}
