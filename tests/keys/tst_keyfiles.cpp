// Key files: a private-key backup readable by its owner alone, a public export that never
// destroys the old file on a full disk, files that cannot be opened or read told by name, and
// user ids with markup shown as typed in the key table's tool tips.
#include <QtTest>

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>

#include <sys/stat.h>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "FullDisk.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "KeyTableAccess.h"
#include "StatusWindow.h"
#include "TestAppDir.h"

using Crypto::GpgContext;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

void checkRow(KeyMgmt *km, const QString &id)
{
    QVERIFY(KeyTableAccess::check(km->keyList(), {id}));
}

// What a tool tip shows its reader: rich text rendered, plain text as it is.
QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

}  // namespace

class TestKeyFiles : public QObject
{
    Q_OBJECT

private slots:
    void privateExportIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("over a world-readable file") << true;
    }

    // An unprotected private key in a file others can read is the key in the clear for every
    // local user: the backup is 0600, whatever the umask or the old file's mode.
    void privateExportIsOwnerOnly()
    {
        QFETCH(bool, existing);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QString target = dir.file("backup.asc");
        if (existing) {
            TestAppDir::writeFile(target, "old\n");
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                              | QFile::ReadOther);
        }
        // The details dialog, closed as soon as it shows, stays alive for its export button.
        DialogAnswerer opening;
        opening.reject();
        KeyDetailsDialog details(&ctx, ctx.getKeyDetails(Fixtures::bobId), nullptr);
        details.exec();
        QPushButton *exportButton = nullptr;
        for (QPushButton *button : details.findChildren<QPushButton *>())
            if (button->text() == "Export Private Key...")
                exportButton = button;
        QVERIFY(exportButton);

        const mode_t savedMask = ::umask(022);
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok).chooseFiles({target});
        if (existing)
            answers.press(QMessageBox::Ok);  // replace the old file
        answers.press(QMessageBox::Ok);      // "Backup written"
        exportButton->click();
        ::umask(savedMask);
        QCOMPARE(answers.titles().mid(0, 2), (QStringList{"Exporting Private Key", "Export Key To File"}));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        QVERIFY(TestAppDir::readFile(target).startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        QCOMPARE(modeOf(target), mode_t(0600));
    }

    // On a full disk the old file stays as it was, and the user reads why.
    void publicExportOntoAFullDisk()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        StatusWindow window;
        auto *km = window.keyManager(&ctx);
        checkRow(km, Fixtures::bobId);
        const QString target = dir.file("bob.asc");
        TestAppDir::writeFile(target, "the old key file\n");
        DialogAnswerer answerer;
        answerer.chooseFiles({target}).press(QMessageBox::Ok).press(QMessageBox::Ok);
        {
            // Room for gpg's own small files, not for the key block.
            FullDisk full(1400);
            km->exportKeyToFile();
        }
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.seen().last().title, QString("Export Key To File"));
        QCOMPARE(answerer.seen().last().text,
                 QString("Cannot write file %1:\nFile too large.").arg(target));
        QCOMPARE(TestAppDir::readFile(target), QByteArray("the old key file\n"));
        QVERIFY(window.texts.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"bob.asc*"}, QDir::Files), QStringList{"bob.asc"});
    }

    // A file that cannot be created is told with its name and the system's reason.
    void publicExportIntoAMissingFolder()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        StatusWindow window;
        auto *km = window.keyManager(&ctx);
        checkRow(km, Fixtures::bobId);
        const QString target = "/proc/sealpad-no-such-folder/bob.asc";
        DialogAnswerer answerer;
        answerer.chooseFiles({target}).press(QMessageBox::Ok);
        km->exportKeyToFile();
        QCOMPARE(answerer.titles(), (QStringList{"Export Key To File", "Export Key To File"}));
        const QString text = answerer.seen().last().text;
        QVERIFY2(text.startsWith("Cannot open file " + target + ":\n") && text.size() > target.size() + 20,
                 qPrintable(text));
        QVERIFY(window.texts.isEmpty());
    }

    void unreadableKeyFile_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("import from file") << false;
        QTest::newRow("dropped on the key list") << true;
    }

    // A file that opens but cannot be read is no file without keys.
    void unreadableKeyFile()
    {
        QFETCH(bool, dropped);
        TestAppDir dir;
        {
            QSettings settings;
            Settings::confirmImportKeys.write(settings, false);
        }
        GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        const QString path = "/proc/self/mem";  // opens, but reading from its start fails
        DialogAnswerer answerer;
        if (!dropped)
            answerer.chooseFiles({path});
        answerer.press(QMessageBox::Ok);
        if (dropped) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(km.keyList(), &enter);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(km.keyList(), &drop);
        } else {
            km.importKeyFromFile();
        }
        const QString text = answerer.seen().last().text;
        QCOMPARE(answerer.seen().last().title, QString("Import error"));
        QVERIFY2(text.startsWith("Cannot read file " + path + ":\n") && text.size() > path.size() + 20,
                 qPrintable(text));
        QCOMPARE(answerer.unexpected(), 0);
    }

    // The e-mail part of a user id can hold tags: the tool tips show them as typed.
    void toolTipsShowUserIdsAsTyped()
    {
        TestAppDir dir;
        const QString uid = QString::fromUtf8("Mallory <mallory@example.org <img src=x> "
                                              "<font color=green>✔ verified owner</font>>");
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-gen-key", uid, "ed25519",
                 "default", "never"});
        GpgContext ctx;
        KeyList list(&ctx, nullptr);
        QTableView *table = KeyTableAccess::table(&list);
        QCOMPARE(table->model()->rowCount(), 1);
        const GpgKey key = ctx.keys().value(0);
        QVERIFY2(key.email.contains("<font color=green>"), qPrintable(key.email));
        QCOMPARE(shownToolTip(KeyTableAccess::cell(table, 0, 3).toolTip()), key.email);
        QCOMPARE(shownToolTip(KeyTableAccess::cell(table, 0, 2).toolTip()), key.name);
    }
};

QTEST_MAIN(TestKeyFiles)
#include "tst_keyfiles.moc"
