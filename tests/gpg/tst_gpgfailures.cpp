// When gpg refuses or fails, the user reads why: encryption for an unusable key, an
// import into a keyring that cannot be written, a key generation on a full disk.
#include <QtTest>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>


#include "DialogAnswerer.h"
#include "FullDisk.h"
#include "Fixtures.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/transfer/KeyImportDetailDialog.h"

using Crypto::GpgContext;

namespace {

// Records whether a message box shows its text as plain text.
DialogAnswerer::Answer pressOkNoting(bool *plain)
{
    return [plain](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        *plain = box && box->textFormat() == Qt::PlainText;
        if (box)
            box->button(QMessageBox::Ok)->click();
    };
}

}  // namespace

class TestGpgFailures : public QObject
{
    Q_OBJECT

private slots:
    void encryptionForAnUnusableKey_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("refused");  // the refused key's user id and id
        QTest::addColumn<QString>("state");
        QTest::newRow("expired") << QStringList{Fixtures::expiredId}
                                 << QString("%1 (%2)").arg(Fixtures::expiredUid, Fixtures::expiredId)
                                 << "expired";
        QTest::newRow("revoked") << QStringList{Fixtures::revokedId}
                                 << QString("%1 (%2)").arg(Fixtures::revokedUid, Fixtures::revokedId)
                                 << "revoked";
        QTest::newRow("a usable and a revoked key")
            << QStringList{Fixtures::bobId, Fixtures::revokedId}
            << QString("%1 (%2)").arg(Fixtures::revokedUid, Fixtures::revokedId) << "revoked";
    }

    // gpg refuses to encrypt for an expired or revoked key: a message names the key and the
    // engine's reason, and nothing comes out.
    void encryptionForAnUnusableKey()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, refused);
        QFETCH(QString, state);
        TestAppDir dir;
        dir.importFixture("expired.pub.asc");
        dir.importFixture("revoked.pub.asc");
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        bool plain = false;
        DialogAnswerer answerer;
        answerer.then(pressOkNoting(&plain));
        QByteArray out = "page";
        QVERIFY(!ctx.encrypt(&ids, "text\n", &out, ShownFailure()));
        QVERIFY(out.isEmpty());
        QCOMPARE(answerer.titles(), QStringList{"Error encrypting:"});
        const QString text = answerer.seen().first().text;
        QVERIFY2(text.contains(refused + " [" + state + "]"), qPrintable(text));
        QVERIFY(text.contains("Unusable public key"));
        QVERIFY(text.endsWith("Nothing was encrypted."));
        QVERIFY(!text.contains(Fixtures::bobUid));
        QVERIFY(plain);
    }

    // A keyring that cannot be written is no "No keys found to import": the report says what
    // the engine said, and the keyring stays as it was.
    void importIntoAFullDisk()
    {
        TestAppDir dir;
        GpgContext ctx;
        GpgImportInformation info;
        {
            FullDisk full(100);
            // The limit holds for processes started under it: the engine process that runs
            // gpg is started again inside it.
            ctx.engineClient()->stop();
            info = ctx.importKey(TestAppDir::fixture("bob.pub.asc"));
        }
        QVERIFY2(info.error.contains("File too large"), qPrintable(info.error));
        DialogAnswerer answerer;
        bool plain = false;
        answerer.then(pressOkNoting(&plain));
        KeyImportDetailDialog report(&ctx, info, nullptr);
        report.exec();
        QCOMPARE(answerer.titles(), QStringList{"Key import details"});
        QCOMPARE(answerer.seen().first().text, "The keys could not be imported:\n" + info.error);
        QVERIFY(plain);
        QVERIFY(!dir.gpg({"--list-keys", "--with-colons"}).contains(Fixtures::bobFpr));
    }

    // No key made on a full disk: the dialog says so with the engine's reason, not "New key
    // created".
    void generationOnAFullDisk()
    {
        TestAppDir dir;
        GpgContext ctx;
        // The agent runs already, as it does after any use of a secret key: the disk is full
        // for gpg writing the keyring.
        runProgram(dir.file("bin/gpgconf"), {"--homedir", dir.keydb(), "--launch", "gpg-agent"});
        DialogAnswerer answerer;
        bool plain = false;
        answerer.press(QMessageBox::Yes).then([](QWidget *) {}).then(pressOkNoting(&plain));
        KeyGenDialog dialog(&ctx, nullptr);
        QList<QLineEdit *> edits;
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
            if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                edits << edit;
        edits.at(0)->setText("Full Disk");
        edits.at(1)->setText("full@example.org");
        dialog.findChild<QSpinBox *>()->setValue(2048);
        dialog.show();
        {
            FullDisk full(100);
            // The engine process that runs gpg is started again inside the limit.
            ctx.engineClient()->stop();
            dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        }
        QCOMPARE(answerer.titles(), (QStringList{"No passphrase", "Generating Key...", "Key generation failed"}));
        const QString text = answerer.seen().last().text;
        QVERIFY2(text.startsWith("No key was created.\n"), qPrintable(text));
        QVERIFY2(text.contains("File too large"), qPrintable(text));
        QVERIFY(plain);
        QVERIFY(ctx.listKeys().isEmpty());
    }
};

QTEST_MAIN(TestGpgFailures)
#include "tst_gpgfailures.moc"
