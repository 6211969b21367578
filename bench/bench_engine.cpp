// The engine's message operations as the program makes them, against the gpg command line on the
// same keyring in the same process, and the GUI's own work around them.
//
// Set-up, once per run: a fresh short application directory with the 20,000-key bench keyring
// (scripts/make-bench-keyring.sh, made once into /tmp/sealpad-bench-keyring-20000), alice's
// secret key (protected, "alice-pass") as the own key and bob's public key as a recipient;
// "Remember password" on. The process holds what the program holds at work: a context whose key
// cache lists all 20,002 keys, a shown key table (KeyList) with all of them, a shown editor, and
// --extra-mib MiB of memory allocated and touched (400 by default, 0 for none), since the size
// of the process is part of what it costs to start the engine from it. The passphrase cache is
// filled by a first signature, whose question is answered by the dialog answerer; a question
// during the timed runs would be answered as well, and is counted.
//
// 1. Operations through GpgContext's public interface (encrypt for alice and bob, decrypt with
//    decrypt-verify, clear-sign by alice, verify of that signature) on 1 KiB, and sign and
//    verify on 1 MiB, of base64 text in lines of 76, each against its floor: the same operation
//    by gpg alone, run as the engine runs it (started with posix_spawn, whose cost does not grow
//    with this process's size; the input written into a pipe and the output read from one as
//    they flow; the passphrase through a pipe in loopback mode): medians of RUNS runs,
//    alternating after one untimed run of each. Targets: context / gpg at most 1.05 for 1 KiB,
//    1.08 for 1 MiB.
// 2. The longest gap of a 5 ms timer while each operation runs (median over the runs). Target:
//    at most 10 ms: the GUI waits for the engine in its event loop and stays responsive.
// 3. The GUI's own work, timed alone (medians of at most 3 runs): refresh() of the key table
//    with the 20,002 keys until its events are handled; a 100 MiB text of 150,000 lines (at
//    GpgContext::maxDecryptedTextLines) counted and put into the shown editor page as the
//    decrypt command does (TextLines::count, fillTextEditWithText) until its events are
//    handled; the splitting of a 100 MiB PGP/MIME message (one text part and eleven base64
//    attachments) by Mime and by MimeContent::extract.
//
// Only GpgContext's and KeyList's public interfaces are used, so the same program measures any
// engine behind the same interface.
//
//   build/bench/bench_engine [RUNS] [--extra-mib N]       (RUNS: 11 by default)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "PasswordDialogs.h"
#include "TestAppDir.h"
#include "editor/TextEdit.h"
#include "editor/TextLines.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "mime/Mime.h"
#include "mime/MimeContent.h"

using Bench::median;

namespace {

constexpr int benchKeys = 20000;
constexpr double gapTarget = 10;  // ms

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

// Base64 of random bytes in lines of 76 characters, cut to the size: text as the editor holds it.
QByteArray makeText(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray raw(size * 3 / 4 + 4, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    const QByteArray flat = raw.toBase64();
    QByteArray text;
    text.reserve(size + size / 76 + 2);
    for (qsizetype at = 0; text.size() < size; at += 76)
        text.append(flat.mid(at, 76)).append('\n');
    text.truncate(size - 1);
    text.append('\n');
    return text;
}

// The longest pause between the timeouts of a 5 ms timer, over a span that the caller opens
// and closes; the timer runs for the whole program.
class GapWatch
{
public:
    GapWatch()
    {
        mTicker.setInterval(5);
        mTicker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&mTicker, &QTimer::timeout, [this] {
            const qint64 now = mClock.nsecsElapsed();
            if (mOpen || mClosing)
                mLongest = std::max(mLongest, (now - mLastTick) / 1e6);
            mLastTick = now;
            ++mTicks;
            mClosing = false;
        });
        mClock.start();
        mLastTick = mClock.nsecsElapsed();
        mTicker.start();
    }

    // Lets the timer tick for a while, so that the span begins right after a timeout.
    void open()
    {
        settle(15);
        const quint64 ticks = mTicks;
        while (mTicks == ticks)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        mLongest = 0;
        mOpen = true;
    }
    // Ends the span at the first timeout after it; returns the longest gap in it.
    double close()
    {
        mOpen = false;
        mClosing = true;
        while (mClosing)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        return mLongest;
    }
    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

private:
    QTimer mTicker;
    QElapsedTimer mClock;
    qint64 mLastTick = 0;
    quint64 mTicks = 0;
    double mLongest = 0;
    bool mOpen = false;
    bool mClosing = false;
};

struct Measure {
    double context = 0;  // medians, milliseconds
    double gpg = 0;
    double gap = 0;
};

// Runs both sides `runs` times, alternating, after one untimed run of each; `check` receives
// every result.
Measure measure(int runs, GapWatch *gaps, const std::function<QByteArray()> &context,
                const std::function<QByteArray()> &gpg, const std::function<void(const QByteArray &)> &check)
{
    check(context());
    check(gpg());
    std::vector<double> contextMs, gpgMs, gapMs;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        gaps->open();
        timer.start();
        QByteArray result = context();
        contextMs.push_back(timer.nsecsElapsed() / 1e6);
        gapMs.push_back(gaps->close());
        check(result);
        GapWatch::settle(5);
        timer.start();
        result = gpg();
        gpgMs.push_back(timer.nsecsElapsed() / 1e6);
        check(result);
    }
    return {median(contextMs), median(gpgMs), median(gapMs)};
}

