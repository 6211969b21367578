#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Web servers over HTTPS for the tests of the Web Key Directory, as a domain runs them, without
// name resolution or the internet: tests/support/wkd_server.py serves the files put here for
// the HOSTS named, with a certificate that a test CA made for this server signs, behind a small
// CONNECT proxy on 127.0.0.1. While the server lives, the proxy is the application proxy
// (QNetworkProxy::setApplicationProxy) and the test CA is trusted by the default SSL
// configuration; both are put back when it goes.
//
// Through the proxy, a host that is neither named nor a rogue or bad-gateway host does not
// exist: the network library reports HostNotFoundError for it, as for a name the DNS does not
// know. A ROGUE host answers with a certificate that another CA signed; a BAD-GATEWAY host is
// answered 502 by the proxy (UnknownProxyError).
//
//     WkdTestServer server({"openpgpkey.example.org"});
//     server.put("https://openpgpkey.example.org/.well-known/openpgpkey/example.org/hu/...", key);
//     ... QTRY_COMPARE(server.requests().size(), 1);
class WkdTestServer
{
public:
    explicit WkdTestServer(const QStringList &hosts, const QStringList &rogueHosts = {},
                           const QStringList &badGatewayHosts = {});
    ~WkdTestServer();
    WkdTestServer(const WkdTestServer &) = delete;
    WkdTestServer &operator=(const WkdTestServer &) = delete;

    // The server runs and its proxy is the application's (QVERIFY it first).
    bool isReady() const { return mReady; }

    // Serves DATA at URL (its host and path; the query does not matter) from now on: 200 with
    // the bytes. Any other path of a host is answered 404.
    void put(const QUrl &url, const QByteArray &data) const;

    // Every request the HTTPS servers answered so far, in order: "GET <host> <target> <status>"
    // ("GET openpgpkey.example.org /.well-known/...?l=alice 200"); read from the server's output
    // as it arrives.
    QStringList requests();

private:
    QTemporaryDir mDir;
    QProcess mServer;
    QByteArray mOutput;
    bool mReady = false;
    QNetworkProxy mProxyBefore;
    QSslConfiguration mSslBefore;
};
