// The program's windows at their first size on the X display of DISPLAY (platform xcb), for
// tst_windowfit, in the language named by the first argument ("en" or "de"), as start-up
// builds them (translations, style sheet). It measures what the user sees and writes one line
// per result, "WHAT VALUE" (the value is the last word):
// - "frame TOP": the top of the frame the window manager put around the main window;
// - "window WIDTH" and "dock WIDTH": the main window's (as the X server holds it) and the
//   "Encrypt for:" dock's width;
//   "dock columns whole 0|1": the dock's Name and Email columns fit its table without scrolling;
// - "overflow TOOLBAR 0|1": the tool bar hides actions behind its "»" button (the key
//   manager's tool bars as "keys-TOOLBAR");
// - "bar text fits 0|1", "bar lines N", "bar button fits 0|1": the verification bar of a
//   partially signed text, its text wholly shown and the Details button whole inside it;
// - "centre TITLE DX DY": how far the centre of the dialog TITLE opened off the centre of the
//   window it belongs to (English titles);
// - "title whole NAME 0|1": the title bar of the dialog NAME shows its title whole (the
//   passphrase question of a message encrypted with a passphrase);
// - "banner under text PAGE N": the pixels of the wizard page's title and subtitle that lie on
//   the banner's artwork rather than on its plain background, and "text over logo PAGE 0|1".
// Exit code 0 when every dialog was seen. Keys come from a keyserver of the child's own.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>

#include <functional>

#include "Fixtures.h"
#include "HkpTestServer.h"
#include "RealDisplay.h"
#include "ScreenPixels.h"
#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "verify/VerifyNotification.h"
#include "wizard/Wizard.h"

namespace {

const auto say = &RealDisplay::say;
bool allSeen = true;

// The visible top-level dialog that is not among BEFORE, once the window manager has framed it.
QDialog *newDialog(const QList<QWidget *> &before)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || before.contains(dialog) || !dialog->isVisible() || !dialog->windowHandle())
            continue;
        if (dialog->windowHandle()->isExposed() && dialog->windowHandle()->frameMargins().top() > 0)
            return dialog;
    }
    return nullptr;
}

// Runs ACTION, which opens the dialog NAME (and may wait in it), hands the dialog to LOOK once
// the window manager has placed it (where it stays put, as the X server holds it), and closes
// it.
void onDialog(const QString &name, const std::function<void()> &action,
              const std::function<void(QDialog *dialog, const QRect &placed)> &look)
{
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    bool seen = false;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog *dialog = newDialog(before);
        if (!dialog)
            return;
        poll.stop();
        // Where the window manager placed it, as the X server holds it (under load the
        // toolkit's own word on a new window's size may lag behind), once it stays put.
        QRect last, now;
        QElapsedTimer placed;
        placed.start();
        for (int same = 0; same < 3 && placed.elapsed() < 5000; last = now) {
            QTest::qWait(100);
            now = RealDisplay::serverGeometry(dialog);
            same = now == last && !now.isEmpty() ? same + 1 : 0;
        }
        look(dialog, now);
        seen = true;
        dialog->reject();
    });
    poll.start(50);
    action();
    while (!seen && waited.elapsed() < 20000)
        QTest::qWait(50);
    if (!seen) {
        say(QString("%1 not seen").arg(name));
        allSeen = false;
    }
}

// Reports where the dialog NAME, which ACTION opens, opened against the centre of OVER.
void centring(const QString &name, QWidget *over, const std::function<void()> &action)
{
    onDialog(name, action, [&](QDialog *, const QRect &placed) {
        const QPoint off = placed.center() - RealDisplay::serverGeometry(over).center();
        say(QString("centre %1 %2 %3").arg(name).arg(off.x()).arg(off.y()));
    });
}

