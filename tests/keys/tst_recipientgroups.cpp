// Recipient groups: stored bounded in the settings and kept over a restart (two processes),
// made, renamed, changed and deleted in the key manager, shown above the keys in the
// "Encrypt for:" dock and the file dialog, and used for encryption: a member that is missing,
// expired or revoked is left out and named, the others can decrypt, judged by gpg.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>

#include "ChildMain.h"
#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "EnglishPlurals.h"
#include "files/FileEncryptionDialog.h"
#include "Fixtures.h"
#include "gpg/GpgConstants.h"
#include "gpg/GpgContext.h"
#include "GpgCommandLine.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "keys/table/RecipientGroups.h"
#include "KeyTableAccess.h"
#include "OtherKeyring.h"
#include "StatusWindow.h"
#include "TestAppDir.h"
#include "WindowAccess.h"

namespace {

const char kChildArgument[] = "--groups-child";
const QString kMissingFpr = "0123456789ABCDEF0123456789ABCDEF01234567";

// Bob and Three as others' keys, Dsa as a key pair of the user's (so that it can be revoked
// later); encryption goes to the checked keys alone.
struct Fixture {
    explicit Fixture(const QStringList &fixtures = {"bob.pub.asc", "three.pub.asc", "dsa.sec.asc"})
    {
        for (const QString &name : fixtures)
            dir.importFixture(name);
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Settings::encryptToSelf.write(settings, false);
    }
    TestAppDir dir;
};

QTableWidget *groupTable(KeyList *list) { return list->findChild<QTableWidget *>("groupTable"); }

// Each group row as "NAME | MEMBERS", the rows shown, in order.
QStringList groupRows(KeyList *list)
{
    QStringList rows;
    QTableWidget *table = groupTable(list);
    if (!table || !table->isVisibleTo(list))
        return rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text() + " | " + table->item(row, 1)->text();
    return rows;
}

// Checks or unchecks the group row ROW as a click on its box does.
void setGroupChecked(KeyList *list, int row, bool checked)
{
    groupTable(list)->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

Qt::CheckState groupCheck(KeyList *list, int row) { return groupTable(list)->item(row, 0)->checkState(); }

void storeGroups(const Settings::RecipientGroupList &groups)
{
    QSettings settings;
    Settings::recipientGroups.write(settings, groups);
}

Settings::RecipientGroupList storedGroups() { return Settings::recipientGroups.read(QSettings()); }

QString fingerprints(int count, int from = 0)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list << QString("%1").arg(i, 40, 16, QLatin1Char('0')).toUpper();
    return list.join(' ');
}

// The child's part, one process of the program on the parent's application directory:
//   make APPDIR      makes the group "Team" of Bob, Three and Dsa in the key manager, and ends
//   show APPDIR      prints the dock's group rows, then checks the first one and prints the
//                    checked keys
int groupsChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    if (args.size() < 2)
        return 2;
    useAppDir(args.at(0));
    const EnglishPlurals english;
    if (args.at(1) == "make") {
        Crypto::GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        if (!KeyTableAccess::check(km->keyList(), {Fixtures::bobId, Fixtures::threeId, Fixtures::dsaId}))
            return 3;
        DialogAnswerer answers;
        answers.enterText("Team");
        km->run(km->findChild<QAction *>("newGroupAct"));
        QTextStream(stdout) << window.texts.join('\n');
        return answers.unexpected() == 0 && answers.pending() == 0 ? 0 : 4;
    }
    if (args.at(1) == "show") {
        MainWindow w;
        QTextStream out(stdout);
        out << groupRows(w.keyList()).join('\n') << '\n';
        setGroupChecked(w.keyList(), 0, true);
        out << w.keyList()->getChecked().join(' ');
        return 0;
    }
    return 2;
}

QString runChild(const QString &appDir, const QString &command, int *exitCode)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kChildArgument, appDir, command});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (*exitCode != 0)
        qWarning("child %s: %s", qPrintable(command), child.readAllStandardError().constData());
    return QString::fromUtf8(child.readAllStandardOutput());
}

const QString teamRow = "Team | 3 keys: Bob Example, Dsa Elgamal, Three Uids";

}  // namespace

class TestRecipientGroups : public QObject
{
    Q_OBJECT

