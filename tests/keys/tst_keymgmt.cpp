/*
 * Exercises the key manager window over a keyring of its own: menus, toolbar and shortcuts, stored
 * window geometry, import, export, deletion, key details and key generation. A test prepares the
 * keyring in a TestAppDir, creates the GpgContext and the KeyMgmt, checks or selects rows and
 * calls the slot a menu entry would trigger. Dialog answers are queued before that call, because
 * the slot returns after its dialogs have closed. Results are then read from the table, the
 * recorded dialogs and status texts, and for exports and deletions also from gpg or sq directly,
 * so that the window's own view is not the sole witness.
 */
#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "StatusWindow.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/transfer/KeyFileName.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/table/KeyList.h"
#include "KeyTableAccess.h"
#include "SqInspect.h"
#include "WindowAccess.h"
#include <QMainWindow>

#include "base/SettingsKeys.h"
#include "keys/KeyMgmt.h"

namespace {

QTableView *tableOf(KeyMgmt *km) { return KeyTableAccess::table(km->keyList()); }

int rowOf(KeyMgmt *km, const QString &id) { return KeyTableAccess::rowOf(km->keyList(), id); }

// Takes several ids at once; the order in which they are given is not the order the results come
// in, which follows the rows. A failed QVERIFY leaves this helper, not the test that called it.
void check(KeyMgmt *km, const QStringList &ids) { QVERIFY(KeyTableAccess::check(km->keyList(), ids)); }

void select(KeyMgmt *km, const QStringList &ids)
{
    // Each id is looked up again and its whole row is added to the selection. Nothing is cleared,
    // so rows selected earlier stay selected.
    for (const QString &id : ids)
        tableOf(km)->selectionModel()->select(tableOf(km)->model()->index(rowOf(km, id), 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Closes the report of an import and records the fingerprints it lists.
DialogAnswerer::Answer recordReport(QStringList *fprs)
{
    // Adds one entry per key and keeps the fingerprint grouped as the report shows it. Expected
    // values therefore have to go through beautifyFingerprint() before they are compared.
    return [fprs](QWidget *w) {
        auto *table = w->findChild<QTableWidget *>();
        QVERIFY(table);
        for (int r = 0; r < table->rowCount(); ++r)
            *fprs << table->item(r, 3)->text();
        qobject_cast<QDialog *>(w)->accept();
    };
}

// A key pair whose user id is given as typed, made with the engine.
QString generateKey(const TestAppDir &dir, const QString &uid)
{
    // The loopback mode with an empty passphrase keeps gpg from opening a prompt that nobody would
    // answer. The user id is passed as one argument, so its special characters reach gpg
    // unchanged.
    dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-gen-key", uid, "ed25519",
             "default", "never"});
    // The equals sign asks gpg for an exact match of the whole user id, so a similar one is not
    // found by mistake.
    const QByteArray colons = dir.gpg({"--with-colons", "--list-keys", "=" + uid});
    // Fields are separated by colons and the fifth, index 4, is the key id: in a line such as
    // pub:u:255:22:0123456789ABCDEF the result is 0123456789ABCDEF.
    for (const QByteArray &line : colons.split('\n'))
        if (line.startsWith("pub:"))
            return QString::fromLatin1(line.split(':').value(4));
    // An empty string means that no key was found; the callers check for it before they go on.
    return QString();
}

// Chooses the path in a file dialog, with a name filter selected first when one is given.
DialogAnswerer::Answer chooseFile(const QString &path, const QString &filter = QString())
{
    // Path and filter are captured as copies, because the function runs when the dialog opens,
    // long after the arguments are gone.
    return [path, filter](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        QVERIFY(fd);
        if (!filter.isEmpty())
            fd->selectNameFilter(filter);
        DialogAnswerer::chooseInFileDialog(fd, {path});
    };
}

// The search goes on one byte after each hit, so overlapping hits count too: "aa" is found twice
// in "aaa". The markers counted in these tests cannot overlap themselves.
int count(const QByteArray &haystack, const QByteArray &needle)
{
    int n = 0;
    for (int at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

}  // namespace

// Windows and contexts live inside the test that uses them. The context is created before the
// window, so it outlives it.
class TestKeyMgmt : public QObject
{
    Q_OBJECT

private slots:
    // Ctrl+Q quits the program from the key manager too; Ctrl+W closes only the key manager.
    void quitAndCloseKeys()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        QMainWindow main;
        main.show();
        // The main window is the parent and deletes the key manager when it goes out of scope.
        auto *km = new KeyMgmt(&ctx, &main);
        km->show();
        // Key presses trigger a shortcut in an active window, so the window has to be on screen
        // and activated before the click.
        QVERIFY(QTest::qWaitForWindowExposed(km));
        km->activateWindow();
        QTest::keyClick(km, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!km->isVisible());
        QVERIFY(main.isVisible());

        // The same object is shown again, which works because Ctrl+W hid the window without
        // deleting it.
        km->show();
        QVERIFY(QTest::qWaitForWindowExposed(km));
        km->activateWindow();
        QTest::keyClick(km, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!km->isVisible());
        QVERIFY(!main.isVisible());
    }

    // Certification, revocation, publishing and refreshing: one block in the "Key" menu after a
    // separator, and in the table's pop-up menu.
    void certifyActionsInMenus()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        // Index 1 is the "Key" menu. menuEntries() gives the texts in order, with "--" for a
        // separator.
        const QStringList menu = menuEntries(km.menuBar()->actions()[1]->menu()->actions());
        const QStringList block{"Certify...", "Revoke Certification...", "Revoke Key...",
                                "Import Revocation Certificate...", "Publish Selected Keys on Keyserver",
                                "Refresh from Keyserver"};
        const int at = int(menu.indexOf("Certify..."));
        // Strictly greater than zero, since the next check reads the entry before it. In the
        // pop-up menu below, zero is allowed because no separator is required there.
        QVERIFY(at > 0);
        QCOMPARE(menu.value(at - 1), QString("--"));
        QCOMPARE(menu.mid(at, block.size()), block);
        const QStringList popup = menuEntries(km.keyList()->findChild<QMenu *>()->actions());
        const int popupAt = int(popup.indexOf("Certify..."));
        QVERIFY(popupAt >= 0);
        // Five entries instead of six: "Import Revocation Certificate..." is in the menu bar and
        // not in this block of the pop-up.
        QCOMPARE(popup.mid(popupAt, 5), (QStringList{"Certify...", "Revoke Certification...", "Revoke Key...",
                                                     "Publish Selected Keys on Keyserver", "Refresh from Keyserver"}));
    }

    // Fixes texts, order and shortcuts of the menus and the toolbar. Entries are addressed by
    // position, so a new one in the middle shifts the indexes used further down.
    void actionsMenusToolbar()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        QCOMPARE(km.windowTitle(), QString("Key Management"));
        QCOMPARE(km.centralWidget(), km.keyList());
        // The key manager sets the widths for name and email; the table alone would not have them
        // at 250.
        QCOMPARE(tableOf(&km)->columnWidth(2), 250);
        QCOMPARE(tableOf(&km)->columnWidth(3), 250);

        QCOMPARE(menuEntries(km.menuBar()->actions()), (QStringList{"&File", "&Key", "&Groups"}));
        QCOMPARE(menuEntries(km.menuBar()->actions()[2]->menu()->actions()),
                 (QStringList{"New Group from Checked Keys...", "Rename Group...", "Change Group...", "Delete Group"}));
        QMenu *fileMenu = km.menuBar()->actions()[0]->menu();
        QMenu *keyMenu = km.menuBar()->actions()[1]->menu();
        QCOMPARE(menuEntries(fileMenu->actions()), QStringList{"&Close Key Management"});
        QCOMPARE(fileMenu->actions()[0]->shortcut(), QKeySequence("Ctrl+W"));
        // The key manager's own entries and the key care blocks; certification follows
        // (certifyActionsInMenus).
        QCOMPARE(menuEntries(keyMenu->actions()).mid(0, 16),
                 (QStringList{"&Import Key From", "Export Checked Keys To &File...",
                              "Export Checked Keys To &Clipboard", "--", "Delete Checked Keys",
                              "Generate Key...", "Refresh", "--", "Change Expiration Date...",
                              "Change Passphrase...", "Set Owner Trust...", "--", "Add User ID...",
                              "Revoke User ID...", "Set as Primary User ID", "Add Subkey..."}));
        // Counting the separator at index 3, "Refresh" is entry 6.
        QCOMPARE(keyMenu->actions()[6]->shortcut(), QKeySequence(Qt::Key_F5));
        QMenu *importMenu = keyMenu->actions()[0]->menu();
        QCOMPARE(menuEntries(importMenu->actions()), (QStringList{"&File...", "&Clipboard", "&Keyserver..."}));
        QCOMPARE(importMenu->actions()[0]->toolTip(), QString("Import New Key From File"));

        auto *toolBar = km.findChild<QToolBar *>("keytoolbar");
        QVERIFY(toolBar);
        QCOMPARE(toolBar->windowTitle(), QString("Key"));
        const QList<QAction *> tools = toolBar->actions();
        // Six actions: the import button, a separator, delete, another separator and the two
        // exports.
        QCOMPARE(tools.size(), 6);
        // The import button was added to the toolbar as a widget, so it is reached through its
        // action. That is also why the text comparison below starts at the second action.
        auto *importButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(tools[0]));
        QVERIFY(importButton);
        QCOMPARE(importButton->text(), QString("Import key from"));
        QCOMPARE(importButton->toolTip(), QString("Import key"));
        // A click anywhere on the button opens the menu at once; the button has no action of its
        // own to run.
        QCOMPARE(importButton->popupMode(), QToolButton::InstantPopup);
        // Button and "Key" menu share one menu object, so an entry added there appears in both
        // places.
        QCOMPARE(importButton->menu(), importMenu);
        QCOMPARE(menuEntries(tools.mid(1)), (QStringList{"--", "Delete Checked Keys", "--",
                                                   "Export Checked Keys To &File...",
                                                   "Export Checked Keys To &Clipboard"}));

