// The first-start wizard: where it starts, the page flow and the choice page's links, the
// language change with its restart (and the unsaved documents asked about first), key
// generation through the key dialog, and what Finish and Cancel store.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "gpg/GpgContext.h"
#include "keys/KeyMgmt.h"
#include "TestAppDir.h"
#include "wizard/Wizard.h"
#include "WizardTestUtil.h"

// Stands in for the main window: owns the wizard and an editor, and records the help pages
// that a wizard it listens to asks for.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // Kept in the order of the requests, duplicates included, so a test can compare the whole list
    // and also catches a page asked for twice.
    QStringList helpPages;
    // A child of the window and so deleted with it. Tests that need unsaved text type into this
    // editor before they start the wizard.
    TextEdit *edit = new TextEdit(this);

    // Call it right after creating the wizard: requests made earlier are not recorded. With the
    // window as context object, the connection ends as soon as either side is destroyed.
    void listenTo(Wizard *wizard)
    {
        connect(wizard, &Wizard::helpRequested, this, [this](const QString &page) { helpPages << page; });
    }
};

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the one
// it is named after. Each wizard test builds its own directory, context, key management and
// wizard, so no state is handed on through members.
class TestWizard : public QObject
{
    Q_OBJECT

private:
    // Matches the unquoted href up to its closing bracket, so a target that is only the beginning
    // of another one does not match. Returns null if no label on the choice page has the link.
    QLabel *choiceLabel(Wizard &wizard, const QString &target)
    {
        for (QLabel *label : wizard.page(Wizard::Page_Choose)->findChildren<QLabel *>())
            if (label->text().contains("<a href=" + target + ">"))
                return label;
        return nullptr;
    }

private slots:
    // QtTest calls this once, before the first test.
    void initTestCase() { Startup::registerResources(); }

