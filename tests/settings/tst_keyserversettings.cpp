// The settings dialog's Keyserver tab: a typed keyserver is checked and joins the list, entries
// are removed, the default is chosen from the list, and all of it survives a restart (a child
// process makes the changes, this process reads them, through the settings dialog and the
// keyserver dialog that searches the chosen server).
#include <QtTest>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "ChildMain.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "HkpTestServer.h"
#include "TestAppDir.h"
#include "base/SettingsKeys.h"
#include "gpg/GpgContext.h"
#include "keys/server/KeyServerImportDialog.h"
#include "settings/SettingsDialog.h"

namespace {

const char kChildArgument[] = "--change-keyservers";

QListWidget *serverList(QWidget *dialog) { return dialog->findChild<QListWidget *>("keyServerList"); }
QComboBox *defaultBox(QWidget *dialog) { return dialog->findChild<QComboBox *>("defaultKeyServer"); }
QLineEdit *newServer(QWidget *dialog) { return dialog->findChild<QLineEdit *>("newKeyServer"); }
QLabel *message(QWidget *dialog) { return dialog->findChild<QLabel *>("keyServerMessage"); }
QPushButton *button(QWidget *dialog, const char *name) { return dialog->findChild<QPushButton *>(name); }

QStringList entries(QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>()->button(which)->click();
}

// Runs the settings dialog; INSPECT sees it open and closes it (a failed check leaves it to
// be cancelled here).
void runDialog(const std::function<void(QWidget *)> &inspect)
{
    DialogAnswerer answerer;
    answerer.then([&inspect](QWidget *w) {
        inspect(w);
        if (w->isVisible())
            qobject_cast<QDialog *>(w)->reject();
    });
    SettingsDialog dialog(nullptr);
    dialog.exec();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.unexpected(), 0);
}

void storeServers(const QStringList &list, const QString &defaultServer)
{
    QSettings settings;
    Settings::keyServerList.write(settings, list);
    Settings::defaultKeyServer.write(settings, defaultServer);
}

// The child's part, one process of the program on the application directory APPDIR: in the
// settings dialog it adds SERVER by typing it and pressing Return, removes keys.openpgp.org,
// makes SERVER the default and confirms.
int changeKeyserversChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    useAppDir(QString::fromLocal8Bit(argv[2]));
    const QString server = QString::fromLocal8Bit(argv[3]);
    int failures = 0;
    DialogAnswerer answerer;
    answerer.then([&](QWidget *w) {
        QTest::keyClicks(newServer(w), server);
        QTest::keyClick(newServer(w), Qt::Key_Return);
        QListWidget *list = serverList(w);
        const QList<QListWidgetItem *> found = list->findItems("hkps://keys.openpgp.org", Qt::MatchExactly);
        failures += found.size() != 1;
        if (found.size() == 1)
            list->setCurrentItem(found.first());
        button(w, "removeKeyServer")->click();
        defaultBox(w)->setCurrentText(server);
        failures += defaultBox(w)->currentText() != server;
        press(w, QDialogButtonBox::Ok);
    });
    SettingsDialog dialog(nullptr);
    dialog.exec();
    return failures + answerer.pending() + answerer.unexpected();
}

}  // namespace

