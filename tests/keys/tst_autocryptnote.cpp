// The note of a page whose mail carries its sender's key in an Autocrypt header, on the real
// engine: a mail pasted into a page, and a decrypted PGP/MIME message whose protected headers
// carry the key; the filter of key data from others decides what is imported.
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "AutocryptMail.h"
#include "base/SettingsKeys.h"
#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "ImportReport.h"
#include "keys/transfer/AutocryptNote.h"
#include "OtherKeyring.h"
#include "TestAppDir.h"

namespace {

const QString alice = "alice@example.net";

// The note shown under PAGE; null when there is none.
AutocryptNote *shownNote(QWidget *page)
{
    for (AutocryptNote *note : page->findChildren<AutocryptNote *>())
        if (!note->isHidden())
            return note;
    return nullptr;
}

// Waits long enough for the page to have read its header again, and says whether a note shows.
bool noteAfterSettling(QWidget *page)
{
    QTest::qWait(AutocryptNote::settleMs + 200);
    return shownNote(page) != nullptr;
}

// A page on a fresh keyring whose header is watched, and alice's key in a keyring of her own.
struct Page {
    TestAppDir app;
    Crypto::GpgContext ctx;
    EditorPage page;
    OtherKeyring aliceRing{app, "al"};
    QString aliceFpr = aliceRing.generate("Alice Wonder <" + alice + ">");
    QByteArray aliceKey = aliceRing.gpg({"--export", aliceFpr});

    Page()
    {
        page.resize(600, 400);
        page.show();
        AutocryptNote::watch(&page, &ctx);
    }
    void setText(const QByteArray &mail) { page.getTextPage()->setPlainText(QString::fromUtf8(mail)); }
};

}  // namespace

