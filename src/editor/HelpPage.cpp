/*
 * Fills the tab with one margin-free browser and loads the given URL text during construction,
 * before the page is shown.
 */
#include "editor/HelpPage.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpPage::HelpPage(const QString &path, QWidget *parent)
    : QWidget(parent), browser(new QTextBrowser(this))
{
    auto *layout = new QVBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    setLayout(layout);

    browser->setSource(QUrl(path));
    browser->setFocus();
}