    void pagesTitlesAndStart()
    {
        // Declared first and therefore destroyed last, after the context and the wizard. Several
        // tests expect empty settings straight after this line.
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        QCOMPARE(wizard.windowTitle(), QString("First Start Wizard"));
        QCOMPARE(wizard.wizardStyle(), QWizard::ModernStyle);
        // The numbers matter beyond this test: they are what wizard/nextPage holds, and other
        // tests store 4 or 5 to begin at a certain page.
        QCOMPARE(wizard.pageIds(), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(wizard.startId(), int(Wizard::Page_Intro));
        const QStringList titles{"Getting started...", "Choose your action...", "Import from...",
                                 "Import keys...", "Create a key pair...", "Ready."};
        // The id doubles as index into the titles, which works because the ids run from 0 to 5
        // without a gap.
        for (int id = 0; id < 6; ++id)
            QCOMPARE(wizard.page(id)->title(), titles.at(id));
        QCOMPARE(wizard.page(Wizard::Page_Conclusion)->subTitle(), QString("Have fun with sealpad!"));
        QVERIFY(!wizard.pixmap(QWizard::WatermarkPixmap).isNull());
        QVERIFY(!wizard.pixmap(QWizard::LogoPixmap).isNull());
        QVERIFY(!wizard.pixmap(QWizard::BannerPixmap).isNull());
    }

    void startsAtStoredPage_data()
    {
        // A QVariant, so that an invalid one can stand for "key not stored", which differs from a
        // stored 0.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("start");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("conclusion") << QVariant(5) << 5;
        QTest::newRow("intro") << QVariant(0) << 0;
        // QWizard uses -1 for "no page"; as a stored value it has to fall back to the intro, like
        // the 17 below.
        QTest::newRow("minus one") << QVariant(-1) << 0;
        QTest::newRow("no such page") << QVariant(17) << 0;
    }

    void startsAtStoredPage()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, start);
        TestAppDir dir;
        if (stored.isValid())
            QSettings().setValue("wizard/nextPage", stored);
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        QCOMPARE(wizard.startId(), start);
        // The constructor alone has used up the key, as restart() was not called. A stored page
        // thus counts for one start, and a bad value is removed too.
        QVERIFY(!QSettings().contains("wizard/nextPage"));
    }

    void pageIdOfLinkTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("id");
        QTest::newRow("gen key") << "Wizard::Page_GenKey" << 4;
        QTest::newRow("gnupg") << "Wizard::Page_ImportFromGnupg" << 3;
        QTest::newRow("sealpad") << "Wizard::Page_ImportFromSealpad" << 2;
        // The class prefix may be missing, but a wrong one is refused: Page_GenKey is a known
        // page, yet KeyMgmt::Page_GenKey gives -1.
        QTest::newRow("unqualified") << "Page_Conclusion" << 5;
        QTest::newRow("unknown") << "Wizard::Page_Nowhere" << -1;
        QTest::newRow("other class") << "KeyMgmt::Page_GenKey" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void pageIdOfLinkTarget()
    {
        QFETCH(QString, target);
        QFETCH(int, id);
        QCOMPARE(ChoosePage::pageIdOf(target), id);
    }

    void nextWithoutLinkGoesToConclusion()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        // A QWizard has no current page until it is restarted or first shown. restart() enters the
        // start page without opening a window.
        wizard.restart();
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Intro));
        wizard.next();
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Choose));
        wizard.next();
        // From page 1 straight to 5. QWizard's default order would go to 2, so this checks the
        // choice page's own nextId().
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Conclusion));
    }

    void linksOfTheChoicePage_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("page");
        QTest::newRow("gen key") << "Wizard::Page_GenKey" << 4;
        QTest::newRow("gnupg") << "Wizard::Page_ImportFromGnupg" << 3;
        QTest::newRow("sealpad") << "Wizard::Page_ImportFromSealpad" << 2;
    }

    // A link leads to its page, the page on to the conclusion; Back and Next again keep the link.
    void linksOfTheChoicePage()
    {
        QFETCH(QString, target);
        QFETCH(int, page);
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        wizard.restart();
        wizard.next();
        QLabel *label = choiceLabel(wizard, target);
        QVERIFY(label);
        // Emitting the signal replaces a mouse click on the rich text. The link has to turn the
        // page itself, since next() is not called before the check.
        emit label->linkActivated(target);
        QCOMPARE(wizard.currentId(), page);
        wizard.back();
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Choose));
        // The choice must survive going back. For the key page the path is 1, 4, back to 1, 4
        // again, then 5.
        wizard.next();
        QCOMPARE(wizard.currentId(), page);
        wizard.next();
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Conclusion));
    }

    void unknownLinkTargetStays()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        wizard.restart();
        wizard.next();
        QLabel *label = choiceLabel(wizard, "Wizard::Page_GenKey");
        // The label really links to the key page; it only serves as a sender for a target that no
        // page has.
        emit label->linkActivated("Wizard::Page_Nowhere");
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Choose));
        // An unknown target is not the same as no link: without one Next leads to the conclusion,
        // after a bad one there is no next page.
        QCOMPARE(wizard.page(Wizard::Page_Choose)->nextId(), -1);
    }

    void helpLinksOpenInTheMainWindow()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        // Declared after the context and the key management, so it is destroyed before them.
        HelpWindow window;
        auto *wizard = new Wizard(&ctx, &keyMgmt, &window);
        window.listenTo(wizard);
        // page() reaches both pages without navigating. The order of the ids sets the order of the
        // expected list, and each page may have just one label with a link, or the list would
        // grow.
        for (int id : {int(Wizard::Page_Intro), int(Wizard::Page_GenKey)})
            for (QLabel *label : wizard->page(id)->findChildren<QLabel *>())
                if (label->text().contains("<a href"))
                    emit label->linkActivated(label->text().contains("concepts") ? "docu_concepts.html"
                                                                                  : "docu_keygen.html#content");
        // The part after # has to arrive unchanged.
        QCOMPARE(window.helpPages, (QStringList{"docu_concepts.html", "docu_keygen.html#content"}));
    }

    void finish_data()
    {
        QTest::addColumn<bool>("openHelp");
        QTest::addColumn<bool>("dontShow");
        QTest::newRow("as they are") << true << true;
        QTest::newRow("show again") << true << false;
        QTest::newRow("no help") << false << true;
    }

    void finish()
    {
        QFETCH(bool, openHelp);
        QFETCH(bool, dontShow);
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        HelpWindow window;
        // Has to be stored before the wizard is constructed, because the constructor reads it. The
        // wizard then opens on the conclusion, where Finish can be clicked at once.
        QSettings().setValue("wizard/nextPage", 5);
        auto *wizard = new Wizard(&ctx, &keyMgmt, &window);
        window.listenTo(wizard);
        wizard->restart();
        QWizardPage *page = wizard->currentPage();
        // Both boxes are set in each row, so the result does not depend on their initial state.
        widgetWithText<QCheckBox>(page, "Open offline help.")->setChecked(openHelp);
        widgetWithText<QCheckBox>(page, "Don't show the wizard again.")->setChecked(dontShow);
        wizard->button(QWizard::FinishButton)->click();
        // The setting is the opposite of the box: "Don't show" checked stores false.
        QCOMPARE(QSettings().value("wizard/showWizard").toBool(), !dontShow);
        QCOMPARE(window.helpPages, openHelp ? QStringList{"docu.html#content"} : QStringList());
    }

    void cancelStoresNothing()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        HelpWindow window;
        auto *wizard = new Wizard(&ctx, &keyMgmt, &window);
        window.listenTo(wizard);
        // The first show() also enters the start page, so the two next() calls lead from 0 to 1 to
        // 5. Cancel is thus clicked on the page whose boxes Finish would store.
        wizard->show();
        wizard->next();
        wizard->next();
        wizard->button(QWizard::CancelButton)->click();
        // Also shows that leaving the intro with the language untouched writes no setting.
        QVERIFY(QSettings().allKeys().isEmpty());
        QVERIFY(window.helpPages.isEmpty());
    }

    void keyDialogClosedWithoutKey()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        QSettings().setValue("wizard/nextPage", 4);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        wizard.restart();
        DialogAnswerer answers;
        // Queued before the click, because the click returns only after the dialog has been
        // closed.
        answers.reject();
        buttonWithText(wizard.currentPage(), "Create New Key...")->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).className, QString("KeyGenDialog"));
        // Closing the dialog without a key does not hold the user on the key page; the wizard
        // moves on all the same.
        QCOMPARE(wizard.currentId(), int(Wizard::Page_Conclusion));
        QVERIFY(ctx.listKeys().isEmpty());
    }

    void keyGeneratedFromTheWizard()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        QSettings().setValue("wizard/nextPage", 4);
        Wizard wizard(&ctx, &keyMgmt, nullptr);
        wizard.restart();
        DialogAnswerer answers;
        // One step for each window, in the order they appear. The empty step takes the progress
        // dialog's turn; without it the last press would be used up on that dialog.
        answers
            .then([](QWidget *w) {
                QList<QLineEdit *> edits;
                // findChildren() is recursive and also returns the line edit inside a spin box.
                // Those are left out so that positions 0 and 1 are the name and the email field.
                for (QLineEdit *edit : w->findChildren<QLineEdit *>())
                    if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                        edits << edit;
                edits.at(0)->setText("Wizard User");
                edits.at(1)->setText("wizard@example.org");
                w->findChild<QSpinBox *>()->setValue(2048);
                w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            })
            .press(QMessageBox::Yes)    // no passphrase
            .then([](QWidget *) {})     // the progress dialog closes by itself
            .press(QMessageBox::Ok);    // "New key created" (no backup now)
        buttonWithText(wizard.currentPage(), "Create New Key...")->click();
        // Waits with the event loop running until the page changes. The count of unexpected
        // dialogs is read after that, so late ones are included.
        QTRY_COMPARE(wizard.currentId(), int(Wizard::Page_Conclusion));
        QCOMPARE(answers.unexpected(), 0);
        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.first().email, QString("wizard@example.org"));
        QVERIFY(keys.first().privkey);
    }

    void languageChangeRestarts()
    {
        TestAppDir dir;
        // The content is no real translation: the file only has to exist for the box to offer
        // "Deutsch (de)", and it has to be there before the wizard is built.
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        HelpWindow window;
        auto *wizard = new Wizard(&ctx, &keyMgmt, &window);
        window.listenTo(wizard);
        wizard->restart();
        auto *box = wizard->currentPage()->findChild<QComboBox *>();
        QCOMPARE(box->currentText(), QString("System Default"));
        QVERIFY(QSettings().allKeys().isEmpty());  // building the page stored nothing

        // Going through the languages with the arrow keys changes nothing yet.
        box->setFocus();
        // Down and Up move the selection and the last call leaves German selected. An exit code of
        // 0 means that none of this asked the program to quit.
        QCOMPARE(exitCodeOf([box] {
                     QTest::keyClick(box, Qt::Key_Down);
                     QTest::keyClick(box, Qt::Key_Up);
                     box->setCurrentIndex(box->findText("Deutsch (de)"));
                 }),
                 0);
        QVERIFY(QSettings().allKeys().isEmpty());
        QCOMPARE(wizard->currentId(), int(Wizard::Page_Intro));

        // Next applies it: stored, and the program restarts in it.
        const int code = exitCodeOf([wizard] { wizard->next(); });
        // 1000 is the exit code that asks for a restart, as opposed to 0 for carrying on.
        QCOMPARE(code, 1000);
        QCOMPARE(QSettings().value("int/lang").toString(), QString("de"));
        // The page after the intro is stored, so the user does not have to pass the language
        // choice a second time.
        QCOMPARE(QSettings().value("wizard/nextPage").toInt(), int(Wizard::Page_Choose));

        // The restarted program's wizard: the page after the first, new language stored, key gone.
        delete wizard;
        // Plays the restarted program within the same process: its constructor takes the stored 1
        // and removes it, which is why the wizard after it begins at the intro again.
        Wizard again(&ctx, &keyMgmt, &window);
        again.restart();
        QCOMPARE(again.currentId(), int(Wizard::Page_Choose));
        QVERIFY(!QSettings().contains("wizard/nextPage"));
        // Opened again later: the language shown is the one stored, and Next restarts nothing.
        Wizard later(&ctx, &keyMgmt, &window);
        later.restart();
        QCOMPARE(later.currentPage()->findChild<QComboBox *>()->currentText(), QString("Deutsch (de)"));
        // The selection equals the stored language, so Next just turns the page from 0 to 1.
        QCOMPARE(exitCodeOf([&later] { later.next(); }), 0);
        QCOMPARE(later.currentId(), int(Wizard::Page_Choose));
    }

    void languageChangeWithUnsavedText_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("code");
        // The code column also tells the outcome: 1000 where the text is given up and the program
        // restarts, 0 where the question is cancelled and it runs on.
        QTest::newRow("discard") << int(QMessageBox::Discard) << 1000;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 0;
    }

    // Unsaved text is asked about first; kept, the program goes on in the old language and the
    // new one waits for the next start.
    void languageChangeWithUnsavedText()
    {
        QFETCH(int, answer);
        QFETCH(int, code);
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        Crypto::GpgContext ctx;
        KeyMgmt keyMgmt(&ctx);
        HelpWindow window;
        window.edit->newTab();
        // Typed as key events into the new tab, so the document becomes modified the way it does
        // for a user.
        QTest::keyClicks(window.edit->curTextPage(), "unsaved words");
        auto *wizard = new Wizard(&ctx, &keyMgmt, &window);
        window.listenTo(wizard);
        wizard->restart();
        auto *box = wizard->currentPage()->findChild<QComboBox *>();

        DialogAnswerer answers;
        // Has to be queued before next(), which opens the question.
        answers.press(QMessageBox::StandardButton(answer));
        box->setCurrentIndex(box->findText("Deutsch (de)"));
        QCOMPARE(exitCodeOf([wizard] { wizard->next(); }), code);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).className, QString("QMessageBox"));
        // Holds for both answers: the language is stored even if the restart is cancelled.
        QCOMPARE(QSettings().value("int/lang").toString(), QString("de"));
        // The page to resume at is stored only for a real restart. After Cancel a leftover key
        // would make the next start skip the intro.
        QCOMPARE(QSettings().contains("wizard/nextPage"), code == 1000);
        if (code == 0)
            QCOMPARE(window.edit->unsavedDocuments().size(), 1);  // the text is still there
        // Kept: the wizard goes on in the old language.
        QCOMPARE(wizard->currentId(), int(code == 1000 ? Wizard::Page_Intro : Wizard::Page_Choose));
    }

    // After a restart request the loop machinery still runs dialogs (no stale quit flag).
    void dialogsRunAfterARestart()
    {
        TestAppDir dir;
        // Asks for the exit directly, without a wizard, so a failure here concerns the event loop
        // and not the language change.
        QCOMPARE(exitCodeOf([] { QCoreApplication::exit(1000); }), 1000);
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        // The message box runs its own nested event loop. A quit request left over from above
        // would end it at once, before the queued Ok is pressed.
        QCOMPARE(QMessageBox::information(nullptr, "t", "x"), QMessageBox::Ok);
        QCOMPARE(answers.seen().size(), 1);
    }
};

// Creates the application object that the widgets need, then runs the tests. The moc file is
// included below because the Q_OBJECT classes are declared in this source file and not in a
// header.
QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
