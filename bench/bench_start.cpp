// The program's start as users meet it: the real sealpad of the build, started in a process of
// its own, from the fork until the "Encrypt for:" table is painted with its rows, at 500, 5,000
// and 20,000 keys; against gpg's cold listing of the same keyring in the same run (gpg-agent
// stopped; gpg --list-secret-keys and --list-keys, --with-colons, started with posix_spawn and
// read through pipes as the engine reads them), and the time until the main window is first
// painted.
//
// Each start runs a copy of the built application directory (build/appdir) whose keyring is the
// bench keyring of KEYS keys (scripts/make-bench-keyring.sh, made once into /tmp) with alice's
// secret key beside them as the own key, the wizard off and gpg-agent stopped. The program tells
// when it painted through its test-only report (src/app/FirstPaintReport.h): it appends "window
// NS" and "rows NS" (CLOCK_MONOTONIC) to the file named by SEALPAD_FIRST_PAINT_FILE, each once
// the painted window has been handed to the display; this process reads the same clock right
// before posix_spawn. Then the program is ended with SIGTERM (it quits as on a window close,
// stopping its agent). By default the program shows on an X server of this benchmark's own
// (Xvfb, its display chosen with -displayfd) under openbox, as on a desktop; with --offscreen
// it paints on Qt's offscreen platform instead. Starts and listings alternate, each side first
// in turn, after one untimed run of each; the medians are printed with the spread of the runs.
//
// Targets: the filled table at most 1.3 times gpg's listing at 500 keys, 1.1 times at 5,000 and
// 1.05 times at 20,000; the window painted within 60 ms.
//
//   bench_start [ROUNDS] [KEYS ...] [--offscreen]       (ROUNDS: 7 by default)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/FirstPaintReport.h"
#include "base/SettingsKeys.h"
#include "BenchSupport.h"
#include "TestAppDir.h"

using Bench::median;