        auto *popup = km.keyList()->findChild<QMenu *>();
        // The pop-up works on selected keys where the menu bar speaks of checked ones, hence the
        // different texts for deleting.
        QCOMPARE(menuEntries(popup->actions()).mid(0, 9),
                 (QStringList{"Delete Selected Keys", "Show Details of Selected Key", "Change Expiration Date...",
                              "Change Passphrase...", "Set Owner Trust...", "Add User ID...", "Revoke User ID...",
                              "Set as Primary User ID", "Add Subkey..."}));
        QCOMPARE(popup->actions()[1]->toolTip(), QString("Show the details of the selected key"));

        // Toolbar appearance from the settings store, as read at construction.
        QCOMPARE(km.iconSize(), QSize(32, 32));
        // No toolbar setting was stored in this test, so size and style are the defaults.
        QCOMPARE(km.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }

    void windowGeometry_data()
    {
        // An invalid QVariant leaves the setting out, which must behave like false.
        QTest::addColumn<QVariant>("windowSave");
        QTest::addColumn<QPoint>("storedPos");   // null: nothing stored
        QTest::addColumn<QSize>("storedSize");
        QTest::addColumn<QPoint>("pos");         // null: not looked at
        QTest::addColumn<QSize>("size");
        // The heights tell the cases apart: 400 when the geometry is not restored, 450 when it
        // should be but nothing is stored.
        QTest::newRow("absent") << QVariant() << QPoint() << QSize() << QPoint() << QSize(800, 400);
        QTest::newRow("false, stored ignored")
            << QVariant(false) << QPoint(30, 40) << QSize(500, 300) << QPoint() << QSize(800, 400);
        QTest::newRow("true, nothing stored")
            << QVariant(true) << QPoint() << QSize() << QPoint(100, 100) << QSize(800, 450);
        QTest::newRow("true, stored")
            << QVariant(true) << QPoint(30, 40) << QSize(500, 300) << QPoint(30, 40) << QSize(500, 300);
    }
    void windowGeometry()
    {
        QFETCH(QVariant, windowSave);
        QFETCH(QPoint, storedPos);
        QFETCH(QSize, storedSize);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        TestAppDir dir;
        {
            QSettings settings;
            if (windowSave.isValid())
                Settings::windowSave.write(settings, windowSave.toBool());
            // A null QPoint is (0, 0), so that position cannot be used as a stored value in the
            // data. Position and size are stored together or not at all.
            if (!storedPos.isNull()) {
                Settings::keymgmtPos.write(settings, storedPos);
                Settings::keymgmtSize.write(settings, storedSize);
            }
        }
        Crypto::GpgContext ctx;
        // The window is built after the settings are written, since it reads them at construction.
        // It is never shown, so the window system has no chance to move or resize it before the
        // checks.
        KeyMgmt km(&ctx, nullptr);
        QCOMPARE(km.size(), size);
        if (!pos.isNull())
            QCOMPARE(km.pos(), pos);
    }

