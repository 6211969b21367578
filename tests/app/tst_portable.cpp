// The built application directory runs from wherever it is copied to.
#include <QtTest>

#include <QProcess>

#include "TestAppDir.h"

namespace {

// Expects `to` not to exist yet: cp would put the tree inside an existing directory instead of
// making `to` the copy itself.
bool copyTree(const QString &from, const QString &to)
{
    int code = -1;
    runProgram("/bin/cp", {"-a", from, to}, {}, &code);
    return code == 0;
}

// A copy of the built application directory at TO as on a new stick: no keyring, no settings.
bool copyOfTheBuild(const QString &to)
{
    if (!copyTree(SEALPAD_BUILD_APPDIR, to))
        return false;
    QDir(to + "/keydb").removeRecursively();
    QFile::remove(to + "/conf/sealpad.ini");
    return true;
}

}  // namespace

class TestPortable : public QObject
{
    Q_OBJECT

private slots:
    void runsFromACopy()
    {
        TestAppDir scratch;
        const QString moved = scratch.file("stick");
        QVERIFY(copyOfTheBuild(moved));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("GNUPGHOME", "/nonexistent");  // the program sets its own
        program.setProcessEnvironment(env);
        program.setWorkingDirectory("/");
        program.start(moved + "/sealpad", {"-d"});
        QVERIFY(program.waitForStarted());

        // The keyring beside the copy is set up when the main window opens its context.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(moved + "/keydb/gpg-agent.conf"), 20000);
        const QFileInfo keydb(moved + "/keydb");
        QCOMPARE(keydb.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += program.readAllStandardError()).contains("gpgme_data_t debug on")
                                     || program.state() != QProcess::Running,
                                 10000);
        QCOMPARE(errors.count("gpgme_data_t debug on"), 1);
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        program.waitForFinished(10000);
    }

    // GPGME looks for GnuPG (gpgconf's folders and components, each program's version) once at
    // start, in the engine process; the window's process leaves it to its first file job.
    void gnupgProbedOnceAtStart()
    {
        TestAppDir scratch;
        const QString moved = scratch.file("stick");
        QVERIFY(copyOfTheBuild(moved));
        const QString log = scratch.file("gpgconf-runs");
        const QString gpgconf = moved + "/bin/gpgconf";
        const QString system = QFileInfo(gpgconf).canonicalFilePath();
        QFile::remove(gpgconf);
        TestAppDir::writeFile(gpgconf, QString("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                               "exec '%2' \"$@\"\n").arg(log, system).toUtf8());
        QFile::setPermissions(gpgconf, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start(moved + "/sealpad");
        QVERIFY(program.waitForStarted());
        // GPGME spawns them detached: which process asked cannot be seen, only how often.
        QTRY_VERIFY_WITH_TIMEOUT(TestAppDir::readFile(log).contains("--version"), 20000);
        QTest::qWait(2000);
        program.terminate();
        program.waitForFinished(10000);

        const QByteArray runs = TestAppDir::readFile(log);
        for (const char *probe : {"--list-dirs\n", "--list-components\n", "--version\n"})
            QVERIFY2(runs.count(probe) == 1, runs.constData());
    }
};

QTEST_MAIN(TestPortable)
#include "tst_portable.moc"
