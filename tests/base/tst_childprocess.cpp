// Child processes started with the caller's descriptors: what the child gets as its standard
// input, output and error (also when they are descriptors 0 to 3 of the caller), that it
// inherits nothing else, its umask, and a program that cannot be run.
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/ChildProcess.h"

namespace {

// Everything left in FD until its end.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT

private slots:
    // The shell reads its input, writes to both outputs, lists the descriptors it has and says
    // its umask.
    void descriptorsAndUmask_data()
    {
        QTest::addColumn<bool>("privateFiles");
        QTest::addColumn<bool>("lowDescriptors");  // the caller's pipes are descriptors 0 to 3
        QTest::newRow("umask kept") << false << false;
        QTest::newRow("private files") << true << false;
        QTest::newRow("the caller's 0 to 3") << false << true;
    }
    void descriptorsAndUmask()
    {
        QFETCH(bool, privateFiles);
        QFETCH(bool, lowDescriptors);
        const mode_t mask = ::umask(022);
        int in[2], out[2], err[2];
        QVERIFY(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0);
        // A descriptor the child must not get, though it stays open across exec.
        const int leak = ::open("/dev/null", O_RDONLY);
        QVERIFY(leak >= 0);
        int childIn = in[0], childOut = out[1], childErr = err[1];
        int saved[4] = {-1, -1, -1, -1};
        if (lowDescriptors) {
            // The child's ends as the caller's 3, 2, 1 (in the wrong places for the child).
            for (int fd = 0; fd < 4; ++fd)
                saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 20);
            QVERIFY(::dup2(in[0], 3) == 3 && ::dup2(out[1], 2) == 2 && ::dup2(err[1], 1) == 1);
            childIn = 3;
            childOut = 2;
            childErr = 1;
        }
        const ChildProcess::Started child = ChildProcess::start(
            {"/bin/sh", "-c", "cat; echo to-errors >&2; ls /proc/self/fd; umask"}, childIn, childOut, childErr,
            privateFiles);
        if (lowDescriptors)
            for (int fd = 0; fd < 4; ++fd) {
                if (saved[fd] < 0) {
                    ::close(fd);  // was not open before
                    continue;
                }
                ::dup2(saved[fd], fd);
                ::close(saved[fd]);
            }
        ::umask(mask);
        ::close(leak);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        QVERIFY2(child.pid > 0, strerror(child.error));
        QCOMPARE(::write(in[1], "input\n", 6), ssize_t(6));
        ::close(in[1]);
        const QByteArray output = readAll(out[0]);
        const QByteArray errors = readAll(err[0]);
        ::close(out[0]);
        ::close(err[0]);
        QCOMPARE(exitCodeOf(child.pid), 0);
        // ls itself holds one more descriptor for the folder it lists.
        const QList<QByteArray> lines = output.split('\n');
        QCOMPARE(lines.first(), QByteArray("input"));
        QCOMPARE(lines.mid(1, 3), (QList<QByteArray>{"0", "1", "2"}));
        QVERIFY2(lines.size() == 7, output.constData());  // one for ls, the umask, the end
        QCOMPARE(lines.at(5), privateFiles ? QByteArray("0077") : QByteArray("0022"));
        QCOMPARE(errors, QByteArray("to-errors\n"));
    }

    // A program that cannot be run is told with the system's reason, and no child is left.
    void programMissing()
    {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const ChildProcess::Started child = ChildProcess::start({"/nonexistent/program"}, null, null, null);
        ::close(null);
        QCOMPARE(child.pid, pid_t(-1));
        QCOMPARE(child.error, ENOENT);
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), pid_t(-1));
        QCOMPARE(errno, ECHILD);
    }
};

QTEST_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
