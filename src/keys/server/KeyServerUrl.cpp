/*
 * Builds the HTTP addresses for keyserver searches, downloads and uploads, and normalises
 * keyserver entries for a chooser. Every request address starts from keyServerOrigin(), which
 * keeps only scheme, host and port. keyServerEntry() is stricter: it rejects what
 * keyServerOrigin() would silently drop. Its result also serves as the comparison key when a
 * default server is looked up in a list.
 */
#include "keys/server/KeyServerUrl.h"

namespace {

constexpr int hkpPort = 11371;
constexpr int httpsPort = 443;

QString queryValue(const QString &value)
{
    // Non-ASCII text is encoded as UTF-8 bytes, "ü" as "%C3%BC", so the result is pure ASCII.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl lookupUrl(const QString &keyServer, const QString &encodedQuery)
{
    QUrl url = keyServerOrigin(keyServer);
    if (!url.isValid())
        return url;
    url.setPath(QStringLiteral("/pks/lookup"));
    url.setQuery(encodedQuery, QUrl::StrictMode);
    return url;
}

}  // namespace

QUrl keyServerOrigin(const QString &keyServer)
{
    const QUrl base(keyServer.trimmed(), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty())
        return QUrl();

    QUrl origin;
    if (scheme == QLatin1String("hkp") || scheme == QLatin1String("http")) {
        origin.setScheme(QStringLiteral("http"));
        origin.setPort(base.port(hkpPort));
    } else if (scheme == QLatin1String("hkps") || scheme == QLatin1String("https")) {
        origin.setScheme(QStringLiteral("https"));
        origin.setPort(base.port(httpsPort));
    } else {
        return QUrl();
    }
    origin.setHost(base.host());
    return origin;
}

QUrl keyServerSearchUrl(const QString &keyServer, const QString &searchText)
{
    return lookupUrl(keyServer, QStringLiteral("search=") + queryValue(searchText)
                                    + QStringLiteral("&op=index&options=mr"));
}

QUrl keyServerGetUrl(const QString &keyServer, const QString &keyId)
{
    QString id = keyId.trimmed();
    // The prefix is taken off and put back below, so "0xABCD" and "ABCD" both ask for 0xABCD.
    if (id.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id.remove(0, 2);
    return lookupUrl(keyServer, QStringLiteral("op=get&search=0x") + queryValue(id)
                                    + QStringLiteral("&options=mr"));
}

QUrl keyServerAddUrl(const QString &keyServer)
{
    QUrl url = keyServerOrigin(keyServer);
    if (url.isValid())
        url.setPath(QStringLiteral("/pks/add"));
    return url;
}

QString keyServerEntry(const QString &typed)
{
    const QUrl url(typed.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool known = scheme == QLatin1String("hkp") || scheme == QLatin1String("hkps")
                       || scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool bare = url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/"))
                      && !url.hasQuery() && !url.hasFragment();
    if (!url.isValid() || !known || url.host().isEmpty() || !bare)
        return QString();
    QString entry = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() >= 0)
        entry += QLatin1Char(':') + QString::number(url.port());
    return entry;
}

namespace {

// The entry of LIST that equals SERVER, else the one of the same address; -1 when none.
int indexOfKeyServer(const QStringList &list, const QString &server)
{
    // The exact text goes first, so that of two spellings of one address the one asked for is
    // found.
    const qsizetype exact = list.indexOf(server);
    if (exact >= 0)
        return int(exact);
    // An unusable server has an empty entry; the loop is skipped for it, or it would match any
    // other unusable item in the list.
    const QString entry = keyServerEntry(server);
    for (qsizetype i = 0; !entry.isEmpty() && i < list.size(); ++i)
        if (keyServerEntry(list.at(i)) == entry)
            return int(i);
    return -1;
}

}  // namespace

QStringList keyServersOffered(const QStringList &list, const QString &defaultServer)
{
    QStringList offered = list;
    // The trimmed text is added as typed, not normalised; defaultKeyServerIndex() still finds it,
    // as it compares by entry.
    if (!keyServerEntry(defaultServer).isEmpty() && indexOfKeyServer(list, defaultServer) < 0)
        offered.append(defaultServer.trimmed());
    return offered;
}

int defaultKeyServerIndex(const QStringList &offered, const QString &defaultServer)
{
    const int index = indexOfKeyServer(offered, defaultServer);
    if (index >= 0)
        return index;
    return offered.isEmpty() ? -1 : 0;
}