class TestAutocryptNote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    // A pasted mail carries alice's key: the note offers it, "Import" imports it through the
    // filter, the report says it came from the mail, and the note goes.
    void pastedMailOffersTheKey()
    {
        Page p;
        p.setText(autocryptMail("Alice Wonder <" + alice + ">", alice, p.aliceKey));
        QTRY_VERIFY(shownNote(&p.page));
        AutocryptNote *note = shownNote(&p.page);
        QCOMPARE(note->findChild<QLabel *>("autocryptText")->text(),
                 "This mail carries the key of " + alice + " (Autocrypt). Import it?");

        ImportReport report;
        DialogAnswerer answerer;
        answerer.then(readImportReport(&report));
        note->findChild<QPushButton *>("importButton")->click();
        QTRY_COMPARE(report.fprs, QStringList{p.aliceFpr});
        QCOMPARE(report.origin, "Taken from the Autocrypt header of a mail from " + alice + ".");
        QCOMPARE(ColonListing::primaryFingerprints(p.app), QStringList{p.aliceFpr});
        QTRY_VERIFY(!shownNote(&p.page));
        QCOMPARE(answerer.unexpected(), 0);

        // The keyring holds it now: the same mail offers nothing.
        p.setText(autocryptMail("Alice Wonder <" + alice + ">", alice, p.aliceKey));
        QVERIFY(!noteAfterSettling(&p.page));
    }

    // No note: a header for another address than the mail's From, keydata that Python wrote
    // as encoded words, a text that is no mail header.
    void noNote_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("addr");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("before");  // text before the mail
        QTest::newRow("a header naming another address than the From")
            << "Mallory <mallory@example.net>" << alice << "split" << "";
        QTest::newRow("keydata as encoded words") << "Alice <" + alice + ">" << alice << "long" << "";
        QTest::newRow("the mail below other text") << "Alice <" + alice + ">" << alice << "split"
                                                    << "Look at this mail:\n\n";
    }

    void noNote()
    {
        QFETCH(QString, from);
        QFETCH(QString, addr);
        QFETCH(QString, mode);
        QFETCH(QString, before);
        Page p;
        p.setText(before.toUtf8() + autocryptMail(from, addr, p.aliceKey, {mode, "default"}));
        QVERIFY(!noteAfterSettling(&p.page));
    }

    // The filter decides: of three's key, whose second user id is revoked, only the user id of
    // the mail's address is imported; a mail from the revoked address has its key refused, and
    // a box says why.
    void onlyAValidUserIdOfTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("imported");
        QTest::newRow("a valid user id among others") << "one@example.org" << true;
        QTest::newRow("the only user id of the address is revoked") << "two@example.org" << false;
    }

    void onlyAValidUserIdOfTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, imported);
        Page p;
        OtherKeyring owner(p.app, "own");
        // With the secret key, as a careless program might send it: only the public part passes.
        const QByteArray key = threeWithSecondUidRevoked(owner, true);
        QVERIFY(!key.isEmpty());
        p.setText(autocryptMail("Three <" + address + ">", address, key, {"split", "smtp"}));
        QTRY_VERIFY(shownNote(&p.page));

        ImportReport report;
        DialogAnswerer answerer;
        if (imported)
            answerer.then(readImportReport(&report));
        else
            answerer.press(QMessageBox::Ok);
        shownNote(&p.page)->findChild<QPushButton *>("importButton")->click();
        QTRY_COMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.unexpected(), 0);
        if (!imported) {
            QCOMPARE(answerer.seen().first().title, QString("Import Key from Mail"));
            QCOMPARE(answerer.seen().first().text,
                     "The key in this mail's Autocrypt header has no valid user id " + address
                         + "; it was not imported.");
            QCOMPARE(ColonListing::primaryFingerprints(p.app), QStringList());
            QVERIFY(shownNote(&p.page));  // to be closed by the user
            return;
        }
        QCOMPARE(report.fprs, QStringList{Fixtures::threeFpr});
        const QList<QList<QByteArray>> uids = ColonListing::records(p.app, Fixtures::threeFpr, "uid");
        QCOMPARE(uids.size(), 1);
        QCOMPARE(QString::fromUtf8(uids.first().value(9)), QString(Fixtures::threeUid1));
        QCOMPARE(p.app.gpg({"--list-secret-keys", "--with-colons"}), QByteArray());
    }

    // Closed, or closed by typing in the text, the note does not come back for the same key;
    // a mail with another key brings it back.
    void offeredOncePerKey()
    {
        Page p;
        p.setText(autocryptMail("Alice <" + alice + ">", alice, p.aliceKey));
        QTRY_VERIFY(shownNote(&p.page));
        shownNote(&p.page)->findChild<QPushButton *>("closeButton")->click();
        QVERIFY(!shownNote(&p.page));
        QTextCursor cursor(p.page.getTextPage()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText("P.S. hello\n");
        QVERIFY(!noteAfterSettling(&p.page));

        OtherKeyring other(p.app, "ot");
        const QString otherFpr = other.generate("Alice Again <" + alice + ">");
        p.setText(autocryptMail("Alice <" + alice + ">", alice, other.gpg({"--export", otherFpr})));
        QTRY_VERIFY(shownNote(&p.page));
        cursor = QTextCursor(p.page.getTextPage()->document());
        cursor.insertText("x");
        QVERIFY(!shownNote(&p.page));
    }

    // A decrypted PGP/MIME message whose protected headers carry From and Autocrypt: the page
    // shows a few of those headers only, and the decrypt command offers the key.
    void decryptedMessageOffersTheKey()
    {
        TestAppDir app;
        app.importFixture("bob.sec.asc");
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Settings::parseMime.write(settings, true);
        OtherKeyring aliceRing(app, "al");
        const QString fpr = aliceRing.generate("Alice Wonder <" + alice + ">");
        const QByteArray mail =
            autocryptMail("Alice Wonder <" + alice + ">", alice, aliceRing.gpg({"--export", fpr}),
                          {"split", "smtp", "protected"});
        QVERIFY(mail.contains("protected-headers=\"v1\""));
        const QByteArray encrypted =
            app.gpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::bobId}, mail);
        MainWindow w;
        w.editor()->fillTextEditWithText(QString::fromLatin1(encrypted));
        w.findChild<QAction *>("decryptAct")->trigger();
        EditorPage *page = w.editor()->curPage();
        QVERIFY2(page->getTextPage()->toPlainText().contains("here is my key."), qPrintable(page->getTextPage()->toPlainText().left(300)));
        QVERIFY(!page->getTextPage()->toPlainText().contains("Autocrypt"));
        // Shown at once, and still there once the page has read its own text.
        QVERIFY(shownNote(page));
        QVERIFY(noteAfterSettling(page));
        QCOMPARE(shownNote(page)->key().address.text(), alice);

        ImportReport report;
        DialogAnswerer answerer;
        answerer.then(readImportReport(&report));
        shownNote(page)->findChild<QPushButton *>("importButton")->click();
        QTRY_COMPARE(report.fprs, QStringList{fpr});
        QVERIFY(!ColonListing::fingerprint(app, alice).isEmpty());
        QCOMPARE(answerer.unexpected(), 0);
    }
};

QTEST_MAIN(TestAutocryptNote)
#include "tst_autocryptnote.moc"
