// Encryption and decryption through the crypto context against gpg alone on the same data in
// the same run: median times per size and direction, and the ratio context / gpg, whose target
// is at most 1.10.
//
//   bench_crypto [repetitions] [size ...]      (a size in MiB, or in KiB with a "k": 256k)
//
// Default: 1 MiB with 21 repetitions and 64 MiB with 7. "context CPU" is the CPU time of this
// process while the context works (GPGME's side of the pipes, the copies), without gpg's own.
//
// gpg alone is run as the engine runs it: started with posix_spawn, the data written into its
// standard input and its output read from its standard output through pipes, into memory; the
// context gets the same bytes in memory and returns its result in memory. Both use the same gpg,
// keyring and agent. The runs of the two sides alternate, after one untimed run of each.
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sys/resource.h>

#include "BenchSupport.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Bench::median;

namespace {

constexpr double target = 1.10;

// Base64 of random bytes, cut to the size: text, as the editor would hand it over.
QByteArray makeData(qsizetype size)
{
    QRandomGenerator generator(20261221);
    QByteArray raw(size * 3 / 4 + 3, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(raw.data());
    generator.fillRange(words, raw.size() / 4);
    return raw.toBase64().left(size);
}

// Runs gpg on this keyring as the engine runs it, with IN on its standard input; its output
// goes into *out. False when gpg fails.
bool runGpg(const TestAppDir &dir, const QStringList &args, const QByteArray &in, QByteArray *out)
{
    const Bench::Spawned gpg =
        Bench::spawnPiped(dir.file("bin/gpg"), QStringList{"--homedir", dir.keydb(), "--batch", "--no-tty"} + args, in);
    *out = gpg.out;
    return gpg.exitCode == 0;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Measure {
    double context = 0;  // medians, milliseconds
    double gpg = 0;
    double contextCpu = 0;
};

// Times both sides `repetitions` times, alternating, after one untimed run of each; `check`
// receives every result.
Measure measure(int repetitions, const std::function<QByteArray()> &context,
                const std::function<QByteArray()> &gpg, const std::function<void(const QByteArray &)> &check)
{
    check(context());
    check(gpg());
    std::vector<double> contextTimes, gpgTimes, contextCpu;
    QElapsedTimer timer;
    for (int i = 0; i < repetitions; ++i) {
        const double cpu = cpuMs();
        timer.start();
        QByteArray result = context();
        contextTimes.push_back(timer.nsecsElapsed() / 1e6);
        contextCpu.push_back(cpuMs() - cpu);
        check(result);
        timer.start();
        result = gpg();
        gpgTimes.push_back(timer.nsecsElapsed() / 1e6);
        check(result);
    }
    return {median(contextTimes), median(gpgTimes), median(contextCpu)};
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int repetitions = 0;  // by size
    std::vector<qsizetype> sizes;  // bytes
    const QStringList args = app.arguments();
    if (args.size() > 1)
        repetitions = std::max(1, args[1].toInt());
    for (int i = 2; i < args.size(); ++i)
        sizes.push_back(args[i].endsWith('k') ? std::max(1, args[i].chopped(1).toInt()) * 1024LL
                                              : std::max(1, args[i].toInt()) * 1024LL * 1024);
    if (sizes.empty())
        sizes = {1024 * 1024, 64 * 1024 * 1024};

    TestAppDir dir;
    dir.importFixture("bob.sec.asc");
    Crypto::GpgContext ctx;
    const QString bobId = Fixtures::bobId;

    const QByteArray gpgVersion =
        runProgram(dir.file("bin/gpg"), {"--version"}).split('\n').value(0).split(' ').value(2);
    std::printf("gpg %s, GPGME %s; medians of the repetitions (reps); %ld CPUs, load average %s\n\n",
                gpgVersion.constData(), qPrintable(Crypto::GpgContext::getGpgmeVersion()),
                sysconf(_SC_NPROCESSORS_ONLN), Bench::loadAverage().constData());
    std::printf("%9s  %-7s  %4s  %11s  %11s  %7s  %-7s  %14s\n", "size", "op", "reps", "context ms",
                "gpg ms", "ratio", "<= 1.10", "context CPU ms");

    bool allMet = true;
    std::vector<std::pair<QByteArray, Measure>> summaries;
    for (qsizetype size : sizes) {
        const int reps = repetitions ? repetitions : size <= 4 * 1024 * 1024 ? 21 : 7;
        const QByteArray sizeText = size % (1024 * 1024) ? QByteArray::number(size / 1024) + " KiB"
                                                          : QByteArray::number(size >> 20) + " MiB";
        const QByteArray plain = makeData(size);

        auto fail = [](const char *what) {
            std::fprintf(stderr, "%s failed\n", what);
            std::exit(1);
        };

        // Encryption: every result must be an armoured message. The context's first one is the
        // message both sides then decrypt, and each decryption must give back the data.
        QByteArray cipher;
        const Measure enc = measure(
            reps,
            [&] {
                QStringList ids{bobId};
                QByteArray out;
                if (!ctx.encrypt(&ids, plain, &out))
                    fail("context encryption");
                return out;
            },
            [&] {
                QByteArray out;
                if (!runGpg(dir, {"--trust-model", "always", "--armor", "--encrypt", "-r", bobId}, plain, &out))
                    fail("gpg --encrypt");
                return out;
            },
            [&](const QByteArray &out) {
                if (!out.startsWith("-----BEGIN PGP MESSAGE-----"))
                    fail("encryption output");
                if (cipher.isEmpty())
                    cipher = out;
            });

        const Measure dec = measure(
            reps,
            [&] {
                QByteArray out;
                if (!ctx.decrypt(cipher, &out))
                    fail("context decryption");
                return out;
            },
            [&] {
                QByteArray out;
                if (!runGpg(dir, {"--decrypt"}, cipher, &out))
                    fail("gpg --decrypt");
                return out;
            },
            [&](const QByteArray &out) {
                if (out != plain)
                    fail("decryption output");
            });

        for (const auto &[name, m] : {std::pair{"encrypt", enc}, std::pair{"decrypt", dec}}) {
            const double ratio = m.context / m.gpg;
            const bool met = ratio <= target;
            allMet = allMet && met;
            std::printf("%9s  %-7s  %4d  %11.1f  %11.1f  %7.3f  %-7s  %14.1f\n", sizeText.constData(), name, reps,
                        m.context, m.gpg, ratio, met ? "met" : "MISSED", m.contextCpu);
        }
        std::fflush(stdout);
        summaries.push_back({sizeText + " encrypt", enc});
        summaries.push_back({sizeText + " decrypt", dec});
    }
    std::printf("\n");
    for (const auto &[what, m] : summaries)
        Bench::summary("bench_crypto", QString::fromLatin1(what), m.context, m.gpg, QString("<= %1").arg(target, 0, 'f', 2));
    std::printf("\nload average at the end %s\n%s\n", Bench::loadAverage().constData(),
                allMet ? "All ratios meet the target." : "Some ratios miss the target.");
    return allMet ? 0 : 2;
}
