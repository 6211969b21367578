// The key manager's user id and subkey actions, used as a person does: the first selected key,
// the action's dialog filled in, the passphrase question answered; each result read from
// outside with gpg's colon listing.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "KeyTableAccess.h"
#include "Latin1UserId.h"
#include "PasswordDialogs.h"
#include "StatusWindow.h"
#include "TestAppDir.h"
#include "TrickyUserId.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "keys/care/SubkeyChoices.h"
#include "WindowAccess.h"

using Crypto::GpgContext;

namespace {

// Each user id as "validity user id", and each subkey as "algorithm:usage", gpg's listing.
QStringList listedUids(const TestAppDir &dir, const QString &fpr)
{
    // Fields are numbered from zero: 1 is the validity and 9 the user id, whose escapes are undone
    // before it is read as UTF-8. A user id of unknown validity reads "- Name <mail>", a revoked
    // one "r Name <mail>". value() gives an empty field for a short record instead of failing an
    // assertion.
    QStringList uids;
    for (const QList<QByteArray> &fields : ColonListing::records(dir, fpr, "uid"))
        uids << QString::fromLatin1(fields.value(1)) + " " + QString::fromUtf8(ColonListing::unescaped(fields.value(9)));
    return uids;
}

// Joins field 3, the algorithm number, and field 11, the usage letters, so an Ed25519 signing
// subkey reads "22:s" and an RSA one for authentication "1:a". The order is gpg's, which lets
// addSubkey() expect the new subkey at the end.
QStringList listedSubkeys(const TestAppDir &dir, const QString &fpr)
{
    QStringList subs;
    for (const QList<QByteArray> &fields : ColonListing::records(dir, fpr, "sub"))
        subs << QString::fromLatin1(fields.value(3) + ":" + fields.value(11));
    return subs;
}

// Fills the "Add User ID" dialog: name, e-mail, comment in that order, the primary box, OK.
void fillUserId(QWidget *w, const QStringList &fields, bool makePrimary)
{
    // The edits are matched by their order in the dialog's object tree, not by name, so reordering
    // them there would put the texts into the wrong fields. A list shorter than the edits clears
    // the rest: {"  ", ""} leaves the comment empty.
    const QList<QLineEdit *> edits = w->findChildren<QLineEdit *>();
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(fields.value(i));
    w->findChild<QCheckBox *>()->setChecked(makePrimary);
    w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// The red message of a dialog that stays open, as the generation dialog shows it.
QString errorShown(QWidget *w)
{
    // The message is recognised by its background colour, so changing that colour in the dialog
    // makes this return an empty string although a message is shown. The first match is taken.
    for (QLabel *label : w->findChildren<QLabel *>())
        if (label->autoFillBackground() && label->palette().color(QPalette::Window) == QColor("#ff8080"))
            return label->text();
    return QString();
}

// Chooses the entry with this text in the dialog's first combo box, then OK.
DialogAnswerer::Answer choose(const QString &text, QStringList *offered = nullptr)
{
    // The text is captured by value, but offered is a plain pointer written to when the dialog is
    // answered, so the caller's list must live until the action has run.
    return [text, offered](QWidget *w) {
        auto *box = w->findChild<QComboBox *>();
        // Without a combo box the dialog is rejected so that it closes and the test goes on to its
        // comparisons. The cast relies on the widget being a QDialog.
        if (!box) {
            static_cast<QDialog *>(w)->reject();
            return;
        }
        // Entries are appended, not replaced; a caller using the same list for a second dialog has
        // to clear it first, as latin1UserId() does.
        if (offered)
            for (int i = 0; i < box->count(); ++i)
                *offered << box->itemText(i);
        // findText() gives -1 for a text that is not offered, which leaves the box with no current
        // entry when OK is clicked.
        box->setCurrentIndex(box->findText(text));
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
}

// Chooses usage and algorithm in the "Add Subkey" dialog, then OK.
DialogAnswerer::Answer chooseSubkey(int usage, const QString &algorithm, QStringList *offered = nullptr)
{
    // The first combo box is the usage and the second the algorithm. The usage is set first
    // because the list of algorithms depends on it. It is used as an index, so the SubkeyChoices
    // values must match the order of the entries.
    return [usage, algorithm, offered](QWidget *w) {
        const QList<QComboBox *> boxes = w->findChildren<QComboBox *>();
        boxes.at(0)->setCurrentIndex(usage);
        // Read after the usage is set and before an algorithm is chosen, so the "default: " entry
        // put at the end is the dialog's own preselection and not the test's choice.
        if (offered) {
            for (int i = 0; i < boxes.at(1)->count(); ++i)
                *offered << boxes.at(1)->itemText(i);
            *offered << "default: " + boxes.at(1)->currentText();
        }
        boxes.at(1)->setCurrentIndex(boxes.at(1)->findText(algorithm));
        w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
}

}  // namespace

// Each action is run through the key manager with its dialogs' answers queued beforehand, then
// judged by three things: the dialogs seen, gpg's own listing of the key, and the texts that
// reached the status window. Tests work in their own TestAppDir, so the changes one makes to a key
// do not reach the next.
class TestKeyUserIds : public QObject
{
    Q_OBJECT

    // The key manager of a fresh folder holding FIXTURE, with the key ID selected.
    struct Manager {
        // Members are destroyed in reverse order after the destructor's body has run, so the
        // folder outlives the window, and both outlive the context and the key manager deleted
        // there.
        TestAppDir dir;
        GpgContext *ctx = nullptr;
        StatusWindow window;
        KeyMgmt *km = nullptr;
        Manager(const QString &fixture, const QString &id)
        {
            // The import comes before the context and the key manager are made, so that the key is
            // in the table when it is selected.
            dir.importFixture(fixture);
            ctx = new GpgContext;
            km = window.keyManager(ctx);
            KeyTableAccess::select(km->keyList(), {id});
        }
        // The key manager goes first because it was opened on this context.
        ~Manager()
        {
            delete km;
            delete ctx;
        }
        // Gives the key a second subkey, for signing, with gpg, and opens the key manager anew
        // on it, the key selected; the subkeys as gpg lists them.
        QList<QList<QByteArray>> withSigningSubkey(const QString &fpr, const QString &id)
        {
            // The empty passphrase in loopback mode lets gpg work without asking, so this suits a
            // key without a passphrase, such as the one in "three.sec.asc". With "never" the new
            // subkey has no expiration date to begin with.
            dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-add-key", fpr, "ed25519", "sign",
                     "never"});
            // The subkey was added behind the key manager's back, so a new one is opened to read
            // the key again. A pointer taken from the old km, such as its key list or an action,
            // is dangling after this.
            delete km;
            km = window.keyManager(ctx);
            KeyTableAccess::select(km->keyList(), {id});
            return ColonListing::records(dir, fpr, "sub");
        }
    };

private slots:
    // The tests compare the titles of the dialogs seen, "Enter Password" among them, so a
    // passphrase remembered from one data row must not answer the question in the next.
    void initTestCase() { setRememberPassword(false); }

    void actionsInTheKeyMenuAndTheTable()
    {
        Manager m("bob.sec.asc", Fixtures::bobId);
        QStringList texts;
        // Separators are written as "--" so that the start of the group can be checked together
        // with the names and their order.
        for (QAction *action : m.km->menuBar()->actions())
            if (action->menu() && action->text() == "&Key")
                for (QAction *entry : action->menu()->actions())
                    texts << (entry->isSeparator() ? QString("--") : entry->text());
        const QStringList ours{"Add User ID...", "Revoke User ID...", "Set as Primary User ID", "Add Subkey..."};
        // Asking for more than 0 rejects both -1, when the entry is missing, and 0, when nothing
        // could stand before it to separate it.
        const int at = texts.indexOf(ours.first());
        QVERIFY2(at > 0 && texts.value(at - 1) == "--", qPrintable(texts.join('|')));
        QCOMPARE(texts.mid(at, 4), ours);
        QStringList popup;
        for (QAction *entry : m.km->keyList()->findChild<QMenu *>()->actions())
            popup << entry->text();
        // If the first entry were missing, indexOf() would give -1, and mid(-1, 4) yields at most
        // three entries, so the comparison with four still fails.
        QCOMPARE(popup.mid(popup.indexOf(ours.first()), 4), ours);
    }

    void addUserId_data()
    {
        QTest::addColumn<bool>("makePrimary");
        QTest::newRow("previous primary kept") << false;
        QTest::newRow("new one made primary") << true;
    }

    void addUserId()
    {
        QFETCH(bool, makePrimary);
        Manager m("alice.sec.asc", Fixtures::aliceId);
        QString error;
        DialogAnswerer answers;
        bool stayedOpen = false;
        // One answer serves both attempts, because the refused input leaves the same dialog open:
        // the first OK must not close it, the second one does. The passphrase is asked for after
        // that.
        answers
            .then([&](QWidget *w) {
                // The name is two spaces and not empty, so the dialog has to look past blanks to
                // refuse it.
                fillUserId(w, {"  ", ""}, false);
                stayedOpen = w->isVisible();
                // The message is read before the second attempt, whose OK closes the dialog.
                error = errorShown(w);
                fillUserId(w, {"Alice Work", "alice@work.example", "office"}, makePrimary);
            })
            .enterText(Fixtures::alicePassphrase);
        m.km->run(action(*m.km, "addUserIdAct"));
        QCOMPARE(answers.unexpected(), 0);
        // Two titles in all: the refused attempt led to no passphrase question and to no second
        // dialog.
        QCOMPARE(answers.titles(), (QStringList{"Add User ID", "Enter Password"}));
        QVERIFY(stayedOpen);
        // The blanks and the line break around the sentence are part of the label's text and are
        // compared too.
        QCOMPARE(error, QString("  Enter a name or an email address.  \n"));
        const QString added = "- Alice Work (office) <alice@work.example>";
        const QString alice = "- " + QString(Fixtures::aliceUid);
        // gpg lists the primary user id first, so the position shows which one is primary: the
        // added one leads when the box was ticked and follows Alice's own when it was not.
        QCOMPARE(listedUids(m.dir, Fixtures::aliceFpr),
                 makePrimary ? (QStringList{added, alice}) : (QStringList{alice, added}));
        QCOMPARE(m.window.texts, QStringList{"User ID added"});
    }

    // The question offers the user ids and OpenPGP's reasons for a user id ("no longer used"
    // first); the revocation carries the reason and the comment, as gpg lists them.
    void revokeUserId_data()
    {
        // The expected value is the signature class, with gpg's "x" for exportable, then the
        // reason code in hexadecimal. Class 30 revokes a certification; reason 20 is OpenPGP's
        // code for a user id no longer valid, and 00 gives no reason.
        QTest::addColumn<QString>("reasonChosen");
        QTest::addColumn<QByteArray>("classAndReason");
        QTest::newRow("no longer used") << "The user ID is no longer used" << QByteArray("30x,20");
        QTest::newRow("no reason") << "No reason given" << QByteArray("30x,00");
    }
    void revokeUserId()
    {
        QFETCH(QString, reasonChosen);
        QFETCH(QByteArray, classAndReason);
        Manager m("three.sec.asc", Fixtures::threeId);
        QStringList offered, reasons;
        bool cancelIsDefault = false;
        DialogAnswerer answers;
        answers.then([&](QWidget *w) {
            // The box is found by object name and each use is guarded. If it is missing, reasons
            // stays empty and the comparison below fails, where a null pointer would have ended
            // the whole program.
            auto *reason = w->findChild<QComboBox *>("revocationReason");
            for (int i = 0; reason && i < reason->count(); ++i)
                reasons << reason->itemText(i);
            // This and the fields below have to be dealt with before choose(), which clicks OK and
            // closes the dialog.
            cancelIsDefault = w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->isDefault();
            DialogAnswerer::fillFields(w, {{"revocationComment", "Moved to two@example.net"}});
            if (reason)
                reason->setCurrentIndex(reason->findText(reasonChosen));
            // choose() takes the first combo box of the dialog, so the box with the user ids must
            // come before the one with the reasons in the object tree.
            choose(Fixtures::threeUid2, &offered)(w);
        });
        m.km->run(action(*m.km, "revokeUserIdAct"));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.titles(), QStringList{"Revoke User ID"});
        QCOMPARE(offered, (QStringList{Fixtures::threeUid1, Fixtures::threeUid2, Fixtures::threeUid3}));
        QCOMPARE(reasons, (QStringList{"The user ID is no longer used", "No reason given"}));
        QVERIFY(cancelIsDefault);
        // The revoked user id keeps its place and changes only its validity to "r"; its neighbours
        // stay as they were, so the right one of the three was hit.
        QCOMPARE(listedUids(m.dir, Fixtures::threeFpr),
                 (QStringList{"- " + QString(Fixtures::threeUid1), "r " + QString(Fixtures::threeUid2),
                              "- " + QString(Fixtures::threeUid3)}));
        const QList<ColonListing::Revocation> revocations = ColonListing::revocations(m.dir, Fixtures::threeFpr);
        // QCOMPARE leaves the test function when it fails, so first() below is reached only with
        // one revocation in the list.
        QCOMPARE(revocations.size(), 1);
        QCOMPARE(revocations.first().of, QByteArray(Fixtures::threeUid2));
        QCOMPARE(revocations.first().classAndReason, classAndReason);
        QCOMPARE(revocations.first().comment, QByteArray("Moved to two@example.net"));
        QCOMPARE(m.window.texts, QStringList{"User ID revoked"});
    }

