// How the program ends: a signal quits it normally, so that the keyring's gpg-agent is stopped,
// and a copy that ends leaves the agent running for another copy on the same keyring.
#include <QtTest>

#include <QProcess>

#include <csignal>

#include "base/AppPaths.h"
#include "gpg/GpgContext.h"
#include "TestAppDir.h"

namespace {

// A copy of the built application directory with a fresh keyring, run from there.
class ProgramCopy
{
public:
    explicit ProgramCopy(const TestAppDir &scratch) : mDir(scratch.file("stick"))
    {
        int code = -1;
        runProgram("/bin/cp", {"-a", SEALPAD_BUILD_APPDIR, mDir}, {}, &code);
        QDir(mDir + "/keydb").removeRecursively();
        QFile::remove(mDir + "/conf/sealpad.ini");
    }
    QString dir() const { return mDir; }
    QString agentSocket() const { return mDir + "/keydb/S.gpg-agent"; }

    // Starts the program; true once its crypto context is set up.
    bool start(QProcess *program) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program->setProcessEnvironment(env);
        program->start(mDir + "/sealpad", {"-d"});
        if (!program->waitForStarted())
            return false;
        QByteArray errors;
        QElapsedTimer waited;
        waited.start();
        while (!errors.contains("gpgme_data_t debug on") && program->state() == QProcess::Running
               && waited.elapsed() < 30000) {
            program->waitForReadyRead(200);
            errors += program->readAllStandardError();
        }
        return errors.contains("gpgme_data_t debug on");
    }

    // Starts the keyring's agent as gpg would, and tells whether it answers.
    bool launchAgent() const
    {
        int code = -1;
        runProgram(mDir + "/bin/gpgconf", {"--homedir", mDir + "/keydb", "--launch", "gpg-agent"}, {},
                   &code);
        return code == 0 && agentAnswers();
    }
    bool agentAnswers() const
    {
        if (!QFileInfo::exists(agentSocket()))
            return false;
        int code = -1;
        const QByteArray reply =
            runProgram("gpg-connect-agent", {"--homedir", mDir + "/keydb", "--no-autostart", "GETINFO pid", "/bye"},
                       {}, &code);
        return code == 0 && reply.startsWith("D ");
    }

private:
    QString mDir;
};

const char *childVariable = "SEALPAD_CONTEXT_CHILD";

// The child: one crypto context on the application directory named in the environment, from
// "ready" until its standard input ends; then the context goes as at any normal exit.
int runChild(int argc, char **argv, const QString &appDir)
{
    QApplication app(argc, argv);
    AppPaths::setAppDir(appDir);
    qputenv("GNUPGHOME", QFile::encodeName(appDir + "/keydb"));
    auto *ctx = new Crypto::GpgContext();
    QFile out, in;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("ready\n");
    out.flush();
    in.open(stdin, QIODevice::ReadOnly);
    while (!in.atEnd() && in.waitForReadyRead(-1))
        in.readAll();
    in.readAll();
    delete ctx;
    return 0;
}

bool startContextChild(QProcess *child, const QString &appDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, appDir);
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    QByteArray said;
    while (!said.contains("ready") && child->waitForReadyRead(30000))
        said += child->readAllStandardOutput();
    return said.contains("ready");
}

// The agent of a test application directory.
class ProgramCopyAgent
{
public:
    explicit ProgramCopyAgent(const TestAppDir &dir) : mDir(dir.path()) {}
    bool launch() const
    {
        int code = -1;
        runProgram(mDir + "/bin/gpgconf", {"--homedir", mDir + "/keydb", "--launch", "gpg-agent"}, {}, &code);
        return code == 0 && answers();
    }
    bool answers() const
    {
        int code = -1;
        const QByteArray reply = runProgram(
            "gpg-connect-agent", {"--homedir", mDir + "/keydb", "--no-autostart", "GETINFO pid", "/bye"}, {}, &code);
        return code == 0 && reply.startsWith("D ");
    }

private:
    QString mDir;
};

bool endWith(QProcess *program, int signalNumber)
{
    ::kill(pid_t(program->processId()), signalNumber);
    return program->waitForFinished(30000);
}

}  // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void signalQuitsNormally_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // The drive the program runs from can be unmounted after the program was ended by a signal:
    // the program quits through its normal path, which stops the agent.
    void signalQuitsNormally()
    {
        QFETCH(int, signalNumber);
        TestAppDir scratch;
        ProgramCopy copy(scratch);
        QProcess program;
        QVERIFY(copy.start(&program));
        QVERIFY(copy.launchAgent());

        QVERIFY(endWith(&program, signalNumber));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(copy.agentSocket()));
        QVERIFY(!copy.agentAnswers());
    }

    // Two contexts on one keyring in two processes that end normally: the first to go leaves the
    // agent to the other, the last one stops it.
    void lastContextStopsTheAgent()
    {
        TestAppDir dir;
        QProcess first, second;
        QVERIFY(startContextChild(&first, dir.path()));
        QVERIFY(startContextChild(&second, dir.path()));
        ProgramCopyAgent agent(dir);
        QVERIFY(agent.launch());

        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(agent.answers());

        second.closeWriteChannel();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(dir.keydb() + "/S.gpg-agent"));
        QVERIFY(!agent.answers());
    }

    // A second copy on the same application directory does not start: it asks the first to show
    // its window, says so, and ends when its message is closed (here by SIGTERM, which closes it
    // like a click). The first copy's agent and its private keyring copies stay untouched.
    void secondCopyShowsTheFirst()
    {
        TestAppDir scratch;
        ProgramCopy copy(scratch);
        QProcess first, second;
        QVERIFY(copy.start(&first));
        QVERIFY(copy.launchAgent());
        QVERIFY(QDir().mkpath(copy.dir() + "/keydb/read-0123456789"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(copy.dir() + "/sealpad");
        QVERIFY(second.waitForStarted());
        QByteArray errors;
        const QByteArray message = "sealpad is already running from " + QFile::encodeName(copy.dir())
                                   + "; its window has been brought to the front.";
        for (int tries = 0; tries < 150 && !errors.contains(message) && second.state() == QProcess::Running;
             ++tries) {
            second.waitForReadyRead(200);
            errors += second.readAllStandardError();
        }
        QVERIFY2(errors.contains(message), errors.constData());
        QVERIFY(second.state() == QProcess::Running);  // its message box is open
        QVERIFY(endWith(&second, SIGTERM));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!errors.contains("gpgme_data_t debug on"));  // it never opened the keyring

        QVERIFY(copy.agentAnswers());
        QVERIFY(QFileInfo::exists(copy.dir() + "/keydb/read-0123456789"));
        QVERIFY(first.state() == QProcess::Running);
        QVERIFY(endWith(&first, SIGTERM));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(copy.agentSocket()));
    }

    // A copy that crashed leaves its socket behind; the next copy starts all the same.
    void copyAfterACrashStarts()
    {
        TestAppDir scratch;
        ProgramCopy copy(scratch);
        QProcess crashed, next;
        QVERIFY(copy.start(&crashed));
        QVERIFY(endWith(&crashed, SIGKILL));
        QVERIFY(copy.start(&next));
        QVERIFY(endWith(&next, SIGTERM));
        QCOMPARE(next.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    const QString appDir = qEnvironmentVariable(childVariable);
    if (!appDir.isEmpty())
        return runChild(argc, argv, appDir);
    QApplication app(argc, argv);
    TestShutdown test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shutdown.moc"
