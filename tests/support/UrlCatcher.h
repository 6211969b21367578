#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Catches, while it lives, what the code under test asks the desktop to open for one URL
// scheme ("file", "https"), so that no browser or viewer is started.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QString &scheme = QStringLiteral("file")) : mScheme(scheme)
    {
        QDesktopServices::setUrlHandler(mScheme, this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(mScheme); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }

private:
    QString mScheme;
};
