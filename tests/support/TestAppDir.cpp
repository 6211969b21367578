#include "TestAppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

#include "base/AppPaths.h"

QByteArray runProgram(const QString &program, const QStringList &args, const QByteArray &stdIn,
                      int *exitCode, QByteArray *stdErr)
{
    QProcess process;
    process.start(program, args);
    process.waitForStarted();
    if (!stdIn.isEmpty())
        process.write(stdIn);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (stdErr)
        *stdErr = process.readAllStandardError();
    return process.readAllStandardOutput();
}

TestAppDir::TestAppDir(bool withEngine)
{
    QByteArray templ = "/tmp/sp-XXXXXX";
    mPath = QString::fromLocal8Bit(mkdtemp(templ.data()));
    QDir dir(mPath);
    for (const char *sub : {"bin", "conf", "css", "help", "ts"})
        dir.mkpath(sub);
    if (withEngine) {
        QFile::link(QStandardPaths::findExecutable("gpg"), mPath + "/bin/gpg");
        QFile::link(QStandardPaths::findExecutable("gpgconf"), mPath + "/bin/gpgconf");
    }
    // The program's crypto engine process, as the built application directory holds it.
    QFile::link(QStringLiteral(SEALPAD_BUILD_APPDIR) + "/bin/sealpad-engine", mPath + "/bin/sealpad-engine");
    dir.mkpath("keydb");
    QFile::setPermissions(keydb(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    useExisting(mPath);
}

void TestAppDir::useExisting(const QString &path)
{
    AppPaths::setAppDir(path);
    unsetenv("GPG_AGENT_INFO");
    setenv("GNUPGHOME", QFile::encodeName(path + "/keydb").constData(), 1);
    QCoreApplication::setOrganizationName("conf");
    QCoreApplication::setApplicationName("sealpad");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

TestAppDir::~TestAppDir()
{
    runProgram(QStandardPaths::findExecutable("gpgconf"), {"--homedir", keydb(), "--kill", "all"});
    QDir(mPath).removeRecursively();
    AppPaths::setAppDir(QString());
}

QByteArray TestAppDir::gpg(const QStringList &args, const QByteArray &stdIn, int *exitCode,
                           QByteArray *stdErr) const
{
    QStringList all{"--homedir", keydb(), "--batch", "--no-tty"};
    all << args;
    return runProgram(QStandardPaths::findExecutable("gpg"), all, stdIn, exitCode, stdErr);
}

void TestAppDir::slowGpg(const QStringList &options, double seconds) const
{
    QStringList cases;
    for (const QString &option : options)
        cases << QString("*\" %1 \"*").arg(option);
    const QString gpg = QStandardPaths::findExecutable("gpg");
    const QString script = file("bin/gpg");
    QFile::remove(script);
    writeFile(script, QString("#!/bin/sh\n"
                              "case \" $* \" in %1) sleep %2;; esac\n"
                              "exec %3 \"$@\"\n")
                          .arg(cases.join('|'))
                          .arg(seconds)
                          .arg(gpg)
                          .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestAppDir::importFixture(const QString &name) const
{
    gpg({"--import", fixturePath(name)});
}

QString TestAppDir::fixturePath(const QString &name)
{
    return QStringLiteral(SEALPAD_FIXTURES) + "/" + name;
}

QByteArray TestAppDir::fixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

void TestAppDir::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}
