// Start-up: the portable environment, the translations and the restart loop.
#include <QtTest>

#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QProcess>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/Restart.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "TestAppDir.h"

namespace {

// Compiles a one-message translation file into DIR/ts/BASE.qm.
void makeTranslation(const TestAppDir &dir, const QString &base, const QString &context,
                     const QString &source, const QString &translation)
{
    const QString ts = dir.file("ts/" + base + ".ts");
    // The three texts go into the XML unescaped, so callers must pass strings without characters
    // such as & or <. The three-argument arg() fills all places in one pass, so a %1 inside a text
    // would not be replaced again.
    TestAppDir::writeFile(
        ts, QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                    "<TS version=\"2.1\"><context><name>%1</name><message><source>%2</source>"
                    "<translation>%3</translation></message></context></TS>\n")
                .arg(context, source, translation)
                .toUtf8());
    const QString lrelease = QLibraryInfo::path(QLibraryInfo::BinariesPath) + "/lrelease";
    int code = -1;
    runProgram(lrelease, {"-silent", ts, "-qm", dir.file("ts/" + base + ".qm")}, {}, &code);
    // QCOMPARE returns from this helper only: a failed compile marks the running test as failed,
    // but the test goes on after the call.
    QCOMPARE(code, 0);
}

// translate() returns the source text when no installed translator has the message, so getting "No
// Key Selected" back means that no application translation is active. translatedByToolkit() does
// the same for a message from the separate qt_linux file.
QString translated() { return QCoreApplication::translate("Crypto::GpgContext", "No Key Selected"); }
QString translatedByToolkit() { return QCoreApplication::translate("QShortcut", "Ctrl"); }

// Calls act(window, pass) once for every new main window the loop shows.
class WindowWatcher : public QObject
{
public:
    explicit WindowWatcher(std::function<void(MainWindow *, int)> act) : mAct(std::move(act))
    {
        // The timer fires only while an event loop runs, so act is called from inside the loop
        // under test, where qApp->exit() takes effect.
        connect(&mTimer, &QTimer::timeout, this, [this]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<MainWindow *>(w);
                if (window && window->isVisible() && !mSeen.contains(window)) {
                    // The window is recorded before act is called: pass then counts from 1, and an
                    // act that runs an event loop of its own does not get the same window twice.
                    mSeen << window;
                    mAct(window, mSeen.size());
                }
            }
        });
        mTimer.start(20);
    }
    int windows() const { return mSeen.size(); }

private:
    QTimer mTimer;
    // A QPointer turns null when its window is destroyed, but its entry stays. After one restart
    // the list holds a null and the second window, so windows() gives 2, and a new window
    // allocated at the old address still counts as new.
    QList<QPointer<MainWindow>> mSeen;
    std::function<void(MainWindow *, int)> mAct;
};

}  // namespace

