// What the verification bar shows on screen, read from its pixels: in the program's main
// window, started as the program starts (the application's style sheet installed), after a
// real Verify and a real Decrypt and after a later change of the keyring; its text colour under
// a dark desktop palette; its icon and word per level; and once on a real X display (Xvfb with
// the openbox window manager), in a child program.
#include <QtTest>

#include <QLabel>
#include <QPalette>

#include "BarOnScreen.h"
#include "RealDisplay.h"
#include "ScreenPixels.h"
#include "base/AtExit.h"
#include "verify/VerifyLevelLook.h"

using namespace BarOnScreen;

namespace {

const QString green = "#ccffcc", yellow = "#ececba", red = "#ff8080", grey = "#e0e0e0";

// The text a scene puts on the page.
QByteArray sceneText(const TestAppDir &dir, const QString &recipe)
{
    const QByteArray pay = "Pay Carol 10 EUR\n";
    const QByteArray bobSigned = dir.gpg({"--local-user", Fixtures::bobId, "--clearsign"}, pay);
    if (recipe == "bob")
        return bobSigned;
    if (recipe == "bob, tampered")
        return QByteArray(bobSigned).replace("10 EUR", "90 EUR");
    if (recipe == "bob, in a letter")
        return "Dear Carol,\n\n" + bobSigned + "\nRegards\n";
    if (recipe == "alice")
        return TestAppDir::fixture("alice-signed.txt");
    if (recipe == "bob for bob")
        return bobSignedForBob(dir, pay);
    if (recipe == "alice for bob")
        return aliceSignedForBob(dir, pay);
    return "Just a note\n";
}

// The share of the bar's pixels that have COLOUR, in percent.
int percentOf(VerifyNotification *bar, const QString &colour)
{
    const QImage image = ScreenPixels::of(bar);
    return image.isNull() ? 0 : int(100LL * ScreenPixels::count(image, QColor(colour)) / (image.width() * image.height()));
}

QString wordOf(VerifyNotification *bar)
{
    const auto *icon = bar->findChild<QLabel *>("verifyIcon");
    return icon ? icon->accessibleName() : QStringLiteral("no icon");
}

}  // namespace

