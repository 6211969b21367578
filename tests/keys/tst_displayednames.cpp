// A user id made to deceive (a right-to-left override posing as another address, controls, a
// line feed) is shown cleaned wherever it appears: key table, details, import report, delete
// warning, passphrase question and keyserver listing. The key's own fields stay as gpg gave them.
#include <QtTest>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTextDocument>

#include <memory>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "gpg/GpgContext.h"
#include "HkpTestServer.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/transfer/KeyFileName.h"
#include "keys/transfer/KeyImportDetailDialog.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "keys/server/KeyServerImportDialog.h"
#include "KeyTableAccess.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "TrickyUserId.h"

using namespace TrickyUserId;

namespace {

// What a reader sees of a rich or plain text.
QString rendered(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The texts of the labels in a group box of a dialog, in layout order.
QStringList labelsOf(QWidget *dialog, const QString &groupTitle)
{
    QStringList texts;
    for (QGroupBox *box : dialog->findChildren<QGroupBox *>())
        if (box->title() == groupTitle)
            for (QLabel *label : box->findChildren<QLabel *>())
                texts << label->text();
    return texts;
}

bool hasNoTrick(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != '\n')
            return false;
    return !text.contains(QChar(0x202E)) && !text.contains(QChar(0x2066)) && !text.contains(QChar(0x200F));
}

// The keyserver dialog on the current application directory, with the test server as its only
// and default keyserver.
struct KeyServerSearch {
    HkpTestServer server;
    std::unique_ptr<Crypto::GpgContext> ctx;
    std::unique_ptr<KeyList> list;
    std::unique_ptr<KeyServerImportDialog> dialog;

    KeyServerSearch()
    {
        QSettings settings;
        Settings::keyServerList.write(settings, QStringList{server.url()});
        Settings::defaultKeyServer.write(settings, server.url());
        ctx = std::make_unique<Crypto::GpgContext>();
        list = std::make_unique<KeyList>(ctx.get());
        dialog = std::make_unique<KeyServerImportDialog>(ctx.get(), list.get());
    }

    QTableWidget *table() const { return dialog->findChild<QTableWidget *>(); }
    QLabel *message() const { return dialog->findChild<QLabel *>("message"); }

    // Types the text and presses "&Search"; the answer comes through the event loop.
    void search(const QString &text)
    {
        message()->clear();
        dialog->findChild<QLineEdit *>()->setText(text);
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == "&Search")
                button->click();
    }
};

}  // namespace

class TestDisplayedNames : public QObject
{
    Q_OBJECT

private slots:
    void keyTable()
    {
        TestAppDir dir;
        const QString id = generate(dir);
        QVERIFY(!id.isEmpty());
        Crypto::GpgContext ctx;
        // The key itself keeps the user id as written: operations name it to gpg unchanged.
        QCOMPARE(ctx.getKeyById(id).name, name());
        QCOMPARE(ctx.getKeyById(id).email, email());

        KeyList list(&ctx, nullptr);
        QTableView *table = KeyTableAccess::table(&list);
        const int row = KeyTableAccess::rowOf(&list, id);
        QVERIFY(row >= 0);
        QCOMPARE(KeyTableAccess::cell(table, row, 2).text(), shownName());
        QCOMPARE(KeyTableAccess::cell(table, row, 3).text(), shownEmail());
        QCOMPARE(rendered(KeyTableAccess::cell(table, row, 2).toolTip()), shownName());
        QCOMPARE(rendered(KeyTableAccess::cell(table, row, 3).toolTip()), shownEmail());
    }

    void detailsDialog()
    {
        TestAppDir dir;
        const QString id = generate(dir, true);
        QVERIFY(!id.isEmpty());
        Crypto::GpgContext ctx;
        QStringList owner, userIds;
        DialogAnswerer answers;
        answers.then([&](QWidget *w) {
            owner = labelsOf(w, "Owner details");
            userIds = labelsOf(w, "User IDs");
            static_cast<QDialog *>(w)->reject();
        });
        KeyDetailsDialog dialog(&ctx, ctx.getKeyDetails(id), nullptr);
        dialog.exec();
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY2(owner.contains(shownName()), qPrintable(owner.join('|')));
        QVERIFY2(owner.contains(shownEmail()), qPrintable(owner.join('|')));
        QVERIFY2(owner.contains(shownComment()), qPrintable(owner.join('|')));
        // Every user id, each cleaned as a whole.
        QVERIFY2(userIds.contains(shownUserId()), qPrintable(userIds.join('|')));
        QVERIFY2(userIds.contains(shownSecondUserId()), qPrintable(userIds.join('|')));
    }

    void importReport()
    {
        TestAppDir dir;
        const QString id = generate(dir);
        QVERIFY(!id.isEmpty());
        const QByteArray key = dir.gpg({"--armor", "--export", id});
        TestAppDir other;
        Crypto::GpgContext ctx;
        const GpgImportInformation result = ctx.importKey(key);
        QStringList cells;
        DialogAnswerer answers;
        answers.then([&](QWidget *w) {
            if (auto *table = w->findChild<QTableWidget *>())
                cells << table->item(0, 0)->text() << table->item(0, 1)->text();
            static_cast<QDialog *>(w)->accept();
        });
        KeyImportDetailDialog report(&ctx, result, nullptr);
        report.exec();
        QCOMPARE(cells, (QStringList{shownName(), shownEmail()}));
    }

