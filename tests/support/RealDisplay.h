#pragma once

// An X display of a test's own, as a user's desktop is: Xvfb on a display number it picks
// itself (tests run in parallel) with the openbox window manager, for child programs that show
// the program's windows there (platform xcb) and measure what the X server holds.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

class RealDisplay
{
public:
    // In the child program on the display: waits (at most TIMEOUTMS) until WINDOW is exposed,
    // framed by the window manager and active, and returns the height of the frame's top (0
    // for none).
    static int awaitFrame(QWidget *window, int timeoutMs = 20000);
    // In the child program: writes LINE to standard output at once, for the test to read.
    static void say(const QString &line);
    // In the child program: the place and size of WINDOW's client area as the X server holds
    // them (xwininfo), whatever the toolkit last heard of; empty when it cannot be read.
    static QRect serverGeometry(QWidget *window);

    // The programs the display needs that are not installed, as the reason to skip; empty
    // when both are there (scripts/setup.sh installs them).
    static QString missingPrograms();

    // Starts Xvfb with one screen of SCREEN pixels and openbox on it; ready() tells whether
    // both run.
    explicit RealDisplay(const QSize &screen = QSize(1280, 1024));
    ~RealDisplay();
    RealDisplay(const RealDisplay &) = delete;
    RealDisplay &operator=(const RealDisplay &) = delete;

    bool ready() const { return !mName.isEmpty() && mWm.state() == QProcess::Running; }
    // ":N", or empty when Xvfb did not start.
    QString name() const { return mName; }
    // Why the display is not ready, for the test's message.
    QString failure() const { return mFailure; }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs PROGRAM with ARGUMENTS on this display (platform xcb) until it ends, at most
    // TIMEOUTMS; EXTRA adds to or overrides its environment.
    Run run(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &extra = QProcessEnvironment(), int timeoutMs = 180000) const;

private:
    QProcess mXvfb;
    QProcess mWm;
    QTemporaryDir mWmConfig;
    QString mName;
    QString mFailure;
};
