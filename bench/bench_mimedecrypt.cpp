// Memory and time of decrypting a PGP/MIME message built to cost as much as it can: a
// multipart/mixed message of COUNT parts without header or body (19 million by default, 133 MB
// of plaintext, a few hundred kilobytes encrypted). Each measurement runs in a child process of
// its own, whose peak resident memory is reset once its set-up is done, so the peak printed is
// that of the decrypt alone. Two measurements:
//  - "decrypt": the decrypt command up to the text it puts on the page: the context's decrypt,
//    then what the page is to show (DecryptView::view: MimeContent::extract, which refuses to
//    split so many parts, the page text made from the bytes and the line cap, which refuses
//    it). Target: peak below 3 x the decrypted size + 64 MiB.
//  - "window" (with --window): the Decrypt action of a shown main window, the editor's page
//    included. A text of more than GpgContext::maxDecryptedTextLines lines is refused (told on
//    stderr), so the 19 million parts (57 million lines) cost no more than the decrypt; the
//    page's own cost by the line is measured by bench_pagelines.
//    Measured: 19,000,000 parts refused in 1.7 s, 382 MiB above the window before (the limit
//    is 444 MiB); 49,997 parts (149,998 lines, at the cap) shown in 0.4 s, 25 MiB above.
//
// With --fields, the message is instead one part whose header holds COUNT fields of four bytes
// each (33 million by default, 133 MB).
//
//   bench_mimedecrypt [--window] [--fields] [COUNT]
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <cstdio>

#include "app/DecryptView.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "BenchSupport.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "TestAppDir.h"

namespace {

// A multipart message of one part whose header has `fields` short fields.
QByteArray manyFieldsMessage(qint64 fields)
{
    const QByteArray head = "Content-Type: multipart/mixed; boundary=\"bb\"\n\n--bb\n";
    QByteArray message;
    message.reserve(head.size() + fields * 4 + 16);
    message += head;
    for (qint64 i = 0; i < fields; ++i)
        message += "a:b\n";
    message += "\nbody\n--bb--\n";
    return message;
}

QByteArray emptyPartsMessage(qint64 parts)
{
    const QByteArray head = "Content-Type: multipart/mixed; boundary=\"bb\"\n";
    const QByteArray part = "\n--bb\n\n";
    QByteArray message;
    message.reserve(head.size() + parts * part.size() + 8);
    message += head;
    for (qint64 i = 0; i < parts; ++i)
        message += part;
    message += "\n--bb--\n";
    return message;
}

// The child: decrypts `cipherFile` once and prints "decrypted-bytes baseline-KiB peak-KiB ms".
int child(const QString &mode, const QString &cipherFile)
{
    TestAppDir dir;
    dir.importFixture("bob.sec.asc");
    QFile file(cipherFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray cipher = file.readAll();
    qint64 decryptedSize = 0;
    QElapsedTimer timer;

    if (mode == "decrypt") {
        Crypto::GpgContext ctx;
        if (!Bench::resetPeak())
            return 1;
        const qint64 baseline = Bench::statusKiB("VmRSS");
        timer.start();
        DecryptView::View view;
        {
            // What MainWindow::decrypt does with the bytes before the editor takes them.
            QByteArray decrypted;
            if (!ctx.decrypt(cipher, &decrypted))
                return 1;
            decryptedSize = decrypted.size();
            view = DecryptView::view(std::move(decrypted), DecryptView::Policy{});
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("%lld %lld %lld %.0f\n", decryptedSize, baseline, Bench::statusKiB("VmHWM"), ms);
        return view.text.size() >= 0 ? 0 : 1;  // the text lives until the peak is read
    }

    {
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Settings::parseMime.write(settings, true);
    }
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    window.editor()->fillTextEditWithText(QString::fromLatin1(cipher));
    QCoreApplication::processEvents();
    DialogAnswerer answers;  // a refusal's box
    answers.press(QMessageBox::Ok);
    if (!Bench::resetPeak())
        return 1;
    const qint64 baseline = Bench::statusKiB("VmRSS");
    timer.start();
    window.findChild<QAction *>("decryptAct")->trigger();
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    decryptedSize = TextEdit::documentText(window.editor()->curTextPage()).toUtf8().size();
    if (!answers.seen().isEmpty())
        std::fprintf(stderr, "window: refused: %s\n", qPrintable(answers.seen().first().text));
    std::printf("%lld %lld %lld %.0f\n", decryptedSize, baseline, Bench::statusKiB("VmHWM"), ms);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Startup::registerResources();
    QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--child")
        return child(args[2], args[3]);

    const bool window = args.removeAll("--window") > 0;
    const bool fields = args.removeAll("--fields") > 0;
    const qint64 count = args.size() > 1 ? args[1].toLongLong() : fields ? 33000000 : 19000000;

    TestAppDir dir;
    dir.importFixture("bob.sec.asc");
    const QString plainFile = dir.file("plain.eml"), cipherFile = dir.file("cipher.asc");
    TestAppDir::writeFile(plainFile, fields ? manyFieldsMessage(count) : emptyPartsMessage(count));
    int exitCode = -1;
    dir.gpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::bobId, "--output",
             cipherFile, plainFile},
            QByteArray(), &exitCode);
    if (exitCode != 0) {
        std::fprintf(stderr, "gpg could not encrypt the message\n");
        return 1;
    }
    std::printf("%lld %s: %lld bytes of plaintext, %lld bytes encrypted\n", count,
                fields ? "header fields in one part" : "empty parts", QFileInfo(plainFile).size(),
                QFileInfo(cipherFile).size());

    bool met = true;
    for (const QString &mode : window ? QStringList{"decrypt", "window"} : QStringList{"decrypt"}) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(app.applicationFilePath(), {"--child", mode, cipherFile});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "the %s child failed\n", qPrintable(mode));
            return 1;
        }
        const QList<QByteArray> values = process.readAllStandardOutput().trimmed().split(' ');
        // The plaintext's size: a refused text leaves the message on the page.
        const double size = QFileInfo(plainFile).size() / (1024.0 * 1024);
        const double baseline = values.value(1).toDouble() / 1024, peak = values.value(2).toDouble() / 1024;
        const double limit = 3 * size + 64;
        const bool within = peak - baseline < limit;
        if (mode == "decrypt")
            met = within;
        std::printf("%-7s decrypted %.1f MiB in %s ms: peak %.1f MiB, %.1f MiB above the %.1f MiB "
                    "before; 3 x size + 64 MiB = %.1f MiB: %s\n",
                    qPrintable(mode), size, values.value(3).constData(), peak, peak - baseline,
                    baseline, limit, within ? "below" : "ABOVE");
        Bench::summary("bench_mimedecrypt", QString("%1: peak above the start / 3 x size + 64 MiB").arg(mode),
                       peak - baseline, limit, "< 1.00", "MiB");
    }
    return met ? 0 : 2;
}
