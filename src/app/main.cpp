#include <QApplication>

#include "app/Startup.h"

int main(int argc, char *argv[])
{
    Startup::registerResources();
    QApplication app(argc, argv);
    Startup::prepareEnvironment(app);
    Startup::checkEngine();
    return Startup::runMainWindowLoop(app);
}