    void deleteWarning()
    {
        TestAppDir dir;
        const QString id = generate(dir);
        QVERIFY(!id.isEmpty());
        Crypto::GpgContext ctx;
        KeyMgmt km(&ctx, nullptr);
        KeyTableAccess::select(km.findChild<KeyList *>(), {id});
        DialogAnswerer answers;
        answers.press(QMessageBox::Cancel);
        km.deleteSelectedKeys();
        QCOMPARE(answers.titles(), QStringList{"Delete Your Own Key"});
        const QString shown = rendered(answers.seen().first().text);
        QVERIFY2(shown.contains(shownName() + " <" + shownEmail() + ">"), qPrintable(shown));
        QVERIFY(hasNoTrick(shown));
        QVERIFY(!ctx.getKeyById(id).id.isEmpty());
    }

    void passphraseQuestion()
    {
        TestAppDir dir;
        const QString id = generate(dir, false, "pw");
        QVERIFY(!id.isEmpty());
        QSettings settings;
        Settings::rememberPassword.write(settings, false);
        Crypto::GpgContext ctx;
        QStringList ids{id};
        QByteArray signedText;
        DialogAnswerer answers;
        answers.enterText("pw");
        QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        QCOMPARE(answers.titles(), QStringList{"Enter Password"});
        const QString shown = rendered(answers.seen().first().text);
        // gpg hands over the user id with its own escapes for some controls ("\\n").
        QVERIFY2(shown.contains("gro.elpmaxe@bob") && shown.contains("<" + shownEmail() + ">"), qPrintable(shown));
        QVERIFY2(hasNoTrick(shown), qPrintable(shown));
    }

    // gpg's refusal to encrypt names the refused key by its user id.
    void encryptRefusal()
    {
        TestAppDir dir;
        const QString id = generate(dir, false, QString(), "sign");
        QVERIFY(!id.isEmpty());
        Crypto::GpgContext ctx;
        QStringList ids{id};
        QByteArray out;
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        QVERIFY(!ctx.encrypt(&ids, "text\n", &out, ShownFailure()));
        QCOMPARE(answers.titles(), QStringList{"Error encrypting:"});
        const QString shown = rendered(answers.seen().first().text);
        QVERIFY2(shown.contains(shownUserId() + " (" + id + ")"), qPrintable(shown));
        QVERIFY2(hasNoTrick(shown), qPrintable(shown));
    }

    // The name proposed for an exported key is a plain file name: no control and no
    // bidirectional control can make "…(ID)_pub.asc" read as another name.
    void exportFileNameProposal()
    {
        QCOMPARE(proposedKeyFileName(name(), email(), "0123456789ABCDEF", "_pub.asc"),
                 QString("Bobgro.elpmaxe@bobx bob@example.org(0123456789ABCDEF)_pub.asc"));
        QCOMPARE(proposedKeyFileName(QString::fromUtf8("\u202Ecsa.exe"), "", "0123456789ABCDEF", "_pub.asc"),
                 QString("csa.exe (0123456789ABCDEF)_pub.asc"));
    }

    void keyServerListing()
    {
        TestAppDir dir;
        const QString id = generate(dir, true);
        QVERIFY(!id.isEmpty());
        KeyServerSearch keyServer;
        keyServer.server.addKey(dir.gpg({"--armor", "--export", id}));
        keyServer.search("Bob");
        QTableWidget *table = keyServer.table();
        QTRY_COMPARE(table->rowCount(), 1);
        // One line per user id: a line feed inside a user id makes no line of its own. Both
        // user ids carry self-signatures of the same second, so their order is gpg's choice.
        QStringList lines = table->item(0, 0)->text().split('\n');
        lines.sort();
        QStringList expected{shownUserId(), shownSecondUserId()};
        expected.sort();
        QCOMPARE(lines, expected);
        QCOMPARE(table->item(0, 2)->text().right(16), id);
    }

    // A keyserver's fields are the server's text: a key id or an error text holding controls
    // is shown cleaned too.
    void keyServerFields()
    {
        TestAppDir dir;
        KeyServerSearch keyServer;
        QTableWidget *table = keyServer.table();
        keyServer.server.setCannedReply(200, "info:1:1\npub:34A4A48998FC9387%E2%80%AE%0A:1:2048:1700000000::\n"
                                             "uid:Mallory%09%E2%80%8F%1B:1700000000::\n");
        keyServer.search("Mallory");
        QTRY_COMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QString("Mallory ") + QChar::ReplacementCharacter);
        QCOMPARE(table->item(0, 2)->text(), QString("34A4A48998FC9387") + QChar::ReplacementCharacter);

        keyServer.server.setCannedReply(200, HkpTestServer::errorPage("Go to \xE2\x80\xAEmoc.live\x1b"));
        keyServer.search("Mallory");
        QTRY_VERIFY(!keyServer.message()->text().isEmpty());
        QCOMPARE(keyServer.message()->text(), QString("Go to moc.live") + QChar::ReplacementCharacter);
    }
};

QTEST_MAIN(TestDisplayedNames)
#include "tst_displayednames.moc"
