// How the program ends: a signal quits it normally, so that the keyring's gpg-agent is stopped,
// and a copy that ends leaves the agent running for another copy on the same keyring.
#include <QtTest>

#include <QProcess>

#include <csignal>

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

    // Two copies on one application directory: the first to end leaves the agent to the other,
    // the last one stops it.
    void lastCopyStopsTheAgent()
    {
        TestAppDir scratch;
        ProgramCopy copy(scratch);
        QProcess first, second;
        QVERIFY(copy.start(&first));
        QVERIFY(copy.start(&second));
        QVERIFY(copy.launchAgent());

        QVERIFY(endWith(&first, SIGTERM));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(copy.agentAnswers());

        QVERIFY(endWith(&second, SIGTERM));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(copy.agentSocket()));
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
