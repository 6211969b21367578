// The window and its dialogs fit, in English and in German, on a real X display of a desktop's
// size (1600 x 1000, Xvfb with the openbox window manager), measured by a child program that
// starts the main window as the program does: the "Encrypt for:" dock takes about a third of
// the first window with its Name and Email columns whole, no tool bar hides an action behind
// its "»" button, a two-line verification bar shows its text and its Details button whole,
// every dialog opens centred over the window it belongs to (also where its owner is the
// hidden key manager), the passphrase question of a message shows its title whole, and the wizard's titles lie on the plain part of its banner, beside its
// logo.
#include <QtTest>

#include <QMap>

#include "RealDisplay.h"

namespace {

// The child's lines "WHAT VALUE" (VALUE its last word; "centre" lines keep two numbers).
QMap<QString, QString> linesOf(const QString &out)
{
    QMap<QString, QString> lines;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        const int words = line.startsWith("centre ") ? 2 : 1;
        lines.insert(line.section(' ', 0, -1 - words), line.section(' ', -words));
    }
    return lines;
}

}  // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void firstStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("German") << "de";
    }

    void firstStart()
    {
        QFETCH(QString, language);
        if (!RealDisplay::missingPrograms().isEmpty())
            QSKIP(qPrintable(RealDisplay::missingPrograms()));
        const RealDisplay display(QSize(1600, 1000));
        QVERIFY2(display.ready(), qPrintable(display.failure()));
        const RealDisplay::Run child = display.run(SEALPAD_WINDOWFIT_CHILD, {language});
        const QString all = child.out + child.err;
        QVERIFY2(child.exitCode == 0, qPrintable(all));
        const QMap<QString, QString> shown = linesOf(child.out);
        QVERIFY2(shown.value("frame").toInt() > 0, qPrintable(all));

        // The first window of a 1600 px desktop is 960 px wide; the dock takes about a third.
        const int window = shown.value("window").toInt(), dock = shown.value("dock").toInt();
        QVERIFY2(window >= 900 && window <= 1000, qPrintable(all));
        QVERIFY2(dock * 100 >= window * 28 && dock * 100 <= window * 40, qPrintable(all));
        QVERIFY2(shown.value("dock columns whole") == "1", qPrintable(all));

        int bars = 0;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (it.key().startsWith("overflow ")) {
                ++bars;
                QVERIFY2(it.value() == "0", qPrintable(it.key() + "\n" + all));
            }
        QCOMPARE(bars, 5);  // Crypt, Key, Edit, Special edit; the key manager's

        QVERIFY2(shown.value("bar lines").toInt() >= 2, qPrintable(all));
        QVERIFY2(shown.value("bar text fits") == "1", qPrintable(all));
        QVERIFY2(shown.value("bar button fits") == "1", qPrintable(all));

        const QStringList dialogs{"Key import details", "No keys found to import", "Import Keys from Keyserver",
                                  "Open Key", "About", "Settings", "Key import details of a fetched key",
                                  "Key import details over the key manager"};
        for (const QString &dialog : dialogs) {
            const QStringList off = shown.value("centre " + dialog).split(' ');
            QVERIFY2(off.size() == 2, qPrintable(dialog + "\n" + all));
            QVERIFY2(qAbs(off.at(0).toInt()) <= 30 && qAbs(off.at(1).toInt()) <= 30,
                     qPrintable(dialog + " " + off.join(' ') + "\n" + all));
        }

        QVERIFY2(shown.value("title whole message passphrase") == "1", qPrintable(all));

        for (const char *page : {"intro", "choose", "sealpad", "gnupg", "genkey", "conclusion"}) {
            QVERIFY2(shown.value(QString("banner under text %1").arg(page)) == "0", qPrintable(page + ("\n" + all)));
            QVERIFY2(shown.value(QString("text over logo %1").arg(page)) == "0", qPrintable(page + ("\n" + all)));
        }
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