    void revokeTheOnlyUserIdRefused()
    {
        Manager m("bob.sec.asc", Fixtures::bobId);
        DialogAnswerer answers;
        // One message box is expected in place of the dialog with the choices; it has the same
        // title, so its text is what tells the two apart.
        answers.press(QMessageBox::Ok);
        m.km->run(action(*m.km, "revokeUserIdAct"));
        QCOMPARE(answers.titles(), QStringList{"Revoke User ID"});
        QVERIFY2(answers.seen().first().text.contains("only one valid user ID"), qPrintable(answers.seen().first().text));
        QCOMPARE(listedUids(m.dir, Fixtures::bobFpr), QStringList{"- " + QString(Fixtures::bobUid)});
        QVERIFY(m.window.texts.isEmpty());
    }

    void setPrimaryUserId()
    {
        Manager m("three.sec.asc", Fixtures::threeId);
        QStringList offered;
        DialogAnswerer answers;
        answers.then(choose(Fixtures::threeUid3, &offered));
        m.km->run(action(*m.km, "setPrimaryUserIdAct"));
        QCOMPARE(answers.unexpected(), 0);
        // The first user id is missing from the offer because it is primary already, while
        // revoking offers all three.
        QCOMPARE(offered, (QStringList{Fixtures::threeUid2, Fixtures::threeUid3}));
        QCOMPARE(listedUids(m.dir, Fixtures::threeFpr).value(0), "- " + QString(Fixtures::threeUid3));
        QCOMPARE(m.window.texts, QStringList{"Primary user ID changed"});
    }