// The columns of DIALOG's title bar, between its icon and its buttons, that hold the title's
// text as the window manager draws it (white on the active window's bar): the first and the
// last, -1 for none.
std::pair<int, int> titleInk(QDialog *dialog, const QRect &placed)
{
    const int top = dialog->windowHandle()->frameMargins().top();
    const QImage bar = dialog->screen()
                           ->grabWindow(0, placed.x(), placed.y() - top, placed.width(), top)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    constexpr int icon = 30, buttons = 70;
    int first = -1, last = -1;
    for (int x = icon; x < bar.width() - buttons; ++x)
        for (int y = 0; y < bar.height(); ++y)
            if (qGray(bar.pixel(x, y)) > 240) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Whether the title of the dialog NAME, which ACTION opens, shows whole: its text is as wide as
// when the dialog is twice as wide (a title the window manager shortens is narrower).
void titleWhole(const QString &name, const std::function<void()> &action)
{
    onDialog(name, action, [&](QDialog *dialog, const QRect &placed) {
        const auto [first, last] = titleInk(dialog, placed);
        dialog->resize(placed.width() * 2, dialog->height());
        QRect wide = placed;
        for (int i = 0; i < 50 && wide.width() < placed.width() * 2; ++i) {
            QTest::qWait(100);
            wide = RealDisplay::serverGeometry(dialog);
        }
        QTest::qWait(300);
        const auto [wideFirst, wideLast] = titleInk(dialog, wide);
        say(QString("title %1 %2 of %3").arg(name).arg(last - first).arg(wideLast - wideFirst));
        say(QString("title whole %1 %2").arg(name).arg(first >= 0 && last - first >= wideLast - wideFirst - 2 ? 1 : 0));
    });
}

// The pixels of the header's labels on screen that lie on the banner's artwork, and whether a
// text label overlaps the logo.
void measureHeader(const QString &page, Wizard *wizard)
{
    // The header is the parent of the label that shows the page's title.
    QWidget *header = nullptr;
    for (QLabel *label : wizard->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == wizard->currentPage()->title())
            header = label->parentWidget();
    if (!header) {
        say("banner under text " + page + " no header");
        return;
    }
    QLabel *logo = nullptr;
    QList<QLabel *> texts;
    for (QLabel *label : header->findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            logo = label;
        else if (!label->text().isEmpty())
            texts << label;
    }
    const QImage shown = ScreenPixels::onScreen(header);
    const QImage banner = QPixmap(":/banner.png").toImage().convertToFormat(QImage::Format_RGB32);
    int underText = 0;
    bool overLogo = false;
    for (QLabel *label : texts) {
        const QRect area(label->mapTo(header, QPoint(0, 0)), label->size());
        overLogo = overLogo || (logo && area.intersects(QRect(logo->mapTo(header, QPoint(0, 0)), logo->size())));
        for (int y = area.top(); y <= area.bottom() && y < banner.height() && y < shown.height(); ++y)
            for (int x = area.left(); x <= area.right() && x < banner.width() && x < shown.width(); ++x) {
                // A pixel of the text: dark where the banner is light.
                if (qGray(shown.pixel(x, y)) >= 110 || qGray(banner.pixel(x, y)) < 160)
                    continue;
                // The banner's plain background is one colour down each column.
                const QColor plain(banner.pixel(x, 1)), here(banner.pixel(x, y));
                if (qAbs(plain.red() - here.red()) + qAbs(plain.green() - here.green())
                        + qAbs(plain.blue() - here.blue()) > 24)
                    ++underText;
            }
    }
    say(QString("banner under text %1 %2").arg(page).arg(underText));
    say(QString("text over logo %1 %2").arg(page).arg(overLogo ? 1 : 0));
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString language = app.arguments().value(1, "en");
    TestAppDir dir;
    for (const char *fixture : {"bob.sec.asc", "carol.pub.asc"})
        dir.importFixture(fixture);
    // Alice's key comes from a keyserver, for a signature of hers.
    HkpTestServer keyServer;
    keyServer.addKey(TestAppDir::fixture("alice.pub.asc"));
    for (const QString &name : QDir(QStringLiteral(SEALPAD_BUILD_APPDIR) + "/ts").entryList({"*.qm"}))
        QFile::copy(QStringLiteral(SEALPAD_BUILD_APPDIR) + "/ts/" + name, dir.file("ts/" + name));
    QFile::remove(dir.file("css/default.css"));
    QFile::copy(QStringLiteral(SEALPAD_SOURCE_DIR) + "/css/default.css", dir.file("css/default.css"));
    {
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Settings::lang.write(settings, language);
        Settings::keyServerList.write(settings, QStringList{keyServer.url()});
        Settings::defaultKeyServer.write(settings, keyServer.url());
    }
    Startup::registerResources();
    Startup::prepareEnvironment(app);
    QTranslator appTranslator, qtTranslator;
    Startup::installTranslations(appTranslator, qtTranslator);

    MainWindow window;  // first start: the first window size, no stored layout
    say(QString("frame %1").arg(RealDisplay::awaitFrame(&window)));
    QTest::qWait(300);

    // The "Encrypt for:" dock and its table.
    auto *dock = window.findChild<QDockWidget *>("EncryptDock");
    auto *table = dock->findChild<QTableView *>();
    say(QString("window %1").arg(RealDisplay::serverGeometry(&window).width()));
    say(QString("dock %1").arg(dock->width()));
    const int emailEnd = table->columnViewportPosition(KeyList::EmailColumn) + table->columnWidth(KeyList::EmailColumn);
    say(QString("dock columns whole %1")
            .arg(table->horizontalScrollBar()->value() == 0 && emailEnd <= table->viewport()->width() ? 1 : 0));

    // Every tool bar shows all its actions.
    for (QToolBar *bar : window.findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        auto *extension = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
        say(QString("overflow %1 %2").arg(bar->objectName()).arg(extension && extension->isVisible() ? 1 : 0));
    }

    // The verification bar of a partially signed letter: two lines at this width.
    const QByteArray signedText = dir.gpg({"--local-user", Fixtures::bobId, "--clearsign"}, "Pay Carol 10 EUR\n");
    window.editor()->fillTextEditWithText(QString::fromUtf8("Dear Carol,\n\n" + signedText + "\nRegards\n"));
    window.findChild<QAction *>("verifyAct")->trigger();
    VerifyNotification *bar = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!bar && waited.elapsed() < 20000) {
        QTest::qWait(50);
        for (VerifyNotification *shown : window.editor()->curPage()->findChildren<VerifyNotification *>())
            if (shown->isVisible())
                bar = shown;
    }
    if (bar) {
        QTest::qWait(300);
        auto *label = bar->findChild<QLabel *>("verifyLabel");
        auto *panel = bar->findChild<QWidget *>("verifyPanel");
        auto *button = bar->findChild<QPushButton *>("detailsButton");
        const QRect labelArea(label->mapTo(bar, QPoint(0, 0)), label->size());
        const QRect panelArea(panel->mapTo(bar, QPoint(0, 0)), panel->size());
        const QRect buttonArea(button->mapTo(bar, QPoint(0, 0)), button->size());
        const int needed = label->heightForWidth(label->width());
        say(QString("bar lines %1").arg(needed / label->fontMetrics().lineSpacing()));
        say(QString("bar text fits %1")
                .arg(needed <= label->height() && bar->rect().contains(panelArea) && panelArea.contains(labelArea) ? 1 : 0));
        say(QString("bar button fits %1")
                .arg(bar->rect().contains(buttonArea) && button->height() >= button->sizeHint().height() ? 1 : 0));
    } else {
        say("bar not seen");
        allSeen = false;
    }

    // Dialogs, each centred over the window the user works in.
    KeyMgmt *keys = window.keyManager();
    window.editor()->fillTextEditWithText(QString::fromLatin1(TestAppDir::fixture("carol.pub.asc")));
    centring("Key import details", &window, [&] { window.findChild<QAction *>("importKeyFromEditAct")->trigger(); });
    window.editor()->fillTextEditWithText("No key in here.\n");
    centring("No keys found to import", &window,
             [&] { window.findChild<QAction *>("importKeyFromEditAct")->trigger(); });
    centring("Import Keys from Keyserver", &window, [&] { keys->importFromKeyServerAction()->trigger(); });
    centring("Open Key", &window, [&] { keys->importFromFileAction()->trigger(); });
    centring("About", &window, [&] { window.findChild<QAction *>("aboutAct")->trigger(); });
    centring("Settings", &window, [&] { window.findChild<QAction *>("openSettingsAct")->trigger(); });
    // The report of a key fetched for the verification bar, which no dialog shows.
    window.editor()->fillTextEditWithText(QString::fromUtf8(TestAppDir::fixture("alice-signed.txt")));
    window.findChild<QAction *>("verifyAct")->trigger();
    QTest::qWait(300);
    VerifyNotification *aliceBar = nullptr;
    for (VerifyNotification *shown : window.editor()->curPage()->findChildren<VerifyNotification *>())
        if (shown->isVisible())
            aliceBar = shown;
    if (aliceBar)
        centring("Key import details of a fetched key", &window, [aliceBar] { aliceBar->importFromKeyserver(); });
    else
        allSeen = false;
    // The question for the passphrase of a message encrypted with one, and for a key's.
    window.editor()->fillTextEditWithText(QString::fromLatin1(dir.gpg(
        {"--pinentry-mode", "loopback", "--passphrase", "pass", "--armor", "--symmetric"}, "secret\n")));
    titleWhole("message passphrase", [&] { window.findChild<QAction *>("decryptAct")->trigger(); });
    window.findChild<QAction *>("openKeyManagementAct")->trigger();
    RealDisplay::awaitFrame(keys);
    QTest::qWait(300);
    // The key manager's tool bar at its first size shows all its actions too.
    for (QToolBar *bar : keys->findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        auto *extension = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
        say(QString("overflow keys-%1 %2").arg(bar->objectName()).arg(extension && extension->isVisible() ? 1 : 0));
    }
    centring("Key import details over the key manager", keys, [&] { keys->importKeys(TestAppDir::fixture("carol.pub.asc")); });
    keys->hide();

    // The wizard's pages: title and subtitle on the banner's plain part, beside the logo.
    const QList<std::pair<Wizard::WizardPages, const char *>> pages{
        {Wizard::Page_Intro, "intro"},          {Wizard::Page_Choose, "choose"},
        {Wizard::Page_ImportFromSealpad, "sealpad"}, {Wizard::Page_ImportFromGnupg, "gnupg"},
        {Wizard::Page_GenKey, "genkey"},        {Wizard::Page_Conclusion, "conclusion"}};
    for (const auto &[id, name] : pages) {
        {
            QSettings settings;
            Settings::wizardNextPage.write(settings, int(id));
        }
        Wizard wizard(window.context(), keys, &window);
        wizard.restart();
        RealDisplay::awaitFrame(&wizard);
        QTest::qWait(300);
        measureHeader(name, &wizard);
        wizard.hide();
    }
    return allSeen ? 0 : 1;
}
