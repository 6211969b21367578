// How the main window applies the settings: its geometry at start, what it re-applies after the
// settings dialog (OK or Cancel), the Steganography menu's place, the restart after a new
// language with unsaved text answered both ways, and when the wizard opens.
#include <QtTest>

#include <QGuiApplication>
#include <QScreen>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

#include "../wizard/WizardTestUtil.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "keys/KeyMgmt.h"
#include "TestAppDir.h"
#include "WindowAccess.h"
#include "wizard/Wizard.h"

namespace {

// Opens the settings dialog from its action; CHANGE edits it, then OK (or Cancel) is pressed.
void runSettings(MainWindow &w, const std::function<void(QWidget *)> &change, bool ok = true)
{
    // The answer is queued before the action is triggered, because trigger() returns only after
    // the dialog has closed. Meanwhile the answerer's timer runs inside the dialog's own event
    // loop.
    DialogAnswerer answers;
    answers.then([&](QWidget *dialog) {
        change(dialog);
        dialog->findChild<QDialogButtonBox *>()
            ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
    action(w, "openSettingsAct")->trigger();
    // No answer left over proves that the dialog did open, and no unexpected one that OK or Cancel
    // led to no further question. A failing QCOMPARE leaves only this helper; the calling test
    // runs on, already marked as failed.
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.unexpected(), 0);
}

// Finds the two pop-up buttons by their visible text among all tool buttons below the window. The
// caller has to check the count, as a changed label gives a shorter list and no error.
QList<QToolButton *> popupButtons(MainWindow &w)
{
    QList<QToolButton *> buttons;
    for (QToolButton *button : w.findChildren<QToolButton *>())
        if (button->text() == "Import key" || button->text() == "File")
            buttons << button;
    return buttons;
}

}  // namespace

// Each test makes its TestAppDir first, then writes the settings, and only then builds the
// MainWindow, which reads them while it is constructed. Where the wizard is not the subject it is
// turned off beforehand, since on a first start it would open as an application-modal window over
// the one under test.
class TestWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    // The stored geometry (640 x 380 at 30, 40) differs from the default (800 x 450 at 100, 100)
    // in both size and place, so each row shows which of the two the window took.
    void geometryAtStart_data()
    {
        QTest::addColumn<bool>("windowSave");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pos");
        // With windowSave off a stored geometry is present but must be ignored.
        QTest::newRow("not saved, stored") << false << true << QSize(800, 450) << QPoint(100, 100);
        QTest::newRow("saved, stored") << true << true << QSize(640, 380) << QPoint(30, 40);
        QTest::newRow("saved, none stored") << true << false << QSize(800, 450) << QPoint(100, 100);
    }

    void geometryAtStart()
    {
        QFETCH(bool, windowSave);
        QFETCH(bool, stored);
        QFETCH(QSize, size);
        QFETCH(QPoint, pos);
        TestAppDir dir;
        noWizard();
        // QSettings objects on the same file share their values within one process, so what is
        // written here is seen by the window without a sync().
        QSettings settings;
        Settings::windowSave.write(settings, windowSave);
        if (stored) {
            Settings::windowSize.write(settings, QSize(640, 380));
            Settings::windowPos.write(settings, QPoint(30, 40));
        }
        MainWindow w;
        QCOMPARE(w.size(), size);
        QCOMPARE(w.pos(), pos);
    }

    // The window that replaces one restarted for a new language takes its place and size,
    // also with windowSave off; the next start after that is a first start again.
    void geometryKeptOverLanguageRestart()
    {
        TestAppDir dir;
        noWizard();
        QSettings settings;
        // With windowSave off, only windowKeepOnRestart can bring the stored geometry back, so the
        // sizes below show the effect of that one flag.
        Settings::windowSave.write(settings, false);
        Settings::windowSize.write(settings, QSize(640, 380));
        Settings::windowPos.write(settings, QPoint(30, 40));
        Settings::windowKeepOnRestart.write(settings, true);
        {
            // The block ends the first window before the next one is built, as in a real restart.
            MainWindow w;
            QCOMPARE(w.size(), QSize(640, 380));
            QCOMPARE(w.pos(), QPoint(30, 40));
        }
        // The flag serves for one start: the first window has removed it, and so the second, with
        // windowSave still off, falls back to 800 x 450.
        QVERIFY(!Settings::windowKeepOnRestart.present(settings));
        MainWindow next;
        QCOMPARE(next.size(), QSize(800, 450));
    }

