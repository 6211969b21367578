// File encryption through the file dialog's code path (FileCryptJob, streamed from file to
// file, with its own GPGME context) against its floor, gpg alone from file to file with its
// output synced to the disk as the program syncs its own, on the same file in the same run.
// Targets: time ratio program / gpg at most 1.05, and peak resident memory of the program's side
// at most 100 MiB.
//
//   bench_fileenc [size in MiB, default 1024] [repetitions, default 3]
//
// Two inputs of the size, in a file under /tmp (never in the repository), removed at the end:
// text (lines of a server log, which gpg's compression shrinks about five times), random bytes
// (which it cannot shrink, and on which zlib spends most of an encryption's time), and random
// bytes behind a gzip header, as a compressed archive looks (gpg does not compress a file again
// that it reads by name and finds compressed, gzip, bzip2 or zip; the program, which hands gpg
// its input through a pipe, looks at the file's first bytes itself); each repetition encrypts
// and decrypts each in turn. Each operation of the program runs
// in a child process of its own that does only the file operation (open, run, commit, as the
// dialog does) and then reports its time and its VmHWM. The child's time runs from opening the
// files to the committed output, after the set-up of GPGME that the program does once at its
// start; it includes the worker's own GPGME context with its engine check and, for encryption,
// the recipient's lookup. The commit syncs the output to the disk (sync_file_range while it is
// written, fdatasync at the end). gpg is started with posix_spawn, reads and writes the files
// itself (-o), and is timed from its start until its output, opened after gpg's exit, has been
// synced by fdatasync. Every run comes after a sync of what the runs before wrote. Both write an
// ASCII-armoured message when encrypting, with the same gpg, keyring and agent; the runs of the
// two sides alternate (each side first in turn), and the medians are printed. Every output is
// checked: both decryptions must give back the data. The machine's speed can vary by 20% from
// one run to the next on a shared host: take five runs or more before reading much into a ratio
// near the target.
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
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/AppPaths.h"
#include "BenchSupport.h"
#include "files/FileCryptJob.h"
#include "Fixtures.h"
#include "TestAppDir.h"

using Bench::median;

namespace {

constexpr double timeTarget = 1.05;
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
    long peakKiB = -1;
};

// The program's side: the child, which reports its own time of the operation (from opening the
// files to the committed output) and its peak memory.
Run timeProgram(const QStringList &args)
{
    // The previous run's output goes to the disk first, so that neither side pays for the other's.
    ::sync();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail("the program's side " + args.join(' ') + " failed");
    Run run;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("ms "))
            run.ms = line.mid(3).toDouble();
        else if (line.startsWith("VmHWM "))
            run.peakKiB = line.mid(6).toLong();
    }
    return run;
}

// The floor: gpg from file to file, started as the engine starts it, until its output is on the
// disk.
double timeGpg(const QString &gpg, const QStringList &args, const QString &output)
{
    ::sync();
    QElapsedTimer timer;
    timer.start();
    if (Bench::spawnPiped(gpg, args).exitCode != 0)
        fail("gpg " + args.join(' ') + " failed");
    const int fd = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0)
        fail("cannot sync " + output);
    ::close(fd);
    return timer.nsecsElapsed() / 1e6;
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

enum class Kind { Text, Random, Gzip };

