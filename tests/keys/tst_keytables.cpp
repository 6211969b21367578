// The key tables as a user works them: the filter line above each table, sorting by a header,
// the columns that tell keys apart and the choice of columns, and the keyboard in the table, in
// the "Encrypt for:" dock, the key manager and the file dialog, on the real engine.
//
// The filter is tried on 200 generated keys (made once per run by the benchmark's keyring
// script, in a few seconds) beside the fixture keys.
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ActiveWindow.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "files/FileEncryptionDialog.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"

namespace {

constexpr int kGeneratedKeys = 200;

QLineEdit *filterOf(KeyList *list) { return list->findChild<QLineEdit *>("keyFilter"); }

// The ids of the rows the table shows, in display order.
QStringList shownIds(KeyList *list) { return KeyTableAccess::shownIds(list); }

void clickRow(KeyList *list, const QString &id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTableView *table = KeyTableAccess::table(list);
    const int row = KeyTableAccess::rowOf(list, id);
    const QRect cell = table->visualRect(table->model()->index(row, KeyList::NameColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
}

void clickHeader(KeyList *list, int column)
{
    QHeaderView *header = KeyTableAccess::table(list)->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

// Presses a key where the keyboard focus is, as the window system delivers it.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

void importFixtures(const TestAppDir &dir, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        dir.importFixture(name);
}

// A main window built in this test starts without the wizard.
// No wizard, and no own key checked for every message: the tables' rows are the test's alone.
void skipWizard()
{
    QSettings settings;
    Settings::showWizard.write(settings, false);
    Settings::encryptToSelf.write(settings, false);
}

// Picks the entry with this text from the header's column menu.
void toggleColumnInMenu(KeyList *list, const QString &text)
{
    bool found = false;
    QTimer::singleShot(50, [&found, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            if (a->text() == text) {
                found = true;
                a->trigger();
            }
        menu->close();
    });
    QHeaderView *header = KeyTableAccess::table(list)->horizontalHeader();
    emit header->customContextMenuRequested(QPoint(5, 5));
    QVERIFY2(found, qPrintable(text));
}

}  // namespace

class TestKeyTables : public QObject
{
    Q_OBJECT

    QTemporaryDir mGenerated;

    // The generated keys and the fixture files into the application directory's keyring.
    void install(const TestAppDir &dir, const QStringList &fixtures = {"alice.sec.asc", "bob.pub.asc",
                                                                       "carol.pub.asc"})
    {
        for (const char *file : {"pubring.kbx", "trustdb.gpg"})
            QVERIFY(QFile::copy(mGenerated.path() + "/keydb/" + file, dir.keydb() + "/" + file));
        for (const QString &name : fixtures)
            dir.importFixture(name);
    }

private slots:
    void initTestCase()
    {
        Startup::registerResources();
        QVERIFY(mGenerated.isValid());
        int exitCode = -1;
        QByteArray errors;
        runProgram("bash",
                   {QStringLiteral(SEALPAD_SOURCE_DIR) + "/scripts/make-bench-keyring.sh",
                    mGenerated.path(), QString::number(kGeneratedKeys), "4"},
                   QByteArray(), &exitCode, &errors);
        QVERIFY2(exitCode == 0, errors.constData());
    }

    // What a typed text keeps, in any letter case, in any part of a field.
    void filterRows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("among");  // an id that must be among the rows shown
        QTest::newRow("nothing") << "" << kGeneratedKeys + 3 << QString(Fixtures::carolId);
        QTest::newRow("name, lower case") << "alice" << 1 << QString(Fixtures::aliceId);
        QTest::newRow("part of a name") << "LIC" << 1 << QString(Fixtures::aliceId);
        QTest::newRow("e-mail domain") << "EXAMPLE.ORG" << kGeneratedKeys + 3 << QString(Fixtures::bobId);
        // The generated keys' ids and fingerprints are random: every typed word here holds
        // letters that are no hexadecimal digits, so that it is found in names and e-mails only.
        QTest::newRow("generated names") << "bench key" << kGeneratedKeys << QString();
        QTest::newRow("generated e-mails") << "bench001" << 100 << QString();
        QTest::newRow("generated e-mail") << "bench0012" << 10 << QString();
        QTest::newRow("two words") << "carol org" << 1 << QString(Fixtures::carolId);
        QTest::newRow("key id, lower case") << QString(Fixtures::bobId).toLower() << 1 << QString(Fixtures::bobId);
        QTest::newRow("key id with 0x") << "0x" + QString(Fixtures::carolId) << 1 << QString(Fixtures::carolId);
        QTest::newRow("fingerprint in groups")
            << Crypto::GpgContext::beautifyFingerprint(Fixtures::aliceFpr) << 1 << QString(Fixtures::aliceId);
        QTest::newRow("part of a fingerprint") << "B052 DD6F cc91" << 1 << QString(Fixtures::aliceId);
        QTest::newRow("no key") << "nobody-at-all" << 0 << QString();
        QTest::newRow("white space only") << "   " << kGeneratedKeys + 3 << QString();
    }
    void filterRows()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(QString, among);
        TestAppDir dir;
        install(dir);
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QCOMPARE(KeyTableAccess::rowCount(&list), kGeneratedKeys + 3);
        QTest::keyClicks(filterOf(&list), typed);
        QCOMPARE(list.filterText(), typed);
        const QStringList shown = shownIds(&list);
        QCOMPARE(shown.size(), rows);
        if (!among.isEmpty())
            QVERIFY(shown.contains(among));
    }

    // A key is found by each of its user ids, not only the first, and by the ids and
    // fingerprints of its subkeys: in the "Encrypt for:" dock, the key manager and the file
    // dialog alike.
    void filterFindsEveryPart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        const QString three = Fixtures::threeId, alice = Fixtures::aliceId;
        QTest::newRow("second user id") << "Second Uid" << three;
        QTest::newRow("third user id's e-mail") << "three@example.org" << three;
        QTest::newRow("words of two user ids") << "second three@" << three;
        QTest::newRow("subkey id, lower case") << "5265e7a2b349cb22" << three;
        QTest::newRow("subkey id with 0x") << "0x" + QString(Fixtures::aliceSubId) << alice;
        QTest::newRow("subkey fingerprint in groups")
            << Crypto::GpgContext::beautifyFingerprint("134B42FD09669B83F8F09F6D5265E7A2B349CB22") << three;
        QTest::newRow("part of a subkey fingerprint") << "E4ED 34DB 1522" << alice;
    }
    void filterFindsEveryPart()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        TestAppDir dir;
        install(dir, {"alice.sec.asc", "bob.pub.asc", "three.pub.asc"});
        skipWizard();
        MainWindow w;
        for (KeyList *list : {w.keyList(), w.keyManager()->keyList()}) {
            QCOMPARE(KeyTableAccess::rowCount(list), kGeneratedKeys + 3);
            QTest::keyClicks(filterOf(list), typed);
            QCOMPARE(shownIds(list), QStringList{found});
        }
        DialogAnswerer answers;
        QStringList shown;
        answers.then([&](QWidget *d) {
            auto *list = d->findChild<KeyList *>("keyTable");
            QTest::keyClicks(filterOf(list), typed);
            shown = shownIds(list);
            d->close();
        });
        FileEncryptionDialog dialog(w.context(), {}, nullptr, FileEncryptionDialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(shown, QStringList{found});
    }

