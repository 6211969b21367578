#pragma once

// Helpers shared by the wizard tests.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "TestAppDir.h"

// Runs ACTION inside the application's event loop, as the program runs its handlers, and
// returns the loop's exit code: 1000 when ACTION asked for a restart, 0 when nothing ended it.
inline int exitCodeOf(const std::function<void()> &action)
{
    QTimer start;
    QTimer end;  // ends the loop when the action did not; gone with this call
    start.setSingleShot(true);
    end.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        action();
        end.start(0);
    });
    QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    start.start(0);
    return QCoreApplication::exec();
}

template <typename T>
T *widgetWithText(QWidget *parent, const QString &text)
{
    for (T *widget : parent->findChildren<T *>())
        if (widget->text() == text)
            return widget;
    return nullptr;
}

inline QPushButton *buttonWithText(QWidget *parent, const QString &text)
{
    return widgetWithText<QPushButton>(parent, text);
}

// Every regular file below DIR with its content (sockets and the like are left out).
inline QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDir base(dir);
    std::function<void(const QString &)> walk = [&](const QString &path) {
        for (const QFileInfo &info : QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
            if (info.isDir() && !info.isSymLink()) {
                walk(info.filePath());
            } else if (info.isFile()) {
                QFile file(info.filePath());
                file.open(QIODevice::ReadOnly);
                files.insert(base.relativeFilePath(info.filePath()), file.readAll());
            }
        }
    };
    walk(dir);
    return files;
}

// A fresh GnuPG 2.2 home under /tmp (short, for the agent's socket), removed with its agent.
class GnupgTestHome
{
public:
    GnupgTestHome()
    {
        QByteArray templ = "/tmp/gh-XXXXXX";
        mPath = QString::fromLocal8Bit(mkdtemp(templ.data()));
        QFile::setPermissions(mPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~GnupgTestHome()
    {
        runProgram("gpgconf", {"--homedir", mPath, "--kill", "all"});
        QDir(mPath).removeRecursively();
    }
    QString path() const { return mPath; }
    QByteArray gpg(const QStringList &args, const QByteArray &stdIn = QByteArray()) const
    {
        QStringList all{"--homedir", mPath, "--batch", "--no-tty"};
        all << args;
        return runProgram("gpg", all, stdIn);
    }
    void stopAgent() const { runProgram("gpgconf", {"--homedir", mPath, "--kill", "all"}); }

private:
    QString mPath;
};
