#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The widget of a help tab: a read-only text browser showing one of the local HTML pages of the
// application directory's help folder. Links are followed inside the same tab.
class HelpPage : public QWidget
{
    Q_OBJECT

public:
    // `path` is a URL text such as "file:/path/to/help/docu.html#content"; a fragment scrolls to
    // the anchor of that name.
    explicit HelpPage(const QString &path, QWidget *parent = nullptr);

    QTextBrowser *getBrowser() { return browser; }

private:
    QTextBrowser *browser;
};
