// A text operation that keeps the engine busy for a while shows it: the status bar says what
// runs and the cursor is the busy cursor, until the operation ends, whether it succeeds, fails
// or loses its engine, and never while the passphrase question is open. Its result lands on the
// page it came from, or is refused with a message when that tab was closed meanwhile.
#include <QtTest>

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>

#include <csignal>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "editor/TextEdit.h"
#include "gpg/GpgContext.h"
#include "verify/VerifyNotification.h"
#include "WindowAccess.h"

using Crypto::GpgContext;

namespace {

// What the window showed at one moment: the status bar's text and whether the busy cursor was set.
struct Look {
    QString message;
    bool busyCursor = false;
};

Look lookOf(MainWindow &w)
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return Look{w.statusBar()->currentMessage(), cursor && cursor->shape() == Qt::BusyCursor};
}

// Records the window's look every few milliseconds while it lives (timers fire during a call).
class LookRecorder
{
public:
    explicit LookRecorder(MainWindow &w)
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this, &w]() { mLooks << lookOf(w); });
        mTimer.start(50);
    }
    bool sawBusy(const QString &message) const
    {
        for (const Look &look : mLooks)
            if (look.busyCursor && look.message == message)
                return true;
        return false;
    }

private:
    QTimer mTimer;
    QList<Look> mLooks;
};

// A fresh application folder with these keys, whose engine decrypts and verifies slowly; no
// wizard at start.
struct SlowFixture {
    SlowFixture(const char *keys, double seconds, const std::function<void(const TestAppDir &)> &prepare = {})
    {
        dir.importFixture(keys);
        if (prepare)
            prepare(dir);
        dir.slowGpg({"--decrypt", "--verify"}, seconds);
        QSettings settings;
        Settings::showWizard.write(settings, false);
    }
    TestAppDir dir;
};

void decrypt(MainWindow &w) { w.findChild<QAction *>("decryptAct")->trigger(); }

const QString decrypting = "Decrypting...";

}  // namespace

class TestEngineBusy : public QObject
{
    Q_OBJECT

private slots:
    void busyWhileTheOperationRuns_data()
    {
        QTest::addColumn<QString>("message");  // a fixture file
        QTest::addColumn<bool>("killEngine");
        QTest::addColumn<QString>("result");     // the page afterwards; empty: the message stays
        QTest::addColumn<QString>("errorTitle");  // of the box that tells the failure
        QTest::newRow("decrypted") << "bob-encrypted.asc" << false << "Secret for Bob\n" << QString();
        QTest::newRow("failed") << QString() << false << QString() << "Error decrypting:";
        QTest::newRow("engine lost") << "bob-encrypted.asc" << true << QString() << "Error decrypting:";
    }