    void geometryFromAnotherCopy_data()
    {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<bool>("centred");  // on the primary screen; else at POS
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");    // an invalid size: the screen's available size
        QTest::newRow("huge, huge icons")
            << QByteArray("size=@Size(2000000000 2000000000)\npos=@Point(30 40)\n"
                          "[toolbar]\niconsize=@Size(100000 100000)")
            << false << QPoint(30, 40) << QSize();
        QTest::newRow("off every screen") << QByteArray("size=@Size(640 380)\npos=@Point(100000 100000)")
                                          << true << QPoint() << QSize(640, 380);
        QTest::newRow("far off, left above")
            << QByteArray("size=@Size(640 380)\npos=@Point(-2000000000 -2000000000)") << true << QPoint()
            << QSize(640, 380);
        // Size and place are both replaced: a window cut to the available size and then centred
        // has (width - width) / 2 = 0 as its offset, so it lands on the top left corner of the
        // available area.
        QTest::newRow("huge and far off")
            << QByteArray("size=@Size(2000000000 2000000000)\npos=@Point(2000000000 2000000000)") << true
            << QPoint() << QSize();
        QTest::newRow("on the screen") << QByteArray("size=@Size(640 380)\npos=@Point(30 40)") << false
                                       << QPoint(30, 40) << QSize(640, 380);
    }

    // A configuration taken over from another copy may hold any geometry: the window opens no
    // bigger than the screen and on it, and the key manager likewise; huge icon sizes are cut
    // (at 128 pixels the toolbar alone is wider than a small window).
    void geometryFromAnotherCopy()
    {
        QFETCH(QByteArray, window);
        QFETCH(bool, centred);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        TestAppDir dir;
        // The row's text comes last and continues the [window] section, which is why a row can
        // also open a further section such as [toolbar]. The key manager gets a huge size and a
        // place off the screen in each row.
        TestAppDir::writeFile(dir.file("conf/sealpad.ini"),
                              "[wizard]\nshowWizard=false\n[keymgmt]\nsize=@Size(2000000000 2000000000)\n"
                              "pos=@Point(100000 -100000)\n[window]\nwindowSave=true\n" + window + "\n");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // QSize() is -1 x -1 and so invalid; it stands for the available size, which depends on
        // the machine that runs the test.
        if (!size.isValid())
            size = screen.size();
        // The halves are integer divisions, and the window has to round the same way. On an
        // available area of 1920 x 1080 at (0, 0), a window of 640 x 380 is expected at (640,
        // 350).
        if (centred)
            pos = screen.topLeft() + QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
        MainWindow w;
        QCOMPARE(w.size(), size);
        QCOMPARE(w.pos(), pos);
        // The stored 100000 is cut to 128. Without a stored value the main window starts with 24
        // and the key manager, checked below, with 32.
        const QSize iconSize = window.contains("iconsize") ? QSize(128, 128) : QSize(24, 24);
        QCOMPARE(w.iconSize(), iconSize);
        // The key manager is a child of the main window and exists from the start, so its geometry
        // can be checked before anybody opens it.
        auto *keyMgmt = w.findChild<KeyMgmt *>();
        QVERIFY(keyMgmt);
        QVERIFY(keyMgmt->width() <= screen.width() && keyMgmt->height() <= screen.height());
        QVERIFY(screen.contains(keyMgmt->pos()));
        QCOMPARE(keyMgmt->iconSize(), window.contains("iconsize") ? iconSize : QSize(32, 32));
        w.show();
        // The wait gives up after five seconds by default, so a geometry with which the platform
        // cannot bring the window up fails here too.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        keyMgmt->show();
        QVERIFY(QTest::qWaitForWindowExposed(keyMgmt));
    }