namespace {

constexpr double windowTarget = 60;  // ms
constexpr int waitLimitMs = 120000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double rowsTarget(int keys) { return keys <= 500 ? 1.30 : keys <= 5000 ? 1.10 : 1.05; }

// Starts PROGRAM with ARGS and the environment of this process plus EXTRA ("NAME=value"),
// without a standard input, its output to /dev/null; -1 on failure.
pid_t spawnDetached(const QString &program, const QStringList &args, const QStringList &extra = {})
{
    Bench::CStrings argv = Bench::commandLine(program, args);
    std::vector<QByteArray> variables;
    for (char **variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    for (const QString &variable : extra)
        variables.push_back(variable.toLocal8Bit());
    Bench::CStrings envp(std::move(variables));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv.data()[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// An X server of this benchmark's own with a window manager; gone with the object.
class Display
{
public:
    Display()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            fail("a pipe for Xvfb");
        mServer = spawnDetached(QStandardPaths::findExecutable("Xvfb"),
                                {"-displayfd", QString::number(fds[1]), "-screen", "0", "1600x1000x24",
                                 "-nolisten", "tcp"});
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (mServer < 0 || number.isEmpty())
            fail("Xvfb did not start (or use --offscreen)");
        mName = ":" + QString::fromLatin1(number);
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty())
            return;
        mManager = spawnDetached(openbox, {}, {"DISPLAY=" + mName});
        // openbox announces itself on the root window when it manages the screen.
        QElapsedTimer waited;
        waited.start();
        while (!runProgram("xprop", {"-display", mName, "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")
               && waited.elapsed() < 10000)
            QThread::msleep(50);
        mWindowManager = waited.elapsed() < 10000;
    }
    ~Display()
    {
        stop(mManager);
        stop(mServer);
    }
    QString name() const { return mName; }
    bool managed() const { return mWindowManager; }

private:
    pid_t mServer = -1;
    pid_t mManager = -1;
    QString mName;
    bool mWindowManager = false;
};

// A copy of the built application directory on the bench keyring of KEYS keys, in a
// directory of SCRATCH.
class ProgramCopy
{
public:
    ProgramCopy(const TestAppDir &scratch, const QString &keyring, int keys) : mDir(scratch.file("app"))
    {
        int code = -1;
        runProgram("/bin/cp", {"-a", SEALPAD_BUILD_APPDIR, mDir}, {}, &code);
        if (code != 0)
            fail("copying " SEALPAD_BUILD_APPDIR);
        QDir(mDir + "/keydb").removeRecursively();
        QDir(mDir + "/conf").removeRecursively();
        QDir().mkpath(mDir + "/conf");
        QDir().mkpath(keydb());
        QFile::setPermissions(keydb(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char *file : {"pubring.kbx", "trustdb.gpg"})
            QFile::copy(keyring + "/keydb/" + file, keydb() + "/" + file);
        runProgram(gpg(), {"--homedir", keydb(), "--batch", "--no-tty", "--import",
                           TestAppDir::fixturePath("alice.sec.asc")});
        int listed = 0;
        Bench::gpgListingMs(gpg(), keydb(), &listed, true);
        if (listed != keys + 1)
            fail(QString("the copy's keyring holds %1 keys, expected %2").arg(listed).arg(keys + 1));
        useAppDir(mDir);
        QSettings settings;
        Settings::showWizard.write(settings, false);
        settings.sync();
        useAppDir(scratch.path());
    }
    QString program() const { return mDir + "/sealpad"; }
    QString gpg() const { return mDir + "/bin/gpg"; }
    QString keydb() const { return mDir + "/keydb"; }
    void stopAgent() const { runProgram(mDir + "/bin/gpgconf", {"--homedir", keydb(), "--kill", "all"}); }

private:
    QString mDir;
};

struct Start {
    double window = 0;  // ms from the fork
    double rows = 0;
};

// One start of the program until its table is painted with rows; the program is ended then.
Start startProgram(const ProgramCopy &copy, const QStringList &environment, const QString &report)
{
    copy.stopAgent();
    QFile::remove(report);
    const qint64 forked = monotonicNs();
    const pid_t pid = spawnDetached(copy.program(), {}, environment);
    if (pid < 0)
        fail("starting " + copy.program());
    std::map<QByteArray, qint64> stamps;
    QElapsedTimer waited;
    waited.start();
    while (!stamps.count("rows")) {
        if (waited.elapsed() > waitLimitMs) {
            stop(pid);
            fail("the program painted no rows of keys within two minutes");
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            fail("the program ended before it painted its rows");
        QThread::msleep(5);
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2)
                stamps[words[0]] = words[1].toLongLong();
        }
    }
    stop(pid);
    return {stamps.count("window") ? (stamps["window"] - forked) / 1e6 : -1, (stamps["rows"] - forked) / 1e6};
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 7;
    std::vector<int> sizes;
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--offscreen")
            offscreen = true;
        else if (arg.toInt() > 0 && sizes.empty() && i == 1)
            rounds = arg.toInt();
        else if (arg.toInt() > 0)
            sizes.push_back(arg.toInt());
        else
            fail("usage: bench_start [ROUNDS] [KEYS ...] [--offscreen]");
    }
    if (sizes.empty())
        sizes = {500, 5000, 20000};

    std::unique_ptr<Display> display;
    QStringList environment;
    if (offscreen) {
        environment << "QT_QPA_PLATFORM=offscreen";
    } else {
        display = std::make_unique<Display>();
        environment << "QT_QPA_PLATFORM=xcb" << "DISPLAY=" + display->name();
    }
    std::printf("the program on %s; %d rounds (medians); %ld CPUs, load average %s\n\n",
                offscreen ? "the offscreen platform"
                          : qPrintable("Xvfb " + display->name()
                                       + (display->managed() ? " with openbox" : " without a window manager")),
                rounds, sysconf(_SC_NPROCESSORS_ONLN), Bench::loadAverage().constData());
    std::fflush(stdout);

    struct Row {
        int keys;
        double window, rows, gpg;
    };
    std::vector<Row> rows;
    for (int keys : sizes) {
        const QString keyring = Bench::benchKeyring(keys);
        if (keyring.isEmpty())
            return 1;
        TestAppDir scratch;
        const ProgramCopy copy(scratch, keyring, keys);
        const QString report = scratch.file("first-paint");
        const QStringList env = QStringList(environment) << QString(FirstPaintReport::variable) + "=" + report;

        startProgram(copy, env, report);  // untimed: the files come into the page cache
        Bench::gpgListingMs(copy.gpg(), copy.keydb(), nullptr, true);
        std::vector<double> windowMs, rowsMs, gpgMs;
        for (int round = 0; round < rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                if ((side + round) % 2 == 0) {
                    const Start start = startProgram(copy, env, report);
                    windowMs.push_back(start.window);
                    rowsMs.push_back(start.rows);
                } else {
                    int listed = 0;
                    gpgMs.push_back(Bench::gpgListingMs(copy.gpg(), copy.keydb(), &listed, true));
                    if (listed != keys + 1)
                        fail("gpg listed an unexpected number of keys");
                }
            }
        }
        copy.stopAgent();
        rows.push_back({keys, median(windowMs), median(rowsMs), median(gpgMs)});
        // The spread tells how far the machine let the runs wander.
        const auto spread = [](const std::vector<double> &values) {
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            return QString("%1 ms (%2-%3)").arg(median(values), 0, 'f', 1).arg(*low, 0, 'f', 0).arg(*high, 0, 'f', 0);
        };
        std::printf("%6d keys: window %s, filled table %s, gpg's cold listing %s\n", keys,
                    qPrintable(spread(windowMs)), qPrintable(spread(rowsMs)), qPrintable(spread(gpgMs)));
        std::fflush(stdout);
    }

    std::printf("\n%6s  %10s %7s  %10s  %10s %7s %7s\n", "keys", "window ms", "<= 60", "table ms", "gpg ms",
                "ratio", "target");
    bool allMet = true;
    for (const Row &row : rows) {
        const double ratio = row.rows / row.gpg, target = rowsTarget(row.keys);
        const bool windowMet = row.window >= 0 && row.window <= windowTarget, rowsMet = ratio <= target;
        allMet = allMet && windowMet && rowsMet;
        std::printf("%6d  %10.1f %7s  %10.1f  %10.1f %7.2f %4.2f %s\n", row.keys, row.window,
                    windowMet ? "met" : "MISSED", row.rows, row.gpg, ratio, target, rowsMet ? "met" : "MISSED");
    }
    std::printf("\n");
    for (const Row &row : rows) {
        Bench::summary("bench_start", QString("%1 keys: filled table / gpg's cold listing").arg(row.keys), row.rows,
                       row.gpg, QString("<= %1").arg(rowsTarget(row.keys), 0, 'f', 2));
        Bench::summary("bench_start", QString("%1 keys: window painted").arg(row.keys), row.window, -1,
                       QString("<= %1 ms").arg(windowTarget));
    }
    std::printf("\nload average at the end %s\n%s\n", Bench::loadAverage().constData(),
                allMet ? "All start targets met." : "Some start targets missed.");
    return allMet ? 0 : 2;
}