    // The dialog shows user ids cleaned for display, and gpg gets them exactly as listed: a user
    // id with controls and bidirectional marks is set primary, then revoked.
    void userIdsHandedToGpgAsListed()
    {
        // The key is generated here and not imported from a fixture, so Manager does not fit and
        // its steps are repeated: folder, key, context, window, selection.
        TestAppDir dir;
        const QString id = TrickyUserId::generate(dir, true);
        QVERIFY(!id.isEmpty());
        GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        KeyTableAccess::select(km->keyList(), {id});
        const QString fpr = ctx.getKeyById(id).fpr;
        const QStringList before = listedUids(dir, fpr);
        QCOMPARE(before.size(), 2);
        // The one that is not primary now.
        const bool firstIsPrimary = before.first().endsWith(TrickyUserId::userId());
        const QString other = firstIsPrimary ? TrickyUserId::secondUserId() : TrickyUserId::userId();
        const QString otherShown = firstIsPrimary ? TrickyUserId::shownSecondUserId() : TrickyUserId::shownUserId();

        QStringList offered;
        DialogAnswerer answers;
        answers.then(choose(otherShown, &offered));
        km->run(action(*km, "setPrimaryUserIdAct"));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(offered, QStringList{otherShown});
        QCOMPARE(listedUids(dir, fpr).value(0).mid(2), other);  // after the validity

        // The table was filled again after the change.
        KeyTableAccess::select(km->keyList(), {id});
        // The user id made primary above is now the one to revoke; revoking, unlike setting
        // primary, also offers the primary one.
        DialogAnswerer revoke;
        revoke.then(choose(otherShown));
        km->run(action(*km, "revokeUserIdAct"));
        QCOMPARE(revoke.unexpected(), 0);
        // Looked for anywhere in the list, since the place of the user id after its revocation is
        // not what is tested.
        QVERIFY(listedUids(dir, fpr).contains("r " + other));
        QCOMPARE(window.texts, (QStringList{"Primary user ID changed", "User ID revoked"}));
    }