// SIZE bytes of the kind: lines of a web server's log (which zlib shrinks about five times, at
// the speed it has on documents and source code), random bytes, or random bytes behind a gzip
// header (as a .tar.gz looks).
void writeInputFile(const QString &path, qint64 size, Kind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write " + path);
    static const char *const levels[] = {"INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"};
    static const char *const paths[] = {"/index.html",    "/api/v1/items",    "/api/v1/users", "/static/app.js",
                                        "/static/style.css", "/login",        "/logout",       "/search"};
    static const int statuses[] = {200, 200, 200, 304, 404, 500};
    constexpr int chunkSize = 1024 * 1024;
    QRandomGenerator generator(20261221);
    QByteArray chunk;
    chunk.reserve(chunkSize + 256);
    qint64 second = 0;
    for (qint64 written = 0; written < size; written += chunk.size()) {
        chunk.clear();
        if (kind != Kind::Text) {
            chunk.resize(chunkSize);
            generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            if (kind == Kind::Gzip && written == 0)
                chunk.replace(0, 10, QByteArray::fromHex("1f8b0800000000000003"));
        } else {
            char line[256];
            while (chunk.size() < chunkSize) {
                second += generator.bounded(4);
                const int n = std::snprintf(
                    line, sizeof line, "2026-01-05 %02d:%02d:%02d.%03d %s [worker-%d] GET %s?id=%d from 10.0.%d.%d "
                    "took %d ms status %d\n",
                    int(second / 3600 % 24), int(second / 60 % 60), int(second % 60), generator.bounded(1000),
                    levels[generator.bounded(int(std::size(levels)))], 1 + generator.bounded(16),
                    paths[generator.bounded(int(std::size(paths)))], 1 + generator.bounded(99999),
                    generator.bounded(256), 1 + generator.bounded(254), 1 + generator.bounded(999),
                    statuses[generator.bounded(int(std::size(statuses)))]);
                chunk.append(line, n);
            }
        }
        chunk.truncate(qsizetype(std::min<qint64>(chunk.size(), size - written)));
        if (file.write(chunk) != chunk.size())
            fail("cannot write " + path);
    }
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

    const QByteArray gpgVersion = runProgram(gpg, {"--version"}).split('\n').value(0).split(' ').value(2);
    std::printf("%lld MiB of text, random bytes and gzip; gpg %s; medians of %d runs per side; %ld CPUs, load "
                "average %s\n\n",
                static_cast<long long>(sizeMiB), gpgVersion.constData(), repetitions, sysconf(_SC_NPROCESSORS_ONLN),
                Bench::loadAverage().constData());
    std::fflush(stdout);

    struct Side {
        std::vector<double> program, gpg;
        long peakKiB = 0;
    };
    constexpr int kinds = 3;
    const char *kindNames[kinds] = {"text", "random", "gzip"};
    const char *opNames[2] = {"encrypt", "decrypt"};
    Side sides[kinds][2];  // by kind, then encryption and decryption
    for (int kind = 0; kind < kinds; ++kind) {
        writeInputFile(plain, sizeMiB * 1024 * 1024, Kind(kind));
        const QByteArray plainHash = sha256(plain);
        for (int rep = 0; rep < repetitions; ++rep) {
            const bool programFirst = rep % 2 == 0;
            Side &enc = sides[kind][0], &dec = sides[kind][1];
            // Encryption; the program's message is the one both sides then decrypt.
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == programFirst) {
                    const Run run =
                        timeProgram({"--child", "encrypt", dir.path(), plain, programCipher, Fixtures::bobId});
                    enc.program.push_back(run.ms);
                    enc.peakKiB = std::max(enc.peakKiB, run.peakKiB);
                } else {
                    enc.gpg.push_back(timeGpg(gpg,
                                              gpgBase + QStringList{"--trust-model", "always", "--armor", "-r",
                                                                    Fixtures::bobId, "-o", cliCipher, "--encrypt",
                                                                    plain},
                                              cliCipher));
                }
            }
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == programFirst) {
                    const Run run = timeProgram({"--child", "decrypt", dir.path(), programCipher, programPlain});
                    dec.program.push_back(run.ms);
                    dec.peakKiB = std::max(dec.peakKiB, run.peakKiB);
                } else {
                    dec.gpg.push_back(
                        timeGpg(gpg, gpgBase + QStringList{"-o", cliPlain, "--decrypt", programCipher}, cliPlain));
                }
            }
            std::printf("%-6s run %d: encrypt %.0f / %.0f ms, decrypt %.0f / %.0f ms (program / gpg)\n",
                        kindNames[kind], rep + 1, enc.program.back(), enc.gpg.back(), dec.program.back(),
                        dec.gpg.back());
            std::fflush(stdout);
            if (sha256(programPlain) != plainHash || sha256(cliPlain) != plainHash)
                fail("a decryption did not give back the data");
            for (const QString &path : {programPlain, cliPlain, programCipher, cliCipher})
                QFile::remove(path);
        }
    }
    QFile::remove(plain);

    std::printf("\n%-16s  %11s  %11s  %6s  %-7s  %14s  %-7s\n", "op", "program ms", "gpg ms", "ratio", "<= 1.05",
                "program peak", "<= 100");
    bool allMet = true;
    for (int kind = 0; kind < kinds; ++kind) {
        for (int op = 0; op < 2; ++op) {
            const Side &side = sides[kind][op];
            const double program = median(side.program), floor = median(side.gpg);
            const double ratio = program / floor;
            const double peakMiB = side.peakKiB / 1024.0;
            const bool timeMet = ratio <= timeTarget;
            const bool memoryMet = side.peakKiB > 0 && peakMiB <= memoryTargetMiB;
            allMet = allMet && timeMet && memoryMet;
            const QString name = QString("%1 %2").arg(opNames[op], kindNames[kind]);
            std::printf("%-16s  %11.0f  %11.0f  %6.3f  %-7s  %10.1f MiB  %-7s\n", qPrintable(name), program, floor,
                        ratio, timeMet ? "met" : "MISSED", peakMiB, memoryMet ? "met" : "MISSED");
        }
    }
    std::printf("\n");
    for (int kind = 0; kind < kinds; ++kind)
        for (int op = 0; op < 2; ++op) {
            const Side &side = sides[kind][op];
            Bench::summary("bench_fileenc",
                           QString("%1 MiB %2, %3 (peak %4 MiB)")
                               .arg(sizeMiB)
                               .arg(kindNames[kind], opNames[op])
                               .arg(side.peakKiB / 1024.0, 0, 'f', 1),
                           median(side.program), median(side.gpg), QString("<= %1").arg(timeTarget, 0, 'f', 2));
        }
    std::printf("\nload average at the end %s\n%s\n", Bench::loadAverage().constData(),
                allMet ? "All targets met." : "Some targets missed.");
    return allMet ? 0 : 2;
}
