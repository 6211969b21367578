/*
 * Builds a throwaway application directory with its own keyring, points the whole process at it
 * and runs gpg there. The directory is filled before useAppDir() changes the environment,
 * application name and settings path, which are shared by the process. External programs run
 * through runProgram(), which blocks until they end or its wait runs out. The test's own gpg()
 * looks up the system's program, so the scripts that slowGpg() and logGpgRuns() put at bin/gpg do
 * not affect it.
 */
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
    // Ends the program's input once the written bytes are out; a gpg reading standard input would
    // otherwise wait for more.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (stdErr)
        *stdErr = process.readAllStandardError();
    return process.readAllStandardOutput();
}

TestAppDir::TestAppDir(bool withGnupg)
{
    // mkdtemp() writes the chosen name over the X's, so it needs a buffer it may change. The path
    // is short because a Unix socket's path may have only about 108 bytes.
    QByteArray templ = "/tmp/sp-XXXXXX";
    mPath = QString::fromLocal8Bit(mkdtemp(templ.data()));
    QDir dir(mPath);
    for (const char *sub : {"bin", "conf", "css", "help", "ts"})
        dir.mkpath(sub);
    if (withGnupg) {
        QFile::link(QStandardPaths::findExecutable("gpg"), mPath + "/bin/gpg");
        QFile::link(QStandardPaths::findExecutable("gpgconf"), mPath + "/bin/gpgconf");
        QFile::link(QStandardPaths::findExecutable("gpgtar"), mPath + "/bin/gpgtar");
    }
    // The program's crypto engine process, as the built application directory holds it.
    QFile::link(QStringLiteral(SEALPAD_BUILD_APPDIR) + "/bin/sealpad-engine", mPath + "/bin/sealpad-engine");
    dir.mkpath("keydb");
    // gpg warns about a home folder that others can access.
    QFile::setPermissions(keydb(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    useAppDir(mPath);
}

void useAppDir(const QString &path)
{
    AppPaths::setAppDir(path);
    unsetenv("GPG_AGENT_INFO");
    setenv("GNUPGHOME", QFile::encodeName(path + "/keydb").constData(), 1);
    // Organisation "conf" and application "sealpad" make a default QSettings use
    // PATH/conf/sealpad.ini. Only QSettings objects made after setPath() follow it.
    QCoreApplication::setOrganizationName("conf");
    QCoreApplication::setApplicationName("sealpad");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

TestAppDir::~TestAppDir()
{
    // The agent is stopped while its home still exists, since gpgconf finds it through that
    // folder.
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

namespace {

// bin/gpg of the application directory becomes a script that runs the shell line BEFORE and
// then the system's gpg with the same arguments.
void wrapGpg(const TestAppDir &app, const QString &before)
{
    const QString script = app.file("bin/gpg");
    // bin/gpg may be a link to the system's gpg, and writing without removing it would go through
    // the link to that program.
    QFile::remove(script);
    // "$@" passes each argument on unsplit, and exec lets the caller get gpg's own exit code. Both
    // values go into one arg() call, so a "%" sequence in BEFORE is not taken for a placeholder.
    TestAppDir::writeFile(script, QString("#!/bin/sh\n%1\nexec %2 \"$@\"\n")
                                      .arg(before, QStandardPaths::findExecutable("gpg"))
                                      .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

void TestAppDir::logGpgRuns(const QString &log) const
{
    // This replaces any earlier script, so logging and slowing do not add up: the last call
    // counts.
    wrapGpg(*this, QString("echo \"$*\" >> '%1'").arg(log));
}

void TestAppDir::slowGpg(const QStringList &options, double seconds) const
{
    QStringList cases;
    // The spaces make only whole arguments match: "--decrypt" becomes *" --decrypt "*, which does
    // not match "--decrypt-files". Several options are joined with "|" into one case branch.
    for (const QString &option : options)
        cases << QString("*\" %1 \"*").arg(option);
    wrapGpg(*this, QString("case \" $* \" in %1) sleep %2;; esac").arg(cases.join('|')).arg(seconds));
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
    // qFatal() ends the test program, so no test goes on with empty data in place of its fixture.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray TestAppDir::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void TestAppDir::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Replaces earlier content; the folder must already exist, as open() does not make it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}