    // A user id in Latin-1 is offered as its owner wrote it ("René", not a replacement
    // character) and named to gpg by its bytes: set primary, then revoked, as gpg's key editor
    // lists it.
    void latin1UserId()
    {
        TestAppDir dir;
        const QString fpr = Latin1UserId::generate(dir, Latin1UserId::plainUserId(), Latin1UserId::userId());
        QVERIFY(!fpr.isEmpty());
        // The plain user id has to be the primary one at the start, or setting the other one
        // primary would prove nothing.
        QCOMPARE(Latin1UserId::flaggedPrimary(dir, fpr), Latin1UserId::plainUserId());
        GpgContext ctx;
        StatusWindow window;
        KeyMgmt *km = window.keyManager(&ctx);
        // The last 16 hexadecimal digits of a version 4 fingerprint are the long key ID, by which
        // the table selects.
        KeyTableAccess::select(km->keyList(), {fpr.right(16)});

        QStringList offered;
        DialogAnswerer answers;
        answers.then(choose(Latin1UserId::shownUserId(), &offered));
        km->run(action(*km, "setPrimaryUserIdAct"));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(offered, QStringList{Latin1UserId::shownUserId()});
        QCOMPARE(Latin1UserId::flaggedPrimary(dir, fpr), Latin1UserId::userId());
        // The context must have read the key again after the change: the name now comes from the
        // new primary user id, decoded from Latin-1.
        QCOMPARE(ctx.getKeyById(fpr.right(16)).name, Latin1UserId::shownName());

        KeyTableAccess::select(km->keyList(), {fpr.right(16)});
        // choose() appends to the list, so without this it would hold three entries, the one from
        // the first dialog and the two from this one.
        offered.clear();
        DialogAnswerer revoke;
        revoke.then(choose(Latin1UserId::shownUserId(), &offered));
        km->run(action(*km, "revokeUserIdAct"));
        QCOMPARE(revoke.unexpected(), 0);
        QCOMPARE(offered, (QStringList{Latin1UserId::shownUserId(), QString::fromLatin1(Latin1UserId::plainUserId())}));
        // Comparing the two conditions tests both directions at once: the Latin-1 user id must be
        // "r" (true and true), and the plain one must not be (false and false).
        for (const Latin1UserId::EditorUid &uid : Latin1UserId::editorUids(dir, fpr))
            QCOMPARE(uid.validity == "r", uid.userId == Latin1UserId::userId());
        QCOMPARE(window.texts, (QStringList{"Primary user ID changed", "User ID revoked"}));
    }

