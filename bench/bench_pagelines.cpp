// Exploratory: time and memory of putting a text of many lines into an editor page.
//   bench_pagelines METHOD LINES LENGTH [hidden]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QTextEdit>

#include <cstdio>

#include "TestAppDir.h"
#include "app/Startup.h"
#include "editor/TextEdit.h"

namespace {

qint64 statusKiB(const char *field)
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

bool resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString method = args.value(1);
    const qint64 lines = args.value(2).toLongLong();
    const qint64 length = args.value(3).toLongLong();
    const bool hidden = args.contains("hidden");
    const bool words = args.contains("words");

    TestAppDir dir(false);
    TextEdit edit;
    edit.resize(800, 600);
    if (!hidden)
        edit.show();
    edit.fillTextEditWithText("before");
    QCoreApplication::processEvents();

    QString text;
    text.reserve(lines * (length + 1));
    QString line = QString(length, 'x') + (args.contains("ls") ? QChar(0x2028) : QChar('\n'));
    if (args.contains("words"))
        for (qint64 i = 7; i < length; i += 8)
            line[i] = ' ';
    for (qint64 i = 0; i < lines; ++i)
        text += line;

    QTextEdit *page = edit.curTextPage();
    resetPeak();
    const qint64 baseline = statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    if (method == "cursor") {
        edit.fillTextEditWithText(text);
    } else if (method == "plain") {
        page->setPlainText(text);
    } else if (method == "noundo") {
        page->document()->setUndoRedoEnabled(false);
        edit.fillTextEditWithText(text);
        page->document()->setUndoRedoEnabled(true);
    } else if (method == "pagesize") {
        QTextDocument *doc = page->document();
        const QSizeF size = doc->pageSize();
        doc->setPageSize(QSizeF(0, 0));
        edit.fillTextEditWithText(text);
        doc->setPageSize(size);
    } else if (method == "cursorblocks") {
        QTextCursor cursor(page->document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.insertText(text);
        cursor.endEditBlock();
    }
    const double tInsert = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    const double tEvents = timer.nsecsElapsed() / 1e6;
    page->document()->documentLayout()->documentSize();
    const double tLayout = timer.nsecsElapsed() / 1e6;
    std::printf("%s%s %s lines=%lld len=%lld blocks=%d insert=%.0f events=%.0f layout=%.0f ms, "
                "peak +%.1f MiB (text %.1f MiB)\n",
                qPrintable(method), words ? " words" : "", hidden ? "hidden" : "shown", lines, length,
                page->document()->blockCount(), tInsert, tEvents, tLayout,
                (statusKiB("VmHWM") - baseline) / 1024.0, text.size() * 2 / 1048576.0);
    return 0;
}
