// Who a message or file is encrypted for, as the user is told: the question before an
// encryption for checked keys that the key table's filter hides, and the status text after
// every encryption that names the recipients, marking keys nobody the user trusts certified.
// On the real engine, judged by gpg's command line.
#include <QtTest>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "EnglishPlurals.h"
#include "Fixtures.h"
#include "gpg/GpgConstants.h"
#include "GpgCommandLine.h"
#include "keys/table/KeyList.h"
#include "keys/table/Recipients.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"
#include "WindowAccess.h"

namespace {

// Bob as the user's own key pair (unprotected), Alice and Carol as public keys; Bob has
// certified Alice's key, so that hers is valid and Carol's is not.
struct Fixture {
    Fixture()
    {
        for (const char *name : {"bob.sec.asc", "alice.pub.asc", "carol.pub.asc"})
            dir.importFixture(name);
        dir.gpg({"--import-ownertrust"}, QByteArray(Fixtures::bobFpr) + ":6:\n");
        dir.gpg({"--quick-sign-key", Fixtures::aliceFpr});
        dir.gpg({"--check-trustdb"});
        QSettings settings;
        Settings::showWizard.write(settings, false);
    }
    TestAppDir dir;
};

// What the question about hidden recipients showed.
struct Asked {
    QString title, text;
};

DialogAnswerer::Answer answerHidden(Asked *asked, bool encrypt)
{
    return [asked, encrypt](QWidget *w) {
        const DialogAnswerer::Seen seen = DialogAnswerer::describe(w);
        asked->title = seen.title;
        asked->text = seen.text;
        if (encrypt)
            DialogAnswerer::clickButton(w, "&Encrypt");
        else
            DialogAnswerer::clickMessageBox(w, QMessageBox::Cancel);
    };
}

GpgKey key(const QString &id, const QString &name, int validity, const QString &email = QString())
{
    GpgKey k;
    k.id = id;
    k.name = name;
    k.email = email;
    k.validity = validity;
    return k;
}

const QString hiddenCarol = "Also encrypted for 1 key hidden by the filter: Carol Example <carol@example.org>.\n\n"
                            "Encrypt anyway?";
const QString forAliceCarolAndMe =
    "Encrypted for Alice Example, Carol Example (not certified) and your own key.";

}  // namespace

class TestRecipients : public QObject
{
    Q_OBJECT

    EnglishPlurals mEnglish;

private slots:
    void initTestCase() { QVERIFY(mEnglish.loaded()); }