class TestKeyserverSettings : public QObject
{
    Q_OBJECT

private slots:
    // What is typed is checked: a keyserver address joins the list written as an entry
    // (scheme and host in lower case, without a trailing "/"); anything else is refused with
    // a message that names it, and the list stays as it was. Add, Return in the field and OK
    // with the text still in the field all do it.
    void typedKeyserverChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");  // empty: refused
        QTest::newRow("hkp with port") << "hkp://127.0.0.1:11371" << "hkp://127.0.0.1:11371";
        QTest::newRow("hkps, capitals, trailing slash") << " HKPS://Keys.Example.ORG/ " << "hkps://keys.example.org";
        QTest::newRow("https with port") << "https://h.example:8443" << "https://h.example:8443";
        QTest::newRow("http") << "http://h.example" << "http://h.example";
        QTest::newRow("words") << "foo bar" << "";
        QTest::newRow("no scheme") << "keys.openpgp.org" << "";
        QTest::newRow("other scheme") << "ftp://h.example" << "";
        QTest::newRow("no host") << "hkps://" << "";
        QTest::newRow("user name") << "hkps://me@h.example" << "";
        QTest::newRow("path") << "hkps://h.example/pks/lookup" << "";
        QTest::newRow("markup") << "<b>bold</b>" << "";
    }

    void typedKeyserverChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        const QStringList before{"hkps://one.example.org"};
        const QString refused = "\"" + typed.trimmed()
                                + "\" is not a keyserver address. Write hkps://, https://, hkp:// or http:// "
                                  "and the server's host name, such as hkps://keys.openpgp.org.";
        for (const char *how : {"Add", "Return", "OK"}) {
            TestAppDir dir;
            storeServers(before, before.first());
            bool closed = true;
            runDialog([&](QWidget *w) {
                QTest::keyClicks(newServer(w), typed);
                if (qstrcmp(how, "Add") == 0)
                    button(w, "addKeyServer")->click();
                else if (qstrcmp(how, "Return") == 0)
                    QTest::keyClick(newServer(w), Qt::Key_Return);
                else
                    press(w, QDialogButtonBox::Ok);
                if (qstrcmp(how, "OK") == 0 && !entry.isEmpty()) {
                    closed = !w->isVisible();
                    return;
                }
                QVERIFY2(w->isVisible(), how);  // Return adds; it never confirms the dialog
                QCOMPARE(entries(serverList(w)), entry.isEmpty() ? before : before + QStringList{entry});
                QCOMPARE(items(defaultBox(w)), entries(serverList(w)));
                QCOMPARE(defaultBox(w)->currentText(), before.first());
                QVERIFY(!message(w)->isHidden());
                QCOMPARE(message(w)->text(), entry.isEmpty() ? refused : entry + " was added to the list.");
                QCOMPARE(message(w)->property("error").toBool(), entry.isEmpty());
                QCOMPARE(message(w)->textFormat(), Qt::PlainText);
                QCOMPARE(newServer(w)->text().isEmpty(), !entry.isEmpty());  // refused text stays to be mended
                if (entry.isEmpty()) {
                    // The text is still there: OK refuses to close on it, and says why.
                    press(w, QDialogButtonBox::Ok);
                    QVERIFY(w->isVisible());
                    QCOMPARE(w->findChild<QTabWidget *>()->currentIndex(), 3);
                    QCOMPARE(message(w)->text(), refused);
                    press(w, QDialogButtonBox::Cancel);
                } else {
                    press(w, QDialogButtonBox::Ok);
                }
            });
            QVERIFY(closed);
            QSettings settings;
            QCOMPARE(settings.value("keyserver/keyServerList").toStringList(),
                     entry.isEmpty() ? before : before + QStringList{entry});
            QCOMPARE(settings.value("keyserver/defaultKeyServer").toString(), before.first());
        }
    }

    // A server already in the list is not added twice.
    void knownKeyserverNotAddedTwice()
    {
        TestAppDir dir;
        storeServers({"hkps://one.example.org", "hkps://two.example.org"}, "hkps://one.example.org");
        runDialog([](QWidget *w) {
            QTest::keyClicks(newServer(w), "HKPS://two.example.org/");
            button(w, "addKeyServer")->click();
            QCOMPARE(entries(serverList(w)), (QStringList{"hkps://one.example.org", "hkps://two.example.org"}));
            QCOMPARE(serverList(w)->currentRow(), 1);
            QCOMPARE(message(w)->text(), QString("hkps://two.example.org is already in the list."));
            press(w, QDialogButtonBox::Cancel);
        });
    }

    // Remove takes the selected entry out of the list and of the default chooser; removing the
    // default makes the first entry the default; the last entry cannot be removed.
    void removeKeyservers()
    {
        TestAppDir dir;
        storeServers({"hkps://a.example", "hkps://b.example", "hkps://c.example"}, "hkps://b.example");
        runDialog([](QWidget *w) {
            QCOMPARE(serverList(w)->currentRow(), 1);  // the default
            QPushButton *remove = button(w, "removeKeyServer");
            QVERIFY(remove->isEnabled());
            remove->click();
            QCOMPARE(entries(serverList(w)), (QStringList{"hkps://a.example", "hkps://c.example"}));
            QCOMPARE(items(defaultBox(w)), entries(serverList(w)));
            QCOMPARE(defaultBox(w)->currentText(), QString("hkps://a.example"));
            QCOMPARE(message(w)->text(), QString("hkps://b.example was removed from the list."));
            serverList(w)->setCurrentRow(0);
            remove->click();
            QCOMPARE(entries(serverList(w)), QStringList{"hkps://c.example"});
            QCOMPARE(defaultBox(w)->currentText(), QString("hkps://c.example"));
            serverList(w)->setCurrentRow(0);
            QVERIFY(!remove->isEnabled());
            remove->click();
            QCOMPARE(entries(serverList(w)), QStringList{"hkps://c.example"});
            press(w, QDialogButtonBox::Ok);
        });
        QSettings settings;
        QCOMPARE(settings.value("keyserver/keyServerList").toStringList(), QStringList{"hkps://c.example"});
        QCOMPARE(settings.value("keyserver/defaultKeyServer").toString(), QString("hkps://c.example"));
    }

    // A default stored by an older version that is no keyserver address ("foo bar" typed in
    // its settings) is not offered: the first entry is, and OK stores it.
    void brokenDefaultReplaced()
    {
        TestAppDir dir;
        storeServers({"hkps://a.example", "hkps://b.example"}, "foo bar");
        runDialog([](QWidget *w) {
            QCOMPARE(entries(serverList(w)), (QStringList{"hkps://a.example", "hkps://b.example"}));
            QCOMPARE(defaultBox(w)->currentText(), QString("hkps://a.example"));
            press(w, QDialogButtonBox::Ok);
        });
        QCOMPARE(QSettings().value("keyserver/defaultKeyServer").toString(), QString("hkps://a.example"));
    }

    // A fresh installation is offered keyservers over TLS only.
    void freshListOverTls()
    {
        TestAppDir dir;
        {
            QSettings settings;  // what the main window writes back at its first start
            Settings::keyServerList.write(settings, Settings::keyServerList.read(settings));
            Settings::defaultKeyServer.write(settings, Settings::defaultKeyServer.read(settings));
        }
        runDialog([](QWidget *w) {
            const QStringList offered = entries(serverList(w));
            QVERIFY(!offered.isEmpty());
            for (const QString &server : offered)
                QVERIFY2(server.startsWith("hkps://") || server.startsWith("https://"), qPrintable(server));
            QVERIFY(!offered.contains("hkp://pgp.mit.edu"));
            QCOMPARE(defaultBox(w)->currentText(), offered.first());
            press(w, QDialogButtonBox::Cancel);
        });
    }

    // One process changes the keyservers in the settings and ends; the next one finds them:
    // the settings dialog lists them, and the keyserver dialog offers the default and reaches it.
    void keyserversSurviveRestart()
    {
        TestAppDir dir;
        HkpTestServer server;
        server.addKey(TestAppDir::fixture("bob.pub.asc"));
        storeServers(Settings::defaultKeyServers, Settings::defaultKeyServers.first());
        QSettings().sync();

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kChildArgument, dir.path(), server.url()});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());

        const QStringList expected{"hkps://keyserver.ubuntu.com", server.url()};
        QSettings file(dir.file("conf/sealpad.ini"), QSettings::IniFormat);
        QCOMPARE(file.value("keyserver/keyServerList").toStringList(), expected);
        QCOMPARE(file.value("keyserver/defaultKeyServer").toString(), server.url());

        runDialog([&](QWidget *w) {
            QCOMPARE(entries(serverList(w)), expected);
            QCOMPARE(defaultBox(w)->currentText(), server.url());
            press(w, QDialogButtonBox::Cancel);
        });
        Crypto::GpgContext ctx;
        KeyServerImportDialog dialog(&ctx, nullptr);
        auto *combo = dialog.findChild<QComboBox *>();
        QCOMPARE(items(combo), expected);
        QCOMPARE(combo->currentText(), server.url());
        dialog.findChild<QLineEdit *>()->setText("bob");
        for (QPushButton *search : dialog.findChildren<QPushButton *>())
            if (search->text() == "&Search")
                search->click();
        QTRY_COMPARE(dialog.findChild<QLabel *>("message")->text(),
                     QString("1 key found. Double-click it to import it."));
        QCOMPARE(dialog.findChild<QTableWidget *>()->item(0, 2)->text(), QString(Fixtures::bobId));
    }
};

SEALPAD_TEST_MAIN_WITH_CHILD(TestKeyserverSettings, kChildArgument, changeKeyserversChild)

#include "tst_keyserversettings.moc"
