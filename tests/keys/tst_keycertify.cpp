// The key manager's certification, revocation, publishing and refreshing, through its actions
// and dialogs on the real engine and the tests' HKP server; results checked with gpg's own
// listings.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

#include "CertifyHelpers.h"
#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "HkpTestServer.h"
#include "KeyTableAccess.h"
#include "Latin1UserId.h"
#include "ShownFailure.h"
#include "TestAppDir.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/care/CertificationDialog.h"
#include "keys/care/KeyCertifyActions.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "keys/server/KeyServerUpload.h"
#include "keys/care/RevokeKeyDialog.h"
#include "verify/VerifyNotification.h"

using Crypto::GpgContext;

namespace {

// Answers a CertificationDialog: checks the user ids (all others unchecked), chooses the scope
// and presses its OK button; FINGERPRINT receives the fingerprint it showed.
DialogAnswerer::Answer answerCertification(const QStringList &userIds, bool exportable, QString *fingerprint)
{
    // The returned function captures by value, so it works after this call has returned. The
    // string behind FINGERPRINT is not copied, though: it must live until the dialog has been
    // answered. Each caller keeps it as a local of the test function that triggers the action.
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<CertificationDialog *>(w);
        // A dialog of another kind is rejected, not left open, so that the modal loop ends and the
        // test goes on to fail at its checks instead of hanging.
        if (!dialog) {
            qobject_cast<QDialog *>(w)->reject();
            return;
        }
        // Callers that have no use for the fingerprint pass nullptr.
        if (fingerprint)
            *fingerprint = dialog->findChild<QLabel *>("fingerprint")->text();
        // The scope first: choosing it fills the user ids anew.
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            if (radio->text().startsWith(exportable ? "Exportable" : "Local"))
                radio->setChecked(true);
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
            bool wanted = false;
            for (const QString &uid : userIds)
                wanted = wanted || box->text().startsWith(uid);
            box->setChecked(wanted);
        }
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // No user id matched (OK stays disabled): the test must not wait for ever.
        if (dialog->isVisible())
            dialog->reject();
    };
}

// Gives the verdict the verification bar shows for SIGNEDTEXT. A new bar is built on a throwaway
// page at each call, so the text comes from the present state of CTX and KEYLIST, not from an
// earlier verdict. The label is read right after refresh(), so the verification has to be finished
// by then. The page owns the editor and the bar and deletes them on return.
QString barText(GpgContext *ctx, KeyList *keyList, const QByteArray &signedText)
{
    QWidget page;
    auto *edit = new QTextEdit(&page);
    edit->setPlainText(QString::fromUtf8(signedText));
    auto *bar = new VerifyNotification(&page, ctx, keyList, edit);
    bar->refresh();
    return bar->findChild<QLabel *>("verifyLabel")->text();
}

// Writes the URL both as the default and as the whole list of servers, so the two settings agree
// and no other server is left in the list. The tests call this before they create the GpgContext
// and the KeyMgmt.
void setDefaultKeyServer(const QString &url)
{
    QSettings settings;
    Settings::defaultKeyServerInDialogs.write(settings, url);
    Settings::keyServerList.write(settings, QStringList{url});
}

// Alice's key as her other keyring has it a while later: one more user id, an expiry date,
// then revoked.
QByteArray aliceChangedLater()
{
    // A keyring of its own, apart from the test's: the changes made here can reach the test's
    // keyring only by way of the server. The folder is removed when the function returns.
    QTemporaryDir home(QDir::tempPath() + "/alice-XXXXXX");
    // Batch mode and loopback pinentry let gpg take the passphrase from the command line;
    // otherwise it would open a passphrase prompt that nothing in the test answers.
    const QStringList base{"--homedir", home.path(), "--batch", "--pinentry-mode", "loopback",
                           "--passphrase", Fixtures::alicePassphrase};
    runProgram("gpg", base + QStringList{"--import", TestAppDir::fixturePath("alice.sec.asc")});
    runProgram("gpg", base + QStringList{"--quick-add-uid", Fixtures::aliceFpr, "Alice Second <alice2@example.org>"});
    runProgram("gpg", base + QStringList{"--quick-set-expire", Fixtures::aliceFpr, "2034-01-15"});
    // The edit menu reads its answers from standard input, one a line: the command, the
    // confirmation, the reason's number in gpg's menu, a line of description, an empty line that
    // ends the description, the final confirmation, and save, without which the revocation would
    // not be written to the keyring.
    runProgram("gpg", base + QStringList{"--command-fd", "0", "--edit-key", Fixtures::aliceFpr},
               "revkey\ny\n3\nmoved on\n\ny\nsave\n");
    const QByteArray key = runProgram("gpg", base + QStringList{"--armor", "--export", Fixtures::aliceFpr});
    // The secret key operations started an agent for this home. It is told to stop while the home
    // still exists, as gpgconf finds it through that folder; otherwise it could outlive the test.
    runProgram("gpgconf", {"--homedir", home.path(), "--kill", "gpg-agent"});
    return key;
}

