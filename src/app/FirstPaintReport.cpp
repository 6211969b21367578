/*
 * Appends a time stamp to a file at the window's first paint and at the table's first paint with
 * rows. watch() makes a Watcher owned by the window, which filters the events of the window and of
 * the table's viewport and stops filtering once both moments are noted.
 */
#include "app/FirstPaintReport.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <ctime>

namespace {

class Watcher : public QObject
{
public:
    Watcher(const QString &path, QWidget *window, QAbstractItemView *table)
        : QObject(window), mPath(path), mWindow(window), mTable(table)
    {
        window->installEventFilter(this);
        table->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter returns false on all its paths, so the paint still reaches its widget.
        if (event->type() != QEvent::Paint)
            return false;
        if (watched == mWindow && !mWindowSeen) {
            mWindowSeen = true;
            noteAfterPaint("window");
        } else if (watched == mTable->viewport() && !mRowsSeen && mTable->model()
                   && mTable->model()->rowCount() > 0) {
            // Paints of an empty table do not get here, so the flag waits for a model with at
            // least one row.
            mRowsSeen = true;
            noteAfterPaint("rows");
        }
        if (mWindowSeen && mRowsSeen) {
            mWindow->removeEventFilter(this);
            mTable->viewport()->removeEventFilter(this);
        }
        return false;
    }

private:
    // The paint ends with the window's contents handed to the display; a zero timer runs after.
    void noteAfterPaint(const char *what)
    {
        QTimer::singleShot(0, this, [this, what] {
            timespec now{};
            // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
            clock_gettime(CLOCK_MONOTONIC, &now);
            QFile file(mPath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write(QByteArray(what) + ' ' + QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec)
                           + '\n');
        });
    }

    QString mPath;
    QWidget *mWindow;
    QAbstractItemView *mTable;
    bool mWindowSeen = false;
    bool mRowsSeen = false;
};

}  // namespace

namespace FirstPaintReport {

void watch(QWidget *window, QAbstractItemView *table)
{
    const QString path = qEnvironmentVariable(variable);
    if (!path.isEmpty() && window && table)
        new Watcher(path, window, table);
}

}  // namespace FirstPaintReport
