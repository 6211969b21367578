#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include <cstdlib>

#include "app/AppPaths.h"
#include "app/EngineRoot.h"
#include "app/MainWindow.h"
#include "settings/SettingsKeys.h"

static void initImages() { Q_INIT_RESOURCE(sealpad_images); }

namespace Startup {

void registerResources() { initImages(); }

void prepareEnvironment(QApplication &app)
{
    const QString appDir = AppPaths::appDir();
    QCoreApplication::setApplicationVersion(SEALPAD_VERSION);
    QCoreApplication::setApplicationName("sealpad");
    app.setAttribute(Qt::AA_DontShowIconsInMenus);

    unsetenv("GPG_AGENT_INFO");
    setenv("GNUPGHOME", QFile::encodeName(appDir + "/keydb").constData(), 1);
    EngineRoot::pointAtAppDir();
    EngineRoot::pointLibraryAtAppDir();

    QCoreApplication::setOrganizationName("conf");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, appDir);
    QSettings::setDefaultFormat(QSettings::IniFormat);

    QFile css(appDir + "/css/default.css");
    QString styleSheet;
    if (css.open(QIODevice::ReadOnly)) {
        styleSheet = QString::fromLatin1(css.readAll());
        css.close();
    }
    app.setStyleSheet(styleSheet);
}

QString language()
{
    QSettings settings;
    QString lang = settings.value(Settings::lang.name, QLocale::system().name()).toString();
    if (lang.isEmpty())
        lang = QLocale::system().name();
    return lang;
}

QStringList translationCandidates(const QString &name, const QString &dir)
{
    QStringList candidates;
    QString base = name;
    while (true) {
        candidates << dir + "/" + base + ".qm" << dir + "/" + base;
        const int cut = qMax(base.lastIndexOf('_'), base.lastIndexOf('.'));
        if (cut <= 0)
            break;
        base.truncate(cut);
    }
    return candidates;
}

bool checkEngine()
{
    const QString gpg = AppPaths::gpgPath();
    const QFileInfo info(gpg);
    if (info.exists() && info.isExecutable())
        return true;
    QMessageBox::critical(nullptr, QObject::tr("OpenPGP engine missing"),
                          QObject::tr("The OpenPGP engine was not found at %1.\n"
                                      "sealpad cannot encrypt, decrypt, sign, verify or manage keys "
                                      "until GnuPG's gpg is placed there.")
                              .arg(QDir::toNativeSeparators(gpg)));
    return false;
}

int runMainWindowLoop(QApplication &app)
{
    const QString appDir = AppPaths::appDir();
    QTranslator appTranslator;
    QTranslator qtTranslator;
    int exitCode = 0;
    do {
        QCoreApplication::removeTranslator(&appTranslator);
        QCoreApplication::removeTranslator(&qtTranslator);
        const QString lang = language();
        if (appTranslator.load("ts/sealpad_" + lang, appDir, "_."))
            QCoreApplication::installTranslator(&appTranslator);
        if (qtTranslator.load("ts/qt_linux_" + lang, appDir, "_."))
            QCoreApplication::installTranslator(&qtTranslator);

        auto *window = new MainWindow();
        exitCode = app.exec();
        delete window;
    } while (exitCode == RestartCode);
    return exitCode;
}

}  // namespace Startup