// Makes a key pair with gpg (unprotected without PASSPHRASE), which stores its revocation
// certificate in the keyring's openpgp-revocs.d; returns its fingerprint.
QString generateWithCertificate(const TestAppDir &dir, const QString &name, const QString &email,
                                const QString &passphrase = QString())
{
    // Loopback makes gpg take even an empty passphrase from the option, so no prompt appears for
    // an unprotected key. The fingerprint is then looked up by EMAIL, so that address should
    // belong to no other key in the keyring; both callers use one of their own.
    dir.gpg({"--passphrase", passphrase, "--pinentry-mode", "loopback", "--quick-gen-key", name + " <" + email + ">",
             "ed25519", "default", "never"});
    return ColonListing::fingerprint(dir, email);
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds a new TestAppDir first, then the GpgContext and the
// KeyMgmt on it, so no test depends on another and the keyring folder is destroyed last. The
// answers must be queued in the DialogAnswerer before trigger(), because modal dialogs run inside
// that call. Where a keyserver takes part, the outcome arrives later through the event loop, and
// the tests wait for it with QTRY_COMPARE.
class TestKeyCertify : public QObject
{
    Q_OBJECT

private slots:
    void certify_data()
    {
        QTest::addColumn<bool>("exportable");
        // The class as gpg's colon listing writes it: the OpenPGP signature type in hex, 10 for a
        // generic certification, followed by l for local or x for exportable.
        QTest::addColumn<QString>("sigClass");
        QTest::newRow("local") << false << "10l";
        QTest::newRow("exportable") << true << "10x";
    }

    // After the certification the key is fully valid, and the bar says so of its signature.
    void certify()
    {
        QFETCH(bool, exportable);
        QFETCH(QString, sigClass);
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        KeyMgmt km(&ctx);
        const QByteArray signedText = TestAppDir::fixture("alice-signed.txt");
        // The state before: were the signature fully valid already, the same words after the
        // certification would prove nothing.
        QVERIFY(!barText(&ctx, km.keyList(), signedText).contains("fully valid"));

        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        QString fingerprint;
        // Two dialogs are expected, the certification dialog and the message with the result. The
        // answers are used in the order in which they are queued.
        answerer.then(answerCertification({Fixtures::aliceUid}, exportable, &fingerprint)).press(QMessageBox::Ok);
        km.certifyActions()->certifyAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        // The dialog shows the fingerprint in its grouped form, so the expected one goes through
        // the same formatting.
        QCOMPARE(fingerprint, GpgContext::beautifyFingerprint(Fixtures::aliceFpr));
        QCOMPARE(answerer.seen().last().title, QString("Certify Key"));
        QVERIFY2(answerer.seen().last().text.contains("fully valid"), qPrintable(answerer.seen().last().text));

        // The letter f is gpg's code for full validity. Both rows expect it: a local certification
        // counts in the user's own keyring just as an exportable one does.
        QCOMPARE(validityOf(dir, Fixtures::aliceFpr), QByteArray("f"));
        QCOMPARE(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId), QStringList{sigClass});
        // The same context and key list as before the action are used, so this also checks that
        // the running program has taken notice of the new validity, not just gpg's files.
        QCOMPARE(barText(&ctx, km.keyList(), signedText),
                 QString("Text was completely signed by: Alice Example <alice@example.org> (fully valid)"));
    }

    // With several own keys the dialog asks which one certifies; a protected one asks for its
    // passphrase, naming that key.
    void certifyWithChosenKey()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        dir.importFixture("carol.sec.asc");
        // Owner trust 6 is gpg's value for ultimate, the trust of one's own keys. Importing a
        // secret key does not set it, and without it Carol's certification would not make Alice's
        // key fully valid, as the last check of this test expects.
        dir.gpg({"--import-ownertrust"}, QByteArray(Fixtures::carolFpr) + ":6:\n");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        int offered = 0;
        answerer
            .then([&](QWidget *w) {
                auto *signers = w->findChild<QComboBox *>();
                offered = signers->count();
                // The combo box holds the full fingerprint as the data of each entry, so the
                // signer is found without relying on the order or the wording of the entries.
                signers->setCurrentIndex(signers->findData(QString(Fixtures::carolFpr)));
                // The signer has to be chosen before this call, since it presses OK and thereby
                // closes the dialog.
                answerCertification({Fixtures::aliceUid}, false, nullptr)(w);
            })
            .enterText(Fixtures::carolPassphrase)
            .press(QMessageBox::Ok);
        km.certifyActions()->certifyAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        // Bob and Carol are offered. Alice's key is in the keyring too, but it is not an own key.
        QCOMPARE(offered, 2);
        // The dialogs are recorded in the order they appeared: 0 is the certification dialog, 1
        // the passphrase dialog, 2 the result.
        QVERIFY(answerer.seen().at(1).text.contains("Carol Example"));
        QCOMPARE(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::carolId), QStringList{"10l"});
        // Carol's certification alone could hide a second one made by the other own key, so Bob's
        // is looked for separately.
        QVERIFY(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId).isEmpty());
        QCOMPARE(validityOf(dir, Fixtures::aliceFpr), QByteArray("f"));
    }

    // The dialog offers the user id already certified, marked; chosen again as exportable, an
    // exportable certification is refused in words, and a local one is made exportable.
    void certifyAlreadyCertified_data()
    {
        QTest::addColumn<bool>("firstExportable");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("words");  // of the last message
        QTest::newRow("exportable") << true << " (already certified by this key)" << "Nothing was certified.";
        QTest::newRow("local only") << false << " (certified by this key, local only)" << "is certified.";
    }

    // The first certification is made directly on the engine, the second through the dialog. For
    // the "local only" row this means: 10l is in the keyring, the box carries the local mark,
    // switching to Exportable checks it, and 10x takes the place of 10l.
    void certifyAlreadyCertified()
    {
        QFETCH(bool, firstExportable);
        QFETCH(QString, mark);
        QFETCH(QString, words);
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QString reason;
        // Done before the KeyMgmt exists, so the certification is already in the keyring when the
        // dialog is opened.
        QVERIFY(ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, firstExportable,
                                   &reason));
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        QStringList boxTexts;
        QList<bool> checkedWhenExportable;
        answerer
            .then([&](QWidget *w) {
                // The texts are collected before the scope is touched, so they are those the
                // dialog opened with.
                for (QCheckBox *box : w->findChildren<QCheckBox *>())
                    boxTexts << box->text();
                // Radio buttons with a common parent exclude one another: setting the exportable
                // one clears the other, and setChecked(false) on the one that is checked has no
                // effect. The order of the buttons therefore does not matter.
                for (QRadioButton *radio : w->findChildren<QRadioButton *>())
                    radio->setChecked(radio->text().startsWith("Exportable"));
                // The boxes are searched for again, because the change of scope fills the user ids
                // anew and pointers from before may be stale. This must come before
                // answerCertification(), which sets the boxes itself and would hide the dialog's
                // own choice.
                for (QCheckBox *box : w->findChildren<QCheckBox *>())
                    checkedWhenExportable << box->isChecked();
                answerCertification({Fixtures::aliceUid}, true, nullptr)(w);
            })
            .press(QMessageBox::Ok);
        km.certifyActions()->certifyAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        // Comparing the whole list also shows that there is one box, with nothing after the mark.
        QCOMPARE(boxTexts, QStringList{QString(Fixtures::aliceUid) + mark});
        // An exportable certification would replace a local one: that user id is offered checked.
        QCOMPARE(checkedWhenExportable, QList<bool>{!firstExportable});
        QCOMPARE(answerer.seen().last().title, QString("Certify Key"));
        QVERIFY2(answerer.seen().last().text.contains(words), qPrintable(answerer.seen().last().text));
        // Here the message must also give the reason, not just say that nothing was done.
        if (firstExportable)
            QVERIFY(answerer.seen().last().text.contains("already certified"));
        // One entry in both rows: the refused attempt added no second certification, and the
        // exportable one does not stand beside the local one but replaces it.
        QCOMPARE(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId), QStringList{"10x"});
    }

    // A user id in Latin-1 reads as its owner wrote it, and its certification is made on
    // exactly its bytes.
    void certifyLatin1UserId()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        const QString fpr = Latin1UserId::generate(dir, Latin1UserId::userId(), QByteArray(), true);
        // An empty fingerprint means that the key could not be made; the steps below would then
        // select nothing.
        QVERIFY(!fpr.isEmpty());
        GpgContext ctx;
        KeyMgmt km(&ctx);
        // The table is searched by the long key ID, which is the last 16 hex digits of the
        // fingerprint.
        KeyTableAccess::select(km.keyList(), {fpr.right(16)});
        DialogAnswerer answerer;
        QStringList boxTexts;
        answerer
            .then([&](QWidget *w) {
                for (QCheckBox *box : w->findChildren<QCheckBox *>())
                    boxTexts << box->text();
                // The box is matched by the user id as shown, decoded to text, while the key holds
                // it as Latin-1 bytes. The program has to find its way back from the one to the
                // other.
                answerCertification({Latin1UserId::shownUserId()}, true, nullptr)(w);
            })
            .press(QMessageBox::Ok);
        km.certifyActions()->certifyAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(boxTexts, QStringList{Latin1UserId::shownUserId()});
        QVERIFY2(answerer.seen().last().text.contains("The key of " + Latin1UserId::shownUserId() + " is certified."),
                 qPrintable(answerer.seen().last().text));
        QCOMPARE(certificationClasses(dir, fpr, Fixtures::bobId), QStringList{"10x"});
    }

    // The certification is made on the engine and then withdrawn through the key manager. The
    // action must open a CertificationDialog as well: answerCertification() rejects a dialog of
    // any other class, and then nothing would be revoked.
    void revokeCertification()
    {
        TestAppDir dir;
        ownBobAndAlice(dir);
        GpgContext ctx;
        QString reason;
        QVERIFY(ctx.certifyUserIds(Fixtures::bobFpr, Fixtures::aliceFpr, {Fixtures::aliceUid}, true, &reason));
        QTest::qWait(1100);  // a revocation within the same second counts as older for gpg
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        answerer.then(answerCertification({Fixtures::aliceUid}, false, nullptr)).press(QMessageBox::Ok);
        km.certifyActions()->revokeCertificationAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY2(answerer.seen().last().text.contains("is revoked"), qPrintable(answerer.seen().last().text));
        // Revoking does not remove the certification. A signature of type 30, the OpenPGP
        // certification revocation, is added beside it, so both are listed, and both are
        // exportable.
        QCOMPARE(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId), (QStringList{"10x", "30x"}));
        // Alice's key owed its full validity to this certification, so it must have lost it again.
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "f");
    }

    // Revoked with a reason and a comment: struck out in every table, and where keys are picked
    // for encryption it can no longer be checked.
    void revokeKey()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        dir.importFixture("alice.pub.asc");
        GpgContext ctx;
        KeyMgmt km(&ctx);
        // A second list outside the key manager, given the same context. It exists before the
        // revocation, so it shows whether a list that did not start the change is brought up to
        // date too.
        KeyList dock(&ctx);
        dock.setChecked(QStringList{Fixtures::bobId});
        // Makes sure that the key could be checked before; otherwise the empty list expected later
        // would show nothing.
        QCOMPARE(dock.getChecked(), QStringList{Fixtures::bobId});

        KeyTableAccess::select(km.keyList(), {Fixtures::bobId});
        DialogAnswerer answerer;
        QString fingerprint;
        answerer
            .then([&](QWidget *w) {
                auto *dialog = qobject_cast<RevokeKeyDialog *>(w);
                QVERIFY(dialog);
                fingerprint = dialog->findChild<QLabel *>("fingerprint")->text();
                dialog->findChild<QComboBox *>()->setCurrentIndex(1);  // superseded
                dialog->findChild<QPlainTextEdit *>()->setPlainText("My new key is on the web site");
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            })
            .press(QMessageBox::No);  // do not publish now
        // No passphrase is queued, so a prompt for one would be counted by unexpected() below.
        km.certifyActions()->revokeKeyAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(fingerprint, GpgContext::beautifyFingerprint(Fixtures::bobFpr));
        QCOMPARE(answerer.seen().last().title, QString("Key revoked"));

        // The letter r is gpg's validity code for a revoked key.
        QCOMPARE(validityOf(dir, Fixtures::bobFpr), QByteArray("r"));
        // This option makes gpg list the subpackets of the signatures as well. Finding the comment
        // there shows that it went into the key itself and was not just accepted by the dialog.
        const QString listed = QString::fromUtf8(
            dir.gpg({"--list-options", "show-sig-subpackets", "--list-sigs", Fixtures::bobFpr}));
        QVERIFY2(listed.contains("My new key is on the web site"), qPrintable(listed));

        for (KeyList *list : {km.keyList(), &dock}) {
            QTableView *table = KeyTableAccess::table(list);
            const int row = KeyTableAccess::rowOf(list, Fixtures::bobId);
            QVERIFY(KeyTableAccess::cell(table, row, 2).font().strikeOut());
            QVERIFY(KeyTableAccess::cell(table, row, 3).font().strikeOut());
            // Alice's row is the counterpart: it shows that the strike-out belongs to the revoked
            // key and not to the whole column.
            QVERIFY(!KeyTableAccess::cell(table, KeyTableAccess::rowOf(list, Fixtures::aliceId), 2).font().strikeOut());
        }
        // The dock dropped its check mark and takes none.
        QVERIFY(dock.getChecked().isEmpty());
        // Bob and Alice are asked for together. Bob's key is passed over while Alice's is checked,
        // so one revoked key in the list does not spoil the others.
        dock.setChecked(QStringList{Fixtures::bobId, Fixtures::aliceId});
        QCOMPARE(dock.getChecked(), QStringList{Fixtures::aliceId});
        QTableView *dockTable = KeyTableAccess::table(&dock);
        // setChecked() above covers the way through the program; the missing flag covers the
        // user's click on the box in column 0.
        QVERIFY(!(KeyTableAccess::cell(dockTable, KeyTableAccess::rowOf(&dock, Fixtures::bobId), 0).flags() & Qt::ItemIsUserCheckable));

        // Asked again, the key manager says it is revoked already.
        KeyTableAccess::select(km.keyList(), {Fixtures::bobId});
        // The earlier answers are used up, so this one meets the next dialog: a message right
        // away, with no RevokeKeyDialog before it.
        answerer.press(QMessageBox::Ok);
        km.certifyActions()->revokeKeyAction()->trigger();
        QVERIFY(answerer.seen().last().text.contains("already revoked"));
    }

    // Refused before any change, with a message that says why: nothing is done.
    void refusals_data()
    {
        QTest::addColumn<bool>("ownKey");
        // The number is an index into the array of actions in refusals(), so the two must be kept
        // in the same order.
        QTest::addColumn<int>("action");  // 0 certify, 1 revoke certification, 2 revoke key
        QTest::addColumn<QString>("words");
        QTest::newRow("certify with no own key") << false << 0 << "no key of your own";
        QTest::newRow("revoke a certification that does not exist") << true << 1 << "holds a certification";
        QTest::newRow("revoke another person's key") << true << 2 << "Only a key of your own";
    }

    // A single press of OK is queued and a single dialog is expected, which shows that the refusal
    // comes first: no certification or revocation dialog was opened before it.
    void refusals()
    {
        QFETCH(bool, ownKey);
        QFETCH(int, action);
        QFETCH(QString, words);
        TestAppDir dir;
        if (ownKey) {
            ownBobAndAlice(dir);
        } else {
            // Bob's key comes as a public key here, so the keyring holds no secret key to certify
            // with.
            dir.importFixture("alice.pub.asc");
            dir.importFixture("bob.pub.asc");
        }
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        KeyCertifyActions *actions = km.certifyActions();
        QAction *triggered[] = {actions->certifyAction(), actions->revokeCertificationAction(),
                                actions->revokeKeyAction()};
        triggered[action]->trigger();
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen().first().text.contains(words), qPrintable(answerer.seen().first().text));
        // Both possible traces are looked for in each row: a certification by Bob on Alice's key,
        // and a revocation of that key.
        QVERIFY(certificationClasses(dir, Fixtures::aliceFpr, Fixtures::bobId).isEmpty());
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "r");
    }

    // The way out when the passphrase is lost: the certificate stored at key generation. The
    // question names the key the certificate revokes, as the user's own, with Cancel the
    // default; the file dialog opens in the home folder, never in the keyring's folder of
    // certificates.
    void importRevocationCertificate()
    {
        TestAppDir dir;
        // The passphrase given here is never handed to the answerer. With no unexpected dialog
        // below, the test shows that the revocation works without it.
        const QString fpr = generateWithCertificate(dir, "Lost Passphrase", "lost@example.org", "forgotten");
        // gpg names the stored certificate after the fingerprint of the key it revokes.
        const QString revFile = dir.keydb() + "/openpgp-revocs.d/" + fpr + ".rev";
        QVERIFY(QFile::exists(revFile));
        GpgContext ctx;
        KeyMgmt km(&ctx);
        DialogAnswerer answerer;
        QString startedIn;
        bool cancelIsDefault = false;
        // Three dialogs follow one another: the file dialog, the question whether to revoke, and
        // the offer to publish the revoked key, which is declined.
        answerer
            .then([&](QWidget *w) {
                startedIn = qobject_cast<QFileDialog *>(w)->directory().absolutePath();
                DialogAnswerer::chooseInFileDialog(w, {revFile});
            })
            .then([&](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                // Read before the click, while the box and its buttons still exist.
                cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
                box->button(QMessageBox::Yes)->click();
            })
            .press(QMessageBox::No);
        km.certifyActions()->importRevocationAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(startedIn, QDir::homePath());
        QVERIFY(cancelIsDefault);
        // Index 0 is the file dialog and 1 the question.
        const QString question = answerer.seen().at(1).text;
        QVERIFY2(question.startsWith("This is YOUR key: Lost Passphrase <lost@example.org>\nFingerprint: "
                                     + GpgContext::beautifyFingerprint(fpr)),
                 qPrintable(question));
        QCOMPARE(answerer.seen().last().title, QString("Key revoked"));
        QVERIFY(answerer.seen().last().text.contains(GpgContext::beautifyFingerprint(fpr)));
        QCOMPARE(validityOf(dir, fpr), QByteArray("r"));
        // The stored file keeps its protective colon.
        QFile file(revFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // gpg puts the colon before the armour's first line so that the certificate cannot be
        // imported by accident. The import has to get past it without rewriting the user's file.
        QVERIFY(file.readAll().contains("\n:-----BEGIN PGP PUBLIC KEY BLOCK-----"));

        // Chosen from the keyring's folder, the next dialog opens in the home folder again;
        // from another folder, in that one.
        for (const QString &folder : {dir.keydb() + "/openpgp-revocs.d", dir.path()}) {
            // A file without a certificate is enough: the import ends with a message and changes
            // no key, but the folder has been chosen, which is what counts here. The first round
            // picks from the keyring's folder and expects the home folder next; the second picks
            // from dir.path() and expects that folder.
            const QString chosen = folder + "/none.rev";
            TestAppDir::writeFile(chosen, "no certificate\n");
            // A new answerer for each step keeps its record free of earlier dialogs, so titles()
            // holds just the file dialog and the message, which share one title.
            DialogAnswerer again;
            again.chooseFiles({chosen}).press(QMessageBox::Ok);
            km.certifyActions()->importRevocationAction()->trigger();
            QCOMPARE(again.titles(), (QStringList{"Import Revocation Certificate", "Import Revocation Certificate"}));
            QVERIFY(again.seen().last().text.contains("no revocation certificate"));
            DialogAnswerer next;
            next.then([&](QWidget *w) {
                startedIn = qobject_cast<QFileDialog *>(w)->directory().absolutePath();
                qobject_cast<QDialog *>(w)->reject();
            });
            // Opened once more merely to see where it starts; the answer above notes the folder
            // and cancels.
            km.certifyActions()->importRevocationAction()->trigger();
            // The expected folder goes through QDir too, so that both sides are absolute paths in
            // the same form.
            QCOMPARE(startedIn, folder == dir.path() ? QDir(dir.path()).absolutePath() : QDir::homePath());
        }
    }

    // The question names the key from the certificate, whatever its comment text and file name
    // say: another person's key as theirs, an own key as the user's; a certificate for a key the
    // keyring lacks is refused before any question. Cancel leaves every key as it was.
    void revocationCertificateNamesItsKey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own key, file made to look like another's") << "own";
        QTest::newRow("another person's key") << "other";
        QTest::newRow("a key not in the keyring") << "missing";
    }

    // The name and email of one key are put over the certificate of another, and the test looks at
    // which of the two the question believes. Just the readable text of the file is changed; the
    // armoured block, which holds the real certificate, stays as gpg wrote it.
    void revocationCertificateNamesItsKey()
    {
        QFETCH(QString, kind);
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        const QString fpr = generateWithCertificate(dir, "Rev Target", "target@example.org");
        QFile stored(dir.keydb() + "/openpgp-revocs.d/" + fpr + ".rev");
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QByteArray contents = stored.readAll();
        // The comment and the name speak of Alice; the certificate is the other key's.
        contents.replace("Rev Target <target@example.org>", Fixtures::aliceUid);
        contents.replace(fpr.toLatin1(), Fixtures::aliceFpr);
        // Placed outside the keyring's folder of certificates and named after Alice's fingerprint,
        // as if it were hers.
        const QString file = dir.file(QString(Fixtures::aliceFpr) + ".rev");
        TestAppDir::writeFile(file, contents);
        // Without its secret part the key remains in the keyring as somebody else's, though its
        // certificate still fits it.
        if (kind == "other")
            dir.gpg({"--yes", "--delete-secret-keys", fpr});
        // Both parts go, so the certificate names a key that the keyring cannot show.
        if (kind == "missing")
            dir.gpg({"--yes", "--delete-secret-and-public-key", fpr});

        GpgContext ctx;
        KeyMgmt km(&ctx);
        // Alice's key is selected on purpose: the import must go by the certificate, not by the
        // selection in the table.
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        answerer.chooseFiles({file});
        // A missing key leads to a plain message, the other two rows to a question. Two dialogs
        // are expected in every row, counting the file dialog.
        if (kind == "missing")
            answerer.press(QMessageBox::Ok);
        else
            answerer.press(QMessageBox::Cancel);
        km.certifyActions()->importRevocationAction()->trigger();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.seen().size(), 2);
        const QString text = answerer.seen().last().text;
        if (kind == "missing") {
            QVERIFY2(text.contains("not in your keyring") && text.contains("Nothing was changed"), qPrintable(text));
            // With no key to name, the fingerprint from the certificate is what the user can still
            // be told.
            QVERIFY(text.contains(GpgContext::beautifyFingerprint(fpr)));
        } else {
            QVERIFY2(text.contains("Rev Target <target@example.org>"), qPrintable(text));
            QVERIFY(text.contains(GpgContext::beautifyFingerprint(fpr)));
            QVERIFY(!text.contains("Alice"));
            // One comparison for both rows: the words must be there for the own key and must be
            // absent for the other person's.
            QCOMPARE(text.contains("YOUR key"), kind == "own");
            QVERIFY(validityOf(dir, fpr) != "r");
        }
        QVERIFY(validityOf(dir, Fixtures::aliceFpr) != "r");
    }

    // The server receives exactly the armoured key: its '+' travel as %2B.
    void publish()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        HkpTestServer server;
        setDefaultKeyServer(server.url());
        GpgContext ctx;
        QStringList ids{Fixtures::aliceId};
        QByteArray armour;
        // Exported directly from the engine, as the text with which the upload is compared below.
        QVERIFY(ctx.exportKeys(&ids, &armour, ShownFailure()));
        // A precondition of the next two checks: if this key's armour held no plus sign, they
        // could not show that it is escaped.
        QVERIFY(armour.contains('+'));
        QVERIFY(KeyServerUpload::formBody(armour).contains("%2B"));
        // In a form body a bare plus sign stands for a space: "a+b" would arrive as "a b" and
        // break the armour, while "a%2Bb" arrives as "a+b".
        QVERIFY(!KeyServerUpload::formBody(armour).contains('+'));

        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        // Yes answers the question before publishing, OK the message with the server's reply.
        answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
        km.certifyActions()->publishAction()->trigger();
        // The reply comes through the event loop after trigger() has returned. Once the second
        // dialog has been seen, the upload is finished and the server's records can be checked.
        QTRY_COMPARE(answerer.seen().size(), 2);
        QCOMPARE(server.uploads().size(), 1);
        QCOMPARE(server.uploads().first(), armour);
        QCOMPARE(server.requests().first(), QString("/pks/add"));
        QVERIFY2(answerer.seen().last().text.contains("accepted"), qPrintable(answerer.seen().last().text));
        QVERIFY(answerer.seen().last().text.contains("Key(s) added"));
    }

    // Publishing asks first, naming the keys (selected, as the action says, from the "Key" menu
    // and the table's pop-up menu alike) and the keyserver; Cancel, the default, sends nothing.
    void publishAsksFirst_data()
    {
        QTest::addColumn<bool>("publish");
        QTest::newRow("cancel") << false;
        QTest::newRow("publish") << true;
    }

    void publishAsksFirst()
    {
        QFETCH(bool, publish);
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.pub.asc");
        dir.importFixture("carol.pub.asc");
        HkpTestServer server;
        setDefaultKeyServer(server.url());
        GpgContext ctx;
        KeyMgmt km(&ctx);
        QAction *action = km.certifyActions()->publishAction();
        QCOMPARE(action->text(), QString("Publish Selected Keys on Keyserver"));
        // The menu holds the very same QAction object, so what is tested through trigger() holds
        // for that menu as well.
        QVERIFY(km.keyList()->findChild<QMenu *>()->actions().contains(action));
        // Checked keys are not the ones published: the selected ones are.
        KeyTableAccess::check(km.keyList(), {Fixtures::carolId});
        // Carol's key is checked and the other two are selected, so the two ways of marking keys
        // name different keys and cannot be confused.
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId, Fixtures::bobId});
        DialogAnswerer answerer;
        bool cancelIsDefault = false;
        answerer.then([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            box->button(publish ? QMessageBox::Yes : QMessageBox::Cancel)->click();
        });
        // A message with the result follows an upload only; after Cancel the question must remain
        // the sole dialog.
        if (publish)
            answerer.press(QMessageBox::Ok);
        action->trigger();
        QTRY_COMPARE(answerer.seen().size(), publish ? 2 : 1);
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY(cancelIsDefault);
        const QString question = answerer.seen().first().text;
        QVERIFY2(question.startsWith("Publish on the keyserver " + server.url() + ":\n\n"), qPrintable(question));
        for (const QString &named : {QString(Fixtures::aliceUid), GpgContext::beautifyFingerprint(Fixtures::aliceFpr),
                                     QString(Fixtures::bobUid), GpgContext::beautifyFingerprint(Fixtures::bobFpr)})
            QVERIFY2(question.contains(named), qPrintable(named));
        QVERIFY(!question.contains("carol"));
        // Both selected keys travel in one upload, not in one upload for each key.
        QCOMPARE(server.uploads().size(), publish ? 1 : 0);
        if (publish) {
            // gpg reads the uploaded text from standard input and lists the keys in it without
            // importing them, so the test's keyring stays out of the result.
            const QByteArray shown = dir.gpg({"--with-colons", "--show-keys"}, server.uploads().first());
            QVERIFY(shown.contains(Fixtures::aliceFpr) && shown.contains(Fixtures::bobFpr));
            QVERIFY(!shown.contains(Fixtures::carolFpr));
        }
    }

    // The server turns the upload down with a status and a text of its own. The message has to
    // pass on both beside the program's own words, so that the user learns the server's reason.
    // The refused upload is recorded as well, and a count of one shows that it was not sent again.
    void publishRefused()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        HkpTestServer server;
        server.refuseUploads(403, "Uploads are not accepted from your address\n");
        setDefaultKeyServer(server.url());
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
        km.certifyActions()->publishAction()->trigger();
        QTRY_COMPARE(answerer.seen().size(), 2);
        const QString text = answerer.seen().last().text;
        QVERIFY2(text.contains("did not accept"), qPrintable(text));
        QVERIFY(text.contains("403"));
        QVERIFY(text.contains("Uploads are not accepted from your address"));
        QCOMPARE(server.uploads().size(), 1);
    }

    // Revoked and published at once: the server holds the revoked key.
    void revokeAndPublish()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        HkpTestServer server;
        setDefaultKeyServer(server.url());
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::bobId});
        DialogAnswerer answerer;
        // The dialog is confirmed as it opens: a reason need not be chosen nor a comment typed.
        answerer.then([](QWidget *w) {
            w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        // Yes takes up the offer to publish, which revokeKey() declines; OK closes the message
        // with the server's reply.
        answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
        km.certifyActions()->revokeKeyAction()->trigger();
        QTRY_COMPARE(server.uploads().size(), 1);
        // The revocation dialog, the offer and the reply make three. The offer itself serves as
        // the question before publishing, so no second one appears.
        QTRY_COMPARE(answerer.seen().size(), 3);
        QCOMPARE(answerer.unexpected(), 0);
        const QByteArray shown = dir.gpg({"--with-colons", "--show-keys"}, server.uploads().first());
        // The second field of gpg's pub record is the validity. The export must therefore have
        // been made after the revocation, or the server would hold the key as it was before.
        QVERIFY2(shown.startsWith("pub:r:"), shown.constData());
    }

    // A refresh fetches the key by its fingerprint and reports what changed on it.
    void refresh()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        dir.importFixture("bob.pub.asc");
        HkpTestServer server;
        // The server holds the later state of Alice's key while the test's keyring has the early
        // one, so the refresh has three differences to report.
        server.addKey(aliceChangedLater());
        server.addKey(TestAppDir::fixture("bob.pub.asc"));
        setDefaultKeyServer(server.url());
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::aliceId});
        DialogAnswerer answerer;
        QString changes;
        answerer.then([&](QWidget *w) {
            // If the dialog has no such label, the text stays empty and the checks below fail with
            // a message instead of a crash.
            if (auto *label = w->findChild<QLabel *>("changes"))
                changes = label->text();
            qobject_cast<QDialog *>(w)->accept();
        });
        km.certifyActions()->refreshAction()->trigger();
        QTRY_COMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QString("Key import details"));
        // One request shows that the selected key alone was asked for, although Bob's key is on
        // the server and in the keyring too.
        QCOMPARE(server.requests().size(), 1);
        // The search term is the full fingerprint with the prefix 0x, not a shorter key ID, which
        // several keys could share.
        QCOMPARE(HkpTestServer::queryOf(server.requests().first()).queryItemValue("search"),
                 QString("0x") + Fixtures::aliceFpr);
        QVERIFY2(changes.contains("new user ID Alice Second <alice2@example.org>"), qPrintable(changes));
        QVERIFY2(changes.contains("the key has been revoked"), qPrintable(changes));
        // The words around the date are compared and the date itself is left out, so its format
        // does not matter here.
        QVERIFY2(changes.contains(": expires ") && changes.contains(" instead of never"), qPrintable(changes));
        // The report could be right while the import had failed, so gpg is asked whether the
        // revocation and the new user id really are in the keyring.
        QCOMPARE(validityOf(dir, Fixtures::aliceFpr), QByteArray("r"));
        QVERIFY(dir.gpg({"--with-colons", "--list-keys", Fixtures::aliceFpr}).contains("alice2@example.org"));
        QVERIFY(validityOf(dir, Fixtures::bobFpr) != "r");
    }

    // A refresh takes only the key refreshed: the server's reply also holds a key that carries
    // victor's primary key as a subkey, under victor's user id, and that key stays out.
    void refreshTakesOnlyTheKey()
    {
        TestAppDir dir;
        dir.importFixture("victor.pub.asc");
        HkpTestServer server;
        // Both armoured blocks are joined into one entry, so a search for Victor's key brings the
        // second key along in the same reply.
        server.addKey(TestAppDir::fixture("victor.pub.asc") + TestAppDir::fixture("mallory.pub.asc"));
        setDefaultKeyServer(server.url());
        GpgContext ctx;
        KeyMgmt km(&ctx);
        KeyTableAccess::select(km.keyList(), {Fixtures::victorId});
        DialogAnswerer answerer;
        answerer.accept().press(QMessageBox::Ok);  // the report, the box naming the key left out
        km.certifyActions()->refreshAction()->trigger();
        QTRY_COMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().first().title, QString("Key import details"));
        QVERIFY2(answerer.seen().at(1).text.contains(GpgContext::beautifyFingerprint(Fixtures::malloryFpr)),
                 qPrintable(answerer.seen().at(1).text));
        // Primary fingerprints are compared, because Victor's also occurs as a subkey of the other
        // key: a search for his fingerprint could succeed even if the wrong key had come in. The
        // whole list must be his key alone.
        QCOMPARE(ColonListing::primaryFingerprints(dir), QStringList{Fixtures::victorFpr});
        QCOMPARE(answerer.unexpected(), 0);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestKeyCertify)
#include "tst_keycertify.moc"
