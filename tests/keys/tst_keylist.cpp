/*
 * Drives the KeyList widget as a user would: it checks boxes, sorts, opens the context menu and
 * drops files or text on it. A test sets up a TestAppDir first, puts fixture keys in its keyring,
 * then builds a GpgContext and a KeyList on it, and compares what the table shows with what the
 * list's queries return. Dialogs opened by a drop are answered by a DialogAnswerer, whose answers
 * have to be queued, in the order the dialogs appear, before the drop is sent. Slots with the
 * suffix _data supply the rows for the test of the same name.
 */
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTableWidget>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"

namespace {

QTableView *tableOf(KeyList *list) { return KeyTableAccess::table(list); }

// A negative result means that the key has no row; the tests use this to tell an imported key from
// one that was refused.
int rowOf(KeyList *list, const QString &id) { return KeyTableAccess::rowOf(list, id); }

// QVERIFY returns from this helper alone, so after a failure the calling test is marked as failed
// but still runs on.
void check(KeyList *list, const QString &id) { QVERIFY(KeyTableAccess::check(list, {id})); }

QStringList displayedIds(KeyList *list) { return KeyTableAccess::shownIds(list); }

// Drags the data onto the key list and drops it there, as the window system would.
bool drop(KeyList *list, QMimeData *mime)
{
    // The drag enter has to come first: Qt gives no drop to a widget that has not accepted the
    // drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    // The drag must be accepted as a copy; with another action the source could take the drop for
    // a move.
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction)
        return false;
    QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event directly, not through the queue, so the callers can check
    // dialogs and rows as soon as drop() returns.
    QCoreApplication::sendEvent(list, &dropEvent);
    // True says that the drag was accepted, not that a key was imported: a drop whose question is
    // cancelled ends here as well.
    return true;
}

// The caller owns the result and has to keep it alive during the drop, which is why the tests hold
// it in a unique_ptr. The order of the paths is kept, and a path need not exist: fromLocalFile
// does not look at the disk.
QMimeData *urlData(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Carries plain text and no URL list, so the list has to look for keys in the text itself. The
// caller owns the result.
QMimeData *textData(const QByteArray &text)
{
    auto *mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    return mime;
}

// Records the fingerprints a report lists, then closes it.
DialogAnswerer::Answer recordReport(QStringList *fprs)
{
    // The answer runs later, while the dialog is open, so the string list behind the pointer must
    // outlive the answerer's use of it.
    return [fprs](QWidget *w) {
        auto *table = w->findChild<QTableWidget *>();
        QVERIFY(table);
        QStringList row;
        for (int r = 0; r < table->rowCount(); ++r)
            row << KeyTableAccess::cell(table, r, 3).text().remove(QChar(0x20));  // the report groups fingerprints
        *fprs << row.join(',');
        qobject_cast<QDialog *>(w)->accept();
    };
}

}  // namespace

