// The main window on the X display of DISPLAY (platform xcb), for tst_barcolour: the user's keys
// pressed on it, and the verification bar's colour read back from the X server's pixels. It
// writes one line per result: "frame TOP" (the top of the frame the window manager put around
// the window; 0 for none) and "SCENE PERCENT" (the share of the bar's pixels on screen that
// have the colour the scene wants). Exit code 0 when every scene showed a bar.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>

#include "BarOnScreen.h"
#include "RealDisplay.h"
#include "ScreenPixels.h"

using namespace BarOnScreen;

namespace {

const auto say = &RealDisplay::say;

// The bar's pixels on screen as the X server holds them, the share of them with COLOUR.
int percentOnScreen(VerifyNotification *bar, const QColor &colour)
{
    const QImage shot = ScreenPixels::onScreen(bar);
    if (shot.isNull() || shot.width() * shot.height() == 0)
        return 0;
    return int(100LL * ScreenPixels::count(shot, colour) / (shot.width() * shot.height()));
}

// Waits up to three seconds for the bar to show COLOUR on at least 40 % of its pixels, and
// reports the share it last showed.
void report(const QString &scene, VerifyNotification *bar, const QColor &colour)
{
    int percent = 0;
    QElapsedTimer waited;
    waited.start();
    while (bar && waited.elapsed() < 3000) {
        QTest::qWait(100);
        percent = percentOnScreen(bar, colour);
        if (percent >= 40)
            break;
    }
    say(QString("%1 %2").arg(scene).arg(percent));
}

// Puts TEXT on the page, presses KEY with Ctrl+Shift or Ctrl on the text, as the user does,
// and waits for the bar.
VerifyNotification *press(ProgramWindow &program, const QByteArray &text, Qt::Key key,
                          Qt::KeyboardModifiers modifiers)
{
    program.setText(text);
    QTest::keyClick(program.window->editor()->curTextPage(), key, modifiers);
    QElapsedTimer waited;
    waited.start();
    while (!program.shownBar() && waited.elapsed() < 20000)
        QTest::qWait(50);
    return program.shownBar();
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QColor green("#ccffcc"), yellow("#ececba"), red("#ff8080"), grey("#e0e0e0");
    ProgramWindow program({"bob.sec.asc"});
    say(QString("frame %1").arg(RealDisplay::awaitFrame(program.window.get())));

    const QByteArray pay = "Pay Carol 10 EUR\n";
    const QByteArray bobSigned = program.dir.gpg({"--local-user", Fixtures::bobId, "--clearsign"}, pay);
    const Qt::KeyboardModifiers verify = Qt::ControlModifier | Qt::ShiftModifier;
    bool allShown = true;

    VerifyNotification *bar = press(program, bobSigned, Qt::Key_V, verify);
    allShown = allShown && bar;
    report("Verify, good", bar, green);
    bar = press(program, QByteArray(bobSigned).replace("10 EUR", "90 EUR"), Qt::Key_V, verify);
    allShown = allShown && bar;
    report("Verify, bad", bar, red);
    bar = press(program, TestAppDir::fixture("alice-signed.txt"), Qt::Key_V, verify);
    allShown = allShown && bar;
    report("Verify, signer's key missing", bar, yellow);
    program.importKey("alice.pub.asc");
    report("Verify, signer's key imported", program.shownBar(), green);
    bar = press(program, "Just a note\n", Qt::Key_V, verify);
    allShown = allShown && bar;
    report("Verify, no signature", bar, grey);

    QStringList alice{Fixtures::aliceId};
    program.window->context()->deleteKeys(&alice);
    bar = press(program, aliceSignedForBob(program.dir, pay), Qt::Key_D, Qt::ControlModifier);
    allShown = allShown && bar;
    report("Decrypt, signer's key missing", bar, yellow);
    program.importKey("alice.pub.asc");
    report("Decrypt, signer's key imported", program.shownBar(), green);
    return allShown ? 0 : 1;
}
