// The crypto engine process: an engine killed in the middle of a decryption or of a key edit,
// passphrase questions answered through the protocol or inside the engine, two operations asked
// for at once, malformed and deeply nested frames from either side, and the socket that only
// the engine holds.
#include <QtTest>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "QuestionAnswers.h"
#include "editor/TextEdit.h"
#include "engine/client/EngineClient.h"
#include "engine/shared/EngineProtocol.h"
#include "Fixtures.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "PasswordDialogs.h"
#include "ShownFailure.h"
#include "TestAppDir.h"

using Crypto::GpgContext;

namespace {

// The inode of the socket behind FD in this process.
ino_t inodeOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

QString readLink(const QString &path)
{
    char target[256] = {};
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
    return n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
}

// The sockets that process PID holds, as /proc names them ("socket:[INODE]").
QStringList socketsOf(qint64 pid)
{
    QStringList found;
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (readLink(fds.filePath(fd)).startsWith("socket:"))
            found << readLink(fds.filePath(fd));
    return found;
}

QString socketName(ino_t inode) { return QString("socket:[%1]").arg(inode); }

// The flags of FD of process PID (octal in /proc/PID/fdinfo/FD).
uint fdFlags(const QString &pid, int fd)
{
    QFile file(QString("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("flags:"))
            return line.mid(6).trimmed().toUInt(nullptr, 8);
    return 0;
}

constexpr uint closeOnExec = 02000000;  // O_CLOEXEC as fdinfo shows it

QByteArray encryptedForAlice(const TestAppDir &dir, const QByteArray &plain)
{
    return dir.gpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::aliceId}, plain);
}

// A frame of KIND for call CALLID naming OPERATION, whose one field "keys" holds DEPTH lists (or
// maps, each of one entry) nested in one another, the innermost empty. Written by hand: writing
// it, QDataStream would recurse as deep as reading it does.
QByteArray nestedFrame(Engine::FrameKind kind, quint32 callId, const QString &operation, int depth, bool maps)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint8(kind) << callId << operation << quint32(1) << QString("keys");
    for (int level = 0; level < depth; ++level) {
        const bool innermost = level == depth - 1;
        out << quint32(maps ? QMetaType::QVariantMap : QMetaType::QVariantList) << quint8(0)
            << quint32(innermost ? 0 : 1);
        if (maps && !innermost)
            out << QString("k");
    }
    QByteArray frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[i] = char((quint32(payload.size()) >> (24 - 8 * i)) & 0xFF);
    return frame + payload;
}

