#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "app/GnupgRoot.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "base/AppPaths.h"
#include "base/Restart.h"
#include "base/SettingsKeys.h"
#include "wizard/GnupgHome.h"

// Stands outside every namespace because Q_INIT_RESOURCE declares an external function, which
// would otherwise be looked up in the wrong scope and fail to link.
static void initImages() { Q_INIT_RESOURCE(sealpad_images); }

namespace {

// The write end is used by the signal handler, the read end by the event loop.
int quitPipe[2] = {-1, -1};

void writeQuitSignal(int signalNumber)
{
    // The handler can interrupt code that is about to read errno after a failed call, so an error
    // from write must not show there.
    const int saved = errno;
    const char byte = char(signalNumber);
    // A full pipe makes this write fail at once, which does no harm: the bytes already waiting
    // wake the event loop.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = saved;
}

// The program's identity and its settings store in APPDIR/conf.
void useAppDirSettings(const QString &appDir)
{
    QCoreApplication::setApplicationVersion(SEALPAD_VERSION);
    QCoreApplication::setApplicationName("sealpad");
    // Qt builds the file path from the organization and application names, so with the path set
    // below a default QSettings uses APPDIR/conf/sealpad.ini.
    QCoreApplication::setOrganizationName("conf");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, appDir);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

}  // namespace

namespace Startup {

void registerResources() { initImages(); }

void quitOnSignals(QCoreApplication &app)
{
    // A pipe that is already open means the notifier and handlers are in place, so a repeated call
    // adds no second set.
    if (quitPipe[0] >= 0)
        return;
    // O_NONBLOCK keeps the handler from hanging on a full pipe and lets the read loop below end
    // once the pipe is empty.
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // A signal handler may do next to nothing: it writes a byte, and the event loop, woken by
    // the notifier, quits the application in the usual way (windows closed, agent stopped).
    auto *notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        // Empties the pipe, because the notifier fires again for as long as unread bytes remain.
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = writeQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signalNumber, &action, nullptr);
}

void prepareEnvironment(QApplication &app)
{
    const QString appDir = AppPaths::appDir();
    useAppDirSettings(appDir);
    app.setAttribute(Qt::AA_DontShowIconsInMenus);

    AppPaths::setStartGnupgHome(qEnvironmentVariable("GNUPGHOME"));
    unsetenv("GPG_AGENT_INFO");
    setenv("GNUPGHOME", QFile::encodeName(appDir + "/keydb").constData(), 1);
    GnupgRoot::pointAtAppDir();
    // A program that ended while it read another GnuPG home leaves secret key files behind.
    GnupgHome::removeLeftoverCopies();

    QFile css(appDir + "/css/default.css");
    QString styleSheet;
    if (css.open(QIODevice::ReadOnly)) {
        styleSheet = QString::fromLatin1(css.readAll());
        css.close();
    }
    app.setStyleSheet(styleSheet);
}

void showMainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<MainWindow *>(widget);
        if (!window)
            continue;
        // A plain show leaves a minimized window minimized, so that state needs its own call.
        if (window->isMinimized())
            window->showNormal();
        window->show();
        window->raise();
        window->activateWindow();
    }
    // A dialog in front of the window (the wizard, a question) comes along with it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

bool claimAppDir(QApplication &app)
{
    const QString appDir = AppPaths::appDir();
    auto *instance = new SingleInstance(&app);
    if (!instance->contactRunningCopy(appDir)) {
        // The instance belongs to the application and keeps listening after this function returns,
        // so later copies can still bring the window forward.
        QObject::connect(instance, &SingleInstance::showRequested, &app, &showMainWindow);
        return true;
    }
    delete instance;
    // The language is read from the settings, so their location must be known before the
    // translations for this one message are loaded.
    useAppDirSettings(appDir);
    QTranslator appTranslator;
    QTranslator qtTranslator;
    installTranslations(appTranslator, qtTranslator);
    quitOnSignals(app);
    const QString text = QObject::tr("sealpad is already running from %1; its window has been brought to the front.")
                             .arg(QDir::toNativeSeparators(appDir));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox::information(nullptr, QObject::tr("sealpad is already running"), text);
    return false;
}

QString language()
{
    QSettings settings;
    QString lang = settings.value(Settings::lang.name, QLocale::system().name()).toString();
    // The code becomes part of a file name; a configuration taken over from another copy can
    // hold anything, so only a locale name ("de", "pt_BR", "sr@latin") is used.
    static const QRegularExpression localeName("^[A-Za-z]{2,3}([_-][A-Za-z0-9]+)*(@[A-Za-z0-9]+)?$");
    // A stored "../de" fails the pattern, for example, and the system's locale name takes its
    // place.
    if (!localeName.match(lang).hasMatch())
        lang = QLocale::system().name();
    return lang;
}

bool checkGnupg()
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

void installTranslations(QTranslator &appTranslator, QTranslator &qtTranslator)
{
    const QString appDir = AppPaths::appDir();
    QCoreApplication::removeTranslator(&appTranslator);
    QCoreApplication::removeTranslator(&qtTranslator);
    const QString lang = language();
    // The texts are English. The English file gives those with a count their singular and
    // plural ("1 key", "2 keys"), for English and for every language without a file of its own.
    if (appTranslator.load("ts/sealpad_" + lang, appDir, "_.") || appTranslator.load("ts/sealpad_en", appDir))
        QCoreApplication::installTranslator(&appTranslator);
    if (qtTranslator.load("ts/qt_linux_" + lang, appDir, "_."))
        QCoreApplication::installTranslator(&qtTranslator);
}

int runMainWindowLoop(QApplication &app)
{
    QTranslator appTranslator;
    QTranslator qtTranslator;
    int exitCode = 0;
    quitOnSignals(app);
    do {
        installTranslations(appTranslator, qtTranslator);
        auto *window = new MainWindow(Crypto::GpgContext::FirstListing::InBackground);
        exitCode = app.exec();
        delete window;
    } while (exitCode == Restart::exitCode);
    return exitCode;
}

}  // namespace Startup