    // Closing stores the geometry whatever "window/windowSave" says, and only hides the window.
    void closeStoresGeometry()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        {
            KeyMgmt km(&ctx, nullptr);
            km.move(120, 130);
            km.resize(640, 480);
            km.show();
            QVERIFY(QTest::qWaitForWindowExposed(&km));
            // Read back after the window is on screen, because a window system may put it
            // somewhere other than the requested (120, 130). The stored value has to match the
            // real place.
            const QPoint shownPos = km.pos();
            QVERIFY(km.close());
            QVERIFY(!km.isVisible());
            QSettings settings;
            QCOMPARE(Settings::keymgmtSize.read(settings), QSize(640, 480));
            QCOMPARE(Settings::keymgmtPos.read(settings), shownPos);
            // The state of the toolbars is saved with position and size.
            QVERIFY(!Settings::keymgmtWindowState.read(settings).isEmpty());
            // Closing has already stored the geometry without this setting; the next window needs
            // it to make use of what was stored.
            Settings::windowSave.write(settings, true);
        }
        // The next window comes back where the last one was closed.
        KeyMgmt again(&ctx, nullptr);
        // The size alone is compared here; restoring a stored position is covered by
        // windowGeometry().
        QCOMPARE(again.size(), QSize(640, 480));
    }

    // A key manager needs no particular owner: the window that shows it connects its status
    // texts (the main window's test checks that connection).
    void anyParent()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        // Turns any warning into a failure. A connection to a signal or slot that the parent lacks
        // would print one, and nothing else would show it.
        QTest::failOnWarning(QRegularExpression(".*"));
        QWidget plain;
        KeyMgmt other(&ctx, &plain);
        KeyMgmt none(&ctx, nullptr);
        // A QWidget with a parent is normally embedded in it; the key manager has to stay a window
        // of its own.
        QVERIFY(other.isWindow());
        QVERIFY(none.isWindow());
    }

    void importFromFile()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        DialogAnswerer answerer;
        QStringList filters, reports;
        // Closing the file dialog without a choice counts as cancelling. The filters are copied
        // out first, because the dialog may be gone after the call.
        answerer.then([&filters](QWidget *w) {
            filters = qobject_cast<QFileDialog *>(w)->nameFilters();
            w->close();
        });
        km.importKeyFromFile();  // cancelled: nothing imported
        // A single title: after the cancelled choice neither a report nor an error may follow.
        QCOMPARE(answerer.titles(), QStringList{"Open Key"});
        QCOMPARE(filters, (QStringList{"Key Files (*.asc *.txt)", "Keyring files (*.gpg)", "All Files (*)"}));
        QCOMPARE(tableOf(&km)->model()->rowCount(), 0);

        // A keyring file, picked with the keyring filter.
        answerer.then(chooseFile(TestAppDir::fixturePath("keyring.gpg"), "Keyring files (*.gpg)")).then(recordReport(&reports));
        km.importKeyFromFile();
        QCOMPARE(reports, QStringList{Crypto::GpgContext::beautifyFingerprint(Fixtures::bobFpr)});
        // The first call left the table empty, so the one row comes from the keyring file.
        QCOMPARE(tableOf(&km)->model()->rowCount(), 1);
        QCOMPARE(answerer.unexpected(), 0);
    }

    void importFromClipboard_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("fprs");  // empty: no keys found
        // Two keys in one text are expected in one report, which adds two entries to the list of
        // fingerprints.
        QTest::newRow("two keys") << TestAppDir::fixture("two-keys.pub.asc")
                                  << QStringList{Fixtures::aliceFpr, Fixtures::bobFpr};
        QTest::newRow("empty clipboard") << QByteArray() << QStringList();
    }
    void importFromClipboard()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, fprs);
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        // The clipboard is shared by all the rows and tests in the program, so it is set even for
        // the empty case; otherwise text from an earlier run could be found.
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        DialogAnswerer answerer;
        QStringList reports;
        // Without keys a message box appears, with keys a report. Each needs its own kind of
        // answer.
        if (fprs.isEmpty())
            answerer.press(QMessageBox::Ok);
        else
            answerer.then(recordReport(&reports));
        km.importKeyFromClipboard();
        QCOMPARE(answerer.seen().size(), 1);
        if (fprs.isEmpty())
            QCOMPARE(answerer.seen()[0].text, QString("No keys found to import"));
        QStringList grouped;
        for (const QString &fpr : fprs)
            grouped << Crypto::GpgContext::beautifyFingerprint(fpr);
        // Without keys both lists are empty, so this also proves that no report was shown.
        QCOMPARE(reports, grouped);
        QCOMPARE(tableOf(&km)->model()->rowCount(), int(fprs.size()));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Exporting three checked keys: the proposal names the first checked key in display order
    // and says that two more follow, the file holds all three in one armoured block (sq and gpg
    // read all three; of several blocks, sq reads only the first), and the status bars say
    // where they went.
    void exportToFile()
    {
        TestAppDir dir;
        for (const char *name : {"carol.pub.asc", "bob.pub.asc", "alice.pub.asc"})
            dir.importFixture(name);
        Crypto::GpgContext ctx;
        StatusWindow window;
        auto *km = window.keyManager(&ctx);
        // Carol is checked first, but the proposed name has to start with Alice, who is first in
        // the table.
        check(km, {Fixtures::carolId, Fixtures::aliceId, Fixtures::bobId});

        const QString target = dir.file("out.asc");
        QString proposed, title;
        QStringList filters;
        DialogAnswerer answerer;
        // The captures by reference are fine here, since the answer runs inside exportKeyToFile()
        // while these variables still exist.
        answerer.then([&](QWidget *w) {
            auto *fd = qobject_cast<QFileDialog *>(w);
            QVERIFY(fd);
            title = fd->windowTitle();
            filters = fd->nameFilters();
            // The proposal has to be read before chooseFile() replaces the selected file with the
            // target.
            proposed = QFileInfo(fd->selectedFiles().value(0)).fileName();
            chooseFile(target)(fd);
        });
        km->exportKeyToFile();
        QCOMPARE(title, QString("Export Key To File"));
        QCOMPARE(filters, (QStringList{"Key Files (*.asc *.txt)", "All Files (*)"}));
        // Three checked keys give the first one's name, address and id, and the remaining two as a
        // number.
        QCOMPARE(proposed, QString("Alice Example alice@example.org(%1) and 2 more_pub.asc").arg(Fixtures::aliceId));

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QCOMPARE(count(content, "-----BEGIN PGP PUBLIC KEY BLOCK-----"), 1);
        // The order of the keys inside the file is not what this test is about, so both lists are
        // sorted before they are compared.
        QStringList inFile = SqInspect::certificates(target);
        inFile.sort();
        QStringList exported{Fixtures::aliceFpr, Fixtures::bobFpr, Fixtures::carolFpr};
        exported.sort();
        QCOMPARE(inFile, exported);
        const QString report = "3 public keys written to " + target;
        // The same text goes to the window that shows the key manager, and exactly once, as well
        // as to the manager's own status bar.
        QCOMPARE(window.texts, QStringList{report});
        QCOMPARE(km->statusBar()->currentMessage(), report);

        // The file holds exactly these keys.
        TestAppDir other;
        // A second directory brings an empty keyring, so whatever is listed afterwards came from
        // the exported file.
        other.gpg({"--import", target});
        const QByteArray listed = other.gpg({"--with-colons", "--list-keys"});
        // The search for a line break followed by "pub:" misses a record at the very start of the
        // output, so that case is added separately.
        QCOMPARE(count(listed, "\npub:") + int(listed.startsWith("pub:")), 3);
        for (const char *fpr : {Fixtures::aliceFpr, Fixtures::bobFpr, Fixtures::carolFpr})
            QVERIFY(listed.contains(fpr));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // One checked key: the proposal names it alone; of two, it names the first and one more.
    void exportOneKeyProposal()
    {
        TestAppDir dir;
        for (const char *name : {"alice.pub.asc", "bob.pub.asc"})
            dir.importFixture(name);
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        check(&km, {Fixtures::bobId});
        QString proposed;
        DialogAnswerer answerer;
        answerer.then([&](QWidget *w) {
            proposed = QFileInfo(qobject_cast<QFileDialog *>(w)->selectedFiles().value(0)).fileName();
            // Reading the proposal is enough; the dialog is cancelled and no file is written.
            w->close();
        });
        km.exportKeyToFile();
        QCOMPARE(proposed, QString("Bob Example bob@example.org(%1)_pub.asc").arg(Fixtures::bobId));
        // Calls the naming function directly with Bob first. It keeps the order it is given;
        // putting the keys in display order is done before it is called.
        QCOMPARE(proposedKeysFileName(&ctx, {Fixtures::bobId, Fixtures::aliceId}, "_pub.asc"),
                 QString("Bob Example bob@example.org(%1) and 1 more_pub.asc").arg(Fixtures::bobId));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A user id cannot point the save dialog at another folder.
    void exportProposalFromHostileUid()
    {
        TestAppDir dir;
        // Slashes and parent folder steps stand in the name and in the address, so both parts that
        // go into the file name are covered.
        const QString id = generateKey(dir, "../../etc/evil <x/y@example.org>");
        QVERIFY(!id.isEmpty());
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        check(&km, {id});
        QString proposed, directory;
        DialogAnswerer answerer;
        answerer.then([&](QWidget *w) {
            auto *fd = qobject_cast<QFileDialog *>(w);
            proposed = fd->selectedFiles().value(0);
            directory = fd->directory().absolutePath();
            w->close();
        });
        km.exportKeyToFile();
        QVERIFY(!proposed.isEmpty());
        // The proposal has to lie directly in the folder the dialog shows. A slash taken over from
        // the user id would make the two paths differ.
        QCOMPARE(QFileInfo(proposed).absolutePath(), directory);
        const GpgKeyDetails key = ctx.getKeyDetails(id);
        QVERIFY(!key.uids.isEmpty());
        // The expected name is built from the user id as the context reads it, so the dialog and
        // the naming function must agree on it.
        QCOMPARE(QFileInfo(proposed).fileName(),
                 proposedKeyFileName(key.uids.first().name, key.uids.first().email, id, "_pub.asc"));
        QVERIFY(!QFileInfo(proposed).fileName().contains('/'));
    }

    // Nothing is written and nothing reported after a cancelled dialog or without checked keys.
    void exportToFileNothing()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        Crypto::GpgContext ctx;
        StatusWindow window;
        auto *km = window.keyManager(&ctx);
        DialogAnswerer answerer;
        // Meant for the message box about missing keys. The count below shows that no file dialog
        // follows it.
        answerer.press(QMessageBox::Ok);
        km->exportKeyToFile();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, QString("Export Keys Error"));

        check(km, {Fixtures::aliceId});
        answerer.cancelFile();
        km->exportKeyToFile();
        // One more than before: the file dialog itself. Cancelling it brings up no error message.
        QCOMPARE(answerer.seen().size(), 2);
        QVERIFY(window.texts.isEmpty());
        QCOMPARE(answerer.unexpected(), 0);
    }

    void exportToClipboard()
    {
        TestAppDir dir;
        for (const char *name : {"alice.pub.asc", "bob.pub.asc"})
            dir.importFixture(name);
        Crypto::GpgContext ctx;
        StatusWindow window;
        auto *km = window.keyManager(&ctx);
        // A known text makes it visible whether the failed export touches the clipboard.
        QApplication::clipboard()->setText("before");

        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        km->exportKeyToClipboard();  // nothing checked: the context's error, clipboard unchanged
        QCOMPARE(answerer.titles(), QStringList{"Export Keys Error"});
        QCOMPARE(QApplication::clipboard()->text(), QString("before"));

        check(km, {Fixtures::bobId, Fixtures::aliceId});
        km->exportKeyToClipboard();
        const QByteArray text = QApplication::clipboard()->text().toLatin1();
        // Both keys in one block, which sq reads whole.
        QCOMPARE(count(text, "-----BEGIN PGP PUBLIC KEY BLOCK-----"), 1);
        // Unlike the export to a file, this one sends no text to the showing window.
        QVERIFY(window.texts.isEmpty());
        // SqInspect reads certificates from a file, so the clipboard text is written to one first.
        TestAppDir::writeFile(dir.file("clipboard.asc"), text);
        QStringList inText = SqInspect::certificates(dir.file("clipboard.asc"));
        inText.sort();
        // Sorting puts Bob first because his fingerprint sorts before Alice's; the literal list
        // relies on that order of the fixtures.
        QCOMPARE(inText, (QStringList{Fixtures::bobFpr, Fixtures::aliceFpr}));

        TestAppDir other;
        Crypto::GpgContext otherCtx;
        const GpgImportInformation info = otherCtx.importKey(text);
        // This counts newly added keys, so it is 2 only in a keyring that has neither of them yet.
        QCOMPARE(info.imported, 2);
        // Bob was checked first, but Alice comes first in the export, as she does in the table.
        QCOMPARE(info.importedKeys.value(0).fpr, QString(Fixtures::aliceFpr));
        QCOMPARE(answerer.unexpected(), 0);
    }

    void deleteWithoutKeys()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        DialogAnswerer answerer;
        // Nothing is selected and nothing checked, so both calls must return without a question
        // and leave the key alone.
        km.deleteSelectedKeys();
        km.deleteCheckedKeys();
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(tableOf(&km)->model()->rowCount(), 1);
    }

    // The warning lists every key on a line of its own, user ids shown as typed; only Yes deletes.
    void deleteWarning_data()
    {
        QTest::addColumn<bool>("checked");  // delete the checked keys, else the selected ones
        QTest::addColumn<bool>("yes");
        QTest::newRow("checked, No") << true << false;
        QTest::newRow("checked, Yes") << true << true;
        QTest::newRow("selected, No") << false << false;
        QTest::newRow("selected, Yes") << false << true;
    }
    void deleteWarning()
    {
        QFETCH(bool, checked);
        QFETCH(bool, yes);
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.pub.asc");
        dir.importFixture("carol.pub.asc");
        // The name holds a typed entity and the address holds tags. If the warning took them over
        // unescaped, its rich text would show bold letters and an image instead of the user id.
        const QString markup = generateKey(dir, "Eve &amp; x> <<b>bold</b><img src=y>@example.org>");
        QVERIFY(!markup.isEmpty());
        // Other people's keys: an own key gets a question of its own (deleteOwnKey).
        dir.gpg({"--yes", "--delete-secret-keys", ColonListing::fingerprint(dir, markup)});
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        {
            // Makes sure that the context splits the user id at the last part in brackets as
            // expected and leaves the characters as typed; the text compared further down is built
            // on that.
            const GpgKeyDetails key = ctx.getKeyDetails(markup);
            QVERIFY(!key.uids.isEmpty());
            QCOMPARE(key.uids.first().name, QString("Eve &amp; x>"));
            QCOMPARE(key.uids.first().email, QString("<b>bold</b><img src=y>@example.org"));
        }

        // Carol is left out on purpose: she must survive each row of the data. The list does not
        // follow the display order, but the warning has to.
        const QStringList doomed{markup, Fixtures::aliceId, Fixtures::bobId};
        if (checked)
            check(&km, doomed);
        else
            select(&km, doomed);

        DialogAnswerer answerer;
        // Buttons and icon are copied out of the box while it is open, because it may not exist
        // any more after the call.
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerer.then([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            buttons = box->standardButtons();
            icon = box->icon();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        if (checked)
            km.deleteCheckedKeys();
        else
            km.deleteSelectedKeys();

        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].title, QString("Deleting Keys"));
        // In display order, each user id as typed.
        const QString expected =
            "<b>Are you sure that you want to delete the following keys?</b><br/><br/>"
            "Alice Example<i> &lt;alice@example.org&gt; </i><br/>"
            "Bob Example<i> &lt;bob@example.org&gt; </i><br/>"
            "Eve &amp;amp; x&gt;<i> &lt;&lt;b&gt;bold&lt;/b&gt;&lt;img src=y&gt;@example.org&gt; </i><br/>"
            "<br/>The action cannot be undone.";
        // The text is compared in full. The typed ampersand is escaped once more and each angle
        // bracket becomes an entity, so the message box displays the user id literally.
        QCOMPARE(answerer.seen()[0].text, expected);
        QCOMPARE(buttons, QMessageBox::No | QMessageBox::Yes);
        QCOMPARE(icon, QMessageBox::Warning);

        // Asks gpg and not the table, so a row that vanished without a real deletion would be
        // noticed.
        const QByteArray publicKeys = dir.gpg({"--with-colons", "--list-keys"});
        QCOMPARE(publicKeys.contains(Fixtures::aliceFpr), !yes);
        QCOMPARE(publicKeys.contains(Fixtures::bobFpr), !yes);
        QVERIFY(publicKeys.contains(Fixtures::carolFpr));
        // Four keys to begin with; Yes removes three and leaves Carol.
        QCOMPARE(tableOf(&km)->model()->rowCount(), yes ? 1 : 4);
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A key with its secret part gets its own question: one of the user's own, lost for good
    // without a backup, which it offers first; Cancel is the default. Other keys deleted with it
    // are asked for as before, after it.
    void deleteOwnKey_data()
    {
        // The list gives the course of the dialogs: each entry answers the next one that opens.
        QTest::addColumn<QStringList>("buttons");  // pressed in turn; "file" answers the save dialog
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cancel") << QStringList{"Cancel"} << false;
        QTest::newRow("delete") << QStringList{"Delete Key", "Yes"} << true;
        // After the backup the question appears again, so "Delete Key" is pressed once the file
        // has been chosen, and "Yes" answers for Alice.
        QTest::newRow("backup, then delete") << QStringList{"Export Backup...", "file", "Delete Key", "Yes"} << true;
        QTest::newRow("backup, then cancel") << QStringList{"Export Backup...", "file", "Cancel"} << false;
        // "Delete Key" alone removes nothing: when the question about the other keys is answered
        // with No, Bob stays too. The deletion waits until all questions are through.
        QTest::newRow("delete, then No to the others") << QStringList{"Delete Key", "No"} << false;
    }

    void deleteOwnKey()
    {
        QFETCH(QStringList, buttons);
        QFETCH(bool, deleted);
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        // Bob comes with his secret key and counts as the user's own; Alice is someone else's key.
        // Checking both brings up both questions.
        dir.importFixture("bob.sec.asc");
        Crypto::GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        check(km, {Fixtures::aliceId, Fixtures::bobId});
        const QString backup = dir.file("bob-backup.asc");
        DialogAnswerer answerer;
        QStringList defaults;
        for (const QString &button : buttons) {
            // The save dialog has no button to press here, so it gets a path instead.
            if (button == "file") {
                answerer.chooseFiles({backup});
                continue;
            }
            // The button text is copied because the loop variable changes before the answer runs.
            // The list of defaults is shared, so that it collects one entry per box.
            answerer.then([button, &defaults](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                defaults << (box && box->defaultButton() ? box->defaultButton()->text() : QString());
                // These buttons are found by their role, since their captions depend on the style
                // and language and may contain a shortcut mark.
                static const QHash<QString, QMessageBox::StandardButton> standard{
                    {"Yes", QMessageBox::Yes}, {"No", QMessageBox::No}, {"Cancel", QMessageBox::Cancel}};
                QAbstractButton *pressed = box && standard.contains(button) ? box->button(standard.value(button)) : nullptr;
                // Captions of the program's own buttons are looked up by text. If that fails too,
                // the dialog is rejected, so a missing button shows up in the checks and does not
                // leave the test waiting.
                if (pressed)
                    pressed->click();
                else if (!DialogAnswerer::clickButton(w, button))
                    qobject_cast<QDialog *>(w)->reject();
            });
        }
        km->deleteCheckedKeys();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pending(), 0);

        const QString fpr = Crypto::GpgContext::beautifyFingerprint(Fixtures::bobFpr);
        const DialogAnswerer::Seen own = answerer.seen().first();
        QCOMPARE(own.title, QString("Delete Your Own Key"));
        // On failure the message prints the real text, since the condition has three parts and
        // would not say which one failed.
        QVERIFY2(own.text.startsWith("Bob Example <bob@example.org> is one of YOUR keys") && own.text.contains(fpr)
                     && own.text.contains("Without a backup the key is lost for good"),
                 qPrintable(own.text));
        // The first box is the question about the own key: pressing Enter without reading must not
        // delete it.
        QCOMPARE(defaults.first(), QString("Cancel"));
        if (buttons.contains("file")) {
            // With a backup the order is question, save dialog, question again, so these are
            // entries 1 and 2. The repeated question says where the backup went.
            QCOMPARE(answerer.seen().at(1).title, QString("Export Key To File"));
            QVERIFY(answerer.seen().at(2).text.startsWith("A backup of the key was written to " + backup + "."));
            // The backup holds the secret key: gpg reads it as one.
            QVERIFY(dir.gpg({"--with-colons", "--show-keys", backup}).startsWith("sec:"));
            // The status text names the file as well, so the place can be found after the dialogs
            // are closed.
            QVERIFY(window.texts.first().contains(backup));
        }
        // The rows that end in "Cancel" never reach the question about the other keys, and these
        // checks do not apply to them.
        if (buttons.last() == "Yes" || buttons.last() == "No") {
            // The other key is asked for as before, alone.
            QCOMPARE(answerer.seen().last().title, QString("Deleting Keys"));
            QVERIFY(answerer.seen().last().text.contains("alice@example.org"));
            QVERIFY(!answerer.seen().last().text.contains("bob@example.org"));
        }
        const QByteArray publicKeys = dir.gpg({"--with-colons", "--list-keys"});
        // Both listings are needed: a key can lose its secret part and still be listed as a public
        // key.
        const QByteArray secretKeys = dir.gpg({"--with-colons", "--list-secret-keys"});
        QCOMPARE(publicKeys.contains(Fixtures::bobFpr), !deleted);
        QCOMPARE(secretKeys.contains(Fixtures::bobFpr), !deleted);
        // Alice shares Bob's fate in each row: either both keys go or both stay.
        QCOMPARE(publicKeys.contains(Fixtures::aliceFpr), !deleted);
    }

    void keyDetailsAndGeneration()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        DialogAnswerer answerer;
        // Without a selected row there is no key to describe, and no dialog may open.
        km.showKeyDetails();  // nothing selected
        QVERIFY(answerer.seen().isEmpty());

        select(&km, {Fixtures::bobId});
        // Queued before the call, since the details dialog holds up showKeyDetails() until it is
        // closed.
        answerer.reject();
        km.showKeyDetails();
        QCOMPARE(answerer.titles(), QStringList{"Key Details"});

        // This call returns while the dialog is still open. The test therefore queues no answer,
        // finds the dialog among the children of the window and closes it itself.
        km.generateKeyDialog();
        auto *gen = km.findChild<KeyGenDialog *>();
        QVERIFY(gen);
        QVERIFY(gen->isVisible());
        QCOMPARE(gen->parentWidget(), &km);
        gen->close();
        QCOMPARE(answerer.unexpected(), 0);
    }
};

// Supplies main() with an application object and runs the slots above. The moc output included
// below belongs to the class in this source file and has to follow its definition.
QTEST_MAIN(TestKeyMgmt)
#include "tst_keymgmt.moc"
