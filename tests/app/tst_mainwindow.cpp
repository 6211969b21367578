// The main window: its actions, menus, toolbars and docks, the close path, and the message
// commands on real pages with the real engine.
#include <QtTest>
#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/ProjectLinks.h"
#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "GpgCommandLine.h"
#include "keys/KeyMgmt.h"
#include "KeyTableAccess.h"
#include "PacketData.h"
#include "ScreenPixels.h"
#include "TestAppDir.h"
#include "UrlCatcher.h"
#include "verify/VerifyNotification.h"
#include "OtherKeyring.h"
#include "WindowAccess.h"
#include "wizard/Wizard.h"
#include "../verify/VerifyTestUtil.h"

namespace {

// An application directory with alice (protected) and bob (unprotected) as key pairs, and carol
// as a public key.
struct Fixture {
    // The member dir is complete before this body runs, so the keys and the settings are written
    // once the test's directory exists. Tests declare the Fixture before the MainWindow: the
    // window then starts with keys and settings in place, and goes first at the end of the test,
    // while the directory is still there.
    Fixture()
    {
        for (const char *name : {"alice.sec.asc", "bob.sec.asc", "carol.pub.asc"})
            dir.importFixture(name);
        QSettings settings;
        // With this set to false, a test that needs the wizard opens it itself through
        // startWizardAct, as helpAskedByTheWizard does.
        Settings::showWizard.write(settings, false);
        // Messages go to the checked keys alone; tst_signedmail tests the own key added.
        Settings::encryptToSelf.write(settings, false);
    }
    TestAppDir dir;
};

// The object names of the 24 actions that need an open tab. tabActionsFollowTabs sorts a copy
// before it compares, so the order here is free, but the set must be exact: a new action that is
// disabled without a tab has to be added, or that test fails.
const QStringList kTabActions{"printAct", "saveAct", "saveAsAct", "quoteAct", "cutAct", "copyAct",
                              "pasteAct", "closeTabAct", "selectallAct", "verifyAct", "signAct",
                              "encryptAct", "decryptAct", "redoAct", "undoAct", "zoomOutAct",
                              "zoomInAct", "cleanDoubleLinebreaksAct", "appendSelectedKeysAct",
                              "importKeyFromEditAct", "cutPgpHeaderAct", "addPgpHeaderAct",
                              "signEncryptAct", "encryptWithPassphraseAct"};

}  // namespace