// A multipart/mixed message as mail programs encrypt it: a text part of `textSize` bytes and
// `attachments` base64 attachments of `attachmentSize` bytes each, with CRLF line ends.
QByteArray makeMimeMessage(qsizetype textSize, int attachments, qsizetype attachmentSize)
{
    const QByteArray boundary = "------------bench-boundary-0123456789";
    QByteArray message;
    message.reserve(textSize * 2 + attachments * (attachmentSize + attachmentSize / 38 + 512));
    message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "This is a multi-part message in MIME format.\r\n";
    message += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: 8bit\r\n\r\n";
    message += makeText(textSize, 7).replace("\n", "\r\n");
    for (int i = 0; i < attachments; ++i) {
        message += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"part"
                   + QByteArray::number(i) + ".bin\"\r\nContent-Transfer-Encoding: base64\r\n"
                   "Content-Disposition: attachment; filename=\"part" + QByteArray::number(i)
                   + ".bin\"\r\n\r\n";
        message += makeText(attachmentSize, 100 + i).replace("\n", "\r\n");
    }
    message += "--" + boundary + "--\r\n";
    return message;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int runs = 11;
    qsizetype extraMiB = 400;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--extra-mib" && i + 1 < args.size())
            extraMiB = std::max(0, args[++i].toInt());
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
        else {
            std::fprintf(stderr, "usage: bench_engine [RUNS] [--extra-mib N]\n");
            return 1;
        }
    }

    // The application directory: the bench keyring, the own key and the recipient.
    const QString keyring = Bench::benchKeyring(benchKeys);
    if (keyring.isEmpty())
        return 1;
    TestAppDir dir;
    Bench::installKeyring(keyring, dir);
    dir.importFixture("alice.sec.asc");
    dir.importFixture("bob.pub.asc");
    setRememberPassword(true);

    // What the program holds at work.
    std::vector<char> extra(size_t(extraMiB) * 1024 * 1024);
    for (size_t at = 0; at < extra.size(); at += 4096)
        extra[at] = char(at >> 12);
    QElapsedTimer setupTimer;
    setupTimer.start();
    Crypto::GpgContext ctx;
    QWidget window;
    window.resize(1000, 700);
    KeyList keyList(&ctx, &window);
    keyList.setGeometry(0, 0, 400, 700);
    TextEdit editor(&window);
    editor.setGeometry(400, 0, 600, 700);
    editor.newTab();
    window.show();
    QCoreApplication::processEvents();
    const int cached = int(ctx.keys().size());
    if (cached != benchKeys + 2) {
        std::fprintf(stderr, "the key cache holds %d keys, expected %d\n", cached, benchKeys + 2);
        return 1;
    }
    // Every tenth key checked, as a table in use holds some; the check marks show that the
    // table holds the keys, and they are part of a refresh's work.
    QStringList checkedIds;
    for (int i = 0; i < cached; i += 10)
        checkedIds << ctx.keys().at(i).id;
    keyList.setChecked(checkedIds);
    if (keyList.getChecked().size() != checkedIds.size())
        fail("checking keys in the key table");
    std::printf("set-up: %d keys in the cache and the key table, %lld MiB extra, %.0f ms, resident "
                "%.0f MiB\n", cached, static_cast<long long>(extraMiB), setupTimer.nsecsElapsed() / 1e6,
                Bench::statusKiB("VmRSS") / 1024.0);

    const QByteArray gpgVersion =
        runProgram(dir.file("bin/gpg"), {"--version"}).split('\n').value(0).split(' ').value(2);
    std::printf("gpg %s, GPGME %s, %d runs (medians); %ld CPUs, load average %s\n\n", gpgVersion.constData(),
                qPrintable(Crypto::GpgContext::getGpgmeVersion()), runs, sysconf(_SC_NPROCESSORS_ONLN),
                Bench::loadAverage().constData());
    std::fflush(stdout);

    // Every passphrase question is answered; the first signature fills the cache.
    DialogAnswerer answerer;
    for (int i = 0; i < 6 * (runs + 2) + 2; ++i)
        answerer.enterText(Fixtures::alicePassphrase);
    {
        QStringList signers{Fixtures::aliceId};
        QByteArray out;
        if (!ctx.sign(&signers, "fills the passphrase cache\n", &out))
            fail("the first signature");
    }
    const int warmUpDialogs = countPasswordDialogs(answerer);

    // gpg on the keyring as the engine runs it; OK, when given, tells whether gpg ended with
    // success. A passphrase goes through a pipe on descriptor 3.
    const auto runGpg = [&](const QStringList &arguments, const QByteArray &in, bool *ok = nullptr,
                            const QByteArray &passphrase = QByteArray()) {
        const Bench::Spawned gpg = Bench::spawnPiped(
            dir.file("bin/gpg"), QStringList{"--homedir", dir.keydb(), "--batch", "--no-tty"} + arguments, in,
            passphrase);
        if (gpg.exitCode < 0)
            fail("gpg");
        if (ok)
            *ok = gpg.exitCode == 0;
        return gpg.exitCode == 0 ? gpg.out : QByteArray();
    };
    const QStringList unlock{"--pinentry-mode", "loopback", "--passphrase-fd", "3"};
    const QByteArray passphrase = QByteArray(Fixtures::alicePassphrase) + '\n';
    GapWatch gaps;

    struct Row {
        const char *name;
        double target;
        Measure m;
    };
    std::vector<Row> rows;
    const QByteArray small = makeText(1024, 1), large = makeText(1024 * 1024, 2);

    QByteArray cipher;
    rows.push_back({"1 KiB encrypt", 1.05, measure(runs, &gaps,
        [&] {
            QStringList recipients{Fixtures::aliceId, Fixtures::bobId};
            QByteArray out;
            if (!ctx.encrypt(&recipients, small, &out))
                fail("the context's encryption");
            return out;
        },
        [&] {
            return runGpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::aliceId,
                           "-r", Fixtures::bobId}, small);
        },
        [&](const QByteArray &out) {
            if (!out.startsWith("-----BEGIN PGP MESSAGE-----"))
                fail("an encryption");
            if (cipher.isEmpty())
                cipher = out;
        })});
    rows.push_back({"1 KiB decrypt", 1.05, measure(runs, &gaps,
        [&] {
            QByteArray out;
            Crypto::GpgContext::DecryptedSignatures found;  // as the decrypt command asks
            if (!ctx.decrypt(cipher, &out, &found))
                fail("the context's decryption");
            return out;
        },
        [&] { return runGpg(QStringList(unlock) << "--decrypt", cipher, nullptr, passphrase); },
        [&](const QByteArray &out) {
            if (out != small)
                fail("a decryption");
        })});

    struct Signed {
        const char *sign, *verify;
        const QByteArray *text;
        double target;
    };
    for (const Signed &size : {Signed{"1 KiB sign", "1 KiB verify", &small, 1.05},
                               Signed{"1 MiB sign", "1 MiB verify", &large, 1.08}}) {
        const QByteArray &plain = *size.text;
        QByteArray signedText;
        rows.push_back({size.sign, size.target, measure(runs, &gaps,
            [&] {
                QStringList signers{Fixtures::aliceId};
                QByteArray out;
                if (!ctx.sign(&signers, plain, &out))
                    fail("the context's signature");
                return out;
            },
            [&] {
                return runGpg(QStringList(unlock) << "--armor" << "--clearsign" << "-u" << Fixtures::aliceId,
                              plain, nullptr, passphrase);
            },
            [&](const QByteArray &out) {
                if (!out.startsWith("-----BEGIN PGP SIGNED MESSAGE-----"))
                    fail("a signature");
                if (signedText.isEmpty())
                    signedText = out;
            })});
        rows.push_back({size.verify, size.target, measure(runs, &gaps,
            [&] {
                const QList<SignatureCheck> signatures = ctx.verify(signedText);
                const bool good = !signatures.isEmpty() && signatures.first().code() == SignatureGood
                                  && signatures.first().fpr.endsWith(Fixtures::aliceId);
                return good ? QByteArray("good") : QByteArray();
            },
            [&] {
                bool good = false;
                runGpg({"--verify"}, signedText, &good);
                return good ? QByteArray("good") : QByteArray();
            },
            [&](const QByteArray &out) {
                if (out != "good")
                    fail("a verification");
            })});
    }
    const int timedDialogs = countPasswordDialogs(answerer) - warmUpDialogs;

    std::printf("%-14s %11s %9s %7s %7s %-6s   %12s %7s %-6s\n", "operation", "context ms", "gpg ms",
                "ratio", "target", "", "longest gap", "target", "");
    bool allMet = true;
    for (const Row &row : rows) {
        const double ratio = row.m.context / row.m.gpg;
        const bool met = ratio <= row.target, gapMet = row.m.gap <= gapTarget;
        allMet = allMet && met && gapMet;
        std::printf("%-14s %11.1f %9.1f %7.2f %7.2f %-6s   %9.1f ms %7.0f %-6s\n", row.name, row.m.context,
                    row.m.gpg, ratio, row.target, met ? "met" : "MISSED", row.m.gap, gapTarget,
                    gapMet ? "met" : "MISSED");
    }
    std::printf("passphrase questions: %d to fill the cache, %d during the timed runs\n\n", warmUpDialogs,
                timedDialogs);
    double longestGap = 0;
    for (const Row &row : rows) {
        Bench::summary("bench_engine", QString("%1, %2 MiB extra").arg(row.name).arg(extraMiB), row.m.context,
                       row.m.gpg, QString("<= %1").arg(row.target, 0, 'f', 2));
        longestGap = std::max(longestGap, row.m.gap);
    }
    Bench::summary("bench_engine", QString("longest GUI pause, %1 MiB extra").arg(extraMiB), longestGap, -1,
                   QString("<= %1 ms").arg(gapTarget));
    std::printf("\n");

    // The GUI's own work.
    const int guiRuns = std::min(runs, 3);
    std::vector<double> refreshMs;
    for (int i = 0; i < guiRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        keyList.refresh();
        QCoreApplication::processEvents();
        refreshMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (keyList.getChecked().size() != checkedIds.size())
        fail("keeping the check marks in a refresh");
    std::printf("key table refresh() with %d keys, until its events are handled: %9.1f ms\n", cached,
                median(refreshMs));
    std::fflush(stdout);

    constexpr qsizetype pageBytes = qsizetype(100) * 1024 * 1024;
    const qsizetype lines = Crypto::GpgContext::maxDecryptedTextLines;
    QString line(pageBytes / lines - 1, 'x');
    for (qsizetype i = 7; i < line.size(); i += 8)
        line[i] = ' ';
    line += '\n';
    QString pageText;
    pageText.reserve(line.size() * lines);
    for (qsizetype i = 0; i < lines; ++i)
        pageText += line;
    std::vector<double> pageMs;
    for (int i = 0; i < guiRuns; ++i) {
        editor.fillTextEditWithText(QStringLiteral("before\n"));
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        if (TextLines::count(pageText) > Crypto::GpgContext::maxDecryptedTextLines)
            fail("the page text's line count");
        editor.fillTextEditWithText(pageText);
        QCoreApplication::processEvents();
        pageMs.push_back(timer.nsecsElapsed() / 1e6);
        if (editor.curTextPage()->document()->characterCount() < pageText.size())
            fail("the page text");
    }
    std::printf("%lld MiB text of %lld lines into the editor page, until its events are handled: "
                "%9.1f ms\n", static_cast<long long>(pageBytes >> 20), static_cast<long long>(lines),
                median(pageMs));
    editor.fillTextEditWithText(QStringLiteral("after\n"));
    pageText = QString();
    std::fflush(stdout);

    const QByteArray mimeMessage = makeMimeMessage(1024 * 1024, 11, 9 * 1024 * 1024);
    std::vector<double> splitMs, extractMs;
    for (int i = 0; i < guiRuns; ++i) {
        QByteArray message = mimeMessage;
        QElapsedTimer timer;
        timer.start();
        const Mime mime(&message);
        splitMs.push_back(timer.nsecsElapsed() / 1e6);
        if (mime.parts.size() != 12)
            fail("the MIME split");
        timer.restart();
        const MimeContent::Content content = MimeContent::extract(mimeMessage);
        extractMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!content.split || content.attachments.size() != 11)
            fail("the MIME extraction");
    }
    std::printf("%.0f MiB PGP/MIME message (text and 11 attachments) split by Mime:      %9.1f ms\n",
                mimeMessage.size() / 1048576.0, median(splitMs));
    std::printf("the same read by MimeContent::extract (text and attachments):          %9.1f ms\n",
                median(extractMs));

    std::printf("\nload average at the end %s\n%s\n", Bench::loadAverage().constData(),
                allMet ? "All engine targets met." : "Some engine targets missed.");
    return allMet ? 0 : 2;
}
