// File encryption through the file dialog's code path (FileCryptJob, streamed from file to
// file, with its own GPGME context) against the gpg command line on the same file in the same
// run. Targets: time ratio program / command line at most 1.10, and peak resident memory of the
// program's side at most 100 MiB.
//
//   bench_fileenc [size in MiB, default 1024] [repetitions, default 3]
//
// The data is random bytes in a file under /tmp (never in the repository), removed at the end.
// Each operation runs in a child process of its own that does only the file operation (open,
// run, commit, as the dialog does) and then reports its time and its VmHWM. The child's time
// runs from opening the files to the committed output, after the set-up of GPGME that the
// program does once at its start; it includes the worker's own GPGME context with its engine
// check and, for encryption, the recipient's lookup. The commit syncs the output to the disk,
// which gpg does not do: that cost is the program's and counted on its side. gpg is timed from
// start to exit. Every run comes after a sync of what the runs before wrote. Both write an
// ASCII-armoured message when encrypting, with the same gpg, keyring and agent; the runs of the
// two sides alternate, and the medians are printed. Every output is checked: both decryptions
// must give back the data. The machine's speed can vary by 20% from one run to the next on a
// shared host: take five runs or more before reading much into a ratio near the target.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "base/AppPaths.h"
#include "BenchSupport.h"
#include "files/FileCryptJob.h"
#include "Fixtures.h"
#include "TestAppDir.h"

using Bench::median;

namespace {

constexpr double timeTarget = 1.10;
constexpr double memoryTargetMiB = 100;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// The child: one file operation as the dialog runs it, then "VmHWM <KiB>" on standard output.
int runChild(const QStringList &args)
{
    // --child encrypt|decrypt APPDIR INPUT OUTPUT [KEYID]
    AppPaths::setAppDir(args.value(3));
    const auto direction = args.value(2) == "encrypt" ? FileCryptJob::Direction::Encrypt
                                                      : FileCryptJob::Direction::Decrypt;
    const QStringList keyIds = args.size() > 6 ? QStringList{args[6]} : QStringList();
    // The running program has set up GPGME and found its engines at its start; the dialog's
    // operation begins after that.
    gpgme_check_version(nullptr);
    gpgme_engine_info_t engines = nullptr;
    gpgme_get_engine_info(&engines);

    QElapsedTimer timer;
    timer.start();
    FileCryptJob job(direction, args.value(4), args.value(5), keyIds);
    FileCryptJob::Result result = job.open();
    if (result.status == FileCryptJob::Status::Done)
        result = job.run();
    if (result.status != FileCryptJob::Status::Done)
        fail(result.title + ": " + result.text);
    QString error;
    if (!job.commit(&error))
        fail("commit: " + error);
    std::printf("ms %.1f\nVmHWM %lld\n", timer.nsecsElapsed() / 1e6, Bench::statusKiB("VmHWM"));
    return 0;
}

struct Run {
    double ms = 0;
    long peakKiB = -1;  // the program's side only
};

Run timeProgram(const QString &program, const QStringList &args, bool reportsPeak)
{
    // The previous run's output goes to the disk first, so that neither side pays for the other's.
    ::sync();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        fail(program + " " + args.join(' ') + " failed");
    Run run;
    run.ms = timer.nsecsElapsed() / 1e6;
    if (reportsPeak) {
        // The child's own time of the operation, from opening the files to the committed output.
        const QByteArray out = process.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("ms "))
                run.ms = line.mid(3).toDouble();
            else if (line.startsWith("VmHWM "))
                run.peakKiB = line.mid(6).toLong();
        }
    }
    return run;
}

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

void writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail("cannot write " + path);
    QRandomGenerator generator(20261221);
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += chunk.size()) {
        generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        const qint64 n = std::min<qint64>(chunk.size(), size - written);
        if (file.write(chunk.constData(), n) != n)
            fail("cannot write " + path);
    }
}

