// The dialogs that stand for one task are built, and then run by their caller: constructing one
// shows nothing, exec() shows it (or the message that stands in for it) and returns when it is
// closed.
#include <QtTest>

#include <QTextEdit>

#include <functional>
#include <memory>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "files/FileEncryptionDialog.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/transfer/KeyImportDetailDialog.h"
#include "keys/table/KeyList.h"
#include "settings/SettingsDialog.h"
#include "verify/VerifyDetailsDialog.h"

using Crypto::GpgContext;

namespace {

// What the dialogs are built on: a keyring with one key pair, a key table and a text page.
struct Ground {
    Ground() : imported((dir.importFixture("bob.sec.asc"), true)) {}
    TestAppDir dir;
    bool imported;
    GpgContext ctx;
    KeyList keyList{&ctx};
    QTextEdit text;
};

using Make = std::function<QDialog *(Ground &)>;

GpgImportInformation importOf(GpgContext &ctx, const QByteArray &data) { return ctx.importKey(data); }

}  // namespace

Q_DECLARE_METATYPE(Make)

class TestDialogRuns : public QObject
{
    Q_OBJECT

private slots:
    void builtThenRun_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("shown");  // the title of what exec() shows
        QTest::newRow("key details") << Make([](Ground &g) {
            return new KeyDetailsDialog(&g.ctx, g.ctx.getKeyDetails(Fixtures::bobId));
        }) << "Key Details";
        QTest::newRow("import report") << Make([](Ground &g) {
            return new KeyImportDetailDialog(&g.ctx, importOf(g.ctx, TestAppDir::fixture("alice.pub.asc")));
        }) << "Key import details";
        QTest::newRow("import without keys") << Make([](Ground &g) {
            return new KeyImportDetailDialog(&g.ctx, importOf(g.ctx, "no key in here"));
        }) << "Key import details";
        QTest::newRow("file encryption") << Make([](Ground &g) {
            return new FileEncryptionDialog(&g.ctx, {Fixtures::bobId}, nullptr, FileEncryptionDialog::ActionEncrypt);
        }) << "Encrypt File";
        QTest::newRow("settings") << Make([](Ground &) { return new SettingsDialog(nullptr); }) << "Settings";
        QTest::newRow("signature details") << Make([](Ground &g) {
            g.text.setPlainText(QString::fromLatin1(TestAppDir::fixture("alice-signed.txt")));
            return new VerifyDetailsDialog(nullptr, &g.ctx, &g.keyList, &g.text);
        }) << "Signature Details";
    }

    void builtThenRun()
    {
        QFETCH(Make, make);
        QFETCH(QString, shown);
        Ground ground;
        DialogAnswerer answers;
        answers.reject();
        std::unique_ptr<QDialog> dialog(make(ground));
        QTest::qWait(50);  // an answerer's turn: nothing is open to answer
        QCOMPARE(answers.seen().size(), 0);
        QVERIFY(!dialog->isVisible());
        dialog->exec();
        QCOMPARE(answers.titles(), QStringList{shown});
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestDialogRuns)
#include "tst_dialogruns.moc"
