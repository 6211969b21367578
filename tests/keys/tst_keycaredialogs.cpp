// The care of a key through the key manager as a user does it: the actions for the selected
// key, their dialogs, what the tables show afterwards, the question after importing a secret
// key and the hint for an own key that expires soon. Results are checked with gpg's listing.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "app/MainWindow.h"
#include "base/DisplayDate.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "GpgCommandLine.h"
#include "keys/care/KeyCareDialogs.h"
#include "keys/care/KeyDetailsDialog.h"
#include "keys/care/KeyExpiryHint.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "KeyTableAccess.h"
#include "PasswordDialogs.h"
#include "TestAppDir.h"
#include "WindowAccess.h"

using Crypto::GpgContext;

namespace {

// Asks gpg itself instead of the application, so a result is checked independently of the code
// under test. The fields count from 0: 1 is the validity, 6 the expiry in seconds since 1970, 8
// the owner trust. Callers read them with value(), which gives an empty array instead of failing
// when the list is short.
QList<QByteArray> primaryLine(const TestAppDir &dir, const QString &id)
{
    for (const QByteArray &line : dir.gpg({"--with-colons", "--fixed-list-mode", "--list-keys", id}).split('\n'))
        if (line.startsWith("pub:"))
            return line.split(':');
    // Reached when the listing has no "pub:" line for the key; every value(n) of this list is then
    // empty.
    return {};
}

// A key pair made by gpg without a passphrase, with an encryption subkey unless ALGORITHM names
// the primary key's own; its key id.
QString ownKey(const TestAppDir &dir, const QString &userId, const QString &algorithm = "default")
{
    dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-gen-key", userId, algorithm, "default",
             "never"});
    return QString::fromLatin1(primaryLine(dir, "=" + userId).value(4));
}

QString fprOf(const TestAppDir &dir, const QString &id)
{
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", id}).split('\n'))
        if (line.startsWith("fpr:"))
            return QString::fromLatin1(line.split(':').value(9));
    return QString();
}

// Selecting through KeyTableAccess adds to what is already selected, so the old selection has to
// be cleared first for exactly one key to remain.
void selectOnly(KeyList *list, const QString &id)
{
    KeyTableAccess::table(list)->clearSelection();
    KeyTableAccess::select(list, {id});
}

