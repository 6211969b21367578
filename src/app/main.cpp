/*
 * Claims the application directory before preparing the environment, so a second copy leaves the
 * keyring alone.
 */
#include <QApplication>

#include "app/Startup.h"

int main(int argc, char *argv[])
{
    Startup::registerResources();
    QApplication app(argc, argv);
    if (!Startup::claimAppDir(app))
        return 0;
    Startup::prepareEnvironment(app);
    Startup::checkGnupg();
    return Startup::runMainWindowLoop(app);
}
