// A message of 2 KiB that unpacks to 1 GiB: decryption stops collecting the text at its limit
// and says why, verification drops the signed data as it comes. Each operation runs in a
// child process of its own, so that its peak memory (VmHWM) is its own.
#include <QtTest>

#include <QProcess>

#include "DialogAnswerer.h"
#include "PeakMemory.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"

using Crypto::GpgContext;

namespace {

const char *childVariable = "SEALPAD_BOMB_CHILD";

// The child: one operation on the bomb, then one line "before after result title" on stdout.
int runChild(int argc, char **argv, const QByteArray &operation)
{
    QApplication app(argc, argv);
    TestAppDir dir;
    dir.importFixture("bob.sec.asc");
    GpgContext ctx;
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    const qint64 before = peakMemoryKiB();
    QByteArray result;
    if (operation == "decrypt") {
        QByteArray out;
        const bool ok = ctx.decrypt(TestAppDir::fixture("bomb-1g-bob.asc"), &out, nullptr, ShownFailure());
        result = QByteArray(ok ? "decrypted" : "refused") + ":" + QByteArray::number(out.size());
    } else {
        const QList<SignatureCheck> signatures = ctx.verify(TestAppDir::fixture("bomb-1g-signed-bob.asc"));
        result = !signatures.isEmpty() && gpg_err_code(signatures.first().status) == GPG_ERR_NO_ERROR
                     ? QByteArray("good:") + signatures.first().fpr.toLatin1()
                     : QByteArray("bad");
    }
    const qint64 after = peakMemoryKiB();
    QString title = answerer.seen().isEmpty() ? "-" : answerer.seen().first().title;
    QTextStream(stdout) << before << " " << after << " " << result << " " << title.replace(' ', '_')
                        << "\n";
    return 0;
}

struct ChildReport {
    qint64 before = -1;
    qint64 after = -1;
    QString result;
    QString title;
};

ChildReport runInChild(const QString &operation)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childVariable, operation);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    child.waitForFinished(300000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    ChildReport report;
    report.before = fields.value(0).toLongLong();
    report.after = fields.value(1).toLongLong();
    report.result = QString::fromLatin1(fields.value(2));
    report.title = QString::fromLatin1(fields.value(3)).replace('_', ' ');
    return report;
}

}  // namespace

class TestCompressionBomb : public QObject
{
    Q_OBJECT

private slots:
    void decryptStopsAtTheLimit()
    {
        const ChildReport report = runInChild("decrypt");
        QCOMPARE(report.result, QString("refused:0"));
        QCOMPARE(report.title, QString("Message too large"));
        QVERIFY(report.before > 0);
        // At most the limit (128 MiB) and one reallocation of the growing text on top.
        const qint64 grown = report.after - report.before;
        QVERIFY2(grown < 400 * 1024, qPrintable(QString::number(grown) + " KiB"));
    }

    void verifyKeepsNothing()
    {
        const ChildReport report = runInChild("verify");
        QCOMPARE(report.result, QString("good:24E40F2F20CD4F8DC3BFC53834A4A48998FC9387"));
        QCOMPARE(report.title, QString("-"));
        const qint64 grown = report.after - report.before;
        QVERIFY2(grown < 32 * 1024, qPrintable(QString::number(grown) + " KiB"));
    }
};

int main(int argc, char **argv)
{
    const QByteArray operation = qgetenv(childVariable);
    if (!operation.isEmpty())
        return runChild(argc, argv, operation);
    QApplication app(argc, argv);
    TestCompressionBomb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_compressionbomb.moc"
