// The start benchmark's report of the first paints (SEALPAD_FIRST_PAINT_FILE): the main window's
// first paint, then the first paint of the "Encrypt for:" table with rows, each once, as times
// of CLOCK_MONOTONIC taken after the paint.
#include <QtTest>

#include <ctime>

#include "Fixtures.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"
#include "app/FirstPaintReport.h"
#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

constexpr int loadTimeoutMs = 30000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The report's lines as (what, time) pairs, in their order.
QList<QPair<QByteArray, qint64>> readReport(const QString &path)
{
    QList<QPair<QByteArray, qint64>> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2)
            lines.append({words[0], words[1].toLongLong()});
    }
    return lines;
}

}  // namespace

class TestFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv(FirstPaintReport::variable); }

    // With keys, the table's first paint with rows follows the listing; with none, the first
    // key that comes later brings it.
    void windowThenRows_data()
    {
        QTest::addColumn<QStringList>("fixtures");
        QTest::newRow("keys") << QStringList{"alice.sec.asc", "bob.pub.asc"};
        QTest::newRow("empty keyring") << QStringList();
    }
    void windowThenRows()
    {
        QFETCH(QStringList, fixtures);
        TestAppDir dir;
        for (const QString &name : fixtures)
            dir.importFixture(name);
        QSettings settings;
        Settings::showWizard.write(settings, false);
        // The listing comes well after the window.
        dir.slowGpg({"--list-keys", "--list-secret-keys"}, 0.5);
        const QString report = dir.file("first-paint");
        qputenv(FirstPaintReport::variable, QFile::encodeName(report));

        const qint64 before = monotonicNs();
        MainWindow w(GpgContext::FirstListing::InBackground);
        QTRY_VERIFY_WITH_TIMEOUT(!w.context()->loadingKeys(), loadTimeoutMs);
        const int atStart = fixtures.isEmpty() ? 1 : 2;
        QTRY_COMPARE_WITH_TIMEOUT(readReport(report).size(), atStart, loadTimeoutMs);
        QTest::qWait(200);
        const qint64 listed = monotonicNs();
        QList<QPair<QByteArray, qint64>> lines = readReport(report);
        QCOMPARE(lines.size(), atStart);
        QCOMPARE(lines[0].first, QByteArray("window"));
        QVERIFY(before < lines[0].second && lines[0].second < listed);
        if (atStart == 2) {
            QCOMPARE(lines[1].first, QByteArray("rows"));
            // The window showed "Loading keys..." for the half second of the listing first.
            QVERIFY(lines[1].second - lines[0].second > 400 * 1000000LL);
            QVERIFY(lines[1].second < listed);
        }

        // A key more paints the table again: told only when it brings the first row.
        dir.importFixture("carol.pub.asc");
        w.context()->relistKeyring();
        QTRY_VERIFY_WITH_TIMEOUT(KeyTableAccess::rowOf(w.keyList(), Fixtures::carolId) >= 0, loadTimeoutMs);
        QTest::qWait(200);
        lines = readReport(report);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].first, QByteArray("rows"));
        if (atStart == 1)
            QVERIFY(lines[1].second > listed);
    }
};

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