// Makes the application directory's engine one that sends BYTES (frames) when it is first
// started and then waits; the engines started after it are the real one.
bool engineFirstSending(const TestAppDir &dir, const QByteArray &bytes)
{
    const QString engine = AppPaths::cryptoEnginePath();
    const QString realEngine = QFileInfo(engine).symLinkTarget();
    if (realEngine.isEmpty())
        return false;
    TestAppDir::writeFile(dir.file("first.frames"), bytes);
    if (!QFile::remove(engine))
        return false;
    TestAppDir::writeFile(engine, QString("#!/bin/sh\n"
                                          "if [ -e \"$0.sent\" ]; then exec '%1' \"$@\"; fi\n"
                                          ": > \"$0.sent\"\n"
                                          "cat '%2' >&3\n"
                                          "exec sleep 600 >/dev/null 2>&1\n")
                                      .arg(realEngine, dir.file("first.frames"))
                                      .toUtf8());
    return QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The build's engine, started on this end of a socket pair as the program starts it.
class EngineChild
{
public:
    EngineChild()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        const int childFd = pair[1];
        mProcess.setProgram(AppPaths::cryptoEnginePath());
        mProcess.setArguments({AppPaths::gpgPath(), AppPaths::keydbDir()});
        mProcess.setChildProcessModifier([childFd]() { ::dup2(childFd, Engine::engineFd); });
        mProcess.start();
        mProcess.waitForStarted();
        ::close(childFd);
        mFd = pair[0];
    }
    ~EngineChild()
    {
        if (mFd >= 0)
            ::close(mFd);
        if (!mProcess.waitForFinished(5000))
            mProcess.kill();
        mProcess.waitForFinished();
    }

    bool write(const QByteArray &bytes) { return mFd >= 0 && Engine::writeAll(mFd, bytes); }
    // The next frame the engine sends, or a frame of kind 0 when it sends none in 10 s.
    Engine::Frame read()
    {
        Engine::Frame frame;
        frame.kind = Engine::FrameKind(0);
        QDeadlineTimer deadline(10000);
        while (mReader.next(&frame) == Engine::FrameReader::Result::NeedMore && !deadline.hasExpired()) {
            pollfd fds{mFd, POLLIN, 0};
            if (::poll(&fds, 1, int(deadline.remainingTime())) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = ::read(mFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            mReader.append(buffer, n);
        }
        return frame;
    }
    // Waits for the engine to end; its exit status, or -1 when a signal ended it (or it lives).
    int exitStatus()
    {
        if (!mProcess.waitForFinished(20000))
            return -1;
        return mProcess.exitStatus() == QProcess::NormalExit ? mProcess.exitCode() : -1;
    }

private:
    QProcess mProcess;
    int mFd = -1;
    Engine::FrameReader mReader;
};

}  // namespace

class TestEngineProcess : public QObject
{
    Q_OBJECT

    // The first engine started answers the first listing with FRAME (the ones after it are the
    // real engine): the program refuses it like a frame it cannot read, says so, and the next
    // listing runs on a new engine.
    void firstListingRefused(const QByteArray &frame)
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        QVERIFY(engineFirstSending(dir, frame));

        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        GpgContext ctx;
        QCOMPARE(answers.titles(), QStringList{"Error listing the keys:"});
        QCOMPARE(answers.seen().at(0).text,
                 QString("The crypto engine sent a message that could not be read, and was stopped."));
        QVERIFY(ctx.keys().isEmpty());
        QCOMPARE(ctx.listKeys().size(), 1);
        QCOMPARE(answers.unexpected(), 0);
    }

private slots:
    void initTestCase() { Startup::registerResources(); }

    // SIGKILL while the engine waits for the passphrase: the decryption reports the stop in
    // words, the page keeps its text, the next decryption runs on a new engine.
    void killedDuringTheQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        MainWindow w;
        const QString armoured = QString::fromLatin1(encryptedForAlice(dir, "Killed in the middle\n"));
        w.editor()->fillTextEditWithText(armoured);
        Engine::Client *engine = w.context()->engineClient();
        const qint64 firstPid = engine->enginePid();
        QVERIFY(firstPid > 0);

        DialogAnswerer answers;
        answers
            .then(QuestionAnswers::killEngine(firstPid))
            .press(QMessageBox::Ok);
        w.findChild<QAction *>("decryptAct")->trigger();
        QCOMPARE(answers.titles(), (QStringList{"Enter Password", "Error decrypting:"}));
        QCOMPARE(answers.seen().at(1).text, QString("The crypto engine stopped unexpectedly (signal 9)."));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(TextEdit::documentText(w.editor()->curTextPage()), armoured);

        DialogAnswerer again;
        again.enterText(Fixtures::alicePassphrase);
        w.findChild<QAction *>("decryptAct")->trigger();
        QCOMPARE(again.unexpected(), 0);
        QVERIFY(TextEdit::documentText(w.editor()->curTextPage()).contains("Killed in the middle"));
        QVERIFY(engine->enginePid() > 0);
        QVERIFY(engine->enginePid() != firstPid);
    }

    // SIGKILL while the engine waits for the passphrase of a key edit: the edit reports the stop
    // in words, and the next edit runs on a new engine.
    void keyEditKilledDuringTheQuestion_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("expiry") << "expiry";
        QTest::newRow("user id") << "user id";
    }

    void keyEditKilledDuringTheQuestion()
    {
        QFETCH(QString, edit);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(false);
        GpgContext ctx;
        const qint64 wanted = QDateTime::currentSecsSinceEpoch() + 90 * 86400;
        const auto runEdit = [&](const QByteArray &userId, QString *reason) {
            return edit == "expiry" ? ctx.setKeyExpiry(Fixtures::aliceFpr, wanted, false, reason)
                                    : ctx.addUserId(Fixtures::aliceFpr, userId, false, reason);
        };
        Engine::Client *engine = ctx.engineClient();
        const qint64 firstPid = engine->enginePid();
        QVERIFY(firstPid > 0);

        DialogAnswerer answers;
        answers.then(QuestionAnswers::killEngine(firstPid));
        QString reason;
        QVERIFY(!runEdit("Killed <killed@example.org>", &reason));
        QCOMPARE(reason, QString("The crypto engine stopped unexpectedly (signal 9)."));
        QCOMPARE(answers.titles(), QStringList{"Enter Password"});
        QVERIFY(answers.seen().at(0).text.contains("Alice Example"));
        QCOMPARE(answers.unexpected(), 0);

        DialogAnswerer again;
        again.enterText(Fixtures::alicePassphrase);
        QVERIFY2(runEdit("Again <again@example.org>", &reason), qPrintable(reason));
        QCOMPARE(countPasswordDialogs(again), 1);
        QCOMPARE(again.unexpected(), 0);
        const GpgKeyDetails after = ctx.relistKeyDetails(Fixtures::aliceFpr);
        if (edit == "expiry")
            QVERIFY(qAbs(after.primary()->expires - wanted) <= GpgContext::expiryTolerance);
        else
            QCOMPARE(after.uids.size(), 2);
        QVERIFY(engine->enginePid() > 0);
        QVERIFY(engine->enginePid() != firstPid);
    }

    // A passphrase change answers gpg's questions inside the engine, from its request: neither
    // the passphrase dialog nor the program's remembered passphrase answers them, and afterwards
    // the new passphrase opens the key.
    void passphraseChangeAnsweredInTheEngine()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(true);
        GpgContext ctx;
        const QByteArray message = encryptedForAlice(dir, "After the change\n");
        QByteArray plain;
        DialogAnswerer remembered;
        remembered.enterText(Fixtures::alicePassphrase);
        QVERIFY(ctx.decrypt(message, &plain, nullptr, ShownFailure()));
        QCOMPARE(countPasswordDialogs(remembered), 1);

        DialogAnswerer none;
        QString reason;
        QVERIFY(!ctx.changePassphrase(Fixtures::aliceFpr, "not hers", "changed inside", &reason));
        QVERIFY2(reason.contains("does not unlock"), qPrintable(reason));
        QVERIFY2(ctx.changePassphrase(Fixtures::aliceFpr, Fixtures::alicePassphrase, "changed inside", &reason),
                 qPrintable(reason));
        QCOMPARE(none.seen().size(), 0);

        DialogAnswerer answerer;
        answerer.enterText("changed inside");
        QVERIFY(ctx.decrypt(message, &plain, nullptr, ShownFailure()));
        QCOMPARE(plain, QByteArray("After the change\n"));
        QCOMPARE(countPasswordDialogs(answerer), 1);
        QCOMPARE(answerer.unexpected(), 0);
        setRememberPassword(false);
    }

    // The passphrase question travels to the program's dialog and back: answered, cancelled,
    // wrong then right.
    void passphraseQuestions_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("decrypted");
        QTest::newRow("answered") << QStringList{Fixtures::alicePassphrase} << true;
        QTest::newRow("cancelled") << QStringList{QString()} << false;
        QTest::newRow("wrong, then right") << QStringList{"wrong", Fixtures::alicePassphrase} << true;
    }

    void passphraseQuestions()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, decrypted);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(false);
        GpgContext ctx;
        const QByteArray message = encryptedForAlice(dir, "Asked through the engine\n");

        DialogAnswerer answerer;
        for (const QString &answer : answers)
            answer.isEmpty() ? answerer.cancelInput() : answerer.enterText(answer);
        QByteArray plain;
        QCOMPARE(ctx.decrypt(message, &plain, nullptr, ShownFailure()), decrypted);
        QCOMPARE(plain, decrypted ? QByteArray("Asked through the engine\n") : QByteArray());
        QCOMPARE(countPasswordDialogs(answerer), int(answers.size()));
        QCOMPARE(answerer.unexpected(), 0);
        if (answers.size() > 1)
            QVERIFY(answerer.seen().at(1).text.contains("Wrong password"));
    }

    // A timer that fires while the engine waits for a passphrase starts a listing and an
    // encryption; they are served at once on a second context, and every result is right.
    void operationsDuringTheQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        const QByteArray message = encryptedForAlice(dir, "The outer one\n");

        GpgKeyList listed;
        QByteArray encrypted;
        bool encryptedOk = false;
        DialogAnswerer answers;
        answers.then(QuestionAnswers::passphraseAfter(
            [&]() {
                QTimer::singleShot(0, &ctx, [&]() {
                    listed = ctx.listKeys();
                    QStringList recipients{Fixtures::bobId};
                    encryptedOk = ctx.encrypt(&recipients, "The inner one\n", &encrypted, ShownFailure());
                });
                QTRY_VERIFY(encryptedOk);
            },
            Fixtures::alicePassphrase));
        QByteArray plain;
        QVERIFY(ctx.decrypt(message, &plain, nullptr, ShownFailure()));
        QCOMPARE(plain, QByteArray("The outer one\n"));
        QCOMPARE(listed.size(), 2);
        QVERIFY(encrypted.startsWith(GpgConstants::PGP_CRYPT_BEGIN.toLatin1()));
        QCOMPARE(answers.unexpected(), 0);

        // The key list a caller holds stays as it was when a refresh replaces the cache.
        const GpgKeyList held = ctx.keys();
        dir.importFixture("carol.pub.asc");
        emit ctx.keyDBChanged();
        QCOMPARE(held.size(), 2);
        QCOMPARE(ctx.keys().size(), 3);
    }

    // A frame the engine cannot read ends its connection: it exits, and the next call starts a
    // new engine. A frame of the engine's that the program cannot read (a reply to no call)
    // ends the call that waits with a message, and the engine is started again as well.
    void malformedFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("oversized length") << QByteArray("\x7f\xff\xff\xff", 4) + QByteArray(16, 'x');
        QTest::newRow("payload that does not decode") << QByteArray("\x00\x00\x00\x04garb", 8);
        QTest::newRow("a field of a type frames do not carry")
            << Engine::encodeFrame(Engine::Frame{Engine::FrameKind::Request, 1, "listKeys",
                                                 {{"when", QDateTime::fromSecsSinceEpoch(0)}}});
        QTest::newRow("a reply sent to the engine")
            << Engine::encodeFrame(Engine::Frame{Engine::FrameKind::Reply, 1, QString(), {}});
    }

    void malformedFrames()
    {
        QFETCH(QByteArray, bytes);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        Engine::Client *engine = ctx.engineClient();
        const qint64 firstPid = engine->enginePid();
        QVERIFY(firstPid > 0);
        QVERIFY(engine->writeRaw(bytes));
        // The engine refuses the frame and exits; the program sees its connection end.
        QTRY_COMPARE(engine->enginePid(), qint64(0));
        QCOMPARE(ctx.listKeys().size(), 1);
        QVERIFY(engine->enginePid() > 0);
        QVERIFY(engine->enginePid() != firstPid);
    }

    void malformedFrameFromTheEngine()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        Engine::Client *engine = ctx.engineClient();
        const qint64 firstPid = engine->enginePid();
        QVERIFY(firstPid > 0);
        // A reply to a call the program never made, then an oversized frame.
        for (const QByteArray &bytes :
             {Engine::encodeFrame(Engine::Frame{Engine::FrameKind::Reply, 4711, QString(), {}}),
              QByteArray("\x7f\xff\xff\xff", 4)}) {
            if (!engine->enginePid())
                QVERIFY(engine->start());
            const qint64 pid = engine->enginePid();
            engine->receiveRaw(bytes);
            QCOMPARE(engine->enginePid(), qint64(0));
            QCOMPARE(engine->socketFd(), -1);
            QVERIFY(::kill(pid_t(pid), 0) != 0);  // stopped and reaped
        }
        QCOMPARE(ctx.listKeys().size(), 1);
        QVERIFY(engine->enginePid() > 0);
        QVERIFY(engine->enginePid() != firstPid);
    }

    // Lists and maps nested deeper than a frame may hold are refused before they are decoded
    // (decoding a frame of 100,000 nested lists overflowed the engine's stack): the engine
    // exits as for any malformed frame. A frame as deep as allowed is read and answered.
    void nestedFramesToTheEngine_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("maps");
        QTest::addColumn<bool>("read");
        QTest::newRow("100,000 nested lists") << 100000 << false << false;
        QTest::newRow("60,000 nested maps") << 60000 << true << false;
        QTest::newRow("one list too deep") << Engine::maxFieldDepth << false << false;
        QTest::newRow("lists as deep as allowed") << Engine::maxFieldDepth - 1 << false << true;
        QTest::newRow("maps as deep as allowed") << Engine::maxFieldDepth - 1 << true << true;
    }

    void nestedFramesToTheEngine()
    {
        QFETCH(int, depth);
        QFETCH(bool, maps);
        QFETCH(bool, read);
        TestAppDir dir;
        EngineChild engine;
        const QByteArray frame = nestedFrame(Engine::FrameKind::Request, 7, "noSuchOperation", depth, maps);
        QVERIFY(frame.size() - 4 <= Engine::maxFrameSize);
        QVERIFY(engine.write(frame));
        if (!read) {
            QCOMPARE(engine.exitStatus(), 3);
            return;
        }
        const Engine::Frame reply = engine.read();
        QCOMPARE(reply.kind, Engine::FrameKind::Reply);
        QCOMPARE(reply.callId, quint32(7));
        QCOMPARE(reply.fields.value("refused").toString(), QString("unknown operation"));
    }

    // The engine answers the first listing with 100,000 nested lists: the program refuses the
    // frame like any it cannot read (decoding it overflowed the program's stack), says so, and
    // the next listing runs on a new engine.
    void nestedFrameFromTheEngine()
    {
        const QByteArray frame = nestedFrame(Engine::FrameKind::Reply, 1, "listKeys", 100000, false);
        QVERIFY(frame.size() - 4 <= Engine::maxFrameSize);
        firstListingRefused(frame);
    }

    // A request whose fields are not its operation's (one missing, of another type) is refused
    // like a frame that does not decode: the engine exits, and runs nothing. A request as its
    // operation declares it is answered.
    void requestOfAnotherShape_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("answered");
        QTest::newRow("as declared") << "keyState" << QVariantMap{{"key", "0123456789ABCDEF"}} << true;
        QTest::newRow("a field missing") << "keyState" << QVariantMap() << false;
        QTest::newRow("a field of another type")
            << "keyDetails" << QVariantMap{{"key", 5}, {"relist", false}, {"secret", false}} << false;
        QTest::newRow("a passphrase of another type")
            << "changePassphrase"
            << QVariantMap{{"key", Fixtures::aliceFpr}, {"old", QString("old")}, {"new", QByteArray("new")}}
            << false;
    }

    void requestOfAnotherShape()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantMap, fields);
        QFETCH(bool, answered);
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        EngineChild engine;
        const Engine::Frame request{Engine::FrameKind::Request, 9, operation, fields};
        QVERIFY(engine.write(Engine::encodeFrame(request)));
        if (!answered) {
            QCOMPARE(engine.exitStatus(), 3);
            return;
        }
        const Engine::Frame reply = engine.read();
        QCOMPARE(reply.kind, Engine::FrameKind::Reply);
        QCOMPARE(reply.callId, quint32(9));
        QVERIFY(reply.fields.contains("state"));
    }

    // The engine answers the first listing with fields that are not a listing's reply (one
    // missing, of another type, bytes that hold no keys), or asks for a passphrase without
    // saying about what: the program refuses the frame like one it cannot read and says so,
    // and the next listing runs on a new engine. No empty listing is made of it.
    void replyOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("frame");
        const auto reply = [](const QVariantMap &fields) {
            return Engine::encodeFrame(Engine::Frame{Engine::FrameKind::Reply, 1, "listKeys", fields});
        };
        QTest::newRow("a field missing") << reply({{"error", 0u}});
        QTest::newRow("a field of another type") << reply({{"error", QString("0")}, {"keys", QByteArray()}});
        QTest::newRow("bytes that hold no keys") << reply({{"error", 0u}, {"keys", QByteArray("abc")}});
        QTest::newRow("a passphrase question without its fields")
            << Engine::encodeFrame(Engine::Frame{Engine::FrameKind::PassphraseQuestion, 1, QString(), {}});
    }

    void replyOfAnotherShape()
    {
        QFETCH(QByteArray, frame);
        firstListingRefused(frame);
    }

    // The first listing of the program's start runs in the background: when the engine's reply
    // to it cannot be read, the window says so (not only the log), its table is empty rather
    // than loading for ever, and the next listing runs on a new engine.
    void firstBackgroundListingRefusedIsTold()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        QVERIFY(engineFirstSending(
            dir, Engine::encodeFrame(Engine::Frame{Engine::FrameKind::Reply, 1, "listKeys", {{"error", 0u}}})));
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        MainWindow w(GpgContext::FirstListing::InBackground);
        QTRY_VERIFY_WITH_TIMEOUT(!w.context()->loadingKeys(), 30000);
        QTRY_COMPARE(answers.titles(), QStringList{"Error listing the keys:"});
        QCOMPARE(answers.seen().at(0).text,
                 QString("The crypto engine sent a message that could not be read, and was stopped."));
        QVERIFY(w.context()->keys().isEmpty());
        QCOMPARE(w.context()->listKeys().size(), 1);
        QCOMPARE(answers.unexpected(), 0);
    }

    // Only the engine holds the socket: a child that the program starts has no fd on it, and
    // the engine's fd is close-on-exec, so gpg and the agent do not inherit it either.
    void socketReachesOnlyTheEngine()
    {
        TestAppDir dir;
        GpgContext ctx;
        Engine::Client *engine = ctx.engineClient();
        const qint64 pid = engine->enginePid();
        QVERIFY(pid > 0);
        const QString ours = socketName(inodeOf(engine->socketFd()));
        const QString engines = readLink(QString("/proc/%1/fd/%2").arg(pid).arg(Engine::engineFd));
        QVERIFY(engines.startsWith("socket:"));
        QVERIFY(engines != ours);
        QVERIFY(!socketsOf(pid).contains(ours));

        QProcess child;
        child.start("sleep", {"5"});
        QVERIFY(child.waitForStarted());
        const QStringList childSockets = socketsOf(child.processId());
        child.kill();
        child.waitForFinished();
        QVERIFY(!childSockets.contains(ours));
        QVERIFY(!childSockets.contains(engines));

        QVERIFY(fdFlags(QString::number(pid), Engine::engineFd) & closeOnExec);
        QVERIFY(fdFlags("self", engine->socketFd()) & closeOnExec);
    }

    // A keyring of more keys than one piece carries arrives whole, each key once, the secret
    // ones marked, as gpg lists them.
    void listingInPieces()
    {
        TestAppDir dir;
        const int count = Engine::keysPerPiece + 1;
        QByteArray params;
        for (int n = 0; n < count; ++n)
            params += QString("%no-protection\nKey-Type: eddsa\nKey-Curve: ed25519\nName-Real: Piece %1\n"
                              "Expire-Date: 0\n%commit\n")
                          .arg(n)
                          .toLatin1();
        int code = -1;
        dir.gpg({"--pinentry-mode", "loopback", "--gen-key"}, params, &code);
        QCOMPARE(code, 0);
        dir.gpg({"--import"}, TestAppDir::fixture("alice.pub.asc"));
        QStringList listed;
        for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys"}).split('\n'))
            if (line.startsWith("pub:"))
                listed << QString::fromLatin1(line.split(':').value(4));
        QCOMPARE(listed.size(), count + 1);

        GpgContext ctx;
        const GpgKeyList keys = ctx.listKeys();
        QStringList ids;
        for (const GpgKey &key : keys) {
            ids << key.id;
            QCOMPARE(key.privkey, key.name.startsWith("Piece "));
        }
        QCOMPARE(ids, listed);
    }
};

QTEST_MAIN(TestEngineProcess)
#include "tst_engineprocess.moc"
