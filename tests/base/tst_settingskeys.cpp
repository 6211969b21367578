// The settings store: every key reads its default while absent, typed values survive the INI
// file, and numbers from the file (which may come from another copy) are kept within bounds.
#include <QtTest>

#include <QGuiApplication>
#include <QScreen>

#include "base/SettingsKeys.h"
#include "TestAppDir.h"

namespace {

// Writes conf/sealpad.ini of DIR by hand, as another copy or an editor may have left it.
void writeIni(const TestAppDir &dir, const QByteArray &text) { TestAppDir::writeFile(dir.file("conf/sealpad.ini"), text); }

// Gives PREFIX0 up to PREFIX(count - 1). One call fills the store with an overlong list and a
// second, shorter call gives the expected result, so the comparison also proves that a cut keeps
// the head of the list in its order.
QStringList numbered(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << prefix + QString::number(i);
    return list;
}

}  // namespace

// The tests that touch a store first make a TestAppDir and only then a QSettings, because a
// default QSettings finds its file through the folder that TestAppDir sets up. The two geometry
// functions at the end take plain arguments and need neither.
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
        // Both icon size entries read the same stored value, as iconSizesFromTheFile() shows, and
        // differ only in what they give while it is absent: 24 here above, 32 here.
        QCOMPARE(Settings::toolbarIconSizeReapplied.read(settings), QSize(32, 32));
        QCOMPARE(Settings::toolbarIconStyle.read(settings), 3u);
        QCOMPARE(Settings::confirmImportKeys.read(settings), true);
        QCOMPARE(Settings::rememberPassword.read(settings), false);
        QCOMPARE(Settings::showWizard.read(settings), true);
        QCOMPARE(Settings::wizardNextPage.read(settings), -1);
        QCOMPARE(Settings::parseQP.read(settings), true);
        QCOMPARE(Settings::parseMime.read(settings), true);
        QCOMPARE(Settings::keyServerList.read(settings), Settings::defaultKeyServers);
        // The default server has to be a member of the default list, so it is compared with the
        // list's first entry and not with a literal of its own.
        QCOMPARE(Settings::defaultKeyServer.read(settings), Settings::keyServerList.read(settings).first());
        // Shares its stored list with keyServerList but falls back to an empty list, so a caller
        // can tell "nothing stored" from the built-in servers.
        QVERIFY(Settings::keyServerListInDialogs.read(settings).isEmpty());
        // Over TLS only.
        QCOMPARE(Settings::defaultKeyServers, QStringList({"hkps://keyserver.ubuntu.com", "hkps://keys.openpgp.org"}));
        QVERIFY(!QFileInfo::exists(dir.file("conf/sealpad.ini")));  // reading writes nothing
    }

    // Splitting PGP/MIME is on unless the user turned it off.
    void storedParseMimeOffStaysOff()
    {
        TestAppDir dir;
        {
            // The block ends the life of this QSettings, whose destructor writes pending changes
            // to disk. Without it the file opened below might not hold the value yet.
            QSettings settings;
            Settings::parseMime.write(settings, false);
        }
        QSettings file(dir.file("conf/sealpad.ini"), QSettings::IniFormat);
        QCOMPARE(Settings::parseMime.read(file), false);
        // The same answer is expected through the default store, which shows that the explicit
        // path above and the program's own lookup lead to one file.
        QCOMPARE(Settings::parseMime.read(QSettings()), false);
    }

    void typedValuesSurviveTheFile()
    {
        TestAppDir dir;
        {
            QSettings settings;
            Settings::windowPos.write(settings, QPoint(12, 34));
            Settings::windowSize.write(settings, QSize(640, 480));
            // The length is given because the first byte is zero: taken as a C string, this
            // literal would end at once and store an empty array. The bytes 00, 01 and ff also
            // check that binary data passes through the text format.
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
        // The outer parentheses keep the preprocessor from taking the comma inside the braces as a
        // separator between arguments of QCOMPARE.
        QCOMPARE(Settings::keyList.read(file), (QStringList{"A394A23E4665A190", "34A4A48998FC9387"}));
        QCOMPARE(Settings::lang.read(file), QString("pt_BR"));
        QCOMPARE(Settings::wizardNextPage.read(file), 4);
        QCOMPARE(Settings::confirmImportKeys.read(file), false);
        // The part of a key before the slash becomes an INI section. The tests with handwritten
        // files depend on these section names, so renaming a group would also orphan the values
        // users have stored.
        QVERIFY(file.childGroups().contains("window"));
        QVERIFY(file.childGroups().contains("keys"));

        QSettings settings;
        Settings::wizardNextPage.remove(settings);
        // Asks for presence because reading could not settle it: an absent key still reads as its
        // default, -1.
        QVERIFY(!Settings::wizardNextPage.present(settings));
    }

    // Qt Test runs iconSizesFromTheFile() once for each row. The stored text uses the @Size(width
    // height) form in which QSettings writes a QSize to an INI file.
    void iconSizesFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("read");
        QTest::newRow("huge") << QByteArray("@Size(100000 100000)") << QSize(128, 128);
        QTest::newRow("largest int") << QByteArray("@Size(2147483647 2147483647)") << QSize(128, 128);
        QTest::newRow("tiny") << QByteArray("@Size(1 1)") << QSize(12, 12);
        QTest::newRow("negative") << QByteArray("@Size(-5 -100000)") << QSize(12, 12);
        // Width and height are bounded separately: 20 is in range and stays, 4000 drops to 128.
        // The proportions are not preserved.
        QTest::newRow("uneven") << QByteArray("@Size(20 4000)") << QSize(20, 128);
        QTest::newRow("by hand, in range") << QByteArray("@Size(48 48)") << QSize(48, 48);
        // Exactly the lower bound, which must come back unchanged.
        QTest::newRow("the dialog's small") << QByteArray("@Size(12 12)") << QSize(12, 12);
        QTest::newRow("the dialog's large") << QByteArray("@Size(32 32)") << QSize(32, 32);
    }

    // Icon sizes stay within 12 to 128 pixels for every reader, whatever the file says.
    void iconSizesFromTheFile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, read);
        TestAppDir dir;
        // The file has to be in place before the QSettings below is constructed, so that the store
        // loads this text.
        writeIni(dir, "[toolbar]\niconsize=" + stored + "\n");
        QSettings settings;
        QCOMPARE(Settings::toolbarIconSize.read(settings), read);
        // The second reader needs the same bounds. If only one entry were limited, an oversized
        // icon would still get through the other.
        QCOMPARE(Settings::toolbarIconSizeReapplied.read(settings), read);
    }

    void toolButtonStyleFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<uint>("read");
        QTest::newRow("text under icon") << QByteArray("3") << 3u;
        QTest::newRow("icons only") << QByteArray("0") << 0u;
        QTest::newRow("follow the style") << QByteArray("4") << 4u;
        // 4000000000 fits an unsigned 32-bit number but not a signed one, so this row also catches
        // a detour through int, where it would turn negative or fail to convert. The expected 4 is
        // the highest value of Qt::ToolButtonStyle.
        QTest::newRow("beyond the styles") << QByteArray("4000000000") << 4u;
    }

    void toolButtonStyleFromTheFile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(uint, read);
        TestAppDir dir;
        writeIni(dir, "[toolbar]\niconstyle=" + stored + "\n");
        QSettings settings;
        QCOMPARE(Settings::toolbarIconStyle.read(settings), read);
    }

    // Window sizes never exceed the screens' available area (a window that big would take
    // gigabytes); positions keep to a range in which position plus size cannot overflow.
    void windowGeometryFromTheFile()
    {
        TestAppDir dir;
        writeIni(dir, "[window]\nsize=@Size(2000000000 2000000000)\npos=@Point(2000000000 -2000000000)\n"
                      "[keymgmt]\nsize=@Size(2000000000 -7)\npos=@Point(-2147483648 2147483647)\n");
        // The available area of the whole virtual desktop, so a window stretched over several
        // screens keeps its size. It is asked at run time since it depends on the platform the
        // test runs on.
        const QRect desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry();
        QSettings settings;
        QCOMPARE(Settings::windowSize.read(settings), desktop.size());
        // The width is cut to the desktop and the height of -7 is raised to 1, so a stored size
        // never reads as empty or negative.
        QCOMPARE(Settings::keymgmtSize.read(settings), QSize(desktop.width(), 1));
        for (const QPoint &pos : {Settings::windowPos.read(settings), Settings::keymgmtPos.read(settings)}) {
            QVERIFY2(qAbs(pos.x()) <= Settings::kMaxCoordinate, qPrintable(QString::number(pos.x())));
            QVERIFY2(qAbs(pos.y()) <= Settings::kMaxCoordinate, qPrintable(QString::number(pos.y())));
        }
        // The signs must survive: 2000000000 and -2000000000 are pulled to the nearest limit, not
        // replaced by the default. A fallback to (100, 100) would pass the range checks above but
        // fail on y here.
        QVERIFY(Settings::windowPos.read(settings).x() > 0);
        QVERIFY(Settings::windowPos.read(settings).y() < 0);
    }

    // Lists the program walks through or fills into widgets are cut at a named length; a short
    // list stays as it is.
    void listsFromTheFile()
    {
        TestAppDir dir;
        {
            QSettings settings;
            // The raw key goes around the typed entry, so the store really holds 100000 items
            // whatever a typed write does with them.
            settings.setValue("keyserver/keyServerList", numbered("hkp://server", 100000));
            settings.setValue("keys/keyList", numbered("ID", 100000));
        }
        QSettings settings;
        QCOMPARE(Settings::keyServerList.read(settings), numbered("hkp://server", Settings::kMaxKeyServers));
        QCOMPARE(Settings::keyServerListInDialogs.read(settings), numbered("hkp://server", Settings::kMaxKeyServers));
        QCOMPARE(Settings::keyList.read(settings), numbered("ID", Settings::kMaxRememberedKeys));
        settings.setValue("keyserver/keyServerList", numbered("hkp://server", 3));
        // Read through the same entry and the same store as the cut list above, so this also shows
        // that an entry keeps no earlier result.
        QCOMPARE(Settings::keyServerList.read(settings), numbered("hkp://server", 3));
    }

    // The first size: 800 x 450 at (100, 100) on a small screen, else 60 % of it, centred.
    void firstWindowGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect small(100, 100, 800, 450);
        QTest::newRow("800x600") << QRect(0, 0, 800, 600) << small;
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << small;
        // 60 % of 1366 x 740 is about 819 x 444. The height falls short of 450, so the small
        // geometry applies although the width would do.
        QTest::newRow("1366x740") << QRect(0, 28, 1366, 740) << small;
        // Just past the limit: 60 % of 1334 x 750 is 800 x 450 after rounding down, centred at
        // (1334 - 800) / 2 = 267 and (750 - 450) / 2 = 150.
        QTest::newRow("just large") << QRect(0, 0, 1334, 750) << QRect(267, 150, 800, 450);
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(384, 216, 1152, 648);
        // The origin of the available area is added after centring: y = 40 + (1040 - 624) / 2 =
        // 248.
        QTest::newRow("panel on top") << QRect(0, 40, 1920, 1040) << QRect(384, 248, 1152, 624);
        QTest::newRow("second screen") << QRect(1920, 0, 2560, 1440) << QRect(2432, 288, 1536, 864);
        QTest::newRow("no screen") << QRect() << small;
    }

    void firstWindowGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(Settings::firstWindowGeometry(available), expected);
    }

    // The screens are passed in as rectangles, with the primary one as an index into the list, so
    // layouts with two screens can be checked on a machine that has one or none.
    void fitWindowToScreens_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<int>("primary");
        QTest::addColumn<QRect>("fitted");
        const QRect hd(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        const QList<QRect> one{hd};
        const QList<QRect> two{hd, right};
        QTest::newRow("inside") << QPoint(100, 100) << QSize(800, 450) << one << 0 << QRect(100, 100, 800, 450);
        QTest::newRow("whole screen") << QPoint(0, 0) << QSize(1920, 1080) << one << 0 << QRect(0, 0, 1920, 1080);
        // Only the size shrinks to that of the screen. The corner stays at (100, 100), so the
        // window may still reach past the right and bottom edges.
        QTest::newRow("too big") << QPoint(100, 100) << QSize(2000000000, 2000000000) << one << 0
                                 << QRect(100, 100, 1920, 1080);
        QTest::newRow("too wide") << QPoint(30, 40) << QSize(5000, 300) << one << 0 << QRect(30, 40, 1920, 300);
        QTest::newRow("off to the right") << QPoint(5000, 100) << QSize(640, 380) << one << 0
                                          << QRect(640, 350, 640, 380);
        QTest::newRow("off above the left") << QPoint(-5000, -5000) << QSize(640, 380) << one << 0
                                            << QRect(640, 350, 640, 380);
        // Position plus size would be 4000000000, beyond int. With the size cut to the screen,
        // centring then lands on (0, 0).
        QTest::newRow("far off and huge") << QPoint(2000000000, 2000000000) << QSize(2000000000, 2000000000)
                                          << one << 0 << hd;
        QTest::newRow("partly left of the screen") << QPoint(-300, 50) << QSize(800, 450) << one << 0
                                                   << QRect(0, 50, 800, 450);
        QTest::newRow("title bar above the screen") << QPoint(200, -100) << QSize(800, 450) << one << 0
                                                    << QRect(200, 0, 800, 450);
        // At least 100 pixels must remain visible each way, so the corner moves back to 1920 - 100
        // = 1820 and 1080 - 100 = 980.
        QTest::newRow("a sliver at the bottom right") << QPoint(1910, 1075) << QSize(800, 450) << one << 0
                                                      << QRect(1820, 980, 800, 450);
        QTest::newRow("no size") << QPoint(10, 10) << QSize(0, -4) << one << 0 << QRect(10, 10, 1, 1);
        QTest::newRow("second screen") << QPoint(2000, 100) << QSize(800, 600) << two << 0
                                       << QRect(2000, 100, 800, 600);
        QTest::newRow("second screen, too big") << QPoint(2000, 100) << QSize(3000, 3000) << two << 0
                                                << QRect(2000, 100, 1280, 1024);
        // The window covers 120 pixels of the first screen's width and 680 of the second's, so it
        // belongs to the second and its left edge moves to 1920.
        QTest::newRow("mostly on the second") << QPoint(1800, 100) << QSize(800, 600) << two << 0
                                              << QRect(1920, 100, 800, 600);
        QTest::newRow("second screen gone") << QPoint(2500, 100) << QSize(800, 600) << one << 0
                                            << QRect(560, 240, 800, 600);
        QTest::newRow("off both, primary right") << QPoint(9000, 9000) << QSize(640, 380) << two << 1
                                                 << QRect(2240, 322, 640, 380);
        // The second screen ends at y = 1024, so this position lies inside the rectangle around
        // both screens yet on neither. A test against the joint rectangle would leave the window
        // invisible; it is centred on the primary screen instead.
        QTest::newRow("below the short screen") << QPoint(2000, 1050) << QSize(400, 300) << two << 0
                                                << QRect(760, 390, 400, 300);
    }

    // A stored window geometry on the screens there are now: no bigger than the screen it is on,
    // its top left corner and at least a hand's breadth of it on that screen; centred on the
    // primary screen when it would be on none.
    void fitWindowToScreens()
    {
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QFETCH(QList<QRect>, screens);
        QFETCH(int, primary);
        QFETCH(QRect, fitted);
        QCOMPARE(Settings::fitWindowToScreens(pos, size, screens, primary), fitted);
    }
};

// The variant with a GUI application object is needed, because windowGeometryFromTheFile() asks
// QGuiApplication for the primary screen.
QTEST_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