// The tests drive the window through its actions, found by object name, and read the page, the
// dialogs and the bars after trigger() returns. A dialog opened by a command holds trigger() until
// it is closed, so the DialogAnswerer with its answers has to be set up before the trigger. What a
// test needs in keys and settings is written before its window is built.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the resources are registered before any
    // window is built. The version is set here because aboutAndOnlinePages looks for
    // SEALPAD_VERSION in the about box.
    void initTestCase()
    {
        Startup::registerResources();
        QCoreApplication::setApplicationVersion(SEALPAD_VERSION);
    }

    // The shortcuts column holds either the name of a QKeySequence::StandardKey, such as "SaveAs",
    // or the key sequences themselves joined by "; ", as in "Ctrl+N; Ctrl+T". An empty string
    // means no shortcut. The toolTip column is written without mnemonic marks.
    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("shortcuts");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("new") << "newTabAct" << "&New" << true << "Ctrl+N; Ctrl+T" << "Open a new file";
        QTest::newRow("save as") << "saveAsAct" << "Save &As..." << true << "SaveAs"
                                 << "Save the current File as...";
        QTest::newRow("close") << "closeTabAct" << "&Close" << false << "Close" << "Close file";
        QTest::newRow("encrypt") << "encryptAct" << "&Encrypt" << true << "Ctrl+E" << "Encrypt Message";
        QTest::newRow("decrypt") << "decryptAct" << "&Decrypt" << true << "Ctrl+D" << "Decrypt Message";
        QTest::newRow("sign") << "signAct" << "&Sign" << true << "Ctrl+Shift+I" << "Sign Message";
        QTest::newRow("sign and encrypt") << "signEncryptAct" << "Si&gn && Encrypt" << true << "Ctrl+Shift+E"
                                          << "Sign and encrypt the message in one step";
        QTest::newRow("passphrase") << "encryptWithPassphraseAct" << "Encrypt with &Passphrase..." << false << ""
                                    << "Encrypt the message with a passphrase instead of a key";
        QTest::newRow("verify") << "verifyAct" << "&Verify" << true << "Ctrl+Shift+V" << "Verify Message";
        QTest::newRow("spacing") << "cleanDoubleLinebreaksAct" << "Remove &spacing" << true << ""
                                 << "Remove double line breaks, e.g. in text pasted from a webmailer";
        QTest::newRow("zoom in") << "zoomInAct" << "Zoom In" << false << "ZoomIn" << "Zoom In";
        // An action without text has an empty tool tip too, as QAction makes the tip from the text
        // when none is set.
        QTest::newRow("next tab") << "switchTabUpAct" << "" << false << "NextChild" << "";
        // The action exists although the Fixture does not turn the steganography setting on;
        // steganographyMenu covers the menu that shows it.
        QTest::newRow("stegano") << "addPgpHeaderAct" << "Add PGP Header" << false << "" << "Add PGP Header";
        QTest::newRow("settings") << "openSettingsAct" << "S&ettings..." << false << ""
                                  << "Open settings dialog";
        QTest::newRow("mail") << "copyMailAddressToClipboardAct" << "Copy Email Address of Selected Key"
                              << false << "" << "Copy the selected key's email address to the clipboard";
        QTest::newRow("append") << "appendSelectedKeysAct" << "Append Selected Keys To Text" << false << ""
                                << "Append the selected keys to the text in the editor";
        QTest::newRow("encrypt folder") << "fileEncryptFolderAct" << "Encrypt F&older..." << false << ""
                                        << "Encrypt a whole folder into one file";
        QTest::newRow("details") << "showKeyDetailsAct" << "Show Details of Selected Key" << false << ""
                                 << "Show the details of the selected key";
    }

    void actions()
    {
        QFETCH(QString, name);
        Fixture f;
        MainWindow w;
        // The window's own actions are counted by the ending of their object names. Looking at
        // direct children alone keeps out actions that belong to widgets inside the window. The
        // number has to change with every action added or removed.
        QCOMPARE(w.findChildren<QAction *>(QRegularExpression("Act$"), Qt::FindDirectChildrenOnly).size(), 44);
        QAction *a = action(w, name.toLatin1().constData());
        QVERIFY(a);
        QTEST(a->text(), "text");
        QTEST(!a->icon().isNull(), "icon");
        // Standard keys are named by their QKeySequence::StandardKey; the platform binds them.
        QFETCH(QString, shortcuts);
        const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
        bool isStandard = false;
        // keyToValue() tells by isStandard whether the column names a standard key. "Close" is
        // one, so the platform's bindings are expected. "Ctrl+E" and the empty string are none, so
        // the action's sequences are compared as text, with an empty list giving an empty string.
        const int key = standard.keyToValue(shortcuts.toLatin1().constData(), &isStandard);
        if (isStandard)
            QCOMPARE(a->shortcuts(), QKeySequence::keyBindings(QKeySequence::StandardKey(key)));
        else
            QCOMPARE(QKeySequence::listToString(a->shortcuts()), shortcuts);
        // The mnemonic mark is taken out of the tip, since a tip made from the text may carry one.
        // toolTip() returns a copy, so the action itself is not changed.
        QTEST(a->toolTip().remove('&'), "toolTip");
    }

    // The expected lists fix the order and the grouping of the entries as well as their texts, so
    // a moved entry or separator fails here just as a missing one does.
    void menusAndToolbars()
    {
        Fixture f;
        MainWindow w;
        QCOMPARE(menuTitles(w), QStringList({"&File", "&Edit", "&Crypt", "&Keys", "&View", "&Help"}));
        QCOMPARE(menuEntries(menu(w, "&File")->actions()),
                 QStringList({"&New", "&Open...", "--", "&Save", "Save &As...", "--", "&Print...", "--",
                              "&Close", "&Quit"}));
        QCOMPARE(menuEntries(menu(w, "&Edit")->actions()),
                 QStringList({"&Undo", "&Redo", "--", "Zoom In", "Zoom Out", "--", "&Copy", "Cu&t",
                              "&Paste", "Select &All", "&Quote", "Remove &spacing", "--", "S&ettings..."}));
        QCOMPARE(menuEntries(menu(w, "&Crypt")->actions()),
                 QStringList({"&Encrypt", "Si&gn && Encrypt", "Encrypt with &Passphrase...", "&Decrypt", "--",
                              "&Sign", "&Verify", "--", "Encrypt &File...", "Decrypt F&ile...",
                              "Encrypt F&older...", "Sign Fi&le...", "Ve&rify File..."}));
        QCOMPARE(menuEntries(menu(w, "&Keys")->actions()), QStringList({"&Import Key From", "Manage &keys"}));
        // The submenu is reached through the first entry of the Keys menu. The comparison above
        // has to stay in front of it: it ends the test if another entry comes first, before menu()
        // could return null here.
        QMenu *import = menu(w, "&Keys")->actions().first()->menu();
        QCOMPARE(menuEntries(import->actions()), QStringList({"&File...", "&Editor", "&Clipboard", "&Keyserver..."}));
        QCOMPARE(menuEntries(menu(w, "&Help")->actions()),
                 QStringList({"Integrated Help", "Open &Wizard...", "--", "Online &Tutorials",
                              "Translate sealpad", "--", "&About"}));
        // PGP/MIME is split unless the user turned it off, so the attachments dock is there
        // (hidden until a page has attachments).
        QCOMPARE(menuEntries(menu(w, "&View")->actions()),
                 QStringList({"File", "Crypt", "Key", "Edit", "Special edit", "Encrypt for:",
                              "Attached files:"}));

        // The file encryption action with both modes is reached from no menu and no toolbar.
        QVERIFY(action(w, "fileEncryptionAct")->associatedObjects().isEmpty());
        // Switching tabs is in none of the menus compared above. A QAction's shortcut works only
        // while the action belongs to a widget, so the two actions must be added to the window
        // itself.
        QVERIFY(w.actions().contains(action(w, "switchTabUpAct")));
        QVERIFY(w.actions().contains(action(w, "switchTabDownAct")));

        // isHidden() tells whether the bar itself was hidden, whatever the state of the window
        // around it. In the default state that holds for the file toolbar alone, and the list
        // fixes the order of the bars too.
        QStringList bars;
        for (QToolBar *bar : w.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
            bars << bar->objectName() + (bar->isHidden() ? ":hidden" : "");
        QCOMPARE(bars, QStringList({"fileToolBar:hidden", "cryptToolBar", "keyToolBar", "editToolBar",
                                    "specialEditToolBar"}));
        auto *crypt = w.findChild<QToolBar *>("cryptToolBar");
        // Just the first five entries are compared; what follows them in the bar is left open
        // here.
        QCOMPARE(menuEntries(crypt->actions()).mid(0, 5),
                 QStringList({"&Encrypt", "Si&gn && Encrypt", "&Decrypt", "&Sign", "&Verify"}));
        // Collects the buttons that open a menu at a click, over all toolbars. Buttons made for
        // plain actions have no menu and drop out, which leaves the two named below. They may sit
        // in any bar and come in any order.
        QList<QToolButton *> buttons;
        for (QToolBar *bar : w.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
            for (QToolButton *b : bar->findChildren<QToolButton *>())
                if (b->popupMode() == QToolButton::InstantPopup && b->menu())
                    buttons << b;
        QCOMPARE(buttons.size(), 2);
        for (QToolButton *b : buttons) {
            QVERIFY(QStringList({"File", "Import key"}).contains(b->text()));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(!b->icon().isNull());
        }

        // The table of keys must be the dock's own widget, so that hiding or moving the dock takes
        // the table along.
        auto *dock = w.findChild<QDockWidget *>("EncryptDock");
        QVERIFY(dock && dock->widget() == w.keyList());
        QCOMPARE(w.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QCOMPARE(w.windowTitle(), QString("sealpad"));
        // The Fixture stores neither a window size nor an icon size, so these are the values of a
        // first start.
        QCOMPARE(w.size(), QSize(800, 450));
        QCOMPARE(w.iconSize(), QSize(24, 24));

        // The window writes the keyservers back at every start.
        QSettings settings;
        // The values are read by their literal keys, not through the Settings entries, so that a
        // renamed key is noticed: it would lose the lists users have already stored.
        QCOMPARE(settings.value("keyserver/keyServerList").toStringList(), Settings::defaultKeyServers);
        QCOMPARE(settings.value("keyserver/defaultKeyServer").toString(), Settings::defaultKeyServers.first());
    }

    // The setting is written before the window is built. With it the menu stands between Keys and
    // View; without it, as menusAndToolbars shows, the menu bar has no such entry.
    void steganographyMenu()
    {
        Fixture f;
        QSettings settings;
        Settings::steganography.write(settings, true);
        MainWindow w;
        QCOMPARE(menuTitles(w),
                 QStringList({"&File", "&Edit", "&Crypt", "&Keys", "&Steganography", "&View", "&Help"}));
        QCOMPARE(menuEntries(menu(w, "&Steganography")->actions()),
                 QStringList({"Remove PGP Header", "Add PGP Header"}));
    }

    // Follows the tab actions from one tab to none and back to one. The new window's page is
    // untouched, so closing it must ask nothing: no answerer is set up for a question.
    void tabActionsFollowTabs()
    {
        Fixture f;
        MainWindow w;
        QCOMPARE(w.editor()->tabCount(), 1);
        action(w, "closeTabAct")->trigger();
        QCOMPARE(w.editor()->tabCount(), 0);
        // Collects every disabled action, not just those of the list. The comparison therefore
        // fails both when a tab action stays enabled and when one of the other 20 of the 44
        // actions is disabled by mistake.
        QStringList disabled;
        for (QAction *a : w.findChildren<QAction *>(QRegularExpression("Act$"), Qt::FindDirectChildrenOnly))
            if (!a->isEnabled())
                disabled << a->objectName();
        disabled.sort();
        QStringList expected = kTabActions;
        expected.sort();
        QCOMPARE(disabled, expected);

        action(w, "newTabAct")->trigger();
        for (const QString &name : kTabActions)
            QVERIFY2(action(w, name.toLatin1().constData())->isEnabled(), qPrintable(name));
    }

    // The function is static, so no window is needed. Only the argument right after the program's
    // name counts: with {"sealpad", "-d", file} that is "-d", which is no file, and the result is
    // empty although the file exists. A path that does not exist gives an empty string as well,
    // and so does a call without arguments.
    void commandLineFile()
    {
        TestAppDir dir(false);
        const QString file = dir.file("note.txt");
        TestAppDir::writeFile(file, "hello\n");
        QCOMPARE(MainWindow::commandLineFile({"sealpad", file}), file);
        QCOMPARE(MainWindow::commandLineFile({"sealpad", file, "-d"}), file);
        QCOMPARE(MainWindow::commandLineFile({"sealpad", "-d", file}), QString());
        QCOMPARE(MainWindow::commandLineFile({"sealpad", dir.file("missing.txt")}), QString());
        QCOMPARE(MainWindow::commandLineFile({"sealpad"}), QString());
    }

    // One window goes through three stages: a passphrase is entered and remembered, closing is
    // asked for and cancelled, and the same message is decrypted again. The last stage must ask
    // anew, so the cache is emptied by the attempt to close, even though the window stays open.
    void closingAsksAndAlwaysForgetsThePassphrase()
    {
        Fixture f;
        QSettings settings;
        Settings::rememberPassword.write(settings, true);
        MainWindow w;
        const QByteArray message = TestAppDir::fixture("alice-encrypted.asc");
        {
            // Each stage has an answerer of its own in its own block, so that seen() counts the
            // dialogs of that stage alone.
            DialogAnswerer answers;
            answers.enterText(Fixtures::alicePassphrase);
            setPage(w, QString::fromLatin1(message));
            action(w, "decryptAct")->trigger();
            QCOMPARE(page(w), QString("Secret for Alice\n"));
            // Remembered: a second decryption asks nothing.
            setPage(w, QString::fromLatin1(message));
            action(w, "decryptAct")->trigger();
            // Still one dialog after two decryptions: the second one used the remembered
            // passphrase.
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.unexpected(), 0);
        }
        {
            // The page is unsaved: cancel the question, the window stays.
            DialogAnswerer answers;
            answers.press(QMessageBox::Cancel);
            // close() returns false when the window ignores the close event, which is what Cancel
            // has to bring about.
            QVERIFY(!w.close());
            QVERIFY(w.isVisible());
            QCOMPARE(answers.seen().size(), 1);
        }
        {
            DialogAnswerer answers;
            answers.enterText(Fixtures::alicePassphrase);
            setPage(w, QString::fromLatin1(message));
            action(w, "decryptAct")->trigger();
            QCOMPARE(answers.seen().size(), 1);  // asked again: the cache was emptied
            QCOMPARE(answers.seen().first().title, QString("Enter Password"));
        }
    }

    // The interface language decides how dates read, whatever the system's locale.
    void languageSetsTheDateLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::newRow("German") << "de" << "de_DE";
        QTest::newRow("English") << "en" << "en_US";
    }

    // The window sets the default locale of the whole process. The name is therefore read while
    // the window exists, and the former default is kept in "before", which QLocale's default
    // constructor fills with the locale in force at that moment.
    void languageSetsTheDateLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        Fixture f;
        QSettings settings;
        Settings::lang.write(settings, language);
        const QLocale before;
        QString shown;
        {
            MainWindow w;
            shown = QLocale().name();
        }
        // Restored before the comparison, not after it: QCOMPARE leaves the function when it
        // fails, and the tests that follow would then run with the locale of this row.
        QLocale::setDefault(before);
        QCOMPARE(shown, locale);
    }

    // The wizard asks for help pages by its signal; the main window shows them in a help tab.
    void helpAskedByTheWizard()
    {
        // The wizard must be a child of the window and still open when trigger() returns, or
        // findChild() would not find it. The signal is emitted here in place of a click on one of
        // its links, so the test covers the connection to the help tab and nothing of the wizard's
        // pages.
        Fixture f;
        MainWindow w;
        action(w, "startWizardAct")->trigger();
        auto *wizard = w.findChild<Wizard *>();
        QVERIFY(wizard);
        emit wizard->helpRequested("docu_concepts.html");
        QVERIFY(w.editor()->curHelpPage());
        QCOMPARE(w.editor()->tabWidget()->tabText(w.editor()->tabWidget()->currentIndex()), QString("help"));
        wizard->reject();
    }

    // The signal is emitted directly, without an export, so that the connection from the key
    // manager to the status bar is tested alone.
    void statusTextsFromTheKeyManager()
    {
        Fixture f;
        MainWindow w;
        emit w.keyManager()->statusBarChanged("key(s) exported");
        QCOMPARE(w.statusBar()->currentMessage(), QString("key(s) exported"));
    }

    void encryptForTwoKeysAndDecrypt()
    {
        Fixture f;
        MainWindow w;
        // A non-breaking space and a letter beyond Latin-1 go through as typed.
        const QString text = QString::fromUtf8("Meet at 10\u00a0am, \u20ac5 each\n");
        // QTextDocument::toPlainText() turns a non-breaking space into a plain one, and Latin-1
        // has no euro sign. Text taken from the page by either way would differ from the typed
        // text in the comparison of the UTF-8 bytes below.
        setPage(w, text);
        KeyTableAccess::check(w.keyList(), {Fixtures::aliceId, Fixtures::bobId});
        action(w, "encryptAct")->trigger();
        const QString encrypted = page(w);
        QVERIFY(encrypted.startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        QByteArray decrypted;
        // The message is decrypted outside the window first, with alice's passphrase. A fault in
        // the encryption thus shows here and is not mistaken for one in the window's own
        // decryption further down.
        decryptsWith(f.dir, encrypted.toLatin1(), Fixtures::alicePassphrase, &decrypted);
        QCOMPARE(decrypted, text.toUtf8());
        // Replacing the text by the encrypted message counts as a change of the page, which the
        // star before the tab's title shows.
        QVERIFY(w.editor()->tabWidget()->tabText(0).startsWith("* "));

        // Bob's key is unprotected; alice's asks for the passphrase.
        f.dir.gpg({"--yes", "--delete-secret-keys", Fixtures::bobFpr});
        // With bob's secret key deleted, alice's is the only one left that opens the message.
        // Otherwise the engine could take bob's and the passphrase dialog would not have to
        // appear.
        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase);
        action(w, "decryptAct")->trigger();
        QCOMPARE(page(w), text);
        QCOMPARE(answers.unexpected(), 0);
        w.editor()->curTextPage()->undo();
        QCOMPARE(page(w), encrypted);  // one undoable step
    }

    // "Encrypt with Passphrase..." asks for the passphrase twice (again while the two differ)
    // and encrypts the page with it for no key: gpg on a keyring of its own decrypts it with the
    // passphrase; the program decrypts it again, asking for the message's passphrase.
    void encryptPageWithPassphrase()
    {
        Fixture f;
        MainWindow w;
        const QString text = QString::fromUtf8("Der Schlüssel liegt unter der Matte.\n");
        setPage(w, text);
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId});  // not used: a passphrase alone
        const QString passphrase = "seven words make a good passphrase";
        QString errorShown;
        DialogAnswerer answers;
        // The function runs while the dialog is open. The first Ok comes with two different
        // entries and must leave the dialog open with an error. Only the second field is then
        // filled again, so the first has to keep its text for the second Ok to succeed. The error
        // text is copied out because the dialog is gone when trigger() returns.
        answers
            .then([&](QWidget *dialog) {
                DialogAnswerer::fillFields(dialog, {{"passphraseEdit", passphrase}, {"repeatEdit", "typo"}});
                DialogAnswerer::clickBox(dialog, QDialogButtonBox::Ok);
                if (auto *error = dialog->findChild<QLabel *>("errorLabel"))
                    errorShown = error->text();
                DialogAnswerer::fillFields(dialog, {{"repeatEdit", passphrase}});
                DialogAnswerer::clickBox(dialog, QDialogButtonBox::Ok);
            });
        action(w, "encryptWithPassphraseAct")->trigger();
        // A single title shows that the wrong repetition was answered within the same dialog, not
        // by opening a second one.
        QCOMPARE(answers.titles(), QStringList{"Encrypt with Passphrase"});
        QVERIFY(errorShown.contains("differ"));
        const QString encrypted = page(w);
        QVERIFY(encrypted.startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        QCOMPARE(w.statusBar()->currentMessage(), QString("Encrypted with a passphrase."));
        OtherKeyring other(f.dir, "o");
        QCOMPARE(other.gpg({"--decrypt"}, encrypted.toLatin1(), passphrase), text.toUtf8());
        // A message for a key carries a packet with the session key encrypted for that key. None
        // may be there, although bob is checked in the table: his key must not open the message.
        QVERIFY(!other.gpg({"--list-packets"}, encrypted.toLatin1()).contains(":pubkey enc packet:"));

        DialogAnswerer again;
        again.enterText(passphrase);
        action(w, "decryptAct")->trigger();
        QCOMPARE(page(w), text);
        // The title tells the two questions apart: a message's passphrase is asked for under
        // "Enter Passphrase", that of a private key under "Enter Password".
        QCOMPARE(again.titles(), QStringList{"Enter Passphrase"});

        // Cancelled, nothing changes.
        DialogAnswerer cancel;
        cancel.pressBox(QDialogButtonBox::Cancel);
        action(w, "encryptWithPassphraseAct")->trigger();
        QCOMPARE(page(w), text);
        QCOMPARE(cancel.titles(), QStringList{"Encrypt with Passphrase"});
    }

    // An empty page can be encrypted, and the result is a real message that decrypts to nothing.
    // An empty result must therefore not be taken for a failure: no dialog is expected up to that
    // point. The same command on the page that is now empty finds no message and reports an error.
    void emptyPages()
    {
        Fixture f;
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId});
        action(w, "encryptAct")->trigger();
        QVERIFY(page(w).startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        action(w, "decryptAct")->trigger();
        QCOMPARE(page(w), QString());

        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, "decryptAct")->trigger();
        QCOMPARE(answers.titles(), QStringList({"Error decrypting:"}));
        QCOMPARE(page(w), QString());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("encrypt, nothing checked") << "encryptAct" << "No Key Selected";
        QTest::newRow("sign, no private key checked") << "signAct" << "Key Selection";
    }

    // Carol's key is public only, so signing has a checked key but no private one and must refuse.
    // For encryption the check mark is taken away again, which leaves nothing checked. In both
    // cases the page keeps its text.
    void refusals()
    {
        QFETCH(QString, command);
        Fixture f;
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::carolId});  // public only
        if (command == "encryptAct")
            KeyTableAccess::cell(w.keyList(), KeyTableAccess::rowOf(w.keyList(), Fixtures::carolId), 0)
                .setCheckState(Qt::Unchecked);
        setPage(w, "text");
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, command.toLatin1().constData())->trigger();
        // value(0) gives an empty string when no dialog came, so the row fails with a comparison
        // instead of reading past the end of the list.
        QTEST(answers.titles().value(0), "title");
        QCOMPARE(page(w), QString("text"));
    }

    // Two keys are checked, but only bob's has a private part. Signing must pass over carol
    // without asking or refusing and sign with bob's key alone.
    void signWithTheCheckedPrivateKey()
    {
        Fixture f;
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId, Fixtures::carolId});
        const QString text = QString::fromUtf8("Signed\u00a0text, caf\u00e9\n");
        setPage(w, text);
        action(w, "signAct")->trigger();
        const QString signedText = page(w);
        QVERIFY(signedText.startsWith(GpgConstants::PGP_SIGNED_BEGIN));
        int code = -1;
        QByteArray status;
        // Status lines go to the error channel, which the helper hands back in "status" apart from
        // the output. GOODSIG names the key's long ID, so the signature is tied to bob's key and
        // not just found to be good.
        f.dir.gpg({"--status-fd", "2", "--verify"}, signedText.toUtf8(), &code, &status);
        QCOMPARE(code, 0);
        QVERIFY(status.contains(QByteArray("GOODSIG ") + Fixtures::bobId));
        QVERIFY(signedText.contains(text.trimmed()));
    }

    // Verifying twice must leave one bar, the second in place of the first. The bar then goes with
    // the first edit, since its statement holds for the text that was verified and no longer for a
    // changed one.
    void signAndVerifyShowsOneGreenBar()
    {
        Fixture f;
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId});
        setPage(w, "Hello\n");
        action(w, "signAct")->trigger();
        action(w, "verifyAct")->trigger();
        action(w, "verifyAct")->trigger();
        // This variable hides the page() helper for the rest of the function, so the page's text
        // cannot be read with page(w) below.
        EditorPage *page = w.editor()->curPage();
        // The first bar is closed at once and goes with the next turn of the event loop.
        QTRY_COMPARE(page->findChildren<VerifyNotification *>().size(), 1);
        const QList<VerifyNotification *> bars = page->findChildren<VerifyNotification *>();
        auto *label = bars.first()->findChild<QLabel *>("verifyLabel");
        QCOMPARE(label->text(), "Text was completely signed by: Bob Example <bob@example.org>" + VerifyTest::notCertified);
        // The background covers more pixels than the text and the icons do, so the commonest
        // colour is that of the bar.
        QCOMPARE(ScreenPixels::commonest(ScreenPixels::of(bars.first())), QString("#ccffcc"));
        QVERIFY(bars.first()->isVisibleTo(page));

        // One typed character closes the bar.
        QTest::keyClicks(w.editor()->curTextPage(), "x");
        QTRY_VERIFY(page->findChildren<VerifyNotification *>().isEmpty());

        // A text without a signature says so in a short grey bar, without a Details button.
        setPage(w, "plain text");
        action(w, "verifyAct")->trigger();
        QTRY_COMPARE(page->findChildren<VerifyNotification *>().size(), 1);
        VerifyNotification *none = page->findChildren<VerifyNotification *>().first();
        QCOMPARE(none->findChild<QLabel *>("verifyLabel")->text(), QString("This text holds no signature."));
        QCOMPARE(ScreenPixels::commonest(ScreenPixels::of(none)), QString("#e0e0e0"));
        QTRY_VERIFY(none->isVisibleTo(page));
        QVERIFY(!none->findChild<QPushButton *>("detailsButton")->isVisibleTo(page));
        QTest::keyClicks(w.editor()->curTextPage(), "x");
        QTRY_VERIFY(page->findChildren<VerifyNotification *>().isEmpty());
    }

    // Decrypt on a text that holds neither an encrypted message nor a signed block that
    // verifies says so, in place of the engine's "No data"; the page keeps its text and no bar
    // is shown.
    void decryptWithoutMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain text") << QString("Just a note\nof two lines\n");
        QTest::newRow("empty page") << QString();
        QTest::newRow("public key block") << QString::fromLatin1(TestAppDir::fixture("bob.pub.asc"));
        // A clear-signed block with a Hash header no engine knows: no block to verify.
        QTest::newRow("clear-signed, nothing verifies")
            << QString("-----BEGIN PGP SIGNED MESSAGE-----\nHash: NOSUCHHASH\n\nPay\n"
                       "-----BEGIN PGP SIGNATURE-----\n\niQEz\n=ab12\n-----END PGP SIGNATURE-----\n");
    }
    // The command must end in exactly one box. The comparison of the titles comes first: it fails
    // when the list is empty, so that seen()[0] is reached only when there is an entry.
    void decryptWithoutMessage()
    {
        QFETCH(QString, text);
        Fixture f;
        MainWindow w;
        setPage(w, text);
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, "decryptAct")->trigger();
        QCOMPARE(answers.titles(), QStringList({"Error decrypting:"}));
        QCOMPARE(answers.seen()[0].text, QString("This text holds no encrypted message."));
        QCOMPARE(page(w), text);
        QVERIFY(w.editor()->curPage()->findChildren<VerifyNotification *>().isEmpty());
    }

    // Decrypt on a page that holds a signed message and nothing encrypted, clear-signed or
    // signed in armour (gpg --sign --armor): there is nothing to decrypt, so the text stays and
    // the verification bar tells who signed it.
    void decryptOnSignedTextShowsTheBar_data()
    {
        // Two ways of signing times two surroundings give four rows. A message that fills the page
        // is "completely signed" in green; with a greeting and a closing line around it the text
        // is "partially signed" and the bar has another colour, whichever way the message was
        // signed.
        QTest::addColumn<bool>("opaque");     // signed in armour, not clear-signed
        QTest::addColumn<QString>("around");  // %1 stands for the signed message
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("colour");
        const QString bob = "Bob Example <bob@example.org>" + VerifyTest::notCertified;
        for (const bool opaque : {false, true}) {
            const char *kind = opaque ? "signed in armour" : "clear-signed";
            QTest::addRow("%s message", kind)
                << opaque << "%1" << "Text was completely signed by: " + bob << "#ccffcc";
            QTest::addRow("%s, inside a letter", kind)
                << opaque << "Dear Carol,\n%1Regards\n" << "Text was partially signed by: " + bob
                << "#ececba";
        }
    }

    void decryptOnSignedTextShowsTheBar()
    {
        QFETCH(bool, opaque);
        QFETCH(QString, around);
        Fixture f;
        MainWindow w;
        QString signedMessage;
        // The window's Sign command writes clear-signed text, so the armoured kind has to come
        // from gpg. Its header is the same as that of an encrypted message: Decrypt cannot tell
        // the two apart by the first line.
        if (opaque) {
            signedMessage = QString::fromLatin1(
                f.dir.gpg({"--armor", "--local-user", Fixtures::bobId, "--sign"}, "Pay Carol 10 EUR\n"));
            QVERIFY(signedMessage.startsWith("-----BEGIN PGP MESSAGE-----"));
        } else {
            KeyTableAccess::check(w.keyList(), {Fixtures::bobId});
            setPage(w, "Pay Carol 10 EUR\n");
            action(w, "signAct")->trigger();
            signedMessage = page(w);
        }
        // In the row with a letter, "Dear Carol,\n%1Regards\n" becomes the greeting, the signed
        // block and the closing line, each starting on a line of its own as long as the block ends
        // in a line break.
        const QString text = QString(around).arg(signedMessage);
        setPage(w, text);
        // The answer is a precaution: should an error box come up, it is closed and shows in
        // titles() below, instead of holding the test.
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, "decryptAct")->trigger();
        QCOMPARE(answers.titles(), QStringList());
        QCOMPARE(page(w), text);
        EditorPage *editorPage = w.editor()->curPage();
        const QList<VerifyNotification *> bars = editorPage->findChildren<VerifyNotification *>();
        QCOMPARE(bars.size(), 1);
        QTRY_VERIFY(bars.first()->isVisibleTo(editorPage));
        auto *label = bars.first()->findChild<QLabel *>("verifyLabel");
        QTEST(label->text(), "bar");
        QTEST(ScreenPixels::commonest(ScreenPixels::of(bars.first())), "colour");
    }

    // A page with a signed message and an encrypted one is decrypted as before: the engine
    // decrypts the encrypted message, which a verification never does.
    void decryptOnSignedAndEncryptedPage()
    {
        Fixture f;
        const QByteArray signedMessage = f.dir.gpg(
            {"--armor", "--local-user", Fixtures::bobId, "--sign"}, "Pay Carol 10 EUR\n");
        MainWindow w;
        // The encrypted message stands first and the signed one follows it. The result is bob's
        // decrypted text alone, so the whole page is replaced, and no bar is shown for the signed
        // part.
        setPage(w, QString::fromLatin1(TestAppDir::fixture("bob-encrypted.asc") + signedMessage));
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, "decryptAct")->trigger();
        QCOMPARE(answers.titles(), QStringList());
        QCOMPARE(page(w), QString("Secret for Bob\n"));
        QVERIFY(w.editor()->curPage()->findChildren<VerifyNotification *>().isEmpty());
    }

    // A message signed by bob and encrypted, for a key with a passphrase (alice) or without
    // (bob), as gpg writes it or inside one more compressed data packet: Verify neither asks
    // nor decrypts and finds no signature; Decrypt shows the text and the bar of bob's
    // signature.
    void signedAndEncryptedMessage_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("compressed");
        for (const bool compressed : {false, true}) {
            const char *kind = compressed ? "in compressed data" : "as gpg writes it";
            QTest::addRow("for a key without passphrase, %s", kind) << QString(Fixtures::bobId) << compressed;
            QTest::addRow("for a protected key, %s", kind) << QString(Fixtures::aliceId) << compressed;
        }
    }

    void signedAndEncryptedMessage()
    {
        QFETCH(QString, recipient);
        QFETCH(bool, compressed);
        Fixture f;
        // The keys in the test's keyring are not certified, and gpg would not encrypt for such a
        // recipient without a question; the trust model "always" lifts that. The output is binary,
        // as no armour is asked for, so that the packets can be wrapped before they are armoured
        // below.
        QByteArray packets = f.dir.gpg({"--trust-model", "always", "--compress-algo", "zlib", "--local-user",
                                        Fixtures::bobId, "--recipient", recipient, "--sign", "--encrypt"},
                                       "Pay Carol 10 EUR\n");
        // The whole encrypted message goes into the compressed packet, so the outermost packet no
        // longer tells that something encrypted is inside.
        if (compressed)
            packets = PacketData::compressedPacket(packets);
        const QString message = QString::fromLatin1(PacketData::armouredMessage(f.dir, packets));
        MainWindow w;
        setPage(w, message);
        EditorPage *editorPage = w.editor()->curPage();

        DialogAnswerer verifyAnswers;  // a question would be answered as a failure
        action(w, "verifyAct")->trigger();
        QCOMPARE(verifyAnswers.titles(), QStringList());
        QCOMPARE(page(w), message);
        QList<VerifyNotification *> bars = editorPage->findChildren<VerifyNotification *>();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->findChild<QLabel *>("verifyLabel")->text(), QString("This text holds no signature."));

        DialogAnswerer decryptAnswers;
        // Only alice's key has a passphrase. For bob the decryption must go through without any
        // dialog, and the list of titles is expected to be empty.
        const bool protectedKey = recipient == Fixtures::aliceId;
        if (protectedKey)
            decryptAnswers.enterText(Fixtures::alicePassphrase);
        action(w, "decryptAct")->trigger();
        QCOMPARE(decryptAnswers.titles(), protectedKey ? QStringList{"Enter Password"} : QStringList());
        QCOMPARE(page(w), QString("Pay Carol 10 EUR\n"));
        // The grey bar of the verification before is still a child of the page for a moment after
        // Decrypt, so the count is waited for. Only when one bar is left is first() sure to be the
        // new one.
        QTRY_COMPARE(editorPage->findChildren<VerifyNotification *>().size(), 1);
        VerifyNotification *bar = editorPage->findChildren<VerifyNotification *>().first();
        QTRY_VERIFY(bar->isVisibleTo(editorPage));
        const QString text = bar->findChild<QLabel *>("verifyLabel")->text();
        QVERIFY2(text.startsWith("Decrypted text was signed by: Bob Example") && text.contains("bob@example.org"),
                 qPrintable(text));
    }

    // A help tab has no editor page, so curPage() is null while the actions are triggered. After
    // that all tabs are closed and the commands run with no tab at all. None of them may open a
    // dialog in either state.
    void commandsLeaveHelpTabsAndEmptyEditorsAlone()
    {
        Fixture f;
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId});
        action(w, "openHelpAct")->trigger();
        QVERIFY(!w.editor()->curPage());
        DialogAnswerer answers;
        for (const char *name : {"encryptAct", "decryptAct", "signAct", "verifyAct", "importKeyFromEditAct",
                                 "appendSelectedKeysAct", "cutPgpHeaderAct", "addPgpHeaderAct",
                                 "cleanDoubleLinebreaksAct"})
            action(w, name)->trigger();
        while (w.editor()->tabCount() > 0)
            w.editor()->closeTab();
        // Without a tab these actions are disabled, and trigger() on a disabled action does
        // nothing. The slots are therefore called by name, which is the action's name without its
        // last three letters: "encryptAct" calls "encrypt". A slot and its action must keep names
        // that match in this way.
        for (const char *name : {"encryptAct", "decryptAct", "signAct", "cleanDoubleLinebreaksAct"})
            QMetaObject::invokeMethod(&w, QByteArray(name).chopped(3).constData());
        QCOMPARE(answers.seen().size(), 0);
    }

    // The keyring starts empty instead of with the Fixture's keys, so bob's key can come from the
    // page only. The line of text before the key block must not disturb the import, and the table
    // has to show the key without being told to reload.
    void importFromEditorAndAppendKeys()
    {
        TestAppDir dir;
        QSettings settings;
        Settings::showWizard.write(settings, false);
        MainWindow w;
        setPage(w, "Here is my key:\n" + QString::fromLatin1(TestAppDir::fixture("bob.pub.asc")));
        DialogAnswerer answers;
        answers.accept();
        action(w, "importKeyFromEditAct")->trigger();
        QCOMPARE(answers.seen().size(), 1);  // the import report
        QCOMPARE(w.context()->getKeyById(Fixtures::bobId).fpr, QString(Fixtures::bobFpr));
        QVERIFY(KeyTableAccess::rowOf(w.keyList(), Fixtures::bobId) >= 0);

        setPage(w, "Keys:");
        KeyTableAccess::select(w.keyList(), {Fixtures::bobId});
        action(w, "appendSelectedKeysAct")->trigger();
        const QString text = page(w);
        // The appended block starts on a new line although the page's text does not end in a line
        // break. Stuck to the end of "Keys:", the header would not be recognised as one.
        QVERIFY(text.startsWith("Keys:\n-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        QVERIFY(text.trimmed().endsWith("-----END PGP PUBLIC KEY BLOCK-----"));
    }

    // With no key selected the export's box tells so, and the page stays as it was: no empty
    // paragraph, nothing to undo.
    void appendWithoutSelectedKey()
    {
        Fixture f;
        MainWindow w;
        setPage(w, "Keys:");
        QTextDocument *document = w.editor()->curTextPage()->document();
        // Filling the page may itself have changed this flag and the number of undo steps, so both
        // are recorded here and compared with themselves later, not with fixed values.
        const bool modified = document->isModified();
        const int undoSteps = document->availableUndoSteps();
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId});  // checked is not selected
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        action(w, "appendSelectedKeysAct")->trigger();
        QCOMPARE(answers.titles(), QStringList{"Export Keys Error"});
        QCOMPARE(answers.seen().first().text, QString("No Keys Selected"));
        QCOMPARE(page(w), QString("Keys:"));
        QCOMPARE(document->isModified(), modified);
        QCOMPARE(document->availableUndoSteps(), undoSteps);
    }

    // Removing the header and adding it again must give back a message that decrypts. Bob's key
    // has no passphrase, so no dialog is expected in this test.
    void stegano()
    {
        Fixture f;
        MainWindow w;
        const QString message = QString::fromLatin1(TestAppDir::fixture("bob-encrypted.asc"));
        // The line break in front moves the header off the first line, where it must be found all
        // the same.
        setPage(w, "\n" + message);
        action(w, "cutPgpHeaderAct")->trigger();
        const QString bare = page(w);
        QVERIFY(!bare.contains("-----"));
        action(w, "addPgpHeaderAct")->trigger();
        action(w, "decryptAct")->trigger();
        QCOMPARE(page(w), QString("Secret for Bob\n"));

        // Text that holds a signed message must come back from "Remove spacing" unchanged, down to
        // the blank lines after it, as taking lines out of signed text breaks its signature. In
        // plain text the four line breaks between a and b shrink to two, which keeps one empty
        // line.
        const QString signedText = QString::fromLatin1(TestAppDir::fixture("alice-signed.txt"));
        setPage(w, signedText + "\n\n");
        action(w, "cleanDoubleLinebreaksAct")->trigger();
        QCOMPARE(page(w), signedText + "\n\n");
        setPage(w, "a\n\n\n\nb");
        action(w, "cleanDoubleLinebreaksAct")->trigger();
        QCOMPARE(page(w), QString("a\n\nb"));
    }

    void keyTableMenu()
    {
        Fixture f;
        MainWindow w;
        KeyTableAccess::select(w.keyList(), {Fixtures::carolId, Fixtures::bobId});
        // The order is that of the table, not that of the call above. The address copied is that
        // of the first selected row, so the expected one is worked out from this list.
        const QStringList selected = w.keyList()->getSelected();
        QCOMPARE(selected.size(), 2);
        action(w, "copyMailAddressToClipboardAct")->trigger();
        const QString first = selected.first() == Fixtures::bobId ? "bob@example.org" : "carol@example.org";
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), first);

        DialogAnswerer answers;
        answers.reject();
        action(w, "showKeyDetailsAct")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().className, QString("KeyDetailsDialog"));
    }

    void attachmentFolderSign_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("tip");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "There is one unencrypted file in the attachments folder.";
        QTest::newRow("three") << 3 << "There are 3 unencrypted files in the attachments folder.";
    }

    // The folder also gets a file whose name starts with a dot. It must not count: in the row with
    // no files the sign stays hidden in spite of it, and in the row with one the tip says one
    // file, not two.
    void attachmentFolderSign()
    {
        QFETCH(int, files);
        QFETCH(QString, tip);
        Fixture f;
        QSettings settings;
        Settings::parseMime.write(settings, true);
        MainWindow w;
        QDir().mkpath(AppPaths::attachmentsDir());
        TestAppDir::writeFile(AppPaths::attachmentsDir() + ".hidden", "x");
        for (int i = 0; i < files; ++i)
            TestAppDir::writeFile(AppPaths::attachmentsDir() + QString("file%1.pdf").arg(i), "x");
        // The check is called directly by its slot's name, so the test does not depend on when the
        // window does it by itself.
        QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
        // The sign has no object name to look for. It is taken to be the label in the status bar
        // that has a picture, so a second label with a picture there would make this search
        // ambiguous.
        QLabel *icon = nullptr;
        for (QLabel *label : w.statusBar()->findChildren<QLabel *>())
            if (!label->pixmap().isNull())
                icon = label;
        QVERIFY(icon);
        QCOMPARE(icon->isVisibleTo(&w), files > 0);
        if (files > 0) {
            QCOMPARE(icon->statusTip(), tip);
            // The tool tip says what the sign means and where the files lie.
            QCOMPARE(icon->toolTip(),
                     tip + "\nAttachments opened from decrypted mail are written unencrypted to "
                         + QDir::toNativeSeparators(AppPaths::attachmentsDir())
                         + " and stay there until you delete them.");
        }
    }

    void aboutAndOnlinePages()
    {
        Fixture f;
        MainWindow w;
        QString text;
        DialogAnswerer answers;
        // The texts are gathered while the box is open, since its labels are gone once it is
        // closed. All labels are joined, so the checks below do not depend on which of them holds
        // the version.
        answers.then([&text](QWidget *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                text += label->text();
            qobject_cast<QDialog *>(dialog)->reject();
        });
        action(w, "aboutAct")->trigger();
        QCOMPARE(answers.seen().value(0).title, QString("About sealpad"));
        QVERIFY(text.contains("<h2>sealpad " SEALPAD_VERSION "</h2>"));
        QVERIFY(text.contains(QString("Built with Qt ") + qVersion()));
        QVERIFY(text.contains(" and GPGME " + Crypto::GpgContext::getGpgmeVersion()));

        {
            // The catcher takes the https addresses while this block lasts, so no browser is
            // started. The list is compared in order: the tutorials first, then the translation
            // page.
            UrlCatcher browser("https");
            action(w, "openTutorialAct")->trigger();
            action(w, "openTranslateAct")->trigger();
            QCOMPARE(browser.opened, QList<QUrl>({QUrl(ProjectLinks::tutorial), QUrl(ProjectLinks::translate)}));
        }

        action(w, "openHelpAct")->trigger();
        QCOMPARE(w.editor()->tabWidget()->tabText(w.editor()->tabWidget()->currentIndex()), QString("help"));
        QVERIFY(w.editor()->curHelpPage());

        action(w, "openKeyManagementAct")->trigger();
        QVERIFY(w.keyManager()->isVisible());
    }

    // The first window stores its checked keys when it closes and the second reads them. Both
    // alice and carol are checked, but only alice, who has a private key, is in the stored list.
    // The block ends the first window before the second is built, as a restart would.
    void checkedKeysAcrossARestart()
    {
        Fixture f;
        QSettings settings;
        Settings::keySave.write(settings, true);
        {
            MainWindow w;
            KeyTableAccess::check(w.keyList(), {Fixtures::aliceId, Fixtures::carolId});
            QVERIFY(w.close());
        }
        QCOMPARE(settings.value("keys/keyList").toStringList(), QStringList({Fixtures::aliceId}));
        // The second ID belongs to no key in the keyring. The new window must leave it out without
        // failing and still check alice.
        settings.setValue("keys/keyList", QStringList({Fixtures::aliceId, "0123456789ABCDEF"}));
        MainWindow w;
        QCOMPARE(w.keyList()->getChecked(), QStringList({Fixtures::aliceId}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
