// The wizard's two import pages on the real engine: a GnuPG 1.x home read as files, a GnuPG 2.2
// home read by gpg (left byte-identical, its agent stopped again), another copy of sealpad with
// its configuration and the restart, and the failures: no keyring, no configuration, no home.
#include <QtTest>

#include <QCheckBox>
#include <QInputDialog>
#include <QTextEdit>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/KeyMgmt.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "wizard/GnupgHome.h"
#include "wizard/ImportPages.h"
#include "wizard/Wizard.h"
#include "WizardTestUtil.h"

namespace {

// Ids of the secret (SECRET) or public keys of the keyring DIR, sorted.
QStringList keyIds(const TestAppDir &dir, bool secret)
{
    // The two listings name their primary keys differently: `--list-secret-keys` writes "sec"
    // records, `--list-keys` writes "pub" records. Subkey records (ssb, sub) match neither prefix,
    // so a key pair counts once. The key id is the fifth field, index 4 after the split:
    // "sec:u:255:22:B0DAF6C6737484C0:..." gives B0DAF6C6737484C0.
    const QByteArray colons = dir.gpg({"--with-colons", secret ? "--list-secret-keys" : "--list-keys"});
    QStringList ids;
    for (const QByteArray &line : colons.split('\n'))
        if (line.startsWith(secret ? "sec:" : "pub:"))
            ids << QString::fromLatin1(line.split(':').at(4));
    // Sorted so that comparisons do not depend on the order in which gpg lists the keys; expected
    // lists of more than one id go through sorted() for the same reason.
    ids.sort();
    return ids;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Only the last folder of PATH gets mode 0700; parents that mkpath creates on the way keep the
// default mode. A nested private folder therefore needs one call per level, outermost first.
void makeDir(const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Process ids of the live gpg-agents whose command line names the home HOME.
QList<qint64> agentsOf(const QString &home)
{
    QList<qint64> pids;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // /proc also holds entries that are no processes, such as "sys"; toLongLong rejects those.
        // A process can also end between the listing and the opening of its files, so a failed
        // open skips the entry and is no error.
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline("/proc/" + entry + "/cmdline");
        QFile stat("/proc/" + entry + "/stat");
        if (!number || !cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // The arguments in cmdline are separated by NUL bytes. The home must equal one whole
        // argument, so an agent for /tmp/ab is not taken for one of /tmp/a.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        const QByteArray state = stat.readAll();
        // The state letter follows the program name, which stands in parentheses and may itself
        // contain spaces or parentheses, hence the search for the last one. In "12 (gpg-agent) Z
        // 1" it is at index 13, so the state is at 15. A zombie has ended but still has its /proc
        // entry, and must not count as live.
        const bool zombie = state.mid(state.lastIndexOf(')') + 2, 1) == "Z";
        if (!zombie && !args.isEmpty() && args.first().endsWith("gpg-agent") && args.contains(QFile::encodeName(home)))
            pids << pid;
    }
    return pids;
}

// The private copies of other homes in the application folder DIR.
QStringList copiesIn(const TestAppDir &dir)
{
    // Matches on the name prefix "read-" alone and returns bare names, so callers put the keydb
    // path in front. The list is empty when no copy exists.
    return QDir(dir.keydb()).entryList({"read-*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray dearmored(const QString &fixture)
{
    // Turns an ASCII-armored fixture into the binary packets that a secring.gpg file consists of;
    // the fixture goes to gpg on standard input.
    return runProgram("gpg", {"--dearmor"}, TestAppDir::fixture(fixture));
}

}  // namespace

// Stands in for the main window: owns the wizard and an editor.
class OwnerWindow : public QWidget
{
    Q_OBJECT

public:
    TextEdit *edit = new TextEdit(this);
};

// The page tests share one pattern: build a Setup on the wanted page, queue the answers in the
// order the dialogs will come, click the import button, then check the dialogs seen, the page
// reached, the keyring and the settings. The answers have to be queued first because the click
// does not return until the modal dialogs are closed.
class TestImportPages : public QObject
{
    Q_OBJECT

    struct Setup {
        // The order of these members matters. The application folder comes first, so it exists
        // before the engine and outlives it; the window comes last, so it goes, with the wizard it
        // owns, while ctx and keyMgmt still exist.
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt{&ctx};
        OwnerWindow window;
        Wizard *wizard = nullptr;

        explicit Setup(int page)
        {
            // restart() takes its page from this setting, so it must be written before the call.
            // The wizard also removes it there, which is why tests can later check that the key is
            // absent.
            QSettings().setValue("wizard/nextPage", page);
            wizard = new Wizard(&ctx, &keyMgmt, &window);
            wizard->restart();
        }
        QWizardPage *page() const { return wizard->currentPage(); }
        void setBoxes(bool keys, bool configuration) const
        {
            // The boxes are told apart only by their order among the page's children: keys first,
            // configuration second. Another check box added before them on the page would shift
            // these indexes.
            QList<QCheckBox *> boxes = page()->findChildren<QCheckBox *>();
            boxes.at(0)->setChecked(keys);
            boxes.at(1)->setChecked(configuration);
        }
    };

private slots:
    // Qt Test runs this after every test function and data row, also after a failed one. The
    // remembered home is global state and would otherwise point the next test at a folder that is
    // already deleted.
    void cleanup() { AppPaths::setStartGnupgHome(QString()); }

    void layoutOfAHome_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("layout");
        // The layouts travel as int because a test data column of the enum type would need that
        // type registered with Qt's meta-type system.
        const int none = int(GnupgHome::Layout::None);
        const int legacy = int(GnupgHome::Layout::Legacy);
        const int current = int(GnupgHome::Layout::Current);
        QTest::newRow("empty") << QStringList() << none;
        QTest::newRow("only other files") << QStringList{"trustdb.gpg", "gpg.conf"} << none;
        QTest::newRow("pubring.gpg") << QStringList{"pubring.gpg"} << legacy;
        QTest::newRow("secring.gpg") << QStringList{"secring.gpg"} << legacy;
        QTest::newRow("both .gpg") << QStringList{"pubring.gpg", "secring.gpg"} << legacy;
        QTest::newRow("kbx") << QStringList{"pubring.kbx"} << current;
        QTest::newRow("kbx and old files") << QStringList{"pubring.kbx", "pubring.gpg", "secring.gpg"} << current;
        // A private-keys-v1.d folder without a secring.gpg means that the secret keys live in the
        // newer store, even though the public ring still has the old format.
        QTest::newRow("2.1 with pubring.gpg") << QStringList{"pubring.gpg", "private-keys-v1.d/"} << current;
        // With a secring.gpg present, private-keys-v1.d alone does not prove that the secret keys
        // were moved there. Only the marker file .gpg-v21-migrated decides it: the next row adds
        // just that file, and the result changes from Legacy to Current.
        QTest::newRow("not yet migrated")
            << QStringList{"pubring.gpg", "secring.gpg", "private-keys-v1.d/"} << legacy;
        QTest::newRow("migrated")
            << QStringList{"pubring.gpg", "secring.gpg", ".gpg-v21-migrated", "private-keys-v1.d/"} << current;
    }

    void layoutOfAHome()
    {
        QFETCH(QStringList, files);
        QFETCH(int, layout);
        QTemporaryDir home;
        for (const QString &name : files) {
            // A trailing slash in the data marks a folder. The files get one meaningless byte, so
            // the layout has to come from which names exist and not from valid keyring content.
            if (name.endsWith('/'))
                QDir().mkpath(home.filePath(name));
            else
                TestAppDir::writeFile(home.filePath(name), "x");
        }
        QCOMPARE(int(GnupgHome::layoutOf(home.path())), layout);
    }

    void secretKeyListing()
    {
        // Two secret keys with the cases that could confuse the parser: a second user id and a
        // subkey that must not replace or add anything, a colon escaped as \x3a inside a name, and
        // a name in UTF-8. The doubled backslash puts the escape itself into the data, as gpg
        // writes it.
        const QByteArray colons =
            "sec:u:255:22:B0DAF6C6737484C0:1797852503:::u:::scSC:::+::ed25519:::0:\n"
            "fpr:::::::::127C775E912313268B5189DCB0DAF6C6737484C0:\n"
            "uid:u::::1797852503::A022::Un Prot \\x3a colon <u@x.org>::::::::::0:\n"
            "uid:u::::1797852503::A023::Second <s@x.org>::::::::::0:\n"
            "ssb:u:255:18:1111111111111111:1797852503::::::e:::+::cv25519::\n"
            "sec:u:255:22:5A5795E1D0876D01:1797852504:::u:::scSC:::+::ed25519:::0:\n"
            "uid:u::::1797852504::FBB4::J\xc3\xbcrgen <p@x.org>::::::::::0:\n";
        const QList<GnupgHome::SecretKey> keys = GnupgHome::parseSecretKeys(colons);
        // Two keys from seven lines: only "sec" starts a key, so the "ssb" id 1111111111111111
        // does not appear. For each key the first "uid" after it supplies the name, so "Second" is
        // ignored.
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.at(0).id, QString("B0DAF6C6737484C0"));
        QCOMPARE(keys.at(0).userId, QString("Un Prot : colon <u@x.org>"));
        QCOMPARE(keys.at(1).id, QString("5A5795E1D0876D01"));
        QCOMPARE(keys.at(1).userId, QString::fromUtf8("J\xc3\xbcrgen <p@x.org>"));
    }

    void gnupgHomeLocation_data()
    {
        QTest::addColumn<QString>("started");  // GNUPGHOME at start: "-" unset, "" set to nothing
        QTest::addColumn<bool>("homeHasGnupg");
        QTest::addColumn<QString>("expected");  // "started", "home" or ""
        QTest::newRow("set, exists") << "exists" << true << "started";
        // A GNUPGHOME that names a missing folder gives no home at all; the existing ~/.gnupg is
        // not used in its place.
        QTest::newRow("set, missing") << "missing" << true << "";
        QTest::newRow("unset, ~/.gnupg") << "-" << true << "home";
        QTest::newRow("unset, no ~/.gnupg") << "-" << false << "";
    }

    void gnupgHomeLocation()
    {
        QFETCH(QString, started);
        QFETCH(bool, homeHasGnupg);
        QFETCH(QString, expected);
        TestAppDir dir;
        QTemporaryDir fakeHome;
        if (homeHasGnupg)
            QDir().mkpath(fakeHome.filePath(".gnupg"));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(fakeHome.path()));
        // "exists" uses the test's own folder, "missing" a path inside it that is not created, and
        // "-" a null string, which stands for an unset variable.
        const QString startedHome = started == "exists" ? dir.path() : started == "missing" ? dir.file("nowhere") : QString();
        AppPaths::setStartGnupgHome(startedHome);
        const QString found = ImportFromGnupgPage::getGnuPGHome();
        // HOME is put back before the comparison because a failing QCOMPARE leaves the function at
        // once, and the later tests would then run with the deleted folder as their home.
        qputenv("HOME", oldHome);
        QCOMPARE(found, expected == "started" ? startedHome
                        : expected == "home"  ? fakeHome.filePath(".gnupg")
                                              : QString());
    }

    // Start-up points GNUPGHOME at the program's own keyring; the user's is remembered first.
    void startedGnupgHomeIsKept()
    {
        TestAppDir dir;
        const QString userHome = dir.file("users-gnupg");
        QDir().mkpath(userHome);
        qputenv("GNUPGHOME", QFile::encodeName(userHome));
        Startup::prepareEnvironment(*qApp);
        QCOMPARE(qEnvironmentVariable("GNUPGHOME"), dir.keydb());
        QCOMPARE(AppPaths::startGnupgHome(), userHome);
        // The variable already names the program's keyring at this point, so the page can only
        // find the user's folder through the remembered value. Reading the environment here would
        // make the program import from itself.
        QCOMPARE(ImportFromGnupgPage::getGnuPGHome(), userHome);
    }

    // With no home to read, the page shows one message and the wizard stays where it is, so the
    // user can still choose another way on.
    void noGnupgHome()
    {
        Setup s(Wizard::Page_ImportFromGnupg);
        AppPaths::setStartGnupgHome(s.dir.file("nowhere"));
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        buttonWithText(s.page(), "Import keys from GnuPG")->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).title, QString("Import Error"));
        QCOMPARE(answers.seen().at(0).text, QString("Couldn't locate GnuPG home directory"));
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_ImportFromGnupg));
    }

    void gnupg22Home_data()
    {
        QTest::addColumn<bool>("givePassphrase");
        QTest::addColumn<bool>("agentAlreadyRunning");
        QTest::newRow("passphrase given") << true << false;
        QTest::newRow("passphrase refused") << false << false;
        QTest::newRow("agent was running") << true << true;
    }

    // A GnuPG 2.2 home with a protected (alice) and an unprotected (bob) key pair: one question,
    // for alice, naming her; one report; the home unchanged and its agent as it was before.
    void gnupg22Home()
    {
        QFETCH(bool, givePassphrase);
        QFETCH(bool, agentAlreadyRunning);
        Setup s(Wizard::Page_ImportFromGnupg);
        GnupgTestHome home;
        home.gpg({"--import", TestAppDir::fixturePath("alice.sec.asc")});
        home.gpg({"--import", TestAppDir::fixturePath("bob.sec.asc")});
        // Importing secret keys starts an agent for this home. It is stopped here so that both
        // kinds of data row begin from a known state, and started again below only where the row
        // asks for it.
        home.stopAgent();
        if (agentAlreadyRunning)
            runProgram("gpgconf", {"--homedir", home.path(), "--launch", "gpg-agent"});
        QCOMPARE(GnupgHome::agentRunning(home.path()), agentAlreadyRunning);
        QCOMPARE(int(GnupgHome::layoutOf(home.path())), int(GnupgHome::Layout::Current));
        // Taken after the agent was started or stopped, so only changes made by the import can
        // show up. The agent's sockets are no regular files and are not part of the snapshot.
        const QMap<QString, QByteArray> before = filesBelow(home.path());
        QVERIFY(before.contains("pubring.kbx"));
        AppPaths::setStartGnupgHome(home.path());

        DialogAnswerer answers;
        if (givePassphrase)
            answers.enterText(Fixtures::alicePassphrase);
        else
            answers.cancelInput();
        answers.accept();  // the import report
        // Whether each imported secret key is the user's own.
        const int secretKeys = givePassphrase ? 2 : 1;
        for (int n = 0; n < secretKeys; ++n)
            answers.press(QMessageBox::No);
        buttonWithText(s.page(), "Import keys from GnuPG")->click();

        QCOMPARE(answers.unexpected(), 0);
        // The fixed two are the passphrase question and the import report; one ownership question
        // follows per secret key. That makes 4 dialogs with the passphrase, and 3 without it, as
        // only bob's secret key arrives then.
        QCOMPARE(answers.seen().size(), 2 + secretKeys);
        QCOMPARE(answers.seen().last().title, QString("Is this your own key?"));
        QCOMPARE(answers.seen().at(0).title, QString("Enter Password"));
        // The prompt is rich text, so the user id appears in it with its angle brackets escaped; a
        // search for the plain form would fail.
        QVERIFY(answers.seen().at(0).text.contains(QString(Fixtures::aliceUid).toHtmlEscaped()));
        QCOMPARE(answers.seen().at(1).className, QString("KeyImportDetailDialog"));
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_Conclusion));

        // Alice's public key is expected in all rows: refusing her passphrase costs only her
        // secret key, and does not stop the import of bob's pair.
        QCOMPARE(keyIds(s.dir, false), sorted({Fixtures::aliceId, Fixtures::bobId}));
        QCOMPARE(keyIds(s.dir, true), givePassphrase ? sorted({Fixtures::aliceId, Fixtures::bobId})
                                                     : QStringList{Fixtures::bobId});
        QCOMPARE(filesBelow(home.path()), before);
        QCOMPARE(GnupgHome::agentRunning(home.path()), agentAlreadyRunning);
    }

    // While gpg reads a GnuPG 2.2 home, its private copy lies in the application folder (on the
    // program's own drive, not in the system's temporary folder), readable by the user alone;
    // afterwards neither the copy nor its agent is left.
    void privateCopyInTheApplicationFolder()
    {
        Setup s(Wizard::Page_ImportFromGnupg);
        GnupgTestHome home;
        home.gpg({"--import", TestAppDir::fixturePath("alice.sec.asc")});
        home.stopAgent();
        AppPaths::setStartGnupgHome(home.path());
        // The system's temporary folder may already hold matching names from elsewhere, so the
        // test compares before and during instead of expecting an empty list.
        const QStringList tempBefore = QDir(QDir::tempPath()).entryList({"sp-read-*"}, QDir::Dirs);

        QStringList copies;
        QFile::Permissions mode;
        QStringList keyFiles;
        QList<qint64> agents;
        QStringList tempDuring;
        DialogAnswerer answers;
        // This runs while the passphrase question is open, the one moment when the private copy
        // and its agent are sure to exist. The findings are stored in the outer variables and
        // checked after the click, when the copy is gone.
        answers.then([&](QWidget *w) {
            copies = copiesIn(s.dir);
            // Guards first() against an empty list. A wrong number of copies is then reported by
            // the size check after the import.
            if (copies.size() == 1) {
                const QString copy = s.dir.keydb() + "/" + copies.first();
                mode = QFileInfo(copy).permissions();
                keyFiles = QDir(copy + "/private-keys-v1.d").entryList({"*.key"}, QDir::Files);
                agents = agentsOf(copy);
            }
            tempDuring = QDir(QDir::tempPath()).entryList({"sp-read-*"}, QDir::Dirs);
            auto *input = qobject_cast<QInputDialog *>(w);
            QVERIFY(input);
            input->setTextValue(Fixtures::alicePassphrase);
            input->accept();
        });
        answers.accept();  // the import report
        answers.press(QMessageBox::No);  // not asked to be trusted as the user's own
        buttonWithText(s.page(), "Import keys from GnuPG")->click();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);

        QCOMPARE(copies.size(), 1);
        // On Unix, Qt also reports the permissions of the current user as separate flags. The mask
        // drops them and leaves the owner, group and other bits, which must amount to 0700.
        QCOMPARE(mode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                         | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                         | QFile::ExeOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!keyFiles.isEmpty());
        QCOMPARE(agents.size(), 1);
        QCOMPARE(tempDuring, tempBefore);

        QCOMPARE(keyIds(s.dir, true), QStringList{Fixtures::aliceId});
        QCOMPARE(copiesIn(s.dir), QStringList());
        // The agent ends on its own some time after it is told to, so the check is repeated until
        // the list is empty or the time runs out. first() is valid here because the size of the
        // list was checked above.
        QTRY_COMPARE(agentsOf(s.dir.keydb() + "/" + copies.first()), QList<qint64>());
    }

    // An application folder so deep that gpg-agent could not name its sockets in the copy: the
    // reading fails with words saying so, unless the system keeps the sockets elsewhere; either
    // way nothing is left.
    void deepApplicationFolder()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        GnupgTestHome home;
        home.gpg({"--import", TestAppDir::fixturePath("bob.sec.asc")});
        home.stopAgent();
        // One path component of 80 characters, enough to push a socket inside the copy past the
        // limit when gpg keeps its sockets in the home itself.
        const QString deep = dir.path() + "/" + QString(80, 'd');
        QDir().mkpath(deep);
        // The deep folder serves as the application folder below, so it needs the same bin entry
        // as the real one.
        QVERIFY(QFile::link(dir.file("bin"), deep + "/bin"));
        // Where gpg would put the sockets of a copy there.
        const QByteArray socketDir = runProgram(
            "gpgconf", {"--homedir", deep + "/keydb/read-000000", "--list-dirs", "socketdir"}).trimmed();
        // Measured with the longest of the agent's socket names. "/S.gpg-agent.browser" has 20
        // bytes, so under the 107 bytes named in the error a socket folder of 87 bytes still fits
        // and one of 88 does not. A short folder outside the home, such as one below /run/user,
        // makes the reading succeed.
        const bool fits = socketDir.size() + QByteArray("/S.gpg-agent.browser").size() <= GnupgHome::kMaxSocketPath;
        AppPaths::setAppDir(deep);
        QByteArray keyData;
        QString error;
        const bool ok = GnupgHome::readCurrentHome(home.path(), &ctx, &keyData, &error);
        const QStringList left = QDir(deep + "/keydb").entryList({"read-*"}, QDir::Dirs);
        // The application folder is global, so it is set back before the first check; a failing
        // check returns at once and would leave the deep path in force for later tests.
        AppPaths::setAppDir(dir.path());
        QCOMPARE(ok, fits);
        if (fits) {
            QVERIFY(keyData.contains("BEGIN PGP PRIVATE KEY BLOCK"));
        } else {
            QVERIFY2(error.contains("would be longer than 107 bytes"), qPrintable(error));
            QVERIFY(error.contains(QString(80, 'd')));
            QVERIFY(keyData.isEmpty());
        }
        QCOMPARE(left, QStringList());
    }

    void leftoverCopyAtStart_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::newRow("left behind") << false;
        QTest::newRow("still read by another program") << true;
    }

    // A private copy that a crash left behind (a secret key file, its agent still running) is
    // overwritten and removed at start, and its agent stopped; a copy that another running
    // program still reads is left alone.
    void leftoverCopyAtStart()
    {
        QFETCH(bool, inUse);
        TestAppDir dir;
        const QString copy = dir.keydb() + "/read-Ab12Cd";
        // The name fits the pattern "read-*" of the private copies. Both levels are made
        // separately so that each gets mode 0700.
        makeDir(copy);
        makeDir(copy + "/private-keys-v1.d");
        const QString keyFile = copy + "/private-keys-v1.d/0123456789ABCDEF0123456789ABCDEF01234567.key";
        const QByteArray secret = "(private-key (rsa (n #00C0FFEE#)(d #00DEADBEEF#)))";
        TestAppDir::writeFile(keyFile, secret);
        // A second name for the key file's bytes, to see what happens to them.
        const QString witness = dir.file("witness");
        // A hard link keeps the file's bytes reachable after its original name is deleted. Without
        // it the test could see that the key file is gone, but not whether its content was
        // overwritten first.
        QCOMPARE(::link(QFile::encodeName(keyFile).constData(), QFile::encodeName(witness).constData()), 0);
        runProgram("gpgconf", {"--homedir", copy, "--launch", "gpg-agent"});
        QVERIFY(GnupgHome::agentRunning(copy));
        QCOMPARE(agentsOf(copy).size(), 1);

        int lock = -1;
        if (inUse) {
            // The exclusive lock on the folder is the sign that a copy is in use. flock locks
            // belong to the open file, not to the process, so this descriptor blocks the start-up
            // code even though both run in the same process. O_CLOEXEC keeps programs started
            // meanwhile from inheriting the descriptor and holding the lock longer.
            lock = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(lock >= 0);
            QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        }
        Startup::prepareEnvironment(*qApp);

        QFile bytes(witness);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray left = bytes.readAll();
        if (inUse) {
            QCOMPARE(left, secret);
            QVERIFY(QFileInfo::exists(keyFile));
            QCOMPARE(agentsOf(copy).size(), 1);
            ::close(lock);
            // Start-up rightly left this agent running, so the test has to stop it itself, or it
            // would outlive the test.
            runProgram("gpgconf", {"--homedir", copy, "--kill", "gpg-agent"});
            QTRY_COMPARE(agentsOf(copy), QList<qint64>());
            return;
        }
        // The same length and nothing but zero bytes: the content was overwritten in place. A
        // truncated file would be shorter, and one that was merely deleted would still show the
        // secret through the link.
        QCOMPARE(left.size(), secret.size());
        QVERIFY(!left.contains("DEADBEEF"));
        QCOMPARE(left, QByteArray(secret.size(), '\0'));
        QVERIFY(!QFileInfo::exists(copy));
        QTRY_COMPARE(agentsOf(copy), QList<qint64>());
    }

    // The imported protected key keeps its passphrase: it decrypts with it.
    void importedProtectedKeyWorks()
    {
        Setup s(Wizard::Page_ImportFromGnupg);
        GnupgTestHome home;
        home.gpg({"--import", TestAppDir::fixturePath("alice.sec.asc")});
        home.stopAgent();
        AppPaths::setStartGnupgHome(home.path());
        DialogAnswerer answers;
        answers.enterText(Fixtures::alicePassphrase).accept().press(QMessageBox::No);
        buttonWithText(s.page(), "Import keys from GnuPG")->click();
        QCOMPARE(answers.unexpected(), 0);

        // The first answerer's entries were used up by the import, so the passphrase for
        // decrypting is queued in a second one.
        DialogAnswerer decryptAnswers;
        decryptAnswers.enterText(Fixtures::alicePassphrase);
        QByteArray plain;
        QVERIFY(s.ctx.decrypt(TestAppDir::fixture("alice-encrypted.asc"), &plain, nullptr, ShownFailure()));
        QCOMPARE(plain, QByteArray("Secret for Alice\n"));
    }

    void legacyHome_data()
    {
        QTest::addColumn<bool>("withSecring");
        QTest::newRow("pubring.gpg only") << false;
        QTest::newRow("secring.gpg and pubring.gpg") << true;
    }

    // Another copy with a GnuPG 1.x keyring: the files are read as they are, secret ring first,
    // in one import; with the configuration unchecked the wizard moves on.
    void legacyHome()
    {
        QFETCH(bool, withSecring);
        Setup s(Wizard::Page_ImportFromSealpad);
        const QString other = s.dir.file("old");
        makeDir(other + "/keydb");
        // This public ring holds bob's key alone, so whatever the checks find of carol must come
        // from the secret ring.
        TestAppDir::writeFile(other + "/keydb/pubring.gpg", TestAppDir::fixture("keyring.gpg"));
        if (withSecring)
            TestAppDir::writeFile(other + "/keydb/secring.gpg", dearmored("carol.sec.asc"));
        s.setBoxes(true, false);

        DialogAnswerer answers;
        answers.chooseFiles({other}).accept();
        if (withSecring)
            answers.press(QMessageBox::No);  // carol's secret key: not the user's own
        // The click runs inside an event loop because a restart is requested by ending that loop
        // with a code, which has no effect without one. Here 0 shows that importing keys alone
        // does not restart the program.
        QCOMPARE(exitCodeOf([&] { buttonWithText(s.page(), "Import from sealpad...")->click(); }), 0);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.titles().size(), withSecring ? 3 : 2);
        QCOMPARE(answers.seen().at(1).className, QString("KeyImportDetailDialog"));
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_Conclusion));
        // Carol appears among the public keys although no public ring holds her: importing a
        // secret key brings its public part along.
        QCOMPARE(keyIds(s.dir, false), withSecring ? sorted({Fixtures::bobId, Fixtures::carolId})
                                                   : QStringList{Fixtures::bobId});
        QCOMPARE(keyIds(s.dir, true), withSecring ? QStringList{Fixtures::carolId} : QStringList());
    }

    // Another copy of this program (a GnuPG 2.2 keydb) with keys and configuration: both come
    // over, the program restarts and the wizard comes back on its last page.
    void anotherCopyWithConfiguration()
    {
        Setup s(Wizard::Page_ImportFromSealpad);
        const QString other = s.dir.file("o");
        makeDir(other + "/keydb");
        makeDir(other + "/conf");
        runProgram("gpg", {"--homedir", other + "/keydb", "--batch", "--import", TestAppDir::fixturePath("bob.sec.asc")});
        runProgram("gpgconf", {"--homedir", other + "/keydb", "--kill", "all"});
        {
            // The block matters: QSettings writes its values to the file at the latest when it is
            // destroyed, so sealpad.ini is complete before the snapshot and the import read it.
            QSettings otherConf(other + "/conf/sealpad.ini", QSettings::IniFormat);
            otherConf.setValue("int/lang", "de");
            otherConf.setValue("window/windowSave", true);
            otherConf.setValue("toolbar/iconsize", QSize(12, 12));
            otherConf.setValue("wizard/showWizard", false);
        }
        {
            QSettings settings;
            // int/lang exists on both sides with different values and must be replaced by the
            // imported "de"; mime/parseMime exists only here and must survive. Together they show
            // that the import merges and does not clear the store.
            settings.setValue("int/lang", "fr");
            settings.setValue("mime/parseMime", true);
        }
        const QMap<QString, QByteArray> before = filesBelow(other);

        DialogAnswerer answers;
        // The answers in order: the folder, the import report, Yes to the ownership question, and
        // Ok to the restart notice. The check boxes are left untouched, so this also covers their
        // initial state, in which both parts are imported.
        answers.chooseFiles({other}).accept().press(QMessageBox::Yes).press(QMessageBox::Ok);
        QCOMPARE(exitCodeOf([&] { buttonWithText(s.page(), "Import from sealpad...")->click(); }), 1000);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 4);
        QCOMPARE(answers.seen().at(1).className, QString("KeyImportDetailDialog"));
        // Bob's key pair, confirmed as the user's own, is trusted ultimately.
        QCOMPARE(answers.seen().at(2).title, QString("Is this your own key?"));
        // The export lists fingerprint and trust value separated by colons; 6 is the value for
        // ultimate trust.
        QVERIFY(s.dir.gpg({"--export-ownertrust"}).contains(QByteArray(Fixtures::bobFpr) + ":6:"));
        QCOMPARE(answers.seen().at(3).title, QString("Configuration Imported"));
        QCOMPARE(answers.seen().at(3).text,
                 QString("Imported the configuration from the old sealpad.<br>sealpad will now restart to "
                         "activate the configuration."));

        QCOMPARE(keyIds(s.dir, true), QStringList{Fixtures::bobId});
        QSettings settings;
        QCOMPARE(settings.value("int/lang").toString(), QString("de"));
        QCOMPARE(settings.value("window/windowSave").toBool(), true);
        QCOMPARE(settings.value("toolbar/iconsize").toSize(), QSize(12, 12));
        QCOMPARE(settings.value("wizard/showWizard").toBool(), false);
        QCOMPARE(settings.value("mime/parseMime").toBool(), true);  // only ours: stays
        QCOMPARE(settings.value("wizard/nextPage").toInt(), int(Wizard::Page_Conclusion));
        QCOMPARE(filesBelow(other), before);

        // The restarted program's wizard opens on its conclusion page.
        Wizard again(&s.ctx, &s.keyMgmt, &s.window);
        again.restart();
        QCOMPARE(again.currentId(), int(Wizard::Page_Conclusion));
        // The stored page is used once. If it stayed, later starts would open the wizard on its
        // last page again.
        QVERIFY(!QSettings().contains("wizard/nextPage"));
    }

    // Unsaved text kept at the restart question: the configuration is in the store for the
    // next start, the program goes on, the wizard moves to its last page.
    void configurationImportWithUnsavedText()
    {
        Setup s(Wizard::Page_ImportFromSealpad);
        s.window.edit->newTab();
        // Typing through key events changes the document as a user would, which makes it count as
        // unsaved and brings up the question at the restart.
        QTest::keyClicks(s.window.edit->curTextPage(), "keep me");
        const QString other = s.dir.file("o");
        makeDir(other + "/conf");
        // The temporary QSettings is destroyed at the end of this statement, which writes the file
        // before the import looks for it.
        QSettings(other + "/conf/sealpad.ini", QSettings::IniFormat).setValue("int/lang", "de");
        s.setBoxes(false, true);

        DialogAnswerer answers;
        // Ok closes the restart notice, then Cancel answers the question about the unsaved text
        // and so calls off the restart. The loop below therefore ends with 0 instead of 1000.
        answers.chooseFiles({other}).press(QMessageBox::Ok).press(QMessageBox::Cancel);
        QCOMPARE(exitCodeOf([&] { buttonWithText(s.page(), "Import from sealpad...")->click(); }), 0);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 3);
        QCOMPARE(QSettings().value("int/lang").toString(), QString("de"));
        // The page for the next start must not stay stored: the restart did not happen, and the
        // running wizard goes to its last page by itself.
        QVERIFY(!QSettings().contains("wizard/nextPage"));
        QCOMPARE(s.window.edit->unsavedDocuments().size(), 1);
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_Conclusion));
    }

    // No keyring in the chosen copy's keydb: the message, no configuration, the page stays.
    void folderWithoutKeyring()
    {
        Setup s(Wizard::Page_ImportFromSealpad);
        const QString other = s.dir.file("nokeys");
        makeDir(other + "/keydb");
        makeDir(other + "/conf");
        QSettings(other + "/conf/sealpad.ini", QSettings::IniFormat).setValue("int/lang", "de");

        DialogAnswerer answers;
        answers.chooseFiles({other}).press(QMessageBox::Ok);
        QCOMPARE(exitCodeOf([&] { buttonWithText(s.page(), "Import from sealpad...")->click(); }), 0);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QString("Import Error"));
        QCOMPARE(answers.seen().at(1).text, "Couldn't locate any keyring file in " + other + "/keydb");
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_ImportFromSealpad));
        // The other copy does have a configuration, but a failed key import ends the whole action
        // before the configuration step, so nothing of it may arrive.
        QVERIFY(!QSettings().contains("int/lang"));
    }

    void bothBoxesUnchecked()
    {
        Setup s(Wizard::Page_ImportFromSealpad);
        const QString other = s.dir.file("o");
        makeDir(other + "/keydb");
        TestAppDir::writeFile(other + "/keydb/pubring.gpg", TestAppDir::fixture("keyring.gpg"));
        makeDir(other + "/conf");
        QSettings(other + "/conf/sealpad.ini", QSettings::IniFormat).setValue("int/lang", "de");
        // The other copy offers both a keyring and a configuration, so an empty result can only
        // come from the boxes. The wizard still moves on, after the folder dialog as the only one.
        s.setBoxes(false, false);

        DialogAnswerer answers;
        answers.chooseFiles({other});
        QCOMPARE(exitCodeOf([&] { buttonWithText(s.page(), "Import from sealpad...")->click(); }), 0);
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_Conclusion));
        QVERIFY(keyIds(s.dir, false).isEmpty());
        QVERIFY(!QSettings().contains("int/lang"));
    }

    void directoryDialogCancelled()
    {
        Setup s(Wizard::Page_ImportFromSealpad);
        DialogAnswerer answers;
        // Cancelling the folder dialog ends the action: no message follows and the page stays. No
        // restart can come from it, so the click needs no event loop around it.
        answers.cancelFile();
        buttonWithText(s.page(), "Import from sealpad...")->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).title, QString("Other sealpad directory"));
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_ImportFromSealpad));
    }

    void configurationNotFound_data()
    {
        QTest::addColumn<bool>("withKeys");
        QTest::addColumn<QByteArray>("ini");  // content of conf/sealpad.ini, or "-" for none
        QTest::newRow("no file") << false << QByteArray("-");
        // A file that exists but holds no settings is treated like a missing one.
        QTest::newRow("empty file") << false << QByteArray("");
        QTest::newRow("keys imported, no file") << true << QByteArray("-");
    }

    // A configuration import that finds nothing says so, copies nothing and does not restart;
    // keys imported before stay imported.
    void configurationNotFound()
    {
        QFETCH(bool, withKeys);
        QFETCH(QByteArray, ini);
        Setup s(Wizard::Page_ImportFromSealpad);
        QSettings().setValue("int/lang", "fr");
        const QString other = s.dir.file("o");
        makeDir(other + "/keydb");
        TestAppDir::writeFile(other + "/keydb/pubring.gpg", TestAppDir::fixture("keyring.gpg"));
        if (ini != "-") {
            makeDir(other + "/conf");
            TestAppDir::writeFile(other + "/conf/sealpad.ini", ini);
        }
        s.setBoxes(withKeys, true);

        DialogAnswerer answers;
        answers.chooseFiles({other});
        if (withKeys)
            answers.accept();
        // The error message comes last, after the import report when there are keys to import; the
        // keys are thus handled before the configuration is looked for.
        answers.press(QMessageBox::Ok);
        QCOMPARE(exitCodeOf([&] { buttonWithText(s.page(), "Import from sealpad...")->click(); }), 0);
        QCOMPARE(answers.unexpected(), 0);
        const DialogAnswerer::Seen message = answers.seen().last();
        QCOMPARE(message.title, QString("Import Error"));
        QVERIFY(message.text.contains(other + "/conf/sealpad.ini"));
        // Unlike a missing keyring, a missing configuration does not hold the wizard on the page.
        QCOMPARE(s.wizard->currentId(), int(Wizard::Page_Conclusion));
        QSettings settings;
        // The exact list of keys proves more than the language value alone: nothing was copied,
        // and no page for a next start was left behind.
        QCOMPARE(settings.allKeys(), QStringList{"int/lang"});
        QCOMPARE(settings.value("int/lang").toString(), QString("fr"));
        QCOMPARE(keyIds(s.dir, false), withKeys ? QStringList{Fixtures::bobId} : QStringList());
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc
// output is included after it because the Q_OBJECT classes are defined in this source file and
// must be known by then.
QTEST_MAIN(TestImportPages)
#include "tst_importpages.moc"