// All tests share one application object, so its style sheet, translators and environment outlast
// a test. Those that depend on them call prepareEnvironment() after making their own TestAppDir.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void environmentBesideTheExecutable()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("css/default.css"), "QLabel { color: red; }");
        // Set beforehand, so that its absence from the child's environment below shows a removal.
        qputenv("GPG_AGENT_INFO", "/somewhere/else:1:1");
        Startup::prepareEnvironment(*qApp);

        QCOMPARE(QCoreApplication::applicationName(), QString("sealpad"));
        QCOMPARE(QCoreApplication::applicationVersion(), QString("0.3.2"));
        QVERIFY(qApp->testAttribute(Qt::AA_DontShowIconsInMenus));
        QCOMPARE(qApp->styleSheet(), QString("QLabel { color: red; }"));

        // Child processes see the keyring beside the program and no foreign agent.
        const QByteArray env = runProgram("/usr/bin/env", {});
        QVERIFY(env.contains("GNUPGHOME=" + dir.keydb().toLocal8Bit() + "\n"));
        QVERIFY(!env.contains("GPG_AGENT_INFO"));

        // Settings land in APPDIR/conf/sealpad.ini whatever the working directory is.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent("/");
        {
            // The inner scope matters: QSettings writes its pending changes when it is destroyed,
            // and the file must exist for the check after it.
            QSettings settings;
            Settings::windowSave.write(settings, true);
            QCOMPARE(settings.fileName(), dir.file("conf/sealpad.ini"));
        }
        QDir::setCurrent(cwd);
        QVERIFY(QFileInfo::exists(dir.file("conf/sealpad.ini")));
    }

    void missingStyleSheetIsEmpty()
    {
        TestAppDir dir;
        Startup::prepareEnvironment(*qApp);
        QCOMPARE(qApp->styleSheet(), QString());
    }

    void language_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant stands for a setting that was never stored; language() then skips
        // the write.
        QTest::newRow("absent") << QVariant() << QLocale::system().name();
        QTest::newRow("empty") << QVariant(QString()) << QLocale::system().name();
        QTest::newRow("chosen") << QVariant(QString("pt_BR")) << QString("pt_BR");
        QTest::newRow("with script") << QVariant(QString("sr@latin")) << QString("sr@latin");
        // A value with path separators is not accepted as a language name, and the system locale
        // takes its place.
        QTest::newRow("a path") << QVariant(QString("../../tmp/evil")) << QLocale::system().name();
        QTest::newRow("absolute path") << QVariant(QString("/etc/x")) << QLocale::system().name();
    }
    void language()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        TestAppDir dir;
        Startup::prepareEnvironment(*qApp);
        if (stored.isValid()) {
            QSettings settings;
            settings.setValue(Settings::lang.name, stored);
        }
        QCOMPARE(Startup::language(), expected);
    }

    void restartLoadsTheNewLanguage()
    {
        TestAppDir dir;
        Startup::prepareEnvironment(*qApp);
        makeTranslation(dir, "sealpad_xx", "Crypto::GpgContext", "No Key Selected", "Kein Schluessel");
        makeTranslation(dir, "qt_linux_xx", "QShortcut", "Ctrl", "Strg");
        // No qt_linux file is made for zz, so "Ctrl" on the second pass shows that the toolkit
        // translation of the first pass has not stayed installed.
        makeTranslation(dir, "sealpad_zz_ZZ", "Crypto::GpgContext", "No Key Selected", "Zz key");
        {
            QSettings settings;
            Settings::lang.write(settings, "xx_YY");  // finds sealpad_xx.qm by the lookup rule
        }

        QStringList seen;
        WindowWatcher watcher([&](MainWindow *window, int pass) {
            seen << window->windowTitle() + ":" + translated() + ":" + translatedByToolkit();
            if (pass == 1) {
                QSettings settings;
                // The new language is stored before the restart is requested, because the next
                // pass of the loop reads it.
                Settings::lang.write(settings, "zz_ZZ");
                Restart::request();
            } else {
                qApp->exit(0);
            }
        });
        const int status = Startup::runMainWindowLoop(*qApp);
        QCOMPARE(status, 0);
        QCOMPARE(watcher.windows(), 2);
        QCOMPARE(seen, (QStringList{"sealpad:Kein Schluessel:Strg", "sealpad:Zz key:Ctrl"}));
        // The windows are gone with the loop, and the translators with them.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<MainWindow *>(w));
        QCOMPARE(translated(), QString("No Key Selected"));
    }

    // English chosen loads no translation, even where a German one lies beside it.
    void englishLoadsNoTranslation()
    {
        TestAppDir dir;
        Startup::prepareEnvironment(*qApp);
        makeTranslation(dir, "sealpad_de", "Crypto::GpgContext", "No Key Selected", "Kein Schluessel");
        makeTranslation(dir, "qt_linux_de", "QShortcut", "Ctrl", "Strg");
        QTranslator appTranslator, qtTranslator;
        {
            QSettings settings;
            Settings::lang.write(settings, "de");
        }
        Startup::installTranslations(appTranslator, qtTranslator);
        // Seeing the German text first proves that the files load; without this, the English
        // result below could just mean that they were not found.
        QCOMPARE(translated(), QString("Kein Schluessel"));
        {
            QSettings settings;
            Settings::lang.write(settings, "en");
        }
        // The same two translator objects are passed again, so this call also has to undo what the
        // first one installed.
        Startup::installTranslations(appTranslator, qtTranslator);
        QCOMPARE(Startup::language(), QString("en"));
        QCOMPARE(translated(), QString("No Key Selected"));
        QCOMPARE(translatedByToolkit(), QString("Ctrl"));
    }

    void otherExitCodesEndTheLoop()
    {
        TestAppDir dir;
        Startup::prepareEnvironment(*qApp);
        // An exit code that is no restart request comes back unchanged, here 7, and no second
        // window is shown.
        WindowWatcher watcher([](MainWindow *, int) { qApp->exit(7); });
        QCOMPARE(Startup::runMainWindowLoop(*qApp), 7);
        QCOMPARE(watcher.windows(), 1);
    }

    void missingGpgIsToldOnce()
    {
        TestAppDir dir(false);
        DialogAnswerer answerer;
        // The answer is prepared before the call, since the message box would otherwise block
        // checkGnupg() waiting for a click.
        answerer.press(QMessageBox::Ok);
        QVERIFY(!Startup::checkGnupg());
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen()[0].text.contains(dir.file("bin/gpg")));

        TestAppDir withGnupg;
        DialogAnswerer quiet;
        QVERIFY(Startup::checkGnupg());
        QCOMPARE(quiet.seen().size(), 0);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