    void busyWhileTheOperationRuns()
    {
        QFETCH(QString, message);
        QFETCH(bool, killEngine);
        QFETCH(QString, result);
        QFETCH(QString, errorTitle);
        // No message file: one to carol, whose secret key the keyring lacks.
        QString text = message.isEmpty() ? QString() : QString::fromLatin1(TestAppDir::fixture(message));
        SlowFixture f("bob.sec.asc", 1.5, [&](const TestAppDir &dir) {
            if (text.isEmpty())
                text = carolMessage(dir);
        });
        QVERIFY(!text.isEmpty());
        MainWindow w;
        setPage(w, text);

        if (killEngine)
            QTimer::singleShot(800, &w, [&w]() { ::kill(pid_t(w.context()->engineClient()->enginePid()), SIGKILL); });
        // The failure's box comes after the call: the window is no longer busy then.
        std::optional<Look> atTheBox;
        DialogAnswerer answers;
        if (!errorTitle.isEmpty())
            answers.then([&](QWidget *dialog) {
                atTheBox = lookOf(w);
                DialogAnswerer::clickMessageBox(dialog, QMessageBox::Ok);
            });
        LookRecorder looks(w);
        decrypt(w);

        QVERIFY(looks.sawBusy(decrypting));
        QCOMPARE(page(w), result.isEmpty() ? text : result);
        QCOMPARE(answers.unexpected(), 0);
        if (!errorTitle.isEmpty()) {
            QCOMPARE(answers.seen().size(), 1);
            QVERIFY2(answers.seen().first().title.startsWith(errorTitle), qPrintable(answers.seen().first().title));
            QVERIFY(atTheBox);
            QVERIFY(!atTheBox->busyCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w.statusBar()->currentMessage() != decrypting);
        QVERIFY(!w.context()->engineBusy());
    }

    // The question is the user's turn: while it is open, the window looks as always.
    void notBusyDuringThePassphraseQuestion()
    {
        SlowFixture f("alice.sec.asc", 1.0);
        MainWindow w;
        setPage(w, QString::fromLatin1(TestAppDir::fixture("alice-encrypted.asc")));
        std::optional<Look> atTheQuestion;
        DialogAnswerer answers;
        answers.then([&](QWidget *dialog) {
            atTheQuestion = lookOf(w);
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(input);
            input->setTextValue(Fixtures::alicePassphrase);
            input->accept();
        });
        LookRecorder looks(w);
        decrypt(w);

        QCOMPARE(page(w), QString("Secret for Alice\n"));
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QString("Enter Password"));
        QVERIFY(looks.sawBusy(decrypting));  // before the question, during the slow start
        QVERIFY(atTheQuestion);
        QVERIFY(!atTheQuestion->busyCursor);
        QVERIFY(atTheQuestion->message != decrypting);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A timer (or another copy of the program) may close the tab or choose another one while the
    // decryption or verification waits: its result never goes into another tab.
    void resultStaysWithItsPage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");  // a fixture file
        QTest::addColumn<bool>("closeTab");
        for (const bool closeTab : {true, false}) {
            const char *what = closeTab ? "tab closed" : "other tab chosen";
            QTest::addRow("decrypt, %s", what) << "decryptAct" << "bob-encrypted.asc" << closeTab;
            QTest::addRow("verify, %s", what) << "verifyAct" << "alice-signed.txt" << closeTab;
        }
    }

    void resultStaysWithItsPage()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        QFETCH(bool, closeTab);
        SlowFixture f("bob.sec.asc", 1.0);
        MainWindow w;
        QTabWidget *tabs = w.editor()->tabWidget();
        setPage(w, "the first page");
        w.editor()->newTab();
        QCOMPARE(tabs->count(), 2);
        QWidget *decrypted = tabs->currentWidget();
        const QString text = QString::fromLatin1(TestAppDir::fixture(message));
        setPage(w, text);

        DialogAnswerer answers;
        if (closeTab) {
            answers.press(QMessageBox::Discard);  // the page's text was never saved
            answers.press(QMessageBox::Ok);                // the result is not shown
        }
        QTimer::singleShot(400, &w, [&]() {
            if (closeTab)
                w.editor()->closeTab();
            else
                tabs->setCurrentIndex(0);
        });
        w.findChild<QAction *>(command)->trigger();

        QCOMPARE(answers.unexpected(), 0);
        if (closeTab) {
            QCOMPARE(tabs->count(), 1);
            QCOMPARE(page(w), QString("the first page"));
            QCOMPARE(answers.titles(), QStringList({"Unsaved document", "Result not shown"}));
        } else {
            QCOMPARE(tabs->currentWidget(), decrypted);
            if (command == "decryptAct") {
                QCOMPARE(page(w), QString("Secret for Bob\n"));
            } else {
                QCOMPARE(page(w), text);
                QVERIFY(decrypted->findChild<VerifyNotification *>());
            }
            tabs->setCurrentIndex(0);
            QCOMPARE(page(w), QString("the first page"));
            QVERIFY(!tabs->currentWidget()->findChild<VerifyNotification *>());
        }
    }

private:
    // A message to carol, whose secret key the keyring lacks: its decryption fails.
    static QString carolMessage(const TestAppDir &dir)
    {
        dir.importFixture("carol.pub.asc");
        return QString::fromLatin1(dir.gpg({"--trust-model", "always", "--armor", "--recipient",
                                            Fixtures::carolFpr, "--encrypt"},
                                           "for carol\n"));
    }
};

QTEST_MAIN(TestEngineBusy)
#include "tst_enginebusy.moc"
