#include "app/MainWindow.h"

#include <QCoreApplication>

#include "gpg/GpgContext.h"

MainWindow::MainWindow()
    : QMainWindow(nullptr), mCtx(new GpgME::GpgContext())
{
    setWindowTitle(QCoreApplication::applicationName());
    show();
}

MainWindow::~MainWindow()
{
    // The context stops the keyring's gpg-agent when it goes.
    delete mCtx;
}
