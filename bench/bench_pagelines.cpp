// Time and memory of putting a text of many lines into a shown editor page, for choosing
// GpgContext::maxDecryptedTextLines. Each case runs in a child process of its own (peak
// resident memory reset after its set-up) and prints the time of the replacement call, the
// time until the events it caused are handled (what the user waits for), the time until the
// whole document is laid out, and the peak memory above the page before. Three ways:
//  - "replace": TextEdit::fillTextEditWithText, one undoable edit without a page size;
//  - "cursor": the same edit on the laid-out document, as the page did before;
//  - "plain": QTextEdit::setPlainText, which keeps no undo step.
// A case that has not ended after 120 s is reported as such.
//
//   bench_pagelines                       the table below
//   bench_pagelines WAY LINES LENGTH [words] [hidden]   one case
//
// Measured (offscreen, 15 cores): ms until the events are handled / MiB above the page before
//   lines x length       replace       cursor          plain (laid out later, in steps)
//      10,000 x 1          41 / 7        92 / 7          44 / 6
//     100,000 x 1         309 / 63    1,379 / 63        340 / 57  (901)
//     150,000 x 1       1,483 / 94    2,211 / 94        480 / 85  (1,211)
//     300,000 x 1       2,759 / 188   4,417 / 188     1,122 / 169 (2,782)
//   1,000,000 x 1      10,209 / 624   > 120 s         3,640 / 563 (9,830)
//     150,000 x 80      3,889 / 117   7,480 / 117       552 / 108 (3,589)
//   1,000,000 x 80     27,911 / 775   > 120 s         4,384 / 714 (27,794)
//          10 x 100,000 words   101 / 7;  1 x 1,000,000 words   697 / 41
//           1 x 100,000 without a space  1,115 / 4; 1 x 1,000,000 without a space 96 s
// So the old edit grows faster than the lines (500,000 lines 6.8 s, a million more than four
// minutes); the edit without a page size grows with them, about 10 us and 600 bytes a line.
// A line without a space to wrap at costs the layout its length squared.
// A hidden page is not laid out: 100,000 lines take 300 ms and 20 MiB either way.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>

#include "BenchSupport.h"
#include "TestAppDir.h"
#include "editor/TextEdit.h"

namespace {

int runCase(const QStringList &args)
{
    const QString way = args.value(1);
    const qint64 lines = args.value(2).toLongLong();
    const qint64 length = args.value(3).toLongLong();
    const bool words = args.contains("words"), hidden = args.contains("hidden");

    TestAppDir dir(false);
    TextEdit edit;
    edit.resize(800, 600);
    if (!hidden)
        edit.show();
    edit.fillTextEditWithText("-----BEGIN PGP MESSAGE-----\n\nbefore\n-----END PGP MESSAGE-----\n");
    QCoreApplication::processEvents();

    QString line = QString(length, 'x') + '\n';
    if (words)
        for (qint64 i = 7; i < length; i += 8)
            line[i] = ' ';
    QString text;
    text.reserve(lines * line.size());
    for (qint64 i = 0; i < lines; ++i)
        text += line;

    QTextEdit *page = edit.curTextPage();
    if (!Bench::resetPeak())
        return 1;
    const qint64 baseline = Bench::statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    if (way == "replace") {
        edit.fillTextEditWithText(text);
    } else if (way == "cursor") {
        QTextCursor cursor(page->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        cursor.endEditBlock();
    } else if (way == "plain") {
        page->setPlainText(text);
    } else {
        return 1;
    }
    const double call = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    const double events = timer.nsecsElapsed() / 1e6;
    page->document()->documentLayout()->documentSize();  // lays out what is left
    const double laidOut = timer.nsecsElapsed() / 1e6;
    std::printf("%-7s %s%s %9lld lines x %8lld: call %6.0f ms, events %6.0f ms, laid out %6.0f "
                "ms, peak +%6.1f MiB\n",
                qPrintable(way), hidden ? "hidden " : "", words ? "words" : "     ", lines, length,
                call, events, laidOut, (Bench::statusKiB("VmHWM") - baseline) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 3)
        return runCase(args);

    const QList<QStringList> cases = {
        {"10000", "1"},   {"100000", "1"}, {"150000", "1"},  {"300000", "1"},
        {"1000000", "1"}, {"150000", "80"}, {"1000000", "80"}, {"10", "100000", "words"},
        {"1", "1000000", "words"}, {"1", "100000"},
    };
    for (const QStringList &c : cases) {
        for (const QString way : {"replace", "cursor", "plain"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), QStringList{way} + c);
            if (!child.waitForFinished(120000)) {
                child.kill();
                child.waitForFinished();
                std::printf("%-7s %s: not done after 120 s\n", qPrintable(way), qPrintable(c.join(" x ")));
            } else {
                std::printf("%s", child.readAllStandardOutput().constData());
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