    void publicKeyRefused()
    {
        Manager m("alice.pub.asc", Fixtures::aliceId);
        DialogAnswerer answers;
        // Both actions are refused with a message box of their own, so two presses are queued,
        // used up in the order in which the actions run.
        answers.press(QMessageBox::Ok).press(QMessageBox::Ok);
        m.km->run(action(*m.km, "addUserIdAct"));
        m.km->run(action(*m.km, "addSubkeyAct"));
        QCOMPARE(answers.titles(), (QStringList{"Add User ID", "Add Subkey"}));
        QVERIFY(answers.seen().first().text.contains("your own keys"));
        QCOMPARE(listedUids(m.dir, Fixtures::aliceFpr).size(), 1);
    }

    // The algorithms follow the usage; RSA 3072 comes first. A wrong passphrase, three times,
    // ends in gpg's words and no subkey; the right one adds it.
    void addSubkey_data()
    {
        // The column "offered" ends with the "default: " entry that chooseSubkey() adds. "listed"
        // is the new subkey as listedSubkeys() writes it, and stays empty in the row where none is
        // added.
        QTest::addColumn<int>("usage");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("rightPassphrase");
        QTest::addColumn<QString>("listed");
        const QStringList rsa{"RSA 2048 bits", "RSA 3072 bits", "RSA 4096 bits"};
        QTest::newRow("cv25519 encryption, wrong passphrase")
            << int(SubkeyChoices::Encrypt) << "Curve25519 (cv25519)"
            << rsa + QStringList{"Curve25519 (cv25519)", "default: RSA 3072 bits"} << false << "";
        QTest::newRow("ed25519 signing") << int(SubkeyChoices::Sign) << "Curve25519 (ed25519)"
                                         << rsa + QStringList{"Curve25519 (ed25519)", "default: RSA 3072 bits"}
                                         << true << "22:s";
        QTest::newRow("RSA authentication")
            << int(SubkeyChoices::Authenticate) << "RSA 2048 bits"
            << rsa + QStringList{"Curve25519 (ed25519)", "default: RSA 3072 bits"} << true << "1:a";
    }

