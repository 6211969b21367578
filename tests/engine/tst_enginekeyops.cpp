// Key generation and the secret key export in the crypto engine process: the generation's
// passphrase answers gpg inside the engine and is seen nowhere else; an engine that stops
// during the export's passphrase question ends the export with a message, and the next export
// runs on a new engine.
#include <QtTest>

#include <QDialog>
#include <QDir>
#include <QDirIterator>

#include <csignal>

#include "base/AppPaths.h"
#include "DialogAnswerer.h"
#include "QuestionAnswers.h"
#include "engine/client/EngineClient.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/generate/KeyGenParameters.h"
#include "PasswordDialogs.h"
#include "TestAppDir.h"

using Crypto::GpgContext;

namespace {

// Whether gpg's own command line unlocks key ID with PASSPHRASE (it signs with it).
bool unlocksWith(const TestAppDir &dir, const QString &id, const QString &passphrase)
{
    int code = -1;
    const QByteArray out = dir.gpg({"--pinentry-mode", "loopback", "--passphrase", passphrase, "--armor",
                                    "-u", id, "--sign"},
                                   "text\n", &code);
    return code == 0 && out.contains("-----BEGIN PGP MESSAGE-----");
}

// Whether the command line or the environment of a running process holds BYTES.
bool anyProcessShows(const QByteArray &bytes)
{
    const QDir proc("/proc");
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toInt() <= 0)
            continue;
        for (const char *part : {"cmdline", "environ"}) {
            QFile file(proc.filePath(pid) + "/" + part);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                return true;
        }
    }
    return false;
}

// Whether a file under DIR holds BYTES.
bool anyFileHolds(const QString &dir, const QByteArray &bytes)
{
    QDirIterator files(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

}  // namespace

class TestEngineKeyOps : public QObject
{
    Q_OBJECT

private slots:
    // The generation's passphrase never reaches the passphrase dialog, nor a command line, an
    // environment or a file, and it protects the new key.
    void generationPassphraseStaysInTheEngine()
    {
        TestAppDir dir;
        GpgContext ctx;
        const QString passphrase = QString::fromUtf8("Ünseen 7 generation pass");
        KeyGenParameters params;
        params.name = "Engine Made";
        params.email = "engine@example.org";
        params.keySize = 2048;
        params.password = params.repeat = passphrase;

        QVERIFY(anyProcessShows(QFile::encodeName(QFileInfo(AppPaths::cryptoEnginePath()).fileName())));
        DialogAnswerer none;
        bool shown = false;
        int looks = 0;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            shown = shown || anyProcessShows(passphrase.toUtf8());
            ++looks;
        });
        watcher.start(20);
        QString block = params.parameterBlock();
        QString reason;
        QVERIFY2(ctx.generateKey(&block, &reason), qPrintable(reason));
        watcher.stop();
        QVERIFY(looks > 0);
        QVERIFY(!shown);
        QCOMPARE(none.seen().size(), 0);
        QVERIFY(!anyFileHolds(dir.keydb(), passphrase.toUtf8()));

        const QString id = ctx.listKeys().value(0).id;
        QVERIFY(!id.isEmpty());
        QVERIFY(!unlocksWith(dir, id, "not the passphrase"));
        QVERIFY(unlocksWith(dir, id, passphrase));
    }

    // SIGKILL while the export's passphrase question is open: the export fails with the
    // stop in words, and the next export runs on a new engine.
    void killedDuringTheExportQuestion()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        setRememberPassword(false);
        GpgContext ctx;
        Engine::Client *engine = ctx.engineClient();
        const qint64 firstPid = engine->enginePid();
        QVERIFY(firstPid > 0);

        DialogAnswerer answers;
        answers
            .then(QuestionAnswers::killEngine(firstPid))
            .press(QMessageBox::Ok);
        QVERIFY(KeyDetailsDialog::exportPrivateKeyToFile(&ctx, Fixtures::aliceId, nullptr).isEmpty());
        QCOMPARE(answers.titles(), (QStringList{"Enter Password", "Export error"}));
        QCOMPARE(answers.seen().at(1).text, QString("The private key could not be exported.\n\n"
                                                    "The crypto engine stopped unexpectedly (signal 9)."));
        QCOMPARE(answers.unexpected(), 0);

        DialogAnswerer again;
        again.enterText(Fixtures::alicePassphrase);
        QByteArray out;
        QString reason;
        QVERIFY2(ctx.exportSecretKey(Fixtures::aliceId, &out, &reason), qPrintable(reason));
        QVERIFY(out.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        QCOMPARE(countPasswordDialogs(again), 1);
        QCOMPARE(again.unexpected(), 0);
        QVERIFY(engine->enginePid() > 0);
        QVERIFY(engine->enginePid() != firstPid);
    }
};

QTEST_MAIN(TestEngineKeyOps)
#include "tst_enginekeyops.moc"