    // The status text names every recipient in the order of the choice, the own key last, at
    // most five names and then a count; keys of too little validity are marked.
    void namesTheRecipients_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("text");
        QTest::newRow("one, full") << QStringList{"B"} << "" << "Encrypted for Bob.";
        QTest::newRow("one, marginal") << QStringList{"M"} << "" << "Encrypted for Mia.";
        QTest::newRow("one, unknown") << QStringList{"U"} << "" << "Encrypted for Ute (not certified).";
        QTest::newRow("one, never") << QStringList{"N"} << "" << "Encrypted for Ned (not certified).";
        QTest::newRow("two and own") << QStringList{"B", "O", "U"} << "O"
                                     << "Encrypted for Bob, Ute (not certified) and your own key.";
        QTest::newRow("own only") << QStringList{"O"} << "O" << "Encrypted for your own key.";
        QTest::newRow("no name") << QStringList{"E", "00000000000000XX"} << ""
                                 << "Encrypted for eve@example.org and 00000000000000XX (not certified).";
        QTest::newRow("five") << QStringList{"1", "2", "3", "4", "5"} << ""
                              << "Encrypted for K1, K2, K3, K4 and K5.";
        QTest::newRow("six") << QStringList{"1", "2", "3", "4", "5", "6"} << ""
                             << "Encrypted for K1, K2, K3, K4, K5 and 1 more key.";
        QTest::newRow("seven and own") << QStringList{"1", "2", "3", "4", "5", "6", "7", "O"} << "O"
                                       << "Encrypted for K1, K2, K3, K4, K5, 2 more keys and your own key.";
        QTest::newRow("none") << QStringList{} << "" << "";
    }

    void namesTheRecipients()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, self);
        GpgKeyList keys{key("B", "Bob", 4),         key("M", "Mia", 3), key("U", "Ute", 0),
                        key("N", "Ned", 2),         key("O", "Me", 5),  key("E", "", 4, "eve@example.org"),
                        key("00000000000000XX", "", 1)};
        for (int i = 1; i <= 7; ++i)
            keys << key(QString::number(i), "K" + QString::number(i), 5);
        Recipients::Choice choice;
        choice.keyIds = ids;
        choice.self = self;
        QTEST(Recipients::encryptedFor(choice, keys), "text");
    }

    // Encrypt and Sign & Encrypt with a checked key that the filter hides: the question names
    // it; Cancel leaves page, filter and check marks as they were; Encrypt goes on, for every
    // checked key and the own key, and the status bar names them.
    void hiddenRecipientsAreNamed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("encrypt") << "encryptAct";
        QTest::newRow("sign and encrypt") << "signEncryptAct";
    }

    void hiddenRecipientsAreNamed()
    {
        QFETCH(QString, command);
        Fixture f;
        MainWindow w;
        KeyList *dock = w.keyList();
        QVERIFY(KeyTableAccess::check(dock, {Fixtures::aliceId, Fixtures::carolId}));
        dock->setFilterText("alice");
        setPage(w, "For Alice\n");
        const QStringList checked = dock->getChecked();
        QCOMPARE(checked, (QStringList{Fixtures::aliceId, Fixtures::bobId, Fixtures::carolId}));

        Asked asked;
        {
            DialogAnswerer answers;
            answers.then(answerHidden(&asked, false));
            action(w, command.toLatin1().constData())->trigger();
            QCOMPARE(answers.pending(), 0);
            QCOMPARE(answers.unexpected(), 0);
        }
        QCOMPARE(asked.title, QString("Hidden Recipients"));
        QCOMPARE(asked.text, hiddenCarol);
        QCOMPARE(page(w), QString("For Alice\n"));
        QCOMPARE(dock->filterText(), QString("alice"));
        QCOMPARE(dock->getChecked(), checked);

        asked = Asked();
        {
            DialogAnswerer answers;
            answers.then(answerHidden(&asked, true));
            action(w, command.toLatin1().constData())->trigger();
            QCOMPARE(answers.unexpected(), 0);
        }
        QCOMPARE(asked.text, hiddenCarol);
        const QByteArray message = page(w).toLatin1();
        QVERIFY(page(w).startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        QStringList subkeys{Fixtures::aliceSubId, Fixtures::bobSubId, firstSubkeyId(f.dir, Fixtures::carolFpr)};
        subkeys.sort();
        QCOMPARE(encryptionKeyIds(f.dir, message), subkeys);
        QCOMPARE(w.statusBar()->currentMessage(), forAliceCarolAndMe);
    }

    // Without a filter, or with one that hides no checked key, nothing is asked.
    void noQuestionWhenEveryCheckedKeyIsShown_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("no filter") << "";
        QTest::newRow("filter showing both") << "example";
        QTest::newRow("filter hiding only the own key") << "carol";
    }

    void noQuestionWhenEveryCheckedKeyIsShown()
    {
        QFETCH(QString, filter);
        Fixture f;
        MainWindow w;
        QVERIFY(KeyTableAccess::check(w.keyList(), {Fixtures::carolId}));
        w.keyList()->setFilterText(filter);
        setPage(w, "For Carol\n");
        DialogAnswerer answers;
        action(w, "encryptAct")->trigger();
        QCOMPARE(answers.seen().size(), 0);
        QVERIFY(page(w).startsWith(GpgConstants::PGP_CRYPT_BEGIN));
        QCOMPARE(w.statusBar()->currentMessage(), QString("Encrypted for Carol Example (not certified) and your own key."));
    }

    // The file dialog asks the same about the keys its own table's filter hides, and stays open
    // with nothing written on Cancel; after the encryption its "Done" box and the main window's
    // status bar say whom the file is for.
    void fileDialogAsksAndTells()
    {
        Fixture f;
        MainWindow w;
        QVERIFY(KeyTableAccess::check(w.keyList(), {Fixtures::aliceId, Fixtures::carolId}));
        const QString plain = f.dir.file("letter.txt"), cipher = f.dir.file("letter.txt.asc");
        TestAppDir::writeFile(plain, "For Alice and Carol\n");

        Asked cancelled, encrypted;
        bool openAfterCancel = false, writtenAfterCancel = true;
        QString done;
        DialogAnswerer answers;
        answers
            .then([&](QWidget *dialog) {
                dialog->findChild<QLineEdit *>("inputPathEdit")->setText(plain);
                dialog->findChild<QLineEdit *>("outputPathEdit")->setText(cipher);
                dialog->findChild<KeyList *>("keyTable")->setFilterText("carol");
                QAbstractButton *ok = DialogAnswerer::boxButton(dialog, QDialogButtonBox::Ok);
                ok->click();
                openAfterCancel = dialog->isVisible();
                writtenAfterCancel = QFile::exists(cipher);
                ok->click();
            })
            .then(answerHidden(&cancelled, false))
            .then(answerHidden(&encrypted, true))
            .then([&](QWidget *box) {
                done = DialogAnswerer::describe(box).text;
                DialogAnswerer::clickMessageBox(box, QMessageBox::Ok);
            });
        action(w, "fileEncryptAct")->trigger();
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(answers.unexpected(), 0);
        const QString hiddenAlice = "Also encrypted for 1 key hidden by the filter: Alice Example "
                                    "<alice@example.org>.\n\nEncrypt anyway?";
        QCOMPARE(cancelled.text, hiddenAlice);
        QVERIFY(openAfterCancel);
        QVERIFY(!writtenAfterCancel);
        QCOMPARE(encrypted.text, hiddenAlice);
        QCOMPARE(done, "Output saved to " + cipher + "\n\n" + forAliceCarolAndMe);
        QCOMPARE(w.statusBar()->currentMessage(), forAliceCarolAndMe);
        QCOMPARE(encryptionKeyIds(f.dir, TestAppDir::readFile(cipher)).size(), 3);
    }
};

QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