    void addSubkey()
    {
        QFETCH(int, usage);
        QFETCH(QString, algorithm);
        QFETCH(QStringList, offered);
        QFETCH(bool, rightPassphrase);
        QFETCH(QString, listed);
        Manager m("alice.sec.asc", Fixtures::aliceId);
        const QStringList before = listedSubkeys(m.dir, Fixtures::aliceFpr);
        QStringList shown;
        DialogAnswerer answers;
        answers.then(chooseSubkey(usage, algorithm, &shown));
        // The three wrong entries are followed by a message box with the error, which needs its
        // own OK.
        if (rightPassphrase)
            answers.enterText(Fixtures::alicePassphrase);
        else
            answers.enterText("wrong").enterText("wrong").enterText("wrong").press(QMessageBox::Ok);
        m.km->run(action(*m.km, "addSubkeyAct"));
        QCOMPARE(answers.unexpected(), 0);
        // With nothing unexpected and nothing pending, the dialogs were exactly those queued. A
        // run giving up after the first wrong passphrase would leave answers over and fail here.
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(shown, offered);
        const QStringList after = listedSubkeys(m.dir, Fixtures::aliceFpr);
        if (!rightPassphrase) {
            QCOMPARE(answers.seen().last().title, QString("Add Subkey"));
            QVERIFY2(answers.seen().last().text.contains("Bad passphrase"), qPrintable(answers.seen().last().text));
            QCOMPARE(after, before);
            QVERIFY(m.window.texts.isEmpty());
            // The checks below are for a subkey that was added and would fail in this row.
            return;
        }
        QCOMPARE(after, before + QStringList{listed});
        QCOMPARE(m.window.texts, QStringList{"Subkey added"});
    }

