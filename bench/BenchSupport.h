#pragma once

// Shared by the benchmarks: medians, this process's memory and the large keyring made once
// into /tmp.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "TestAppDir.h"

namespace Bench {

// The middle value; with an even count, the mean of the two middle ones.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident memory (VmHWM) back to the present resident memory.
inline bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The keyring of `keys` public keys made by scripts/make-bench-keyring.sh into
// /tmp/sealpad-bench-keyring-KEYS (made on first use, reused by later runs); empty on failure.
inline QString benchKeyring(int keys)
{
    const QString cache = QString("/tmp/sealpad-bench-keyring-%1").arg(keys);
    int exitCode = -1;
    QByteArray errors;
    std::printf("keyring: %s (made on first use, takes a minute)\n", qPrintable(cache));
    std::fflush(stdout);
    runProgram("bash",
               {QStringLiteral(SEALPAD_SOURCE_DIR) + "/scripts/make-bench-keyring.sh", cache,
                QString::number(keys)},
               QByteArray(), &exitCode, &errors);
    if (exitCode != 0) {
        std::fprintf(stderr, "making the keyring failed: %s\n", errors.constData());
        return QString();
    }
    return cache;
}

// Copies the keyring into the application directory's keydb.
inline void installKeyring(const QString &cache, const TestAppDir &dir)
{
    for (const char *file : {"pubring.kbx", "trustdb.gpg"})
        QFile::copy(cache + "/keydb/" + file, dir.keydb() + "/" + file);
}

// What the engine itself needs to list the keyring: gpg --list-keys plus --list-secret-keys,
// in milliseconds. Returns the public listing's number of keys through `listed`.
inline double gpgListingMs(const TestAppDir &dir, int *listed = nullptr)
{
    const QStringList common{"--homedir", dir.keydb(), "--batch", "--no-tty", "--with-colons"};
    QElapsedTimer timer;
    timer.start();
    const QByteArray pub = runProgram(dir.file("bin/gpg"), QStringList(common) << "--list-keys");
    runProgram(dir.file("bin/gpg"), QStringList(common) << "--list-secret-keys");
    const double ms = timer.nsecsElapsed() / 1e6;
    if (listed)
        *listed = int(pub.count("\npub:") + pub.startsWith("pub:"));
    return ms;
}

}  // namespace Bench
