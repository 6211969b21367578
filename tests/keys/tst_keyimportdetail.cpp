/*
 * Tests the report on a key import: its status texts, its rows of counters and the window as the
 * user sees it. The text functions are called directly, but the window can be read only while its
 * exec() is running. So showReport() queues a handler with DialogAnswerer first, and that handler
 * copies the window's content into a Report and clicks OK, after which the tests compare plain
 * values. Tests that open a window create a TestAppDir first and the GpgContext after it.
 */
#include <QtTest>

#include <QGridLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/transfer/KeyImportDetailDialog.h"

namespace {

// What one report window showed.
struct Report {
    QString title;
    QList<QPair<QString, QString>> grid;  // label, number, from grid row 1 down
    // Stays at -1 when the grid has no filled row, which differs from any real row number.
    int firstGridRow = -1;
    bool modal = false;
    QSize size;
    QStringList headers;
    QList<QStringList> rows;
    bool wholeFingerprints = false;
};

// Whether every fingerprint cell is wide enough for its text and lies inside the visible table.
bool fingerprintsWhole(QWidget *w)
{
    auto *table = w->findChild<QTableWidget *>();
    if (!table)
        return false;
    // Column widths and the size of the viewport are settled only once the window is shown and its
    // pending layout events have run.
    w->show();
    QCoreApplication::processEvents();
    // The right edge of column 3, the fingerprint, in viewport coordinates. At position 350 with a
    // width of 240 it ends at 590, which would be cut off in a viewport 580 wide.
    const int right = table->columnViewportPosition(3) + table->columnWidth(3);
    if (right > table->viewport()->width())
        return false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString text = table->item(row, 3)->text();
        // The column must be at least 6 pixels wider than the text: a fingerprint that takes 300
        // pixels needs 306.
        if (table->columnWidth(3) < table->fontMetrics().horizontalAdvance(text) + 6)
            return false;
    }
    return true;
}

// Whatever the window lacks stays empty in the result instead of stopping the test here, so that
// the comparison in the calling test shows the difference.
Report readReport(QWidget *w)
{
    Report r;
    r.title = w->windowTitle();
    auto *box = w->findChild<QGroupBox *>();
    if (box) {
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            QLayoutItem *label = grid->itemAtPosition(row, 0);
            QLayoutItem *number = grid->itemAtPosition(row, 1);
            // QGridLayout counts rows that hold nothing, and itemAtPosition() returns null for
            // them. They are skipped, and firstGridRow records where the content really begins.
            if (!label || !number)
                continue;
            if (r.firstGridRow < 0)
                r.firstGridRow = row;
            r.grid.append({qobject_cast<QLabel *>(label->widget())->text(),
                           qobject_cast<QLabel *>(number->widget())->text()});
        }
    }
    auto *table = w->findChild<QTableWidget *>();
    if (table) {
        for (int c = 0; c < table->columnCount(); ++c)
            r.headers << table->horizontalHeaderItem(c)->text();
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            // A cell without an item reads as an empty string. Every row thus has as many entries
            // as there are columns, and the tests can compare whole rows.
            for (int c = 0; c < table->columnCount(); ++c)
                cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
            r.rows << cells;
        }
    }
    return r;
}

// Shows the report for one import and returns what it showed; closes it with OK.
Report showReport(Crypto::GpgContext *ctx, const GpgImportInformation &info, DialogAnswerer *answerer)
{
    Report report;
    // The handler has to be queued before exec(), which blocks until the dialog closes. It runs
    // inside that call, so its reference to the local report is still valid.
    answerer->then([&report](QWidget *w) {
        report = readReport(w);
        report.modal = w->isModal();
        report.size = w->size();
        // Done after the size has been noted, because this call shows the window and processes
        // events, and before OK closes it.
        report.wholeFingerprints = fingerprintsWhole(w);
        if (QPushButton *ok = w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok))
            ok->click();
    });
    KeyImportDetailDialog dialog(ctx, info, nullptr);
    dialog.exec();
    return report;
}

}  // namespace