    // From the Key menu, a subkey of the selected own key, chosen among its subkeys, gets its
    // own expiration date; the other subkey and the primary key keep theirs.
    void changeSubkeyExpiry()
    {
        Manager m("three.sec.asc", Fixtures::threeId);
        const QList<QList<QByteArray>> before = m.withSigningSubkey(Fixtures::threeFpr, Fixtures::threeId);
        QCOMPARE(before.size(), 2);
        // Field 4 is the key ID. The second record is taken as the subkey that withSigningSubkey()
        // has just added.
        const QString second = QString::fromLatin1(before.at(1).value(4));
        const QDate date = QDate::currentDate().addYears(3);
        QStringList offered;
        DialogAnswerer answers;
        answers.then([&](QWidget *w) {
            // The text before the first colon of an entry is its key ID, which can be compared
            // with gpg's listing while the rest of the entry may change.
            auto *box = w->findChild<QComboBox *>();
            for (int i = 0; box && i < box->count(); ++i)
                offered << box->itemText(i).section(':', 0, 0);
            if (box)
                box->setCurrentIndex(1);
            // Clicked even if there is no combo box, so that the dialog closes and the comparisons
            // can report it.
            DialogAnswerer::clickBox(w, QDialogButtonBox::Ok);
        });
        // The second dialog has the same title as the first, and its two fields are found by
        // object name.
        answers.fill({{"expiresOn", true}, {"expiryDate", date}});
        m.km->run(action(*m.km, "changeSubkeyExpiryAct"));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.titles(), (QStringList{"Change Subkey Expiration Date", "Change Subkey Expiration Date"}));
        QCOMPARE(offered, (QStringList{QString::fromLatin1(before.at(0).value(4)), second}));
        const QList<QList<QByteArray>> after = ColonListing::records(m.dir, Fixtures::threeFpr, "sub");
        QCOMPARE(after.at(0).value(6), before.at(0).value(6));
        // gpg lists the expiration in seconds since 1970, while the dialog takes a day, so the
        // listed time may differ from noon UTC of that day by up to expiryTolerance. An empty
        // field would read as 0, decades away, and fail.
        QVERIFY(qAbs(after.at(1).value(6).toLongLong() - QDateTime(date, QTime(12, 0), Qt::UTC).toSecsSinceEpoch())
                <= GpgContext::expiryTolerance);
        QCOMPARE(ColonListing::records(m.dir, Fixtures::threeFpr, "pub").value(0).value(6), QByteArray());
        QCOMPARE(m.window.texts.size(), 1);
        QVERIFY2(m.window.texts.first().contains(second), qPrintable(m.window.texts.first()));
    }

    // From the Key menu, the subkey chosen is revoked for the reason chosen; the subkeys of
    // the key are offered with OpenPGP's reasons for a key, and Return cancels.
    void revokeSubkey()
    {
        Manager m("three.sec.asc", Fixtures::threeId);
        const QList<QList<QByteArray>> before = m.withSigningSubkey(Fixtures::threeFpr, Fixtures::threeId);
        QCOMPARE(before.size(), 2);

        DialogAnswerer cancelled;
        // The key goes to the dialog itself and not to a field, so it presses the default button.
        // The lack of a revocation below shows that this button was not the one that revokes.
        cancelled.then([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
        m.km->run(action(*m.km, "revokeSubkeyAct"));
        QCOMPARE(cancelled.unexpected(), 0);
        QCOMPARE(ColonListing::revocations(m.dir, Fixtures::threeFpr).size(), 0);

        QStringList offered, reasons;
        DialogAnswerer answers;
        answers.then([&](QWidget *w) {
            auto *part = w->findChild<QComboBox *>("revokedPart");
            auto *reason = w->findChild<QComboBox *>("revocationReason");
            for (int i = 0; part && i < part->count(); ++i)
                offered << part->itemText(i).section(':', 0, 0);
            for (int i = 0; reason && i < reason->count(); ++i)
                reasons << reason->itemText(i);
            // If either box is missing nothing is chosen, and the empty list fails its comparison
            // below.
            if (part && reason) {
                part->setCurrentIndex(1);
                reason->setCurrentIndex(reason->findText("The subkey is superseded by a new one"));
            }
            DialogAnswerer::fillFields(w, {{"revocationComment", "A new signing subkey."}});
            // Clicked by its label, since the button that confirms is not a plain OK here.
            DialogAnswerer::clickButton(w, "Revoke Subkey");
        });
        m.km->run(action(*m.km, "revokeSubkeyAct"));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.titles(), QStringList{"Revoke Subkey"});
        QCOMPARE(offered, (QStringList{QString::fromLatin1(before.at(0).value(4)),
                                       QString::fromLatin1(before.at(1).value(4))}));
        QCOMPARE(reasons, (QStringList{"The subkey has been compromised", "The subkey is superseded by a new one",
                                       "The subkey is no longer used", "No reason given"}));
        const QList<QList<QByteArray>> after = ColonListing::records(m.dir, Fixtures::threeFpr, "sub");
        QVERIFY(after.at(0).value(1) != "r");
        QCOMPARE(after.at(1).value(1), QByteArray("r"));
        const QList<ColonListing::Revocation> revocations = ColonListing::revocations(m.dir, Fixtures::threeFpr);
        QCOMPARE(revocations.size(), 1);
        // For a subkey the revocation is tied to its key ID, where revokeUserId() finds the text
        // of the user id.
        QCOMPARE(revocations.first().of, before.at(1).value(4));
        // Class 28 is OpenPGP's subkey revocation, and reason 01 stands for a key that is
        // superseded, the entry chosen above.
        QCOMPARE(revocations.first().classAndReason, QByteArray("28x,01"));
        QCOMPARE(revocations.first().comment, QByteArray("A new signing subkey."));
        // One text for two runs of the action: the cancelled one reported nothing.
        QCOMPARE(m.window.texts.size(), 1);
        QVERIFY(m.window.texts.first().contains("revoked"));
    }
};

// The tests open real widgets, so the main function made here has to create a QApplication.
QTEST_MAIN(TestKeyUserIds)
#include "tst_keyuserids.moc"