    // A fresh installation without "toolbar/iconsize": Cancel turns 24 x 24 into 32 x 32.
    void iconSizeAfterCancel()
    {
        TestAppDir dir;
        noWizard();
        MainWindow w;
        QCOMPARE(w.iconSize(), QSize(24, 24));
        // Nothing is edited and Cancel is pressed, yet the window applies the settings again
        // afterwards.
        runSettings(w, [](QWidget *) {}, false);
        QCOMPARE(w.iconSize(), QSize(32, 32));
        // The key is still absent, so 32 x 32 cannot come from a stored choice: it is the value
        // used for a missing key when the settings are applied again, while the start uses 24 x
        // 24.
        QVERIFY(!QSettings().contains("toolbar/iconsize"));
    }

    // Three rows cover each size and each style once, not all nine pairs.
    void iconSizeAndStyleApplied_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QSize>("iconSize");
        QTest::addColumn<int>("buttonStyle");
        QTest::newRow("small, just text") << "small" << "just text" << QSize(12, 12) << int(Qt::ToolButtonTextOnly);
        QTest::newRow("large, just icons") << "large" << "just icons" << QSize(32, 32) << int(Qt::ToolButtonIconOnly);
        QTest::newRow("medium, both") << "medium" << "text and icons" << QSize(24, 24) << int(Qt::ToolButtonTextUnderIcon);
    }

    // Icon size and style reach the window and both pop-up buttons at once.
    void iconSizeAndStyleApplied()
    {
        QFETCH(QString, size);
        QFETCH(QString, style);
        QFETCH(QSize, iconSize);
        QFETCH(int, buttonStyle);
        TestAppDir dir;
        noWizard();
        MainWindow w;
        runSettings(w, [&](QWidget *dialog) {
            // The radio buttons are found by their labels, so a label reworded in the dialog has
            // to be reworded in the rows as well.
            widgetWithText<QRadioButton>(dialog, size)->setChecked(true);
            widgetWithText<QRadioButton>(dialog, style)->setChecked(true);
        });
        QCOMPARE(w.iconSize(), iconSize);
        QCOMPARE(int(w.toolButtonStyle()), buttonStyle);
        const QList<QToolButton *> buttons = popupButtons(w);
        // Checked before the loop, which would pass without a single comparison on an empty list.
        QCOMPARE(buttons.size(), 2);
        for (QToolButton *button : buttons)
            QCOMPARE(int(button->toolButtonStyle()), buttonStyle);
    }

    void steganographyMenu()
    {
        TestAppDir dir;
        noWizard();
        MainWindow w;
        // The lists are compared in order, so they check the place of the Steganography menu,
        // between Keys and View, as well as its presence.
        const QStringList without{"&File", "&Edit", "&Crypt", "&Keys", "&View", "&Help"};
        QCOMPARE(menuTitles(w), without);
        // Returns the edit for runSettings(). The inner lambda copies the flag, because it runs
        // only after this outer call has returned.
        const auto setStegano = [](bool on) {
            return [on](QWidget *dialog) {
                widgetWithText<QCheckBox>(dialog, "Show Steganographic Options.")->setChecked(on);
            };
        };
        runSettings(w, setStegano(true));
        const QStringList with{"&File", "&Edit", "&Crypt", "&Keys", "&Steganography", "&View", "&Help"};
        QCOMPARE(menuTitles(w), with);
        runSettings(w, setStegano(true));  // already there: stays, once
        QCOMPARE(menuTitles(w), with);
        runSettings(w, setStegano(false));
        QCOMPARE(menuTitles(w), without);
    }

    // "mime/parseMime" on creates the attachments dock at once, hidden until a message brings
    // attachments, and only once; off closes it. A stored "off" means no dock at start.
    void attachmentDockFollowsTheSetting()
    {
        TestAppDir dir;
        noWizard();
        {
            QSettings settings;
            Settings::parseMime.write(settings, false);
        }
        MainWindow w;
        // Looks the dock up anew at each call, since the settings can create it and delete it; a
        // kept pointer could outlive the dock.
        const auto dock = [&w] { return w.findChild<QDockWidget *>("AttachmentDock"); };
        const auto setParseMime = [](bool on) {
            return [on](QWidget *dialog) {
                widgetWithText<QCheckBox>(dialog, "Try to split attachments from PGP/MIME encrypted messages.")
                    ->setChecked(on);
            };
        };
        QVERIFY(!dock());
        runSettings(w, setParseMime(true));
        QDockWidget *created = dock();
        QVERIFY(created);
        QVERIFY(!created->isVisible());
        runSettings(w, setParseMime(true));
        // The same pointer shows that the dock was not replaced. The count is needed as well,
        // because findChild() returns one match even if a second dock had been added.
        QCOMPARE(dock(), created);
        QCOMPARE(w.findChildren<QDockWidget *>("AttachmentDock").size(), 1);
        runSettings(w, setParseMime(false));
        // The dock may be deleted only once the event loop runs, which QTRY_VERIFY lets happen
        // while it repeats the check. From here on the pointer kept above must not be used.
        QTRY_VERIFY(!dock());
    }

    // The restart after a new language, with one unsaved tab: Discard restarts (layout and
    // geometry stored first), Cancel keeps the program and the text, with the new language
    // stored and the other settings applied.
    void languageChangeWithUnsavedTab_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("code");
        // The code is what the event loop is expected to end with: 1000 for a restart, 0 when the
        // program stays open.
        QTest::newRow("discard") << int(QMessageBox::Discard) << 1000;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 0;
    }

    void languageChangeWithUnsavedTab()
    {
        QFETCH(int, answer);
        QFETCH(int, code);
        TestAppDir dir;
        // The content is no real translation; the file is there so that the language box offers
        // "Deutsch (de)".
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        noWizard();
        MainWindow w;
        w.editor()->newTab();
        // Typed as key events, so that the tab counts as changed and the restart has to ask about
        // it.
        QTest::keyClicks(w.editor()->curTextPage(), "unsaved");

        DialogAnswerer answers;
        // Two answers are queued: the first edits the settings dialog and presses OK, the second
        // answers the question about the unsaved tab that follows.
        answers
            .then([](QWidget *dialog) {
                // The language box is the one that cannot be edited. The first box found is only
                // the starting value, replaced by the last box in the loop that is not editable.
                auto *box = dialog->findChildren<QComboBox *>().first();
                for (QComboBox *candidate : dialog->findChildren<QComboBox *>())
                    if (!candidate->isEditable())
                        box = candidate;
                box->setCurrentIndex(box->findText("Deutsch (de)"));
                // These two changes have nothing to do with the language. They are checked for
                // both answers below, so a cancelled restart must not hold back the other
                // settings.
                widgetWithText<QCheckBox>(dialog, "Show Steganographic Options.")->setChecked(true);
                widgetWithText<QRadioButton>(dialog, "small")->setChecked(true);
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            })
            .press(QMessageBox::StandardButton(answer));
        QCOMPARE(exitCodeOf([&] { action(w, "openSettingsAct")->trigger(); }), code);
        QCOMPARE(answers.unexpected(), 0);
        // Exactly two dialogs, the settings and then the question; a third or a missing one fails
        // here.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QString("Unsaved document"));

        QSettings settings;
        QCOMPARE(Settings::lang.read(settings), QString("de"));
        // One comparison serves both rows: the key must exist after Discard and must be missing
        // after Cancel.
        QCOMPARE(settings.contains("window/windowState"), code == 1000);  // saveSettings() ran
        QCOMPARE(w.iconSize(), QSize(12, 12));
        QVERIFY(menuTitles(w).contains("&Steganography"));
        // Only after Cancel does the text have to survive; it is then still the one unsaved
        // document.
        if (code == 0)
            QCOMPARE(w.editor()->unsavedDocuments().size(), 1);
    }

    void unchangedLanguageDoesNotRestart()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        noWizard();
        // The stored language is the one the dialog opens with, so OK writes back the same value
        // and no restart may follow.
        QSettings().setValue("int/lang", "de");
        MainWindow w;
        DialogAnswerer answers;
        answers.pressBox(QDialogButtonBox::Ok);
        QCOMPARE(exitCodeOf([&] { action(w, "openSettingsAct")->trigger(); }), 0);
        // The settings dialog alone was seen, so no question about a restart came after it.
        QCOMPARE(answers.seen().size(), 1);
    }

    // An invalid QVariant means that the key is not written at all, which differs from a stored
    // false: with no key the wizard opens, with false it does not.
    void wizardAtStart_data()
    {
        QTest::addColumn<QVariant>("showWizard");
        QTest::addColumn<QVariant>("nextPage");
        QTest::addColumn<int>("page");  // -1: no wizard
        QTest::newRow("first start") << QVariant() << QVariant() << 0;
        QTest::newRow("turned off") << QVariant(false) << QVariant() << -1;
        QTest::newRow("still on") << QVariant(true) << QVariant() << 0;
        // A stored next page wins over the turned-off wizard, so that a wizard which restarted the
        // program can go on at page 5.
        QTest::newRow("off, restarted from the wizard") << QVariant(false) << QVariant(5) << 5;
    }

    void wizardAtStart()
    {
        QFETCH(QVariant, showWizard);
        QFETCH(QVariant, nextPage);
        QFETCH(int, page);
        TestAppDir dir;
        QSettings settings;
        if (showWizard.isValid())
            settings.setValue("wizard/showWizard", showWizard);
        if (nextPage.isValid())
            settings.setValue("wizard/nextPage", nextPage);
        MainWindow w;
        auto *wizard = w.findChild<Wizard *>();
        QCOMPARE(wizard != nullptr, page >= 0);
        if (wizard) {
            // The wizard is already visible when the constructor has returned, so it is opened
            // without an event loop of its own that would block the start.
            QVERIFY(wizard->isVisible());
            QCOMPARE(wizard->windowModality(), Qt::ApplicationModal);
            QCOMPARE(wizard->currentId(), page);
            wizard->reject();
        }
        // The stored page counts for one start. This matters in the last row, the only one that
        // writes the key; otherwise the wizard would come back at each start.
        QVERIFY(!settings.contains("wizard/nextPage"));
    }

    // "Open Wizard" from the menu; Finish with the boxes as they are opens the help in a tab.
    void wizardFromTheMenu()
    {
        TestAppDir dir;
        noWizard();
        MainWindow w;
        QVERIFY(!w.findChild<Wizard *>());
        action(w, "startWizardAct")->trigger();
        auto *wizard = w.findChild<Wizard *>();
        QVERIFY(wizard && wizard->isVisible());
        // Counted before Finish, so that the help tab shows as exactly one more.
        const int tabs = w.editor()->tabCount();
        // With the choices left as they are, two steps lead from the first page to the conclusion.
        wizard->next();
        wizard->next();
        QCOMPARE(wizard->currentId(), int(Wizard::Page_Conclusion));
        wizard->button(QWizard::FinishButton)->click();
        QCOMPARE(w.editor()->tabCount(), tabs + 1);
        QVERIFY(w.editor()->curHelpPage());
        QCOMPARE(QSettings().value("wizard/showWizard").toBool(), false);
        // The wizard is deleted from the event loop, not within the click, so the check is
        // repeated until it has gone.
        QTRY_VERIFY(!w.findChild<Wizard *>());  // gone once finished
    }
};

// Creates the QApplication that the widgets need and runs the test slots. The moc file is included
// after it because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
