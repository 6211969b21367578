/*
 * Keeps an X server and a window manager running as child processes for as long as one object
 * lives, and starts further programs against that server. The constructor must learn the display's
 * number from Xvfb before openbox can start, because openbox finds the server through DISPLAY. The
 * static functions serve the program that run() starts: they wait for a window, report through
 * standard output and ask the X server for geometry.
 */
#include "RealDisplay.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

// Sends SIGTERM, allows five seconds, then kills. The last wait collects a killed child before its
// QProcess goes, and returns at once when the child has already ended.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

}  // namespace

int RealDisplay::awaitFrame(QWidget *window, int timeoutMs)
{
    window->show();
    QWindow *handle = window->windowHandle();
    QElapsedTimer waited;
    waited.start();
    // The frame's top stays 0 until the window manager has decorated the window, so being exposed
    // is not enough. qWait() runs the event loop, without which none of these states would change.
    while ((!handle->isExposed() || handle->frameMargins().top() == 0 || !handle->isActive())
           && waited.elapsed() < timeoutMs)
        QTest::qWait(50);
    return handle->frameMargins().top();
}

void RealDisplay::say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Standard output is block-buffered when it is a pipe, so without the flush the parent would
    // see the line late.
    std::fflush(stdout);
}

QRect RealDisplay::serverGeometry(QWidget *window)
{
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(window->winId())});
    if (!info.waitForFinished(10000) || info.exitCode() != 0)
        return QRect();
    QMap<QString, int> values;
    // A line such as "  Width: 640" is stored as "Width" with 640; lines whose rest is no whole
    // number are dropped.
    for (const QString &line : QString::fromLatin1(info.readAllStandardOutput()).split('\n')) {
        const QString key = line.section(':', 0, 0).trimmed();
        bool number = false;
        const int value = line.section(':', 1).trimmed().toInt(&number);
        if (number)
            values.insert(key, value);
    }
    return QRect(values.value("Absolute upper-left X"), values.value("Absolute upper-left Y"),
                 values.value("Width"), values.value("Height"));
}

QString RealDisplay::missingPrograms()
{
    QStringList missing;
    for (const char *program : {"Xvfb", "openbox", "xwininfo"})
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    return missing.isEmpty() ? QString()
                             : missing.join(", ") + " not installed (scripts/setup.sh installs them)";
}

RealDisplay::RealDisplay(const QSize &screen)
{
    // Xvfb picks a free display itself and writes its number to standard output.
    mXvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                         QString("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten", "tcp"});
    if (!mXvfb.waitForStarted()) {
        mFailure = "Xvfb did not start";
        return;
    }
    QByteArray number;
    // The number can arrive in pieces, so reading goes on to the newline. The 20 seconds apply to
    // each wait, not to the whole loop.
    while (!number.contains('\n') && mXvfb.waitForReadyRead(20000))
        number += mXvfb.readAllStandardOutput();
    const QString name = ":" + QString::fromLatin1(number.trimmed());
    // With no output the name is just ":" and fails here; mName then stays empty, which keeps
    // ready() false.
    if (!QRegularExpression("^:\\d+$").match(name).hasMatch()) {
        mFailure = "Xvfb named no display: " + QString::fromLatin1(number);
        return;
    }
    mName = name;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", mName);
    // An empty folder of its own keeps the user's openbox settings out of the tests.
    environment.insert("XDG_CONFIG_HOME", mWmConfig.path());
    mWm.setProcessEnvironment(environment);
    mWm.start("openbox", {"--sm-disable"});
    if (!mWm.waitForStarted())
        mFailure = "openbox did not start";
}

RealDisplay::~RealDisplay()
{
    // The window manager is a client of the X server, so it ends first.
    stop(mWm);
    stop(mXvfb);
}

RealDisplay::Run RealDisplay::run(const QString &program, const QStringList &arguments,
                                  const QProcessEnvironment &extra, int timeoutMs) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", mName);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_LOGGING_RULES");
    // Applied last, so EXTRA can replace even DISPLAY or the platform set above.
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    Run result;
    if (!child.waitForStarted()) {
        result.err = program + " did not start";
        return result;
    }
    if (!child.waitForFinished(timeoutMs))
        stop(child);
    // A child ended by a signal gives -1, as does one that never started; what it wrote before is
    // still returned.
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    result.out = QString::fromUtf8(child.readAllStandardOutput());
    result.err = QString::fromUtf8(child.readAllStandardError());
    return result;
}
