#pragma once

// The program's main window as start-up builds it, for the tests of what the verification bar
// shows on screen (tst_barcolour offscreen, and its child program on a real X display): a
// fresh application directory whose css/default.css is the program's style sheet, installed
// by the program's own start-up, and the signed texts the bar is shown for.

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <memory>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "OtherKeyring.h"
#include "TestAppDir.h"
#include "verify/VerifyNotification.h"

namespace BarOnScreen {

struct ProgramWindow {
    // FIXTURES are imported into the keyring before the window starts.
    explicit ProgramWindow(const QStringList &fixtures)
    {
        for (const QString &name : fixtures)
            dir.importFixture(name);
        QFile::remove(dir.file("css/default.css"));
        QFile::copy(QStringLiteral(SEALPAD_SOURCE_DIR) + "/css/default.css", dir.file("css/default.css"));
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Startup::registerResources();
        Startup::prepareEnvironment(*qApp);
        window = std::make_unique<MainWindow>();
        window->resize(900, 600);
        window->show();
    }
    ~ProgramWindow()
    {
        window.reset();
        qApp->setStyleSheet(QString());
    }

    void setText(const QByteArray &text) { window->editor()->fillTextEditWithText(QString::fromUtf8(text)); }
    void trigger(const char *actionName) { window->findChild<QAction *>(actionName)->trigger(); }
    // The verification bar the current page shows, or null.
    VerifyNotification *shownBar() const
    {
        EditorPage *page = window->editor()->curPage();
        if (!page)
            return nullptr;
        for (VerifyNotification *bar : page->findChildren<VerifyNotification *>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    // Imports a fixture key through the window's context: a change of the keyring, which every
    // bar hears of.
    void importKey(const QString &fixture) { window->context()->importKey(TestAppDir::fixture(fixture)); }

    TestAppDir dir;
    std::unique_ptr<MainWindow> window;
};

// TEXT signed by alice and encrypted for bob, by gpg on a keyring of its own beside DIR's.
inline QByteArray aliceSignedForBob(const TestAppDir &dir, const QByteArray &text)
{
    const OtherKeyring alice(dir, "alice");
    alice.importFixture("alice.sec.asc", Fixtures::alicePassphrase);
    alice.importFixture("bob.pub.asc");
    return alice.gpg({"--trust-model", "always", "--armor", "--local-user", Fixtures::aliceId, "--recipient",
                      Fixtures::bobId, "--sign", "--encrypt"},
                     text, Fixtures::alicePassphrase);
}

// TEXT signed by bob and encrypted for him, by gpg on DIR's keyring (which holds bob's key pair).
inline QByteArray bobSignedForBob(const TestAppDir &dir, const QByteArray &text)
{
    return dir.gpg({"--trust-model", "always", "--armor", "--local-user", Fixtures::bobId, "--recipient",
                    Fixtures::bobId, "--sign", "--encrypt"},
                   text);
}

}  // namespace BarOnScreen