class TestKeyImportDetail : public QObject
{
    Q_OBJECT

private slots:
    // The status is a sum of bits: 1 new key, 2 new user ID, 4 new signature, 8 new subkey, 16
    // private. The details are listed from the subkey down to the user ID, so 14 = 8 + 4 + 2 names
    // all three. Bit 1 is named only when none of 2, 4 and 8 is set: 17 reads "private, new key",
    // but 3 reads just "public, new user ID".
    void statusString_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "public, unchanged";
        QTest::newRow("1") << 1 << "public, new key";
        QTest::newRow("2") << 2 << "public, new user ID";
        QTest::newRow("3") << 3 << "public, new user ID";
        QTest::newRow("4") << 4 << "public, new signature";
        QTest::newRow("5") << 5 << "public, new signature";
        QTest::newRow("6") << 6 << "public, new signature, new user ID";
        QTest::newRow("7") << 7 << "public, new signature, new user ID";
        QTest::newRow("8") << 8 << "public, new subkey";
        QTest::newRow("9") << 9 << "public, new subkey";
        QTest::newRow("10") << 10 << "public, new subkey, new user ID";
        QTest::newRow("12") << 12 << "public, new subkey, new signature";
        QTest::newRow("14") << 14 << "public, new subkey, new signature, new user ID";
        QTest::newRow("15") << 15 << "public, new subkey, new signature, new user ID";
        QTest::newRow("16") << 16 << "private, unchanged";
        QTest::newRow("17") << 17 << "private, new key";
        QTest::newRow("20") << 20 << "private, new signature";
        QTest::newRow("31") << 31 << "private, new subkey, new signature, new user ID";
    }
    void statusString()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(KeyImportDetailDialog::getStatusString(status), text);
    }

    // Only non-zero counters get a row, in the report's order, after "Considered:".
    void generalInfoRows_data()
    {
        QTest::addColumn<QList<int>>("counters");  // considered, unchanged, imported,
                                                   // notImported, secretRead, secretImported,
                                                   // secretUnchanged
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("only considered") << QList<int>{2, 0, 0, 0, 0, 0, 0}
                                         << QStringList{"Considered:"} << QList<int>{2};
        QTest::newRow("all") << QList<int>{9, 1, 2, 3, 4, 5, 6}
                             << QStringList{"Considered:", "Public unchanged:", "Imported:",
                                            "Not imported:", "Private read:", "Private imported:",
                                            "Private unchanged:"}
                             << QList<int>{9, 1, 2, 3, 4, 5, 6};
        // The counters at positions 0, 2 and 5 are set, and their rows must follow one another
        // directly, with no blank rows for the zeros between them.
        QTest::newRow("gaps close up") << QList<int>{3, 0, 1, 0, 0, 2, 0}
                                       << QStringList{"Considered:", "Imported:", "Private imported:"}
                                       << QList<int>{3, 1, 2};
    }
    void generalInfoRows()
    {
        QFETCH(QList<int>, counters);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, values);
        GpgImportInformation info;
        info.considered = counters[0];
        info.unchanged = counters[1];
        info.imported = counters[2];
        info.notImported = counters[3];
        info.secretRead = counters[4];
        info.secretImported = counters[5];
        info.secretUnchanged = counters[6];
        // Counters the report never shows.
        info.noUserId = info.importedRsa = info.newUserIds = info.newSubKeys = 7;
        // The number 7 occurs in none of the expected lists, so a counter that slipped into the
        // report would be easy to recognise.
        info.newSignatures = info.newRevocations = 7;

        const auto rows = KeyImportDetailDialog::generalInfoRows(info);
        QStringList gotLabels;
        QList<int> gotValues;
        for (const auto &row : rows) {
            gotLabels << row.first;
            gotValues << row.second;
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, values);

        // The window's grid holds the same rows, from grid row 1 down without gaps.
        TestAppDir dir;
        Crypto::GpgContext ctx;
        DialogAnswerer answerer;
        const Report report = showReport(&ctx, info, &answerer);
        QCOMPARE(report.firstGridRow, 1);
        // The sizes must agree before the loop uses the positions of labels to index the window's
        // rows.
        QCOMPARE(report.grid.size(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(report.grid[i].first, labels[i]);
            QCOMPARE(report.grid[i].second, QString::number(values[i]));
        }
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A new public key, then the same key again.
    void newThenUnchanged()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        DialogAnswerer answerer;

        // Both imports use the same context. The first finds no such key there, and the second
        // reads as unchanged only because the first has stored it.
        const GpgImportInformation first = ctx.importKey(TestAppDir::fixture("alice.pub.asc"));
        Report report = showReport(&ctx, first, &answerer);
        QCOMPARE(report.title, QString("Key import details"));
        QVERIFY(report.modal);
        // The width is a lower limit, which leaves room for a wider window, while the height is
        // fixed.
        QVERIFY(report.size.width() >= 600);
        QCOMPARE(report.size.height(), 300);
        QVERIFY(report.wholeFingerprints);
        QCOMPARE(report.headers, (QStringList{"Name", "Email", "Status", "Fingerprint"}));
        QCOMPARE(report.grid, (QList<QPair<QString, QString>>{{"Considered:", "1"}, {"Imported:", "1"}}));
        QCOMPARE(report.rows, (QList<QStringList>{
                                  {"Alice Example", "alice@example.org", "public, new key", Crypto::GpgContext::beautifyFingerprint(Fixtures::aliceFpr)}}));

        // The same file again: nothing is imported, so the "Imported:" row gives way to "Public
        // unchanged:".
        const GpgImportInformation again = ctx.importKey(TestAppDir::fixture("alice.pub.asc"));
        report = showReport(&ctx, again, &answerer);
        QCOMPARE(report.grid,
                 (QList<QPair<QString, QString>>{{"Considered:", "1"}, {"Public unchanged:", "1"}}));
        QCOMPARE(report.rows, (QList<QStringList>{{"Alice Example", "alice@example.org",
                                                   "public, unchanged", Crypto::GpgContext::beautifyFingerprint(Fixtures::aliceFpr)}}));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // A secret key block: the private counters get their rows, the secret entry reads private.
    void secretKey()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        DialogAnswerer answerer;
        const GpgImportInformation info = ctx.importKey(TestAppDir::fixture("bob.sec.asc"));
        const Report report = showReport(&ctx, info, &answerer);

        QStringList labels;
        for (const auto &row : report.grid)
            labels << row.first;
        QVERIFY(labels.contains("Private read:"));
        QVERIFY(labels.contains("Private imported:"));
        QVERIFY(!labels.contains("Private unchanged:"));
        // The number of rows is taken from the import result and not written out, since importing
        // a secret key can list the same key more than once.
        QCOMPARE(report.rows.size(), info.importedKeys.size());
        bool sawPrivate = false;
        for (const QStringList &row : report.rows) {
            QCOMPARE(row[0], QString("Bob Example"));
            QCOMPARE(row[3], Crypto::GpgContext::beautifyFingerprint(Fixtures::bobFpr));
            // Not every entry has to read as private; one is enough, as the public part may have
            // an entry of its own.
            if (row[2].startsWith("private"))
                sawPrivate = true;
        }
        QVERIFY(sawPrivate);
    }

    // Keys the cache does not know keep empty name and e-mail cells.
    void unknownKey()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        DialogAnswerer answerer;
        GpgImportInformation info;
        info.considered = 1;
        info.notImported = 1;
        // A made-up fingerprint of 40 digits that was never imported, with status 0. The status
        // text depends on that number alone, so the row reads "public, unchanged" although the
        // counter says "not imported".
        info.importedKeys.append({QString(40, 'A'), 0});
        const Report report = showReport(&ctx, info, &answerer);
        QCOMPARE(report.rows, (QList<QStringList>{{"", "", "public, unchanged", Crypto::GpgContext::beautifyFingerprint(QString(40, 'A'))}}));
    }

    // Data without any key: a message box instead of the report.
    void noKeys()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        DialogAnswerer answerer;
        // Queued before the dialog is built, so the message is answered whether it opens during
        // construction or in exec(). showReport() does not fit here, as its handler expects the
        // report window.
        answerer.press(QMessageBox::Ok);
        const GpgImportInformation info = ctx.importKey("no key in here");
        QCOMPARE(info.considered, 0);
        KeyImportDetailDialog dialog(&ctx, info, nullptr);
        dialog.exec();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen()[0].className, QString("QMessageBox"));
        QCOMPARE(answerer.seen()[0].title, QString("Key import details"));
        QCOMPARE(answerer.seen()[0].text, QString("No keys found to import"));
        // After the message, exec() must return by itself, without leaving an empty report on the
        // screen.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(answerer.unexpected(), 0);
    }
};

QTEST_MAIN(TestKeyImportDetail)
#include "tst_keyimportdetail.moc"