QStringList labelTexts(QWidget *w)
{
    QStringList texts;
    for (QLabel *label : w->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The result is always true; it exists so that the import can run as the initializer of a member.
bool importAll(const TestAppDir &dir, std::initializer_list<const char *> fixtures)
{
    for (const char *name : fixtures)
        dir.importFixture(name);
    return true;
}

// A key manager on a fresh keyring of fixture keys, with one key selected.
struct Manager {
    Manager(std::initializer_list<const char *> fixtures, const char *selected)
        : imported(importAll(dir, fixtures))
    {
        selectOnly(km.keyList(), selected);
    }
    // The order of these members matters, since they are initialized as declared: the directory
    // comes first, the fixtures are then imported into it, and only afterwards do the context and
    // the key manager start, so the manager's first listing already has the keys the constructor
    // selects from. Destruction runs backwards, so the directory goes last.
    TestAppDir dir;
    bool imported;
    GpgContext ctx;
    KeyMgmt km{&ctx};
};

}  // namespace

class TestKeyCareDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Expiry and passphrase for one selected own key, owner trust for any one selected key.
    void actionsFollowTheSelection()
    {
        // Comes before the context, which is given no path and so works on the directory in effect
        // when it is made.
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        // Reads the three states afresh at each call, in the order expiry, passphrase, owner
        // trust.
        auto enabled = [&] {
            return QList<bool>{action(km, "changeExpiryAct")->isEnabled(),
                               action(km, "changePassphraseAct")->isEnabled(),
                               action(km, "setOwnerTrustAct")->isEnabled()};
        };
        QCOMPARE(enabled(), (QList<bool>{false, false, false}));
        selectOnly(km.keyList(), Fixtures::aliceId);
        QCOMPARE(enabled(), (QList<bool>{true, true, true}));
        selectOnly(km.keyList(), Fixtures::carolId);
        QCOMPARE(enabled(), (QList<bool>{false, false, true}));
        // Adds Alice to the still selected Carol. With two keys selected even owner trust is off,
        // though it was on for each of them alone.
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        QCOMPARE(enabled(), (QList<bool>{false, false, false}));
    }

    // Every action on the selected key is enabled exactly while the selection is a key it can
    // work on: one key; an own one but for the owner trust; not revoked for the changes of its
    // date, user ids and subkeys; with a subkey for the subkeys' care. Run all the same, it
    // says what the selection lacks, in a box titled as the command, and does nothing else.
    void keyActionsFollowWhatTheyNeed()
    {
        TestAppDir dir;
        dir.importFixture("carol.pub.asc");  // another person's
        const QString withSubkey = ownKey(dir, "Dora <dora@example.org>");
        const QString primaryOnly = ownKey(dir, "Emil <emil@example.org>", "ed25519");
        const QString revoked = ownKey(dir, "Rolf <rolf@example.org>");
        QByteArray certificate =
            TestAppDir::readFile(dir.keydb() + "/openpgp-revocs.d/" + fprOf(dir, revoked) + ".rev");
        certificate.replace(":-----BEGIN PGP PUBLIC KEY BLOCK-----", "-----BEGIN PGP PUBLIC KEY BLOCK-----");
        dir.gpg({"--import"}, certificate);
        QCOMPARE(primaryLine(dir, revoked).value(1), QByteArray("r"));
        const QByteArray keyring = dir.gpg({"--with-colons", "--list-keys"});

        GpgContext ctx;
        KeyMgmt km(&ctx);
        const QStringList names{"changeExpiryAct", "changePassphraseAct", "setOwnerTrustAct",
                                "addUserIdAct", "revokeUserIdAct", "setPrimaryUserIdAct", "addSubkeyAct",
                                "changeSubkeyExpiryAct", "revokeSubkeyAct"};
        const auto enabled = [&] {
            QList<bool> list;
            for (const QString &name : names)
                list << action(km, name.toLatin1().constData())->isEnabled();
            return list;
        };
        const QList<bool> none(names.size(), false), all(names.size(), true);
        QCOMPARE(enabled(), none);
        selectOnly(km.keyList(), withSubkey);
        QCOMPARE(enabled(), all);
        selectOnly(km.keyList(), primaryOnly);
        QCOMPARE(enabled(), (QList<bool>{true, true, true, true, true, true, true, false, false}));
        selectOnly(km.keyList(), Fixtures::carolId);
        QCOMPARE(enabled(), (QList<bool>{false, false, true, false, false, false, false, false, false}));
        selectOnly(km.keyList(), revoked);
        QCOMPARE(enabled(), (QList<bool>{false, true, true, false, false, false, false, false, false}));
        KeyTableAccess::select(km.keyList(), {primaryOnly});
        QCOMPARE(enabled(), none);

        struct Refused {
            QString selected;  // empty: none
            const char *action;
            QString title;
            QString text;
        };
        const QList<Refused> refused{
            {QString(), "setOwnerTrustAct", "Set Owner Trust", "Select one key in the table first."},
            {Fixtures::carolId, "changeExpiryAct", "Change Expiration Date",
             "Select one of your own keys (a key whose secret part is in your keyring) first."},
            {revoked, "addUserIdAct", "Add User ID", "The selected key is revoked: it can no longer be changed."},
            {primaryOnly, "revokeSubkeyAct", "Revoke Subkey", "The selected key has no subkey."},
        };
        for (const Refused &r : refused) {
            KeyTableAccess::table(km.keyList())->clearSelection();
            if (!r.selected.isEmpty())
                KeyTableAccess::select(km.keyList(), {r.selected});
            DialogAnswerer answers;
            answers.press(QMessageBox::Ok);
            km.run(action(km, r.action));
            QCOMPARE(answers.titles(), QStringList{r.title});
            QCOMPARE(answers.seen().first().text, r.text);
            QCOMPARE(answers.unexpected(), 0);
        }
        QCOMPARE(dir.gpg({"--with-colons", "--list-keys"}), keyring);
    }

    // An expired own key is extended through the dialog: the tables (the key manager's and
    // another, such as the "Encrypt for:" dock) no longer strike it out, and its details show
    // the new date.
    void expiredKeyExtendedThroughTheDialog()
    {
        TestAppDir dir;
        dir.importFixture("expired.sec.asc");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyList dock(&ctx);
        QTableView *dockTable = KeyTableAccess::table(&dock);
        QVERIFY(KeyTableAccess::cell(dockTable, KeyTableAccess::rowOf(&dock, Fixtures::expiredId), 2).font().strikeOut());
        selectOnly(km.keyList(), Fixtures::expiredId);

        const QDate date = QDate::currentDate().addDays(200);
        DialogAnswerer answerer;
        answerer.fill({{"expiresOn", true}, {"expiryDate", date}, {"subkeysToo", true}});
        action(km, "changeExpiryAct")->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.seen().value(0).title, QString("Change Expiration Date"));

        const qint64 wanted = ExpiryDialog::noonUtc(date);
        QVERIFY(qAbs(primaryLine(dir, Fixtures::expiredId).value(6).toLongLong() - wanted)
                <= GpgContext::expiryTolerance);
        QVERIFY(primaryLine(dir, Fixtures::expiredId).value(1) != "e");
        QVERIFY(!KeyTableAccess::cell(dockTable, KeyTableAccess::rowOf(&dock, Fixtures::expiredId), 2).font().strikeOut());

        QStringList shown;
        DialogAnswerer details;
        details.then([&shown](QWidget *w) {
            shown = labelTexts(w);
            qobject_cast<QDialog *>(w)->reject();
        });
        KeyDetailsDialog dialog(&ctx, ctx.getKeyDetails(Fixtures::expiredId));
        dialog.exec();
        QVERIFY2(shown.join('|').contains(DisplayDate::detailDate(wanted)), qPrintable(shown.join('|')));
    }

    // "Never", with the subkeys left as they are; the passphrase question names the key.
    void neverThroughTheDialog()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        // Gives the key an expiry first, so that "never" is a real change and the empty field at
        // the end proves something.
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase,
                 "--quick-set-expire", Fixtures::aliceFpr, "20d"});
        GpgContext ctx;
        KeyMgmt km(&ctx);
        selectOnly(km.keyList(), Fixtures::aliceId);
        DialogAnswerer answerer;
        // Two answers in the order the dialogs come: the expiry dialog, then the passphrase
        // question, which is therefore seen() number 1 below.
        answerer.fill({{"neverExpires", true}, {"subkeysToo", false}}).enterText(Fixtures::alicePassphrase);
        action(km, "changeExpiryAct")->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(countPasswordDialogs(answerer), 1);
        QVERIFY(answerer.seen().value(1).text.contains("alice@example.org"));
        // gpg leaves the expiry field empty for a key that does not expire.
        QCOMPARE(primaryLine(dir, Fixtures::aliceId).value(6), QByteArray());
    }

    // The repeat must match before the dialog lets go; afterwards only the new passphrase
    // decrypts on gpg's command line.
    void passphraseThroughTheDialog()
    {
        Manager m({"alice.sec.asc"}, Fixtures::aliceId);
        const TestAppDir &dir = m.dir;
        KeyMgmt &km = m.km;
        // Encrypted before the change: the key stays the same and only its protection changes, so
        // this old message must open with the new passphrase.
        const QByteArray cipher = encryptedByGpg(dir, Fixtures::aliceId);
        QString firstError;
        DialogAnswerer answerer;
        // One answer covers both attempts, since the dialog stays open after the mismatch. The
        // first repeat differs only in "o" for "ö", and the umlaut also takes a passphrase outside
        // ASCII through to gpg.
        answerer.then([&firstError](QWidget *w) {
            DialogAnswerer::fillFields(w, {{"oldPassphrase", Fixtures::alicePassphrase},
                                           {"newPassphrase", "zwei Wörter"},
                                           {"repeatPassphrase", "zwei Worter"}});
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
            firstError = w->findChild<QLabel *>("passphraseError")->text();
            QVERIFY(w->isVisible());
            DialogAnswerer::fillFields(w, {{"repeatPassphrase", "zwei Wörter"}});
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        action(km, "changePassphraseAct")->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY(firstError.contains("don't match"));
        QCOMPARE(decryptsWith(dir, cipher, "zwei Wörter"), 0);
        QVERIFY(decryptsWith(dir, cipher, Fixtures::alicePassphrase) != 0);
    }

    void passphraseRefusedOrCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("wrong old passphrase") << false;
        QTest::newRow("cancelled") << true;
    }

    // A wrong old passphrase is told and changes nothing; a cancelled dialog asks nothing more.
    void passphraseRefusedOrCancelled()
    {
        QFETCH(bool, cancel);
        Manager m({"alice.sec.asc"}, Fixtures::aliceId);
        const TestAppDir &dir = m.dir;
        KeyMgmt &km = m.km;
        const QByteArray cipher = encryptedByGpg(dir, Fixtures::aliceId);
        DialogAnswerer answerer;
        // Cancelling needs one answer. The wrong passphrase needs two, one for the dialog and one
        // for the message that follows, which gives the 1 or 2 dialogs expected below.
        if (cancel)
            answerer.pressBox(QDialogButtonBox::Cancel);
        else
            answerer.fill({{"oldPassphrase", "not hers"}, {"newPassphrase", "n"}, {"repeatPassphrase", "n"}})
                .press(QMessageBox::Ok);
        action(km, "changePassphraseAct")->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.seen().size(), cancel ? 1 : 2);
        if (!cancel)
            QVERIFY(answerer.seen().at(1).text.contains("was not changed"));
        // Holds for both rows: the passphrase from before still opens the message.
        QCOMPARE(decryptsWith(dir, cipher, Fixtures::alicePassphrase), 0);
    }

    // Another person's key cannot be trusted ultimately; the level chosen is in gpg's listing
    // and in the table's column.
    void ownerTrustThroughTheDialog()
    {
        TestAppDir dir;
        dir.importFixture("carol.pub.asc");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        selectOnly(km.keyList(), Fixtures::carolId);
        int levels = 0;
        DialogAnswerer answerer;
        answerer.then([&levels](QWidget *w) {
            levels = w->findChild<QComboBox *>("ownerTrustLevel")->count();
            DialogAnswerer::fillFields(w, {{"ownerTrustLevel", int(GpgContext::TrustFull)}});
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        action(km, "setOwnerTrustAct")->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(levels, 4);
        QCOMPARE(primaryLine(dir, Fixtures::carolId).value(8), QByteArray("f"));
        QTableView *table = KeyTableAccess::table(km.keyList());
        QCOMPARE(KeyTableAccess::cell(table, KeyTableAccess::rowOf(km.keyList(), Fixtures::carolId), KeyList::OwnerTrustColumn).text(),
                 QString("Full"));
    }

    // The column is hidden through the header's menu, and the key manager's table made later
    // keeps it so.
    void ownerTrustColumnHiddenAndRemembered()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        km.show();
        QTableView *table = KeyTableAccess::table(km.keyList());
        QVERIFY(!table->isColumnHidden(KeyList::OwnerTrustColumn));
        // The header's menu is picked from as a person does, with the keyboard.
        QTimer picker;
        connect(&picker, &QTimer::timeout, this, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (a->text() == "Owner Trust")
                    menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        picker.start(20);
        emit table->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
        picker.stop();
        QVERIFY(table->isColumnHidden(KeyList::OwnerTrustColumn));
        KeyMgmt later(&ctx);
        QVERIFY(KeyTableAccess::table(later.keyList())->isColumnHidden(KeyList::OwnerTrustColumn));
    }

    void importedSecretKeyAsksOwnKey_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    // Importing a secret key asks once whether it is the user's own; Yes trusts it ultimately.
    // A key already trusted so is not asked about again, a public key never.
    void importedSecretKeyAsksOwnKey()
    {
        QFETCH(bool, own);
        TestAppDir dir;
        GpgContext ctx;
        KeyMgmt km(&ctx);
        {
            DialogAnswerer answerer;
            // The first answer closes the import report, the second goes to the question about the
            // own key.
            answerer.accept().press(own ? QMessageBox::Yes : QMessageBox::No);
            km.importKeys(TestAppDir::fixture("alice.sec.asc"));
            QCOMPARE(answerer.unexpected(), 0);
            QCOMPARE(answerer.seen().size(), 2);
            QCOMPARE(answerer.seen().at(1).title, QString("Is this your own key?"));
            QVERIFY(answerer.seen().at(1).text.contains(Fixtures::aliceUid));
        }
        // "u" is ultimate trust: present after Yes, absent after No.
        QCOMPARE(primaryLine(dir, Fixtures::aliceId).value(8) == "u", own);
        {
            // A new answerer starts its counts at zero. After Yes, only the two import reports
            // appear. After No, Alice's key is asked about again between them, which makes three
            // dialogs.
            DialogAnswerer answerer;
            answerer.accept();
            if (!own)
                answerer.press(QMessageBox::No);
            answerer.accept();
            km.importKeys(TestAppDir::fixture("alice.sec.asc"));
            // The public key is imported through the list itself instead of the key manager; it
            // brings a report but no question.
            km.keyList()->importKeys(TestAppDir::fixture("bob.pub.asc"));
            QCOMPARE(answerer.unexpected(), 0);
            QCOMPARE(answerer.pending(), 0);
            QCOMPARE(answerer.seen().size(), own ? 2 : 3);
            QCOMPARE(answerer.titles().count("Is this your own key?"), own ? 0 : 1);
        }
    }

    void hintIsDue_data()
    {
        QTest::addColumn<qint64>("offset");  // expiry minus now, seconds
        QTest::addColumn<bool>("due");
        QTest::newRow("in a day") << qint64(86400) << true;
        QTest::newRow("in exactly 30 days") << qint64(30) * 86400 << true;
        QTest::newRow("a second later") << qint64(30) * 86400 + 1 << false;
        QTest::newRow("expired") << qint64(-10) << false;
    }

    void hintIsDue()
    {
        QFETCH(qint64, offset);
        QFETCH(bool, due);
        // A fixed time keeps the limits exact: 30 days are 2592000 seconds, so an offset of
        // 2592000 is still due and 2592001 is not.
        const qint64 now = 2000000000;
        QCOMPARE(KeyExpiryHint::due(now + offset, now), due);
        // An expiry of 0 stands for a key without one, which never brings a hint.
        QVERIFY(!KeyExpiryHint::due(0, now));
    }

    // At start the status bar tells the own key that expires soon, with the date as the
    // details show it; another person's key that expires soon is not told.
    void hintAtStartAndInTheDetails()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        dir.importFixture("carol.pub.asc");
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase,
                 "--quick-set-expire", Fixtures::aliceFpr, "10d"});
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        const qint64 expires = primaryLine(dir, Fixtures::aliceId).value(6).toLongLong();
        QVERIFY(expires > 0);
        const QString expected = "Your key Alice Example <alice@example.org> expires on "
                                 + DisplayDate::detailDate(expires) + ".";
        {
            MainWindow w;
            QCOMPARE(w.statusBar()->currentMessage(), expected);
            w.close();
        }
        QStringList shown;
        DialogAnswerer details;
        details.then([&shown](QWidget *w) {
            if (auto *hint = w->findChild<QLabel *>("expiryHint"))
                shown << hint->text();
            qobject_cast<QDialog *>(w)->reject();
        });
        GpgContext ctx;
        KeyDetailsDialog dialog(&ctx, ctx.getKeyDetails(Fixtures::aliceId));
        dialog.exec();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().startsWith(expected));
    }

    void noHintForOthersOrLaterKeys()
    {
        TestAppDir dir;
        dir.importFixture("alice.sec.asc");
        // The secret key is needed for gpg to set Carol's expiry; it is deleted below, leaving a
        // public key with 5 days left, well within the 30 that would count for an own key.
        dir.importFixture("carol.sec.asc");
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::alicePassphrase,
                 "--quick-set-expire", Fixtures::aliceFpr, "60d"});
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", Fixtures::carolPassphrase,
                 "--quick-set-expire", Fixtures::carolFpr, "5d"});
        // In batch mode gpg deletes a secret key only when it is named by its fingerprint.
        dir.gpg({"--batch", "--yes", "--delete-secret-keys", Fixtures::carolFpr});
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        MainWindow w;
        // Other start messages are allowed; only the hint begins with these words.
        QVERIFY(!w.statusBar()->currentMessage().startsWith("Your key"));
        w.close();
    }
};

// Makes the application object that widgets need and runs the slots. The moc output is included
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestKeyCareDialogs)
#include "tst_keycaredialogs.moc"
