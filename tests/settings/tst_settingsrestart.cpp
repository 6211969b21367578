// Every key of the settings store over a restart: one process stores a value (through the
// settings dialog where the dialog shows the key, else through the typed key) and ends, a new
// process reads it. Also files left by earlier versions, whose "[%General]" section came twice
// and was never read back, whether they are this copy's own or taken over from another copy.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "ChildMain.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "settings/SettingsDialog.h"
#include "TestAppDir.h"
#include "wizard/ImportPages.h"

namespace {

const char kChildArgument[] = "--settings-child";

// The user's two own keys the General tab offers to choose from.
GpgKeyList ownKeys()
{
    GpgKeyList keys;
    for (const char *id : {"1111111111111111", "2222222222222222"}) {
        GpgKey key;
        key.id = id;
        key.name = QStringLiteral("Own key %1").arg(id[0]);
        key.privkey = true;
        keys << key;
    }
    return keys;
}

// One key of the store, and the value a test stores under it.
struct Case {
    QString row;
    // How the settings dialog is changed to store the value; empty: stored through the typed key.
    std::function<void(QWidget *dialog)> change;
    std::function<void(QSettings &)> write;
    // Whether the store holds the value; *shown: what it holds.
    std::function<bool(const QSettings &, QString *shown)> holds;
};

template <typename T>
QString shown(const T &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

template <typename T>
Case entry(const QString &row, const Settings::Key<T> &key, const T &value,
           std::function<void(QWidget *)> change = {})
{
    return {row, std::move(change), [key, value](QSettings &s) { key.write(s, value); },
            [key, value](const QSettings &s, QString *text) {
                *text = key.present(s) ? shown(key.read(s)) : QStringLiteral("<absent>");
                return key.present(s) && key.read(s) == value;
            }};
}

// The recipient groups, stored through their typed key.
Case groups(const QString &row, const Settings::RecipientGroupList &value)
{
    return {row, {}, [value](QSettings &s) { Settings::recipientGroups.write(s, value); },
            [value](const QSettings &s, QString *text) {
                const Settings::RecipientGroupList read = Settings::recipientGroups.read(s);
                QStringList shown;
                for (const Settings::RecipientGroup &group : read)
                    shown << group.name + ": " + group.fingerprints.join(' ');
                *text = Settings::recipientGroups.present(s) ? shown.join(", ") : QStringLiteral("<absent>");
                return read == value;
            }};
}

template <typename T>
T *withText(QWidget *dialog, const QString &text)
{
    for (T *widget : dialog->findChildren<T *>())
        if (widget->text() == text)
            return widget;
    qFatal("no widget with text %s", qPrintable(text));
}

std::function<void(QWidget *)> toggle(const QString &text)
{
    return [text](QWidget *w) { withText<QCheckBox>(w, text)->toggle(); };
}

std::function<void(QWidget *)> choose(const QString &text)
{
    return [text](QWidget *w) { withText<QRadioButton>(w, text)->setChecked(true); };
}

QComboBox *comboBox(QWidget *dialog, bool editable, const QString &name = QString())
{
    for (QComboBox *box : dialog->findChildren<QComboBox *>())
        if (box->isEditable() == editable && box->objectName() == name)
            return box;
    qFatal("no such combo box");
}

// Types each keyserver into the Keyserver tab's field and adds it to the list.
void addKeyServers(QWidget *dialog, const QStringList &servers)
{
    for (const QString &server : servers) {
        dialog->findChild<QLineEdit *>("newKeyServer")->setText(server);
        dialog->findChild<QPushButton *>("addKeyServer")->click();
    }
}

// Every key, group by group, the General group first; each value differs from the default.
QList<Case> cases()
{
    using namespace Settings;
    return {
        entry("General/rememberPassword", rememberPassword, true, toggle("Remember password until closing sealpad")),
        entry("General/confirmImportKeys", confirmImportKeys, false,
              toggle("Import dropped keys without confirmation.")),
        entry("General/encryptToSelf", encryptToSelf, false, toggle("Also encrypt for my own key")),
        entry("General/ownKey", ownKey, QString("2222222222222222"),
              [](QWidget *w) { comboBox(w, false, "ownKeyBox")->setCurrentIndex(1); }),
        entry("window/windowState", windowState, QByteArray("\x00\x01layout\xff", 9)),
        entry("window/pos", windowPos, QPoint(30, 40)),
        entry("window/size", windowSize, QSize(640, 380)),
        entry("window/windowSave", windowSave, true, toggle("Save window size and position on exit.")),
        entry("window/keepOnRestart", windowKeepOnRestart, true),
        entry("toolbar/iconsize", toolbarIconSize, QSize(12, 12), choose("small")),
        entry("toolbar/iconstyle", toolbarIconStyle, 0u, choose("just icons")),
        entry("keys/keySave", keySave, true,
              toggle("Save checked private keys on exit and restore them on next start.")),
        entry("keys/keyList", keyList, QStringList{"1111111111111111", "2222222222222222"}),
        entry("keyserver/keyServerList", keyServerList, QStringList{"hkps://one.example.org", "hkp://two.example.org"},
              [](QWidget *w) { addKeyServers(w, {"hkps://one.example.org", "hkp://two.example.org"}); }),
        entry("keyserver/defaultKeyServer", defaultKeyServer, QString("hkp://two.example.org"),
              [](QWidget *w) {
                  addKeyServers(w, {"hkp://two.example.org"});
                  w->findChild<QComboBox *>("defaultKeyServer")->setCurrentText("hkp://two.example.org");
              }),
        entry("int/lang", lang, QString("de"),
              [](QWidget *w) {
                  QComboBox *box = comboBox(w, false);
                  box->setCurrentIndex(box->findText("Deutsch (de)"));
              }),
        entry("mime/parseMime", parseMime, false, toggle("Try to split attachments from PGP/MIME encrypted messages.")),
        entry("mime/parseQP", parseQP, false, toggle("Try to recognize quoted printable.")),
        entry("mime/openAttachment", openAttachment, true, toggle("Open attachments on a double-click without asking first.")),
        entry("advanced/steganography", steganography, true, toggle("Show Steganographic Options.")),
        entry("wizard/showWizard", showWizard, false),
        entry("wizard/nextPage", wizardNextPage, 4),
        entry("keymgmt/windowState", keymgmtWindowState, QByteArray("\x00\x02keys", 6)),
        entry("keymgmt/pos", keymgmtPos, QPoint(50, 60)),
        entry("keymgmt/size", keymgmtSize, QSize(700, 420)),
        entry("keylist/dockHiddenColumns", keyListHiddenColumnsDock, QStringList{"keyid"}),
        entry("keylist/keymgmtHiddenColumns", keyListHiddenColumnsKeyMgmt, QStringList{"validity", "expires"}),
        entry("keylist/fileDialogHiddenColumns", keyListHiddenColumnsFiles, QStringList{"expires"}),
        groups("keys/recipientGroups",
               {{"Team", {"B052DD6FCC913EFC7E59F334A394A23E4665A190", "24E40F2F20CD4F8DC3BFC53834A4A48998FC9387"}},
                {"Work: Berlin", {"F4634B3EB706B2D88A1912E16D8BC31B6667FEFA"}}}),
    };
}

Case caseFor(const QString &row)
{
    for (const Case &c : cases())
        if (c.row == row)
            return c;
    qFatal("no case %s", qPrintable(row));
}

// Runs the settings dialog; CHANGE edits it before OK.
int runSettingsDialog(const std::function<void(QWidget *)> &change)
{
    DialogAnswerer answers;
    answers.then([&](QWidget *dialog) {
        if (change)
            change(dialog);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    SettingsDialog dialog(nullptr, ownKeys());
    dialog.exec();
    return answers.pending() == 0 && answers.unexpected() == 0 ? 0 : 3;
}

// The child's part, in the application directory APPDIR; one process of the program:
//   write ROW          stores the row's value as the user would, and ends
//   read ROW           prints what the store holds; exit code 0 when it is the row's value
//   ok                 opens the settings dialog and presses OK without changing anything
//   legacy GROUP/NAME VALUE   stores a bool under the key as spelled, as earlier versions did
//   import OTHER       takes over the configuration of the copy in the folder OTHER
int settingsChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    if (args.size() < 2)
        return 2;
    useAppDir(args.at(0));
    const QString command = args.at(1);
    const QString argument = args.value(2);
    if (command == "write") {
        const Case c = caseFor(argument);
        if (c.change)
            return runSettingsDialog(c.change);
        QSettings settings;
        c.write(settings);
        return 0;
    }
    if (command == "read") {
        QString text;
        const bool holds = caseFor(argument).holds(QSettings(), &text);
        QTextStream(stdout) << text;
        return holds ? 0 : 1;
    }
    if (command == "ok")
        return runSettingsDialog({});
    if (command == "legacy") {
        QSettings().setValue(argument, QVariant(args.value(3) == "true"));
        return 0;
    }
    if (command == "import") {
        ImportFromSealpadPage page(nullptr, nullptr);
        bool imported = false;
        QMetaObject::invokeMethod(&page, "importConfFromSealpad", Q_RETURN_ARG(bool, imported),
                                  Q_ARG(QString, argument));
        return imported ? 0 : 4;
    }
    return 2;
}

struct ChildRun {
    int exitCode = -1;
    QString output;
};

// One process of the program on the application directory APPDIR, run to its end.
ChildRun runChild(const QString &appDir, const QStringList &args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{kChildArgument, appDir} + args);
    ChildRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromUtf8(child.readAllStandardOutput());
    if (run.exitCode != 0)
        qWarning("child %s: %s", qPrintable(args.join(' ')), child.readAllStandardError().constData());
    return run;
}

int sectionsNamed(const QByteArray &ini, const QByteArray &section)
{
    int count = 0;
    for (const QByteArray &line : ini.split('\n'))
        if (line.trimmed() == section)
            ++count;
    return count;
}

// A settings file as earlier versions left it after two starts: at each change of the General
// tab another "[%General]" section, the last one holding the user's last choice.
void writeOldFile(const QString &appDir)
{
    for (const char *value : {"false", "true"}) {
        runChild(appDir, {"legacy", "general/rememberPassword", value});
        runChild(appDir, {"legacy", "general/encryptToSelf", value == QByteArray("true") ? "false" : "true"});
        runChild(appDir, {"legacy", "general/confirmImportKeys", value == QByteArray("true") ? "false" : "true"});
    }
}

}  // namespace

class TestSettingsRestart : public QObject
{
    Q_OBJECT

private slots:
    void everyKeySurvivesARestart_data()
    {
        QTest::addColumn<QString>("row");
        for (const Case &c : cases())
            QTest::newRow(qPrintable(c.row)) << c.row;
    }
    void everyKeySurvivesARestart()
    {
        QFETCH(QString, row);
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        QCOMPARE(runChild(dir.path(), {"write", row}).exitCode, 0);
        const ChildRun read = runChild(dir.path(), {"read", row});
        QVERIFY2(read.exitCode == 0, qPrintable("read back: " + read.output));
        QVERIFY(sectionsNamed(TestAppDir::readFile(dir.file("conf/sealpad.ini")), "[%General]") <= 1);
    }

