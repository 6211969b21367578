// The key table's rows as its model keeps them: check marks that belong to keys whatever the
// filter, the order or a refresh does, the locked own key, and the order of every column.
//
// Large tables take key values shown through KeyList::showKeys (as the context's cache gives
// them), so that 5,000 keys need no keyring; the locked key is tried on the real engine.
#include <QtTest>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"

namespace {

constexpr int kManyKeys = 5000;

QLineEdit *filterOf(KeyList *list) { return list->findChild<QLineEdit *>("keyFilter"); }

// A key with id and fingerprint made of n; its name "Person qNNNNN" holds a letter that is no
// hexadecimal digit, so that a typed "q0001" finds names only.
GpgKey numberedKey(int n)
{
    GpgKey key;
    key.fpr = QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')).toUpper();
    key.id = key.fpr.right(16);
    key.name = QStringLiteral("Person q%1").arg(n, 5, 10, QLatin1Char('0'));
    key.email = QStringLiteral("person%1@example.org").arg(n);
    key.privkey = n % 100 == 0;
    return key;
}

GpgKeyList numberedKeys(int count)
{
    GpgKeyList keys;
    for (int n = 0; n < count; ++n)
        keys << numberedKey(n);
    return keys;
}

QString idOf(int n) { return numberedKey(n).id; }

QStringList idsOf(std::initializer_list<int> numbers)
{
    QStringList ids;
    for (int n : numbers)
        ids << idOf(n);
    return ids;
}

}  // namespace

class TestKeyTableModel : public QObject
{
    Q_OBJECT

private slots:
    // On 5,000 keys: check marks and the selection of shown rows stay through a filter, a sort
    // and a refresh with other keys; hidden checked keys count, Escape brings every row back.
    void marksStayThroughFilterSortAndRefresh()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        GpgKeyList keys = numberedKeys(kManyKeys);
        list.showKeys(keys);
        QCOMPARE(KeyTableAccess::rowCount(&list), kManyKeys);
        QVERIFY(KeyTableAccess::check(&list, idsOf({0, 15, 2500, 4999})));
        KeyTableAccess::select(&list, idsOf({12, 3000}));