class TestBarColour : public QObject
{
    Q_OBJECT

private slots:
    // Each scene: the page's text, the command, the bar's colour and word, then the keyring
    // changes (FIXTURE imported) and the bar's colour and word after it. Bob's key pair is in
    // the keyring, alice's key is not.
    void scenes_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("colourAfter");
        QTest::addColumn<QString>("wordAfter");
        QTest::newRow("Verify, good") << "bob" << "verifyAct" << green << "good"
                                      << "carol.pub.asc" << green << "good";
        QTest::newRow("Verify, bad") << "bob, tampered" << "verifyAct" << red << "bad"
                                     << "carol.pub.asc" << red << "bad";
        QTest::newRow("Verify, partially signed") << "bob, in a letter" << "verifyAct" << yellow << "partly"
                                                  << "carol.pub.asc" << yellow << "partly";
        QTest::newRow("Verify, signer's key missing, then imported")
            << "alice" << "verifyAct" << yellow << "partly" << "alice.pub.asc" << green << "good";
        QTest::newRow("Verify, no signature") << "plain" << "verifyAct" << grey << "none"
                                              << "carol.pub.asc" << grey << "none";
        QTest::newRow("Decrypt, good") << "bob for bob" << "decryptAct" << green << "good"
                                       << "carol.pub.asc" << green << "good";
        QTest::newRow("Decrypt, signer's key missing, then imported")
            << "alice for bob" << "decryptAct" << yellow << "partly" << "alice.pub.asc" << green << "good";
    }

    void scenes()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, command);
        QFETCH(QString, fixture);
        ProgramWindow program({"bob.sec.asc"});
        QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
        program.setText(sceneText(program.dir, recipe));
        program.trigger(command.toLatin1().constData());
        VerifyNotification *bar = program.shownBar();
        QVERIFY(bar);
        QTEST(ScreenPixels::commonest(ScreenPixels::of(bar)), "colour");
        QFETCH(QString, colour);
        QVERIFY2(percentOf(bar, colour) >= 40, qPrintable(QString::number(percentOf(bar, colour))));
        QTEST(wordOf(bar), "word");

        program.importKey(fixture);
        QCOMPARE(program.shownBar(), bar);
        QTEST(ScreenPixels::commonest(ScreenPixels::of(bar)), "colourAfter");
        QTEST(wordOf(bar), "wordAfter");
    }

    // Under a dark desktop palette (light text on dark windows) the bar's text stays dark on
    // its light colour.
    void darkPalette()
    {
        const QPalette before = QApplication::palette();
        AtExit restore{[before] { QApplication::setPalette(before); }};
        QPalette dark;
        dark.setColor(QPalette::Window, QColor("#2b2b2b"));
        dark.setColor(QPalette::WindowText, QColor("#f0f0f0"));
        dark.setColor(QPalette::Base, QColor("#1e1e1e"));
        dark.setColor(QPalette::Text, QColor("#f0f0f0"));
        dark.setColor(QPalette::Button, QColor("#3a3a3a"));
        dark.setColor(QPalette::ButtonText, QColor("#f0f0f0"));
        QApplication::setPalette(dark);
        ProgramWindow program({"bob.sec.asc"});
        QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
        program.setText(sceneText(program.dir, "bob"));
        program.trigger("verifyAct");
        VerifyNotification *bar = program.shownBar();
        QVERIFY(bar);
        // The text on the bar's colour, as the bar paints it.
        const QLabel *label = bar->findChild<QLabel *>("verifyLabel");
        const QImage text = ScreenPixels::of(bar).copy(QRect(label->mapTo(bar, QPoint(0, 0)), label->size()));
        QCOMPARE(ScreenPixels::commonest(text), green);
        QVERIFY2(ScreenPixels::darkCount(text) > 50, qPrintable(QString::number(ScreenPixels::darkCount(text))));
    }

    // Colour is not the only sign: every level has its own word and an icon whose shape alone
    // (in grey, as a reader who tells no colours apart sees it) differs from every other's.
    void levelSigns()
    {
        const QList<verify_label_status> levels{LABEL_GOOD, LABEL_WARNING, LABEL_BAD, LABEL_NONE};
        QStringList words;
        QList<QImage> shapes;
        for (verify_label_status level : levels) {
            words << verifyLevelWord(level);
            shapes << verifyLevelIcon(level, 32, 1).toImage().convertToFormat(QImage::Format_Grayscale8);
        }
        QCOMPARE(words, (QStringList{"good", "partly", "bad", "none"}));
        for (int a = 0; a < shapes.size(); ++a)
            for (int b = a + 1; b < shapes.size(); ++b) {
                int differing = 0;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        differing += qAbs(qGray(shapes[a].pixel(x, y)) - qGray(shapes[b].pixel(x, y))) > 64;
                QVERIFY2(differing > 60, qPrintable(words[a] + " and " + words[b]));
            }
    }

    // The program's window on a real X display with a window manager: the bar's colours as the
    // X server holds them, counted by a child program that runs the main window there.
    void onRealDisplay()
    {
        if (!RealDisplay::missingPrograms().isEmpty())
            QSKIP(qPrintable(RealDisplay::missingPrograms()));
        const RealDisplay display;
        QVERIFY2(display.ready(), qPrintable(display.failure()));
        const RealDisplay::Run child = display.run(SEALPAD_BARDISPLAY_CHILD, {});
        const QString out = child.out;
        const QString err = child.err;
        QVERIFY2(child.exitCode == 0, qPrintable(out + err));

        // "frame TOP": the window manager framed the window; "SCENE PERCENT": the share of the
        // bar's pixels on screen that have the scene's colour.
        QMap<QString, int> shown;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            shown.insert(line.section(' ', 0, -2), line.section(' ', -1).toInt());
        QVERIFY2(shown.value("frame") > 0, qPrintable(out + err));
        for (const char *scene : {"Verify, good", "Verify, bad", "Verify, signer's key missing",
                                  "Verify, signer's key imported", "Verify, no signature",
                                  "Decrypt, signer's key missing", "Decrypt, signer's key imported"})
            QVERIFY2(shown.value(scene) >= 40, qPrintable(QString(scene) + "\n" + out + err));
    }
};

QTEST_MAIN(TestBarColour)
#include "tst_barcolour.moc"