    // Everything the dialog stores, stored together, is there at the next start, and OK
    // without a change in that start keeps it all.
    void wholeDialogSurvivesRestarts()
    {
        TestAppDir dir;
        TestAppDir::writeFile(dir.file("ts/sealpad_de.qm"), "x");
        QStringList rows;
        for (const Case &c : cases())
            if (c.change)
                rows << c.row;
        for (const QString &row : rows)
            QCOMPARE(runChild(dir.path(), {"write", row}).exitCode, 0);
        QCOMPARE(runChild(dir.path(), {"ok"}).exitCode, 0);
        for (const QString &row : rows) {
            const ChildRun read = runChild(dir.path(), {"read", row});
            QVERIFY2(read.exitCode == 0, qPrintable(row + " read back: " + read.output));
        }
        QCOMPARE(sectionsNamed(TestAppDir::readFile(dir.file("conf/sealpad.ini")), "[%General]"), 1);
    }

    // A file of an earlier version, this copy's own or another copy's taken over by the
    // wizard: the last section's values are read, and the next write leaves one section.
    void fileOfAnEarlierVersion_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::newRow("own") << false;
        QTest::newRow("taken over from another copy") << true;
    }
    void fileOfAnEarlierVersion()
    {
        QFETCH(bool, imported);
        TestAppDir dir;
        const QString other = dir.file("other");
        if (imported) {
            QVERIFY(QDir().mkpath(other + "/conf"));
            writeOldFile(other);
        } else {
            writeOldFile(dir.path());
        }
        const QString oldFile = (imported ? other : dir.path()) + "/conf/sealpad.ini";
        QCOMPARE(sectionsNamed(TestAppDir::readFile(oldFile), "[%General]"), 2);
        if (imported)
            QCOMPARE(runChild(dir.path(), {"import", other}).exitCode, 0);

        const QStringList rows{"General/rememberPassword", "General/encryptToSelf", "General/confirmImportKeys"};
        for (const QString &row : rows) {
            const ChildRun read = runChild(dir.path(), {"read", row});
            QVERIFY2(read.exitCode == 0, qPrintable(row + " read back: " + read.output));
        }
        QCOMPARE(runChild(dir.path(), {"ok"}).exitCode, 0);
        const QByteArray written = TestAppDir::readFile(dir.file("conf/sealpad.ini"));
        QCOMPARE(sectionsNamed(written, "[%General]"), 1);
        for (const QString &row : rows) {
            const ChildRun read = runChild(dir.path(), {"read", row});
            QVERIFY2(read.exitCode == 0, qPrintable(row + " read back: " + read.output));
        }
    }
};

SEALPAD_TEST_MAIN_WITH_CHILD(TestSettingsRestart, kChildArgument, settingsChild)

#include "tst_settingsrestart.moc"