        QTest::keyClicks(filterOf(&list), "q0001");
        QCOMPARE(KeyTableAccess::shownIds(&list), idsOf({10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        QCOMPARE(list.getChecked(), idsOf({0, 15, 2500, 4999}));
        QCOMPARE(list.getPrivateChecked(), idsOf({0, 2500}));
        QCOMPARE(list.getSelected(), idsOf({12}));

        // Sorting while filtered keeps the filter, the marks and the selected key's row.
        KeyTableAccess::table(&list)->sortByColumn(KeyList::NameColumn, Qt::DescendingOrder);
        QCOMPARE(KeyTableAccess::shownIds(&list), idsOf({19, 18, 17, 16, 15, 14, 13, 12, 11, 10}));
        QCOMPARE(list.getChecked(), idsOf({4999, 2500, 15, 0}));
        QCOMPARE(list.getSelected(), idsOf({12}));
        QCOMPARE(KeyTableAccess::cell(&list, KeyTableAccess::rowOf(&list, idOf(15)), KeyList::CheckColumn).checkState(),
                 Qt::Checked);

        // A refresh without key 2500 and with a new key keeps filter, order and the other marks.
        keys.removeAt(2500);
        keys << numberedKey(kManyKeys);
        list.showKeys(keys);
        QCOMPARE(KeyTableAccess::shownIds(&list), idsOf({19, 18, 17, 16, 15, 14, 13, 12, 11, 10}));
        QCOMPARE(list.getChecked(), idsOf({4999, 15, 0}));

        // A narrower filter keeps the selection of the rows that stay; a row it hides is no
        // longer selected.
        KeyTableAccess::select(&list, idsOf({13}));
        list.setFilterText("q0001 person13@");
        QCOMPARE(KeyTableAccess::shownIds(&list), idsOf({13}));
        QCOMPARE(list.getSelected(), idsOf({13}));

        QTest::keyClick(filterOf(&list), Qt::Key_Escape);
        QCOMPARE(list.filterText(), QString());
        QCOMPARE(KeyTableAccess::rowCount(&list), kManyKeys);
        QCOMPARE(KeyTableAccess::shownIds(&list).first(), idOf(kManyKeys));
        QCOMPARE(list.getChecked(), idsOf({4999, 15, 0}));
        KeyTableAccess::table(&list)->sortByColumn(KeyList::CheckColumn, Qt::DescendingOrder);
        QCOMPARE(KeyTableAccess::shownIds(&list).mid(0, 3), idsOf({4999, 15, 0}));
    }

    // The locked own key is checked and greyed through refreshes and filters; the user's own
    // mark of it is back when the lock moves to another key.
    void lockedRow()
    {
        TestAppDir dir;
        for (const char *file : {"alice.sec.asc", "bob.pub.asc"})
            dir.importFixture(file);
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QVERIFY(KeyTableAccess::check(&list, {Fixtures::aliceId}));
        list.setLockedChecked(Fixtures::bobId);
        auto bobBox = [&list] {
            return KeyTableAccess::cell(&list, KeyTableAccess::rowOf(&list, Fixtures::bobId), KeyList::CheckColumn);
        };
        QCOMPARE(bobBox().flags(), Qt::ItemIsSelectable);
        QCOMPARE(bobBox().checkState(), Qt::Checked);
        QVERIFY(!bobBox().toolTip().isEmpty());
        QVERIFY(!bobBox().setCheckState(Qt::Unchecked));
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::bobId}));
        // Space on the locked row changes nothing.
        list.show();
        KeyTableAccess::table(&list)->setCurrentIndex(
            KeyTableAccess::table(&list)->model()->index(KeyTableAccess::rowOf(&list, Fixtures::bobId), 2));
        KeyTableAccess::table(&list)->setFocus();
        QTest::keyClick(KeyTableAccess::table(&list), Qt::Key_Space);
        QCOMPARE(bobBox().checkState(), Qt::Checked);

        dir.importFixture("carol.pub.asc");
        emit ctx.keyDBChanged();
        QVERIFY(KeyTableAccess::rowOf(&list, Fixtures::carolId) >= 0);
        QCOMPARE(bobBox().flags(), Qt::ItemIsSelectable);
        list.setFilterText("carol");
        QCOMPARE(list.getChecked(), (QStringList{Fixtures::aliceId, Fixtures::bobId}));
        list.setFilterText(QString());

        // The lock moves to alice, whom the user had checked, then away: bob was never checked
        // by the user, alice was.
        list.setLockedChecked(Fixtures::aliceId);
        QCOMPARE(list.getChecked(), QStringList{Fixtures::aliceId});
        QCOMPARE(bobBox().flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QVERIFY(bobBox().toolTip().isEmpty());
        list.setLockedChecked(QString());
        QCOMPARE(list.getChecked(), QStringList{Fixtures::aliceId});
        QVERIFY(KeyTableAccess::cell(&list, KeyTableAccess::rowOf(&list, Fixtures::aliceId), KeyList::CheckColumn)
                    .setCheckState(Qt::Unchecked));
        QCOMPARE(list.getChecked(), QStringList());
    }