// The machine's load while the benchmark runs: the program's side moves every byte through
// gpg's pipes on a thread of its own, so it needs a free CPU beside gpg's.
QByteArray loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--child")
        return runChild(args);

    const qint64 sizeMiB = args.size() > 1 ? std::max(1, args[1].toInt()) : 1024;
    const int repetitions = args.size() > 2 ? std::max(1, args[2].toInt()) : 3;

    TestAppDir dir;  // under /tmp
    dir.importFixture("bob.sec.asc");
    const QString gpg = dir.file("bin/gpg");
    const QStringList gpgBase{"--homedir", dir.keydb(), "--batch", "--no-tty", "--yes"};
    const QString plain = dir.file("plain.bin");
    const QString programCipher = dir.file("program.asc");
    const QString cliCipher = dir.file("cli.asc");
    const QString programPlain = dir.file("program.out");
    const QString cliPlain = dir.file("cli.out");
    const QString self = QCoreApplication::applicationFilePath();

    writeRandomFile(plain, sizeMiB * 1024 * 1024);
    const QByteArray plainHash = sha256(plain);

    const QByteArray gpgVersion = runProgram(gpg, {"--version"}).split('\n').value(0).split(' ').value(2);
    std::printf("%lld MiB of random data; gpg %s; medians of %d runs per side; %d CPUs, load average %s\n\n",
                sizeMiB, gpgVersion.constData(), repetitions, int(sysconf(_SC_NPROCESSORS_ONLN)),
                loadAverage().constData());

    std::vector<double> programTimes[2], cliTimes[2];
    long peakKiB[2] = {0, 0};
    for (int rep = 0; rep < repetitions; ++rep) {
        // Encryption; the program's message is the one both sides then decrypt.
        cliTimes[0].push_back(
            timeProgram(gpg, gpgBase + QStringList{"--trust-model", "always", "--armor", "-r", Fixtures::bobId,
                                                   "-o", cliCipher, "--encrypt", plain},
                        false)
                .ms);
        Run run = timeProgram(self, {"--child", "encrypt", dir.path(), plain, programCipher, Fixtures::bobId}, true);
        programTimes[0].push_back(run.ms);
        peakKiB[0] = std::max(peakKiB[0], run.peakKiB);

        cliTimes[1].push_back(
            timeProgram(gpg, gpgBase + QStringList{"-o", cliPlain, "--decrypt", programCipher}, false).ms);
        run = timeProgram(self, {"--child", "decrypt", dir.path(), programCipher, programPlain}, true);
        programTimes[1].push_back(run.ms);
        peakKiB[1] = std::max(peakKiB[1], run.peakKiB);

        std::printf("run %d: encrypt %.0f / %.0f ms, decrypt %.0f / %.0f ms (program / gpg CLI)\n", rep + 1,
                    programTimes[0].back(), cliTimes[0].back(), programTimes[1].back(), cliTimes[1].back());
        std::fflush(stdout);
        if (sha256(programPlain) != plainHash || sha256(cliPlain) != plainHash)
            fail("a decryption did not give back the data");
        QFile::remove(programPlain);
        QFile::remove(cliPlain);
    }

    std::printf("\n%-8s  %11s  %11s  %6s  %-7s  %14s  %-7s\n", "op", "program ms", "gpg CLI ms", "ratio",
                "<= 1.10", "program peak", "<= 100");
    bool allMet = true;
    const char *names[2] = {"encrypt", "decrypt"};
    for (int op = 0; op < 2; ++op) {
        const double program = median(programTimes[op]);
        const double cli = median(cliTimes[op]);
        const double ratio = program / cli;
        const double peakMiB = peakKiB[op] / 1024.0;
        const bool timeMet = ratio <= timeTarget;
        const bool memoryMet = peakKiB[op] > 0 && peakMiB <= memoryTargetMiB;
        allMet = allMet && timeMet && memoryMet;
        std::printf("%-8s  %11.0f  %11.0f  %6.3f  %-7s  %10.1f MiB  %-7s\n", names[op], program, cli, ratio,
                    timeMet ? "met" : "MISSED", peakMiB, memoryMet ? "met" : "MISSED");
    }
    std::printf("\nload average at the end %s\n%s\n", loadAverage().constData(),
                allMet ? "All targets met." : "Some targets missed.");
    return allMet ? 0 : 2;
}