    // Checked keys stay checked while the filter hides them, and count as checked; hidden rows
    // never count as selected. Escape clears the filter and every row is back.
    void checkedKeysStayWhileHidden()
    {
        TestAppDir dir;
        install(dir);
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        KeyTableAccess::check(&list, {Fixtures::aliceId, Fixtures::carolId});
        KeyTableAccess::select(&list, {Fixtures::aliceId, Fixtures::bobId});
        QTest::keyClicks(filterOf(&list), "bob");
        QCOMPARE(shownIds(&list), QStringList{Fixtures::bobId});
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::carolId}));
        QCOMPARE(list.getPrivateChecked(), QStringList{Fixtures::aliceId});
        QCOMPARE(list.getSelected(), QStringList{Fixtures::bobId});

        // A refresh keeps the filter and the marks of hidden rows.
        ctx.importKey(TestAppDir::fixture("expired.pub.asc"));
        QCOMPARE(shownIds(&list), QStringList{Fixtures::bobId});
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::carolId}));

        QTest::keyClick(filterOf(&list), Qt::Key_Escape);
        QCOMPARE(list.filterText(), QString());
        QCOMPARE(shownIds(&list).size(), kGeneratedKeys + 4);
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::carolId}));
    }

    // Escape clears a filter; in an empty filter it is the dialog's, which closes.
    void escapeInDialog()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        Crypto::GpgContext ctx;
        QDialog dialog;
        auto *list = new KeyList(&ctx, &dialog);
        (new QVBoxLayout(&dialog))->addWidget(list);
        QVERIFY(activate(&dialog));
        filterOf(list)->setFocus();
        QTest::keyClicks(filterOf(list), "zz");
        QVERIFY(shownIds(list).isEmpty());
        press(Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(shownIds(list), QStringList{Fixtures::aliceId});
        press(Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // A checked key hidden by the filter is still a recipient once the user agreed to the
    // question that names it, and still exported.
    void hiddenCheckedKeysAreUsed()
    {
        TestAppDir dir;
        importFixtures(dir, {"alice.sec.asc", "bob.sec.asc", "carol.pub.asc"});
        skipWizard();
        MainWindow w;
        KeyTableAccess::check(w.keyList(), {Fixtures::bobId});
        w.keyList()->setFilterText("carol");
        QVERIFY(!shownIds(w.keyList()).contains(Fixtures::bobId));
        w.editor()->fillTextEditWithText("for bob");
        {
            DialogAnswerer answers;
            answers.pressText("&Encrypt");
            w.findChild<QAction *>("encryptAct")->trigger();
            QCOMPARE(answers.titles(), QStringList{"Hidden Recipients"});
        }
        const QByteArray message = TextEdit::documentText(w.editor()->curTextPage()).toLatin1();
        QVERIFY(message.startsWith("-----BEGIN PGP MESSAGE-----"));
        QCOMPARE(dir.gpg({"--decrypt"}, message), QByteArray("for bob"));

        KeyMgmt *km = w.keyManager();
        KeyTableAccess::check(km->keyList(), {Fixtures::aliceId, Fixtures::carolId});
        km->keyList()->setFilterText("bob");
        km->exportKeyToClipboard();
        const QByteArray exported = QApplication::clipboard()->text().toLatin1();
        const QByteArray listed = dir.gpg({"--with-colons", "--show-keys"}, exported);
        QVERIFY(listed.contains(Fixtures::aliceFpr));
        QVERIFY(listed.contains(Fixtures::carolFpr));
        QVERIFY(!listed.contains(Fixtures::bobFpr));
    }

    // Ctrl+F puts the focus into the filter line of the window's own table: the dock's in the
    // main window (brought back when it was closed), the key manager's there.
    void ctrlFFocusesFilter()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        skipWizard();
        MainWindow w;
        QVERIFY(activate(&w));
        w.editor()->curTextPage()->setFocus();
        QCOMPARE(QApplication::focusWidget(), w.editor()->curTextPage());
        w.findChild<QDockWidget *>("EncryptDock")->close();
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), filterOf(w.keyList()));
        QVERIFY(w.findChild<QDockWidget *>("EncryptDock")->isVisible());
        QVERIFY(TextEdit::documentText(w.editor()->curTextPage()).isEmpty());

        KeyMgmt *km = w.keyManager();
        QVERIFY(activate(km));
        KeyTableAccess::table(km->keyList())->setFocus();
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), filterOf(km->keyList()));
    }

    // Clicking a header sorts by that column; the check column sorts by check mark, the expiry
    // column by date with keys that never expire last.
    void sortByHeader()
    {
        TestAppDir dir;
        importFixtures(dir, {"carol.pub.asc", "alice.pub.asc", "expired.pub.asc", "bob.pub.asc"});
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        list.resize(900, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QStringList byName{Fixtures::aliceId, Fixtures::bobId, Fixtures::carolId, Fixtures::expiredId};
        QCOMPARE(shownIds(&list), byName);

        clickHeader(&list, KeyList::EmailColumn);  // the same column order is ascending first
        QCOMPARE(shownIds(&list), byName);
        clickHeader(&list, KeyList::EmailColumn);
        QCOMPARE(shownIds(&list), (QStringList{Fixtures::expiredId, Fixtures::carolId, Fixtures::bobId,
                                               Fixtures::aliceId}));

        KeyTableAccess::check(&list, {Fixtures::carolId});
        clickHeader(&list, KeyList::CheckColumn);
        QHeaderView *header = KeyTableAccess::table(&list)->horizontalHeader();
        const QString edge = header->sortIndicatorOrder() == Qt::AscendingOrder ? shownIds(&list).last()
                                                                                : shownIds(&list).first();
        QCOMPARE(edge, QString(Fixtures::carolId));
        QCOMPARE(list.getChecked(), QStringList{Fixtures::carolId});

        clickHeader(&list, KeyList::ExpiresColumn);
        if (header->sortIndicatorOrder() != Qt::AscendingOrder)
            clickHeader(&list, KeyList::ExpiresColumn);
        QCOMPARE(shownIds(&list).first(), QString(Fixtures::expiredId));

        // Sorting while filtered keeps the filter.
        list.setFilterText("example.org");
        clickHeader(&list, KeyList::NameColumn);
        QCOMPARE(shownIds(&list).size(), 4);
        list.setFilterText("bob");
        clickHeader(&list, KeyList::NameColumn);
        QCOMPARE(shownIds(&list), QStringList{Fixtures::bobId});
    }

    // Validity and expiry as the engine reports them; own keys bold, expired and revoked ones
    // struck out, in every column of text.
    void columnsTellKeysApart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("validity");
        QTest::addColumn<bool>("expires");  // shows a date, not "Never"
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("struck");
        QTest::newRow("public key") << "carol.pub.asc" << Fixtures::carolId << "Unknown" << false << false << false;
        QTest::newRow("own key") << "alice.sec.asc" << Fixtures::aliceId << "Ultimate" << false << true << false;
        QTest::newRow("expired") << "expired.pub.asc" << Fixtures::expiredId << "Expired" << true << false << true;
        QTest::newRow("own expired") << "expired.sec.asc" << Fixtures::expiredId << "Expired" << true << true
                                     << true;
        QTest::newRow("revoked") << "revoked.pub.asc" << Fixtures::revokedId << "Revoked" << false << false
                                 << true;
    }
    void columnsTellKeysApart()
    {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(bool, bold);
        QFETCH(bool, struck);
        TestAppDir dir;
        dir.importFixture(file);
        // An imported secret key is the user's own: trusted ultimately, as a generated one is.
        if (file.endsWith(".sec.asc"))
            dir.gpg({"--import-ownertrust"}, QByteArray(id == Fixtures::aliceId ? Fixtures::aliceFpr
                                                                               : Fixtures::expiredFpr)
                                                   + ":6:\n");
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QTableView *table = KeyTableAccess::table(&list);
        const int row = KeyTableAccess::rowOf(&list, id);
        QVERIFY(row >= 0);
        QCOMPARE(KeyTableAccess::cell(table, row, KeyList::IdColumn).text(), id);
        QTEST(KeyTableAccess::cell(table, row, KeyList::ValidityColumn).text(), "validity");
        QFETCH(bool, expires);
        QCOMPARE(KeyTableAccess::cell(table, row, KeyList::ExpiresColumn).text() != "Never", expires);
        for (int column : {KeyList::NameColumn, KeyList::EmailColumn, KeyList::IdColumn,
                           KeyList::ValidityColumn, KeyList::ExpiresColumn}) {
            QCOMPARE(KeyTableAccess::cell(table, row, column).font().bold(), bold);
            QCOMPARE(KeyTableAccess::cell(table, row, column).font().strikeOut(), struck);
        }
    }

    // Key id, validity and expiry can be hidden through the header's menu; each table
    // remembers its own choice.
    void columnsHiddenAndRemembered()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        QSettings settings;
        Settings::showWizard.write(settings, false);
        {
            MainWindow w;
            KeyList *keyManagerList = w.keyManager()->keyList();
            QTableView *table = KeyTableAccess::table(keyManagerList);
            QVERIFY(!table->isColumnHidden(KeyList::ValidityColumn));
            toggleColumnInMenu(keyManagerList, "Validity");
            QVERIFY(table->isColumnHidden(KeyList::ValidityColumn));
            toggleColumnInMenu(keyManagerList, "Expires");
            toggleColumnInMenu(keyManagerList, "Expires");
            QVERIFY(!table->isColumnHidden(KeyList::ExpiresColumn));
            toggleColumnInMenu(w.keyList(), "Key ID");
            QVERIFY(KeyTableAccess::table(w.keyList())->isColumnHidden(KeyList::IdColumn));
        }
        QCOMPARE(Settings::keyListHiddenColumnsKeyMgmt.read(settings), QStringList{"validity"});
        QCOMPARE(Settings::keyListHiddenColumnsDock.read(settings), QStringList{"keyid"});

        MainWindow w;
        QTableView *managed = KeyTableAccess::table(w.keyManager()->keyList());
        QVERIFY(managed->isColumnHidden(KeyList::ValidityColumn));
        QVERIFY(!managed->isColumnHidden(KeyList::IdColumn));
        QTableView *dock = KeyTableAccess::table(w.keyList());
        QVERIFY(dock->isColumnHidden(KeyList::IdColumn));
        QVERIFY(!dock->isColumnHidden(KeyList::ValidityColumn));
        // The fingerprint column is never offered, and its cells are there for the filter.
        QVERIFY(dock->isColumnHidden(KeyList::FprColumn));
        QCOMPARE(KeyTableAccess::cell(dock, 0, KeyList::FprColumn).text(), QString(Fixtures::aliceFpr));
        // A hidden key id column still names the rows.
        KeyTableAccess::check(w.keyList(), {Fixtures::aliceId});
        QCOMPARE(w.keyList()->getChecked(), QStringList{Fixtures::aliceId});
    }

    // Keys pressed in the "Encrypt for:" dock act on the table and never reach the editor: a
    // signed text stays as it is. Space toggles the current row's check box, the arrows move the
    // current row, Enter opens the key's details, Delete does nothing here.
    void keysInDockStayInTable()
    {
        TestAppDir dir;
        importFixtures(dir, {"alice.pub.asc", "bob.sec.asc", "carol.pub.asc"});
        skipWizard();
        MainWindow w;
        QVERIFY(activate(&w));
        const QString signedText = QString::fromLatin1(TestAppDir::fixture("alice-signed.txt"));
        w.editor()->fillTextEditWithText(signedText);
        w.editor()->curTextPage()->document()->setModified(false);
        w.editor()->curTextPage()->setFocus();

        KeyList *list = w.keyList();
        QTableView *table = KeyTableAccess::table(list);
        clickRow(list, Fixtures::aliceId);
        QCOMPARE(QApplication::focusWidget(), table);
        press(Qt::Key_Space);
        QCOMPARE(list->getChecked(), QStringList{Fixtures::aliceId});
        press(Qt::Key_Down);
        QCOMPARE(KeyTableAccess::cell(table, table->currentIndex().row(), KeyList::IdColumn).text(), QString(Fixtures::bobId));
        press(Qt::Key_Space);
        press(Qt::Key_Up);
        press(Qt::Key_Space);
        QCOMPARE(list->getChecked(), QStringList{Fixtures::bobId});
        for (int key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_X})
            press(key);

        DialogAnswerer answers;
        QString shownFor;
        answers.then([&shownFor](QWidget *dialog) {
            shownFor = dialog->windowTitle();
            qobject_cast<QDialog *>(dialog)->reject();
        });
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(shownFor, QString("Key Details"));
        QCOMPARE(answers.unexpected(), 0);

        QCOMPARE(TextEdit::documentText(w.editor()->curTextPage()), signedText);
        QVERIFY(!w.editor()->curTextPage()->document()->isModified());
    }

    // A double click on a row opens the key's details; on a check box it only checks.
    void doubleClickOpensDetails()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        list.resize(600, 300);
        QVERIFY(activate(&list));
        QTableView *table = KeyTableAccess::table(&list);
        DialogAnswerer answers;
        answers.reject();
        const QRect name = table->visualRect(table->model()->index(0, KeyList::NameColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        QCOMPARE(answers.titles(), QStringList{"Key Details"});
        QCOMPARE(answers.unexpected(), 0);
    }

    // In the key manager Delete asks, as "Delete Selected Keys" does, about the selected keys.
    void deleteInKeyManagerAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deleteInKeyManagerAsks()
    {
        QFETCH(bool, yes);
        TestAppDir dir;
        importFixtures(dir, {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"});
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        QVERIFY(activate(&km));
        KeyList *list = km.keyList();
        clickRow(list, Fixtures::bobId);
        clickRow(list, Fixtures::carolId, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), KeyTableAccess::table(list));
        DialogAnswerer answers;
        answers.press(yes ? QMessageBox::Yes : QMessageBox::No);
        press(Qt::Key_Delete);
        QCOMPARE(answers.titles(), QStringList{"Deleting Keys"});
        QVERIFY(answers.seen()[0].text.contains("bob@example.org"));
        QVERIFY(answers.seen()[0].text.contains("carol@example.org"));
        QVERIFY(!answers.seen()[0].text.contains("alice@example.org"));
        QCOMPARE(shownIds(list), yes ? QStringList{Fixtures::aliceId}
                                     : QStringList({Fixtures::aliceId, Fixtures::bobId, Fixtures::carolId}));
    }

    // The file dialog's table has its filter line too, which Ctrl+F focuses: Return there goes
    // to the table instead of starting the work, Escape clears the filter before it closes the
    // dialog, and a checked key stays checked while hidden.
    void filterInFileDialog()
    {
        TestAppDir dir;
        importFixtures(dir, {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"});
        Crypto::GpgContext ctx;
        DialogAnswerer answers;
        bool stayedOpen = false, focusedByCtrlF = false;
        QStringList checked, shown;
        answers.then([&](QWidget *d) {
            QApplication::setActiveWindow(d);
            auto *list = d->findChild<KeyList *>("keyTable");
            QLineEdit *filter = filterOf(list);
            auto *input = d->findChild<QLineEdit *>("inputPathEdit");
            input->setFocus();
            QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier);
            focusedByCtrlF = QApplication::focusWidget() == filter;
            filter->setFocus();
            QTest::keyClicks(filter, "carol");
            shown = shownIds(list);
            QTest::keyClick(filter, Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // carol, in the table
            checked = list->getChecked();
            filter->setFocus();
            QTest::keyClick(filter, Qt::Key_Escape);
            stayedOpen = d->isVisible() && list->filterText().isEmpty();
            QTest::keyClick(filter, Qt::Key_Escape);
        });
        FileEncryptionDialog dialog(&ctx, {Fixtures::bobId}, nullptr, FileEncryptionDialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(shown, QStringList{Fixtures::carolId});
        QCOMPARE(checked, (QStringList{Fixtures::bobId, Fixtures::carolId}));
        QVERIFY(stayedOpen);
        QVERIFY(focusedByCtrlF);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Tab goes from the dock's filter line to its table and on to the editor's text, Shift+Tab
    // back (Tab in the text stays a tab; Ctrl+F goes to the filter). Down and Return in the
    // filter line go to the first row shown.
    void tabAndDownLeaveTheFilter()
    {
        TestAppDir dir;
        importFixtures(dir, {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"});
        skipWizard();
        MainWindow w;
        QVERIFY(activate(&w));
        KeyList *list = w.keyList();
        QTableView *table = KeyTableAccess::table(list);
        filterOf(list)->setFocus();
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.editor()->curTextPage());
        QVERIFY(TextEdit::documentText(w.editor()->curTextPage()).isEmpty());
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), filterOf(list));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), filterOf(list));
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), w.editor()->curTextPage());
        filterOf(list)->setFocus();

        QTest::keyClicks(filterOf(list), "carol");
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), table);
        QCOMPARE(KeyTableAccess::cell(table, table->currentIndex().row(), KeyList::IdColumn).text(), QString(Fixtures::carolId));
        press(Qt::Key_Space);
        QCOMPARE(list->getChecked(), QStringList{Fixtures::carolId});
        filterOf(list)->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), table);
    }
};

QTEST_MAIN(TestKeyTables)
#include "tst_keytables.moc"