    // Every column sorts by what it shows: texts by their characters, validity with revoked and
    // expired keys below the rest, expiry by date with keys that never expire last, the secret
    // and check columns by their mark. Equal cells keep the order they had (here by name); the
    // selected key stays selected.
    void sortByEachColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("ascending");  // the keys by number
        QTest::addColumn<QList<int>>("descending");
        QTest::newRow("name") << int(KeyList::NameColumn) << QList<int>{1, 2, 0} << QList<int>{0, 2, 1};
        QTest::newRow("e-mail") << int(KeyList::EmailColumn) << QList<int>{2, 0, 1} << QList<int>{1, 0, 2};
        QTest::newRow("key id") << int(KeyList::IdColumn) << QList<int>{0, 1, 2} << QList<int>{2, 1, 0};
        QTest::newRow("secret") << int(KeyList::SecretColumn) << QList<int>{2, 1, 0} << QList<int>{1, 0, 2};
        QTest::newRow("validity") << int(KeyList::ValidityColumn) << QList<int>{0, 1, 2} << QList<int>{2, 1, 0};
        QTest::newRow("expires") << int(KeyList::ExpiresColumn) << QList<int>{2, 1, 0} << QList<int>{0, 1, 2};
        QTest::newRow("owner trust") << int(KeyList::OwnerTrustColumn) << QList<int>{0, 2, 1} << QList<int>{1, 2, 0};
        QTest::newRow("check") << int(KeyList::CheckColumn) << QList<int>{2, 0, 1} << QList<int>{1, 2, 0};
    }
    void sortByEachColumn()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, ascending);
        QFETCH(QList<int>, descending);
        GpgKeyList keys;
        for (int n = 0; n < 3; ++n)
            keys << numberedKey(n + 1);
        keys[0].name = "Cid";
        keys[1].name = "Amy";
        keys[2].name = "Ben";
        keys[0].email = "b@example.org";
        keys[1].email = "c@example.org";
        keys[2].email = "a@example.org";
        keys[0].revoked = true;
        keys[1].expired = true;
        keys[2].validity = 4;
        keys[0].expires = 0;
        keys[1].expires = 1900000000;
        keys[2].expires = 1800000000;
        keys[0].ownerTrust = 2;
        keys[1].ownerTrust = 5;
        keys[2].ownerTrust = 4;
        for (GpgKey &key : keys)
            key.privkey = false;
        keys[2].privkey = true;

        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        list.showKeys(keys);
        QVERIFY(KeyTableAccess::check(&list, {keys[1].id}));
        QTableView *table = KeyTableAccess::table(&list);
        auto shownAs = [&keys](const QList<int> &numbers) {
            QStringList ids;
            for (int n : numbers)
                ids << keys[n].id;
            return ids;
        };
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            table->sortByColumn(KeyList::NameColumn, Qt::AscendingOrder);
            table->clearSelection();
            KeyTableAccess::select(&list, {keys[0].id});
            table->sortByColumn(column, order);
            QCOMPARE(KeyTableAccess::shownIds(&list), shownAs(order == Qt::AscendingOrder ? ascending : descending));
            QCOMPARE(list.getSelected(), QStringList{keys[0].id});
            QVERIFY(KeyTableAccess::cell(&list, KeyTableAccess::rowOf(&list, keys[0].id), KeyList::NameColumn)
                        .isSelected(table));
            QCOMPARE(list.getChecked(), QStringList{keys[1].id});
        }
    }

    // A revoked key is not checkable where keys are picked for encryption, and its mark is
    // dropped; the key manager's table allows it.
    void revokedCheckable()
    {
        GpgKeyList keys = numberedKeys(2);
        keys[1].revoked = true;
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx, nullptr);
        list.setRevokedCheckable(true);
        list.showKeys(keys);
        QVERIFY(KeyTableAccess::check(&list, idsOf({0, 1})));
        QCOMPARE(list.getChecked(), idsOf({0, 1}));
        list.setRevokedCheckable(false);
        QCOMPARE(list.getChecked(), idsOf({0}));
        const KeyTableAccess::Cell box = KeyTableAccess::cell(&list, 1, KeyList::CheckColumn);
        QCOMPARE(box.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(box.toolTip(), QString("This key is revoked and cannot be used for encryption."));
        QVERIFY(!KeyTableAccess::check(&list, idsOf({1})));
        list.setChecked(idsOf({1}));
        QCOMPARE(list.getChecked(), idsOf({0}));
    }
};

QTEST_MAIN(TestKeyTableModel)
#include "tst_keytablemodel.moc"
