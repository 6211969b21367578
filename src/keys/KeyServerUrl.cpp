/*
 * Builds the addresses for searching, fetching and uploading keys. The request builders start from
 * keyServerOrigin(), which reduces an entry to scheme, host and port, and then set a fixed path.
 * An invalid origin is passed on as it is, so a caller need only test isValid() on the final
 * result.
 */
#include "keys/KeyServerUrl.h"

namespace {

constexpr int hkpPort = 11371;
constexpr int httpsPort = 443;

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The query must arrive already encoded, with "&" and "=" left bare only as separators; a search
// for "a&b" comes in as "search=a%26b&op=index&options=mr".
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
    // An entry without a scheme, such as "keys.example.org", parses as a path with no host and is
    // refused here.
    if (!base.isValid() || base.host().isEmpty())
        return QUrl();

    // Starting from an empty URL keeps any user name, path, query or fragment of the entry out of
    // the request.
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
    // Removing the prefix first keeps it from being doubled: "0xABCD", "0XABCD" and "ABCD" all
    // search for 0xABCD.
    QString id = keyId.trimmed();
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