// Qt Test calls the private slots one by one. Within a test the directory, the context and the
// list are declared in this order, so they are destroyed in reverse and the list goes before the
// context it points to.
class TestKeyList : public QObject
{
    Q_OBJECT

private slots:
    // Pins down the column layout and the table's behaviour with a single key. Other tests address
    // cells by these column numbers, so moving a column means changing them too.
    void table()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QTableView *table = tableOf(&list);
        QCOMPARE(table->model()->columnCount(), 9);
        QCOMPARE(table->model()->headerData(KeyList::OwnerTrustColumn, Qt::Horizontal).toString(), QString("Owner Trust"));
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->headerData(2, Qt::Horizontal).toString(), QString("Name"));
        QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), QString("Email"));
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(), QString("Key ID"));
        QCOMPARE(table->model()->headerData(5, Qt::Horizontal).toString(), QString("fpr"));
        QCOMPARE(table->model()->headerData(6, Qt::Horizontal).toString(), QString("Validity"));
        QCOMPARE(table->model()->headerData(7, Qt::Horizontal).toString(), QString("Expires"));
        // The key id is shown (16 digits: 8 collide too easily); the fingerprint stays hidden.
        QVERIFY(table->isColumnHidden(5));
        for (int column : {2, 3, 4, 6, 7})
            QVERIFY(!table->isColumnHidden(column));
        QCOMPARE(table->columnWidth(0), 24);
        QCOMPARE(table->columnWidth(1), 20);
        // The width is measured in the table's own font instead of being a fixed number, since the
        // font differs between systems. A narrower column would cut off part of the id.
        QVERIFY(table->columnWidth(4) >= table->fontMetrics().horizontalAdvance(Fixtures::aliceId));
        // No cell can be opened for editing. The check box still works, because toggling it
        // depends on the item's flags and not on the edit triggers.
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The table takes the focus, so that keys pressed there never reach an editor.
        QCOMPARE(table->focusPolicy(), Qt::StrongFocus);
        // With this off, Tab leaves the table instead of walking from cell to cell.
        QVERIFY(!table->tabKeyNavigation());
        QVERIFY(list.acceptDrops());

        const KeyTableAccess::Cell box = KeyTableAccess::cell(table, 0, 0);
        // The flags are compared as a whole, so an editable or draggable check box cell would fail
        // as well.
        QCOMPARE(box.flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(box.checkState(), Qt::Unchecked);
        QVERIFY(box.text().isEmpty());
        QCOMPARE(KeyTableAccess::cell(table, 0, 2).text(), QString("Alice Example"));
        // The tooltip repeats the full text, which keeps a name readable when its column is too
        // narrow for it.
        QCOMPARE(KeyTableAccess::cell(table, 0, 2).toolTip(), QString("Alice Example"));
        QCOMPARE(KeyTableAccess::cell(table, 0, 3).text(), QString("alice@example.org"));
        QCOMPARE(KeyTableAccess::cell(table, 0, 3).toolTip(), QString("alice@example.org"));
        QCOMPARE(KeyTableAccess::cell(table, 0, 4).text(), QString(Fixtures::aliceId));
        QCOMPARE(KeyTableAccess::cell(table, 0, 5).text(), QString(Fixtures::aliceFpr));
        QCOMPARE(KeyTableAccess::cell(table, 0, 4).text().size(), 16);
        QCOMPARE(KeyTableAccess::cell(table, 0, 6).text(), QString("Unknown"));
        // A key without an expiry date gets a word here, not a blank cell.
        QCOMPARE(KeyTableAccess::cell(table, 0, 7).text(), QString("Never"));

        // The width is set through the list and read from the table, which shows that the list
        // passes it on.
        list.setColumnWidth(2, 250);
        QCOMPARE(table->columnWidth(2), 250);
    }

    // With no rows at all, each query has to return an empty list, and the question for private
    // keys has to be answered with no.
    void emptyKeyring()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QVERIFY(list.getChecked().isEmpty());
        QVERIFY(list.getPrivateChecked().isEmpty());
        QVERIFY(list.getSelected().isEmpty());
        QVERIFY(!list.containsPrivateKeys());
    }

    // Queries read the hidden id column row by row, so they follow the sorted display.
    void queriesFollowSorting()
    {
        TestAppDir dir;
        // The import order Carol, Alice, Bob differs from the expected display Alice, Bob, Carol,
        // so the list must have sorted the keys itself.
        for (const char *name : {"carol.pub.asc", "alice.pub.asc", "bob.pub.asc"})
            dir.importFixture(name);
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QCOMPARE(displayedIds(&list), (QStringList{Fixtures::aliceId, Fixtures::bobId, Fixtures::carolId}));

        // Carol is checked before Alice, yet the result below starts with Alice: the order of the
        // rows counts, not that of the clicks.
        check(&list, Fixtures::carolId);
        check(&list, Fixtures::aliceId);
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::carolId}));

        // Column 3 is the email. Descending puts Carol in row 0, Bob in row 1 and Alice in row 2,
        // and the marks have to move with their keys.
        tableOf(&list)->sortByColumn(3, Qt::DescendingOrder);
        QCOMPARE(displayedIds(&list), (QStringList{Fixtures::carolId, Fixtures::bobId, Fixtures::aliceId}));
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::carolId, Fixtures::aliceId}));

        // selectRow(2) selects Alice; the next call adds row 0, Carol, without clearing the first.
        // The result is Carol, Alice, in row order again, and Bob in row 1 stays out.
        tableOf(&list)->selectRow(2);
        tableOf(&list)->selectionModel()->select(tableOf(&list)->model()->index(0, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(list.getSelected(), (QStringList{Fixtures::carolId, Fixtures::aliceId}));

        // The user's sort order stays in force across a refresh.
        list.refresh();
        QCOMPARE(displayedIds(&list), (QStringList{Fixtures::carolId, Fixtures::bobId, Fixtures::aliceId}));
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::carolId, Fixtures::aliceId}));
    }

    // A change of the keyring refreshes the list; check marks of surviving keys stay.
    void checksSurviveRefresh()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.pub.asc");
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        check(&list, Fixtures::aliceId);
        check(&list, Fixtures::bobId);

        // Re-importing a checked key, and a new key.
        ctx.importKey(TestAppDir::fixture("alice.pub.asc"));
        // The keys go in through the context and no test code calls refresh(), so the list has to
        // notice the change by itself.
        ctx.importKey(TestAppDir::fixture("carol.pub.asc"));
        // Two keys plus Carol make three rows; importing Alice again must not add a second row for
        // her.
        QCOMPARE(KeyTableAccess::rowCount(&list), 3);
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::bobId}));

        // A vanished key loses its mark; when it comes back it starts unchecked.
        QStringList gone{Fixtures::bobId};
        // deleteKeys takes a pointer to the list of ids, hence the named variable.
        ctx.deleteKeys(&gone);
        QCOMPARE(list.getChecked(), QStringList{Fixtures::aliceId});
        ctx.importKey(TestAppDir::fixture("bob.pub.asc"));
        // Bob is in the keyring again but not in the result: the list must not keep marks for ids
        // that have gone.
        QCOMPARE(list.getChecked(), QStringList{Fixtures::aliceId});
    }

    // Expiry and revocation each strike a key out on their own, and the last row has both at once,
    // so neither may cancel the other.
    void strikeOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("struck");
        QTest::newRow("normal") << "alice.pub.asc" << Fixtures::aliceId << false;
        QTest::newRow("expired") << "expired.pub.asc" << Fixtures::expiredId << true;
        QTest::newRow("revoked") << "revoked.pub.asc" << Fixtures::revokedId << true;
        QTest::newRow("revoked and expired") << "revexp.pub.asc" << Fixtures::revexpId << true;
    }
    void strikeOut()
    {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(bool, struck);
        TestAppDir dir;
        dir.importFixture(file);
        // Bob is a valid key in each row of the data. He shows that the strike-out stays with the
        // key it belongs to.
        dir.importFixture("bob.pub.asc");
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        const int row = rowOf(&list, id);
        // Checked before the cells are read, because a missing key has no row to look at.
        QVERIFY(row >= 0);
        QCOMPARE(KeyTableAccess::cell(&list, row, 2).font().strikeOut(), struck);
        QCOMPARE(KeyTableAccess::cell(&list, row, 3).font().strikeOut(), struck);
        const int bob = rowOf(&list, Fixtures::bobId);
        QVERIFY(!KeyTableAccess::cell(&list, bob, 2).font().strikeOut());
    }

    // Alice has a public key only, Bob also has the secret one. Column 1 marks the keys with a
    // secret part.
    void privateKeys()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.sec.asc");
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QVERIFY(!KeyTableAccess::cell(&list, rowOf(&list, Fixtures::aliceId), 1).shows());
        QVERIFY(KeyTableAccess::cell(&list, rowOf(&list, Fixtures::bobId), 1).shows());
        // This asks about the keys in the list, not the marks: it is true while nothing is checked
        // yet, and getPrivateChecked() is still empty.
        QVERIFY(list.containsPrivateKeys());
        QVERIFY(list.getPrivateChecked().isEmpty());
        check(&list, Fixtures::aliceId);
        // A checked key without its secret part does not count here.
        QVERIFY(list.getPrivateChecked().isEmpty());
        check(&list, Fixtures::bobId);
        QCOMPARE(list.getPrivateChecked(), QStringList{Fixtures::bobId});
        // getChecked() does not tell the two kinds apart, so Bob appears in both results.
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::bobId}));
    }

    // Carol is checked before setChecked() is called and is expected in each row: the call adds
    // marks and does not clear those already set.
    void setChecked_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("empty") << QStringList() << QStringList{Fixtures::carolId};
        QTest::newRow("unknown") << QStringList{"0123456789ABCDEF", ""} << QStringList{Fixtures::carolId};
        // Ids are compared exactly. Alice's id in lower case matches no row, so she stays
        // unchecked.
        QTest::newRow("lower case") << QStringList{QString(Fixtures::aliceId).toLower()}
                                    << QStringList{Fixtures::carolId};
        // An unknown id is skipped and does not stop the search: Alice, who comes after it, still
        // gets her mark.
        QTest::newRow("known and unknown")
            << QStringList{"0123456789ABCDEF", Fixtures::aliceId}
            << QStringList{Fixtures::aliceId, Fixtures::carolId};
        QTest::newRow("already checked") << QStringList{Fixtures::carolId} << QStringList{Fixtures::carolId};
    }
    void setChecked()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, checked);
        TestAppDir dir;
        for (const char *name : {"alice.pub.asc", "bob.pub.asc", "carol.pub.asc"})
            dir.importFixture(name);
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        check(&list, Fixtures::carolId);
        list.setChecked(&ids);
        QCOMPARE(list.getChecked(), checked);
    }

    void contextMenu()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QAction first("first"), second("second");
        list.addMenuAction(&first);
        list.addMenuAction(&second);

        QStringList shown;
        // The timer has to be started before the event is sent, because the handler is expected to
        // stay in the menu's own event loop until the menu closes. The timer fires inside that
        // loop.
        QTimer::singleShot(50, [&shown] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Without a menu the list of texts stays empty, so the comparison at the end fails and
            // no null pointer is used.
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                shown << action->text();
            // Closing the menu ends its loop and lets sendEvent return to the test.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50));
        QCoreApplication::sendEvent(&list, &event);
        QCOMPARE(shown, (QStringList{"first", "second"}));
    }

    // Drops with the confirmation dialog: how it is answered, what the setting becomes.
    void dropConfirmation_data()
    {
        // A QVariant can also say that nothing is stored, which a bool could not tell apart from a
        // stored value.
        QTest::addColumn<QVariant>("setting");   // stored before the drop; invalid: absent
        QTest::addColumn<QString>("answer");     // "ok", "ok+always", "cancel", "" (no dialog)
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QVariant>("after");     // the setting after the drop
        // OK stores the opposite of the box: unticked writes true, even where nothing was stored,
        // and ticked writes false in the next row. Cancel writes nothing, so an absent setting
        // stays absent.
        QTest::newRow("absent, OK") << QVariant() << "ok" << true << QVariant(true);
        QTest::newRow("true, OK with box") << QVariant(true) << "ok+always" << true << QVariant(false);
        QTest::newRow("absent, Cancel") << QVariant() << "cancel" << false << QVariant();
        QTest::newRow("false, no question") << QVariant(false) << "" << true << QVariant(false);
    }
    void dropConfirmation()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, answer);
        QFETCH(bool, imported);
        QFETCH(QVariant, after);
        TestAppDir dir;
        {
            // The block ends the life of the settings object, which writes the value out, before
            // the list is built.
            QSettings settings;
            if (setting.isValid())
                Settings::confirmImportKeys.write(settings, setting.toBool());
        }
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);

        DialogAnswerer answerer;
        QStringList reports;
        if (!answer.isEmpty()) {
            // The question comes before the report, so its answer is queued first. The captured
            // answer is a copy, since the function runs later.
            answerer.then([answer](QWidget *w) {
                QCOMPARE(w->windowTitle(), QString("Import Keys"));
                QVERIFY(qobject_cast<QDialog *>(w)->isModal());
                auto *label = w->findChild<QLabel *>();
                QCOMPARE(label->text(), QString("You've dropped something on the key list.\n"
                                                "sealpad will now try to import the keys in it.\n"));
                auto *box = w->findChild<QCheckBox *>();
                QCOMPARE(box->text(), QString("Always import without bothering."));
                // The box starts unticked, so a plain OK never switches the question off by
                // accident.
                QVERIFY(!box->isChecked());
                if (answer == "ok+always")
                    box->setChecked(true);
                auto *buttons = w->findChild<QDialogButtonBox *>();
                QVERIFY(buttons->button(QDialogButtonBox::Ok) && buttons->button(QDialogButtonBox::Cancel));
                buttons->button(answer == "cancel" ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
            });
        }
        // A cancelled drop must not open a report. None is queued for it, and one that came up
        // would be counted as unexpected.
        if (imported)
            answerer.then(recordReport(&reports));

        std::unique_ptr<QMimeData> mime(urlData({TestAppDir::fixturePath("alice.pub.asc")}));
        QVERIFY(drop(&list, mime.get()));

        // Nothing pending means that each expected dialog came; nothing unexpected means that no
        // further one did. Both are needed to fix the exact sequence.
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.unexpected(), 0);
        // A newly imported key arrives unchecked.
        QCOMPARE(list.getChecked(), QStringList());
        QCOMPARE(rowOf(&list, Fixtures::aliceId) >= 0, imported);
        QCOMPARE(reports, imported ? QStringList{Fixtures::aliceFpr} : QStringList());
        QSettings settings;
        QCOMPARE(Settings::confirmImportKeys.present(settings), after.isValid());
        // An absent setting reads as true, so a fresh installation asks before it imports.
        QCOMPARE(Settings::confirmImportKeys.read(settings), after.isValid() ? after.toBool() : true);
    }

    // After "Always import without bothering." the next drop asks nothing.
    void dropAsksNoMore()
    {
        // The list is built before the setting changes and is used for both drops, so it has to
        // read the setting at each drop and not just once at construction.
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        DialogAnswerer answerer;
        QStringList reports;
        answerer.then([](QWidget *w) {
            w->findChild<QCheckBox *>()->setChecked(true);
            w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        answerer.then(recordReport(&reports));
        // Three answers for two drops: one question and two reports. A second question would take
        // the answer meant for a report.
        answerer.then(recordReport(&reports));
        std::unique_ptr<QMimeData> first(urlData({TestAppDir::fixturePath("alice.pub.asc")}));
        std::unique_ptr<QMimeData> second(urlData({TestAppDir::fixturePath("bob.pub.asc")}));
        QVERIFY(drop(&list, first.get()));
        QVERIFY(drop(&list, second.get()));
        QCOMPARE(answerer.titles(), (QStringList{"Import Keys", "Key import details", "Key import details"}));
        QCOMPARE(reports, (QStringList{Fixtures::aliceFpr, Fixtures::bobFpr}));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // Several files: one import and one report per file, in the order of the URLs; a file that
    // cannot be opened is told with its name and the system's reason, and imports nothing.
    void dropFiles()
    {
        TestAppDir dir;
        {
            QSettings settings;
            Settings::confirmImportKeys.write(settings, false);
        }
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        DialogAnswerer answerer;
        QStringList reports;
        answerer.then(recordReport(&reports));
        // The error sits between the two reports, so the import has to go on with the next file
        // after one that failed.
        answerer.press(QMessageBox::Ok);
        answerer.then(recordReport(&reports));
        // This path is named but never created.
        const QString missing = dir.file("missing.asc");
        std::unique_ptr<QMimeData> mime(urlData(
            {TestAppDir::fixturePath("carol.pub.asc"), missing, TestAppDir::fixturePath("two-keys.pub.asc")}));
        QVERIFY(drop(&list, mime.get()));
        QCOMPARE(answerer.titles(), (QStringList{"Key import details", "Import error", "Key import details"}));
        QCOMPARE(answerer.seen()[1].text,
                 QString("Cannot read file %1:\nNo such file or directory.").arg(missing));
        // The second entry holds two fingerprints, which shows that a file with two keys gives one
        // report and not two.
        QCOMPARE(reports, (QStringList{Fixtures::carolFpr,
                                       QString(Fixtures::aliceFpr) + "," + Fixtures::bobFpr}));
        QCOMPARE(displayedIds(&list), (QStringList{Fixtures::aliceId, Fixtures::bobId, Fixtures::carolId}));
        QCOMPARE(answerer.unexpected(), 0);
    }

    void dropText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fpr");  // empty: no key in the text
        QTest::newRow("key") << TestAppDir::fixture("bob.pub.asc") << QString(Fixtures::bobFpr);
        QTest::newRow("no key") << QByteArray("just some words") << QString();
    }
    void dropText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fpr);
        TestAppDir dir;
        {
            QSettings settings;
            Settings::confirmImportKeys.write(settings, false);
        }
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        DialogAnswerer answerer;
        QStringList reports;
        // Text without a key ends in a message box, text with a key in a report; the answer has to
        // fit the dialog.
        if (fpr.isEmpty())
            answerer.press(QMessageBox::Ok);
        else
            answerer.then(recordReport(&reports));
        std::unique_ptr<QMimeData> mime(textData(text));
        QVERIFY(drop(&list, mime.get()));
        // Exactly one dialog in either case. This also makes the access to the first entry below
        // valid.
        QCOMPARE(answerer.seen().size(), 1);
        if (fpr.isEmpty()) {
            QCOMPARE(answerer.seen()[0].text, QString("No keys found to import"));
            QCOMPARE(KeyTableAccess::rowCount(&list), 0);
        } else {
            QCOMPARE(reports, QStringList{fpr});
            QCOMPARE(KeyTableAccess::rowCount(&list), 1);
        }
        QCOMPARE(answerer.unexpected(), 0);
    }
};

// The class with Q_OBJECT stands in a source file, so the code moc makes for it is included below,
// after the class definition.
QTEST_MAIN(TestKeyList)
#include "tst_keylist.moc"