    EnglishPlurals mEnglish;

private slots:
    void initTestCase() { QVERIFY(mEnglish.loaded()); }

    // What the settings hold is read bounded, whoever wrote it: names on one line and cut,
    // fingerprints checked and each once, at most so many groups and members.
    void storedBounded_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("groups");  // "NAME: FPR FPR"
        const QString a = Fixtures::aliceFpr, b = Fixtures::bobFpr;
        QTest::newRow("one") << QStringList{"Team: " + a + " " + b} << QStringList{"Team: " + a + " " + b};
        QTest::newRow("lower case, twice") << QStringList{"Team: " + a.toLower() + " " + a}
                                           << QStringList{"Team: " + a};
        QTest::newRow("colon in the name") << QStringList{"Work: Berlin: " + b} << QStringList{"Work: Berlin: " + b};
        QTest::newRow("not a fingerprint") << QStringList{"Team: 1234 " + b + "X " + b}
                                           << QStringList{"Team: " + b};
        QTest::newRow("no member") << QStringList{"Team: 1234", "Other: " + a} << QStringList{"Other: " + a};
        QTest::newRow("no name") << QStringList{"  : " + a, b} << QStringList{};
        QTest::newRow("same name twice") << QStringList{"Team: " + a, "TEAM: " + b} << QStringList{"Team: " + a};
        QTest::newRow("name on one line") << QStringList{"  Big\n\tTeam  : " + a} << QStringList{"Big Team: " + a};
        QTest::newRow("long name") << QStringList{QString(100, 'n') + ": " + a}
                                   << QStringList{QString(Settings::kMaxGroupNameLength, 'n') + ": " + a};
        QStringList many, kept;
        for (int i = 0; i < Settings::kMaxRecipientGroups + 20; ++i) {
            many << QString("G%1: %2").arg(i).arg(a);
            if (i < Settings::kMaxRecipientGroups)
                kept << many.last();
        }
        QTest::newRow("many groups") << many << kept;
        QTest::newRow("many members") << QStringList{"Big: " + fingerprints(Settings::kMaxGroupMembers + 30)}
                                      << QStringList{"Big: " + fingerprints(Settings::kMaxGroupMembers)};
    }

    void storedBounded()
    {
        QFETCH(QStringList, entries);
        TestAppDir dir;
        {
            QSettings settings;
            settings.setValue(Settings::recipientGroups.name, entries);
        }
        QStringList read;
        for (const Settings::RecipientGroup &group : storedGroups())
            read << group.name + ": " + group.fingerprints.join(' ');
        QTEST(read, "groups");
        // Written back as read.
        storeGroups(storedGroups());
        QCOMPARE(QSettings().value(Settings::recipientGroups.name).toStringList(), read);
    }

    // A group made in the key manager of one process is in the dock of the next one, and
    // checking it there checks its members.
    void madeInTheKeyManagerAndKeptOverARestart()
    {
        Fixture f;
        int code = -1;
        const QString made = runChild(f.dir.path(), "make", &code);
        QCOMPARE(code, 0);
        QCOMPARE(made, QString("Group Team made of 3 keys"));
        const QString shown = runChild(f.dir.path(), "show", &code);
        QCOMPARE(code, 0);
        const QStringList ids{Fixtures::bobId, Fixtures::dsaId, Fixtures::threeId};
        QCOMPARE(shown, teamRow + "\n" + ids.join(' '));
        const QByteArray ini = TestAppDir::readFile(f.dir.file("conf/sealpad.ini"));
        QVERIFY2(ini.contains(QString("recipientGroups=Team: %1 %2 %3")
                                  .arg(Fixtures::bobFpr, Fixtures::dsaFpr, Fixtures::threeFpr)
                                  .toLatin1()),
                 ini.constData());
    }

    // A group of three, one of which is revoked later: the row says so, checking the group
    // checks the other two, the message is for them alone and each of them can decrypt it,
    // and the status bar names the one left out.
    void oneOfThreeRevokedLater()
    {
        Fixture f;
        storeGroups({{"Team", {Fixtures::bobFpr, Fixtures::dsaFpr, Fixtures::threeFpr}}});
        MainWindow w;
        KeyList *dock = w.keyList();
        QCOMPARE(groupRows(dock), QStringList{teamRow});

        QString reason;
        QVERIFY2(w.context()->revokeKey(Fixtures::dsaFpr, Crypto::GpgContext::KeyNoLongerUsed, QString(), &reason),
                 qPrintable(reason));
        QCOMPARE(groupRows(dock), QStringList{"Team | Dsa Elgamal is revoked and left out \u2013 3 keys: Bob Example, "
                                              "Dsa Elgamal, Three Uids"});
        setGroupChecked(dock, 0, true);
        QCOMPARE(dock->getChecked(), (QStringList{Fixtures::bobId, Fixtures::threeId}));
        QCOMPARE(groupCheck(dock, 0), Qt::Checked);

        setPage(w, "For the team\n");
        DialogAnswerer answers;
        action(w, "encryptAct")->trigger();
        QCOMPARE(answers.seen().size(), 0);
        const QByteArray message = page(w).toLatin1();
        QVERIFY(message.startsWith(GpgConstants::PGP_CRYPT_BEGIN.toLatin1()));
        QStringList subkeys{firstSubkeyId(f.dir, Fixtures::threeFpr), Fixtures::bobSubId};
        subkeys.sort();
        QCOMPARE(encryptionKeyIds(f.dir, message), subkeys);
        for (const char *secret : {"bob.sec.asc", "three.sec.asc"}) {
            OtherKeyring other(f.dir, "o");
            other.gpg({"--import", TestAppDir::fixturePath(secret)});
            QCOMPARE(other.gpg({"--decrypt"}, message), QByteArray("For the team\n"));
        }
        QCOMPARE(w.statusBar()->currentMessage(),
                 QString("Not encrypted for Dsa Elgamal (revoked) of the group Team. "
                         "Encrypted for Bob Example (not certified) and Three Uids (not certified)."));

        // Partly checked while only some of its members are; unchecking the group unchecks them.
        KeyTableAccess::cell(dock, KeyTableAccess::rowOf(dock, Fixtures::bobId), 0).setCheckState(Qt::Unchecked);
        QCOMPARE(groupCheck(dock, 0), Qt::PartiallyChecked);
        setGroupChecked(dock, 0, false);
        QCOMPARE(dock->getChecked(), QStringList());
    }

    // Members the keyring lacks or whose key expired are named in the row and left out; a
    // group of no usable member cannot be checked.
    void missingAndExpiredMembers()
    {
        Fixture f({"bob.pub.asc", "expired.pub.asc"});
        storeGroups({{"Mixed", {Fixtures::bobFpr, Fixtures::expiredFpr, kMissingFpr}},
                     {"Gone", {kMissingFpr}}});
        MainWindow w;
        KeyList *dock = w.keyList();
        const QString missing = Crypto::GpgContext::beautifyFingerprint(kMissingFpr);
        QCOMPARE(groupRows(dock),
                 (QStringList{"Mixed | Expired Example is expired and left out; " + missing
                                  + " is not in your keyring and left out \u2013 3 keys: Bob Example, Expired Example, "
                                  + missing,
                              "Gone | " + missing + " is not in your keyring and left out \u2013 1 key: " + missing}));
        QVERIFY(!(groupTable(dock)->item(1, 0)->flags() & Qt::ItemIsUserCheckable));
        QVERIFY(groupTable(dock)->item(0, 0)->flags() & Qt::ItemIsUserCheckable);

        setGroupChecked(dock, 0, true);
        QCOMPARE(dock->getChecked(), QStringList{Fixtures::bobId});
        setPage(w, "x\n");
        action(w, "encryptAct")->trigger();
        QCOMPARE(w.statusBar()->currentMessage(),
                 "Not encrypted for Expired Example (expired) and " + missing
                     + " (not in your keyring) of the group Mixed. Encrypted for Bob Example (not certified).");

    }

    // The own key that every encryption adds is locked checked: a group of it and another key
    // shows unchecked until the other is checked.
    void ownKeyInAGroup()
    {
        Fixture f({"bob.sec.asc", "three.pub.asc"});
        {
            QSettings settings;
            Settings::encryptToSelf.write(settings, true);
        }
        storeGroups({{"Family", {Fixtures::bobFpr, Fixtures::threeFpr}}, {"Me", {Fixtures::bobFpr}}});
        MainWindow w;
        KeyList *dock = w.keyList();
        QCOMPARE(groupCheck(dock, 0), Qt::Unchecked);
        QCOMPARE(groupCheck(dock, 1), Qt::Checked);
        setGroupChecked(dock, 0, true);
        QCOMPARE(groupCheck(dock, 0), Qt::Checked);
        QCOMPARE(dock->getChecked(), (QStringList{Fixtures::bobId, Fixtures::threeId}));
        setPage(w, "x\n");
        action(w, "encryptAct")->trigger();
        QCOMPARE(w.statusBar()->currentMessage(), QString("Encrypted for Three Uids (not certified) and your own key."));
        setGroupChecked(dock, 0, false);
        QCOMPARE(dock->getChecked(), QStringList{Fixtures::bobId});
    }

    // The filter keeps groups by their name or their members'; a group checked while the
    // filter hides its members' rows makes the question before encrypting name them.
    void hiddenMembersAreNamed()
    {
        Fixture f;
        storeGroups({{"Team", {Fixtures::bobFpr, Fixtures::threeFpr}}, {"Other", {Fixtures::dsaFpr}}});
        MainWindow w;
        KeyList *dock = w.keyList();
        dock->setFilterText("team");
        QCOMPARE(KeyTableAccess::rowCount(dock), 0);
        QCOMPARE(groupRows(dock).size(), 1);
        setGroupChecked(dock, 0, true);
        dock->setFilterText("bob");
        QCOMPARE(groupRows(dock), QStringList{"Team | 2 keys: Bob Example, Three Uids"});
        dock->setFilterText("team");

        setPage(w, "For the team\n");
        DialogAnswerer answers;
        answers.press(QMessageBox::Cancel);
        action(w, "encryptAct")->trigger();
        QCOMPARE(answers.seen().value(0).text,
                 QString("Also encrypted for 2 keys hidden by the filter: Bob Example <bob@example.org> and "
                         "Three Uids <one@example.org>.\n\nEncrypt anyway?"));
        QCOMPARE(page(w), QString("For the team\n"));
        QCOMPARE(dock->getChecked(), (QStringList{Fixtures::bobId, Fixtures::threeId}));
    }

    // The key manager renames, changes and deletes the selected group; every table that
    // shows groups follows at once, and a name another group has is refused.
    void renamedChangedAndDeleted()
    {
        Fixture f;
        storeGroups({{"Team", {Fixtures::bobFpr, Fixtures::threeFpr}}, {"Other", {Fixtures::dsaFpr}}});
        Crypto::GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        KeyList dock(&ctx);
        dock.setGroupsShown(true);

        {
            DialogAnswerer answers;
            answers.press(QMessageBox::Ok);
            km->run(km->findChild<QAction *>("renameGroupAct"));
            QCOMPARE(answers.seen().value(0).text, QString("Select a group above the keys first."));
        }
        km->keyList()->setCurrentGroup("Team");
        {
            DialogAnswerer answers;
            answers.enterText("other").press(QMessageBox::Ok).enterText("Friends");
            km->run(km->findChild<QAction *>("renameGroupAct"));
            QCOMPARE(answers.seen().value(1).text, QString("There is a group named Other already."));
            QCOMPARE(answers.unexpected(), 0);
        }
        QCOMPARE(storedGroups().value(0).name, QString("Friends"));
        QCOMPARE(groupRows(&dock).value(0), QString("Friends | 2 keys: Bob Example, Three Uids"));
        QCOMPARE(window.texts.last(), QString("Group Team renamed to Friends"));

        {
            DialogAnswerer answers;
            answers.then([](QWidget *dialog) {
                auto *members = dialog->findChild<KeyList *>("groupMembers");
                KeyTableAccess::cell(members, KeyTableAccess::rowOf(members, Fixtures::bobId), 0)
                    .setCheckState(Qt::Unchecked);
                KeyTableAccess::check(members, {Fixtures::dsaId});
                DialogAnswerer::fillFields(dialog, {{"groupName", "Friends of Dsa"}});
                DialogAnswerer::clickBox(dialog, QDialogButtonBox::Ok);
            });
            km->run(km->findChild<QAction *>("changeGroupAct"));
            QCOMPARE(answers.unexpected(), 0);
        }
        QCOMPARE(storedGroups().value(0),
                 (Settings::RecipientGroup{"Friends of Dsa", {Fixtures::threeFpr, Fixtures::dsaFpr}}));
        QCOMPARE(groupRows(&dock).value(0), QString("Friends of Dsa | 2 keys: Three Uids, Dsa Elgamal"));

        {
            DialogAnswerer answers;
            answers.press(QMessageBox::No).press(QMessageBox::Yes);
            km->run(km->findChild<QAction *>("deleteGroupAct"));
            QCOMPARE(storedGroups().size(), 2);
            km->run(km->findChild<QAction *>("deleteGroupAct"));
            QCOMPARE(answers.seen().value(0).text,
                     QString("Delete the group Friends of Dsa? Its keys stay in your keyring."));
        }
        QCOMPARE(storedGroups().size(), 1);
        QCOMPARE(storedGroups().value(0).name, QString("Other"));
        QCOMPARE(groupRows(&dock), QStringList{"Other | 1 key: Dsa Elgamal"});
        // The keys stay.
        QCOMPARE(ctx.getKeyById(Fixtures::bobId).id, QString(Fixtures::bobId));
    }

    // A new group needs checked keys and a name; members the keyring lacks are kept when the
    // group is changed, unless the user lets them go.
    void newGroupNeedsKeysAndAName()
    {
        Fixture f;
        Crypto::GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        QAction *newGroup = km->findChild<QAction *>("newGroupAct");
        {
            DialogAnswerer answers;
            answers.press(QMessageBox::Ok);
            km->run(newGroup);
            QCOMPARE(answers.seen().value(0).text, QString("Check the keys of the group's members in the table first."));
        }
        QVERIFY(KeyTableAccess::check(km->keyList(), {Fixtures::bobId}));
        {
            DialogAnswerer answers;
            answers.enterText("   ").press(QMessageBox::Ok).cancelInput();
            km->run(newGroup);
            QCOMPARE(answers.seen().value(1).text, QString("A group needs a name."));
            QCOMPARE(answers.unexpected(), 0);
        }
        QCOMPARE(storedGroups().size(), 0);

        RecipientGroups::save({{"Far", {Fixtures::bobFpr, kMissingFpr}}});
        km->keyList()->setCurrentGroup("Far");
        for (bool keep : {true, false}) {
            DialogAnswerer answers;
            answers.then([keep](QWidget *dialog) {
                DialogAnswerer::fillFields(dialog, {{"keepMissing", keep}, {"groupName", keep ? "Far 2" : "Far 3"}});
                DialogAnswerer::clickBox(dialog, QDialogButtonBox::Ok);
            });
            km->run(km->findChild<QAction *>("changeGroupAct"));
            QCOMPARE(storedGroups().value(0).fingerprints,
                     keep ? QStringList({Fixtures::bobFpr, kMissingFpr}) : QStringList{Fixtures::bobFpr});
            km->keyList()->setCurrentGroup(storedGroups().value(0).name);
        }
    }

    // The file dialog shows the groups above its keys, and checking one there checks its
    // members for the file.
    void fileDialogShowsGroups()
    {
        Fixture f;
        storeGroups({{"Team", {Fixtures::bobFpr, Fixtures::threeFpr}}});
        Crypto::GpgContext ctx;
        QStringList rows, checked;
        DialogAnswerer answers;
        answers.then([&](QWidget *dialog) {
            auto *keys = dialog->findChild<KeyList *>("keyTable");
            rows = groupRows(keys);
            setGroupChecked(keys, 0, true);
            checked = keys->getChecked();
            qobject_cast<QDialog *>(dialog)->reject();
        });
        FileEncryptionDialog dialog(&ctx, {}, nullptr, FileEncryptionDialog::ActionEncrypt);
        dialog.exec();
        QCOMPARE(rows, QStringList{"Team | 2 keys: Bob Example, Three Uids"});
        QCOMPARE(checked, (QStringList{Fixtures::bobId, Fixtures::threeId}));
    }
};

SEALPAD_TEST_MAIN_WITH_CHILD(TestRecipientGroups, kChildArgument, groupsChild)

#include "tst_recipientgroups.moc"
