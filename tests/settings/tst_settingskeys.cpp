// The settings store: every key reads its default while absent, and typed values survive the
// INI file.
#include <QtTest>

#include "TestAppDir.h"
#include "settings/SettingsKeys.h"

// Checks settings keys from two sides: what they read from an empty store, and what comes back
// after a write. Both tests create a TestAppDir first and only then a default QSettings, whose
// file is expected at conf/sealpad.ini under that directory. The second test writes through one
// store, closes it, opens the INI file by its path to read the values back, and at the end removes
// one key again.
class TestSettingsKeys : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWhileAbsent()
    {
        TestAppDir dir;
        QSettings settings;
        QCOMPARE(Settings::windowPos.read(settings), QPoint(100, 100));
        QCOMPARE(Settings::windowSize.read(settings), QSize(800, 450));
        QCOMPARE(Settings::toolbarIconSize.read(settings), QSize(24, 24));
        QCOMPARE(Settings::toolbarIconSizeReapplied.read(settings), QSize(32, 32));
        QCOMPARE(Settings::toolbarIconStyle.read(settings), 3u);
        QCOMPARE(Settings::confirmImportKeys.read(settings), true);
        QCOMPARE(Settings::rememberPassword.read(settings), false);
        QCOMPARE(Settings::showWizard.read(settings), true);
        QCOMPARE(Settings::wizardNextPage.read(settings), -1);
        QCOMPARE(Settings::parseQP.read(settings), false);
        QCOMPARE(Settings::parseQPInDialog.read(settings), true);
        QCOMPARE(Settings::keyServerList.read(settings).size(), 3);
        // Compared with the first entry of the list, not with a literal, so the two defaults
        // cannot drift apart.
        QCOMPARE(Settings::defaultKeyServer.read(settings), Settings::keyServerList.read(settings).first());
        QVERIFY(Settings::keyServerListInDialogs.read(settings).isEmpty());
        QCOMPARE(Settings::defaultKeyServers,
                 QStringList({"hkps://keyserver.ubuntu.com", "hkps://keys.openpgp.org", "hkp://pgp.mit.edu"}));
        QVERIFY(!QFileInfo::exists(dir.file("conf/sealpad.ini")));  // reading writes nothing
    }

    void typedValuesSurviveTheFile()
    {
        TestAppDir dir;
        {
            // This store lives only in the inner block: its destructor writes pending changes out
            // before the file is opened by path.
            QSettings settings;
            // Values differ from the defaults checked above, such as 12,34 against 100,100, so a
            // read that falls back to its default fails.
            Settings::windowPos.write(settings, QPoint(12, 34));
            Settings::windowSize.write(settings, QSize(640, 480));
            // The length is given because the first byte is zero; without it the array would be
            // empty.
            Settings::windowState.write(settings, QByteArray("\x00\x01\xff", 3));
            Settings::toolbarIconStyle.write(settings, 1u);
            Settings::keyList.write(settings, {"A394A23E4665A190", "34A4A48998FC9387"});
            Settings::lang.write(settings, "pt_BR");
            Settings::wizardNextPage.write(settings, 4);
            Settings::confirmImportKeys.write(settings, false);
        }
        // A store on the same file in another process state: read the file itself.
        QSettings file(dir.file("conf/sealpad.ini"), QSettings::IniFormat);
        QCOMPARE(Settings::windowPos.read(file), QPoint(12, 34));
        QCOMPARE(Settings::windowSize.read(file), QSize(640, 480));
        QCOMPARE(Settings::windowState.read(file), QByteArray("\x00\x01\xff", 3));
        QCOMPARE(Settings::toolbarIconStyle.read(file), 1u);
        QCOMPARE(Settings::keyList.read(file), (QStringList{"A394A23E4665A190", "34A4A48998FC9387"}));
        QCOMPARE(Settings::lang.read(file), QString("pt_BR"));
        QCOMPARE(Settings::wizardNextPage.read(file), 4);
        QCOMPARE(Settings::confirmImportKeys.read(file), false);
        QVERIFY(file.childGroups().contains("window"));
        QVERIFY(file.childGroups().contains("keys"));

        QSettings settings;
        Settings::wizardNextPage.remove(settings);
        QVERIFY(!Settings::wizardNextPage.present(settings));
    }
};

QTEST_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
