// Where the windows open and how big: the main window's first size on a small and on a large
// screen (the test run again as a child on an offscreen screen of a set size), the width of the
// "Encrypt for:" dock over a restart, the key manager beside or over the main window and never
// off the screen, and message boxes that belong to the window they were raised from.
#include <QtTest>

#include <QAbstractButton>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "KeyTableAccess.h"
#include "TestAppDir.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "base/WindowPlacement.h"
#include "editor/TextEdit.h"
#include "files/FileEncryptionDialog.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/KeyMgmt.h"
#include "WindowAccess.h"

namespace {

const char kChildArgument[] = "--first-window";

QDockWidget *encryptDock(MainWindow &w) { return w.findChild<QDockWidget *>("EncryptDock"); }

// The child's part: a main window on a fresh application folder, its geometry, the available
// geometry of its screen and whether any tool bar needs its overflow button, on one line.
int firstWindowChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup::registerResources();
    TestAppDir dir;
    noWizard();
    MainWindow w;
    if (!QTest::qWaitForWindowExposed(&w))
        return 2;
    bool overflow = false;
    for (QToolBar *bar : w.findChildren<QToolBar *>())
        if (bar->isVisible())
            for (QWidget *button : bar->findChildren<QWidget *>("qt_toolbar_ext_button"))
                overflow = overflow || button->isVisible();
    const QRect available = w.screen()->availableGeometry();
    QTextStream(stdout) << w.x() << ' ' << w.y() << ' ' << w.width() << ' ' << w.height() << ' '
                        << available.width() << ' ' << available.height() << ' ' << int(overflow) << '\n';
    return 0;
}

}  // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    // 800 x 450 at (100, 100) where 60 % of the screen is smaller; else 60 % of it, centred,
    // with room for every tool bar button.
    void firstWindowSize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("window");
        QTest::newRow("small screen") << QSize(1024, 600) << QRect(100, 100, 800, 450);
        QTest::newRow("just too small") << QSize(1332, 1000) << QRect(100, 100, 800, 450);
        QTest::newRow("large screen") << QSize(1920, 1080) << QRect(384, 216, 1152, 648);
        QTest::newRow("wide screen") << QSize(2560, 1440) << QRect(512, 288, 1536, 864);
    }
    void firstWindowSize()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, window);
        QTemporaryDir temporary;
        const QString config = temporary.filePath("screens.json");
        TestAppDir::writeFile(config, QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,"
                                                     "\"width\":%1,\"height\":%2,\"logicalDpi\":96,"
                                                     "\"dpr\":1}]}")
                                          .arg(screen.width())
                                          .arg(screen.height())
                                          .toUtf8());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {kChildArgument});
        QVERIFY(child.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(errors));
        const QStringList values = QString::fromLatin1(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        QCOMPARE(values.size(), 7);
        QCOMPARE(QSize(values[4].toInt(), values[5].toInt()), screen);  // the screen asked for
        QCOMPARE(QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt()), window);
        if (window.width() > 800)
            QCOMPARE(values[6].trimmed(), QString("0"));  // no tool bar overflows
    }

    // The user widens the dock; the next start shows it as wide, whatever the window's size.
    void encryptDockWidthRemembered_data()
    {
        QTest::addColumn<bool>("windowSave");
        QTest::addColumn<QSize>("windowSize");  // invalid: as the window opens
        QTest::addColumn<int>("widened");       // by so many pixels
        QTest::newRow("window geometry not kept") << false << QSize() << 150;
        QTest::newRow("window geometry kept") << true << QSize() << 150;
        QTest::newRow("wide window, wide dock") << true << QSize(1500, 800) << 800;
    }
    void encryptDockWidthRemembered()
    {
        QFETCH(bool, windowSave);
        QFETCH(QSize, windowSize);
        QFETCH(int, widened);
        TestAppDir dir;
        noWizard();
        {
            QSettings settings;
            Settings::windowSave.write(settings, windowSave);
        }
        int width = 0;
        {
            MainWindow w;
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (windowSize.isValid()) {
                QVERIFY(w.screen()->availableGeometry().width() >= windowSize.width());
                w.resize(windowSize);
                QTRY_COMPARE(w.size(), windowSize);
            }
            QDockWidget *dock = encryptDock(w);
            width = dock->width() + widened;
            w.resizeDocks({dock}, {width}, Qt::Horizontal);
            QTRY_COMPARE(dock->width(), width);
            QVERIFY(w.close());
        }
        MainWindow again;
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(encryptDock(again)->width(), width);
    }

    // The status bar is a line of text high, with or without its attachments-folder icon: the
    // icon is drawn at the text's height, so the bar takes no more room under the editor.
    void statusBarIsOneLineHigh()
    {
        TestAppDir dir;
        noWizard();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int line = w.statusBar()->fontMetrics().height();
        QVERIFY2(w.statusBar()->height() <= 2 * line,
                 qPrintable(QString("status bar %1 px for a line of %2 px").arg(w.statusBar()->height()).arg(line)));
        QDir().mkpath(AppPaths::attachmentsDir());
        TestAppDir::writeFile(AppPaths::attachmentsDir() + "/left.txt", "plain");
        { QSettings s; Settings::parseMime.write(s, true); }
        QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
        auto *icon = w.statusBar()->findChild<QLabel *>();
        QVERIFY(icon && icon->isVisible());
        QVERIFY(!icon->pixmap().isNull());
        QVERIFY(w.statusBar()->height() <= 2 * line);
    }

    // Names and e-mails that do not fit their column end in "...", on one line.
    void keyTableElides()
    {
        TestAppDir dir;
        Crypto::GpgContext ctx;
        KeyList list(&ctx);
        auto *table = list.findChild<QTableView *>();
        QVERIFY(table);
        QVERIFY(!table->wordWrap());
        QCOMPARE(table->textElideMode(), Qt::ElideRight);
    }

    // In each mode both path fields show a path of 60 characters whole.
    void fileDialogPathWidth_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("decrypt") << int(FileEncryptionDialog::ActionDecrypt);
        QTest::newRow("encrypt") << int(FileEncryptionDialog::ActionEncrypt);
        QTest::newRow("encrypt or decrypt") << int(FileEncryptionDialog::ActionChoose);
    }
    void fileDialogPathWidth()
    {
        QFETCH(int, action);
        TestAppDir dir;
        Crypto::GpgContext ctx;
        const QString path = "/home/robert/Documents/Tax Office/2026/Receipts-June.pdf.asc";
        QCOMPARE(path.size(), 60);
        QStringList cut;
        DialogAnswerer answers;
        answers.then([&](QWidget *dialog) {
            for (const char *name : {"inputPathEdit", "outputPathEdit"}) {
                auto *edit = dialog->findChild<QLineEdit *>(name);
                edit->setText(path);
                edit->setCursorPosition(int(path.size()));
                // Not scrolled: with the cursor at the end the first character is still at the
                // left, and the right edge lies after the last one.
                const QRect inside = edit->contentsRect();
                if (edit->cursorPositionAt(QPoint(inside.left() + 3, inside.center().y())) != 0
                    || edit->cursorPositionAt(QPoint(inside.right() - 3, inside.center().y())) != path.size())
                    cut << name;
            }
            qobject_cast<QDialog *>(dialog)->reject();
        });
        FileEncryptionDialog dialog(&ctx, {}, nullptr, FileEncryptionDialog::DialogAction(action));
        dialog.exec();
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }

    void placementBeside_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 1920, 1080);
        const QRect main(400, 200, 1000, 600);
        QTest::newRow("remembered on the screen: kept")
            << QRect(50, 60, 800, 450) << true << main << screen << QRect(50, 60, 800, 450);
        QTest::newRow("partly off to the right: moved onto it")
            << QRect(1500, 60, 800, 450) << true << main << screen << QRect(1120, 60, 800, 450);
        QTest::newRow("partly above and left: moved onto it")
            << QRect(-300, -100, 800, 450) << true << main << screen << QRect(0, 0, 800, 450);
        QTest::newRow("larger than the screen: cut and placed")
            << QRect(10, 10, 3000, 2000) << true << main << screen << QRect(0, 0, 1920, 1080);
        QTest::newRow("on a monitor gone, room to the right")
            << QRect(2500, 100, 500, 450) << true << main << screen << QRect(1400, 200, 500, 450);
        QTest::newRow("no place yet, room to the left only")
            << QRect(0, 0, 380, 450) << false << QRect(900, 200, 1000, 600) << screen
            << QRect(520, 200, 380, 450);
        QTest::newRow("no room beside: over the main window, centred")
            << QRect(5000, 5000, 800, 400) << true << main << screen << QRect(500, 300, 800, 400);
        QTest::newRow("beside, kept above the screen's lower edge")
            << QRect(0, 0, 400, 500) << false << QRect(100, 700, 1000, 300) << screen
            << QRect(1100, 580, 400, 500);
        QTest::newRow("beside a main window partly off the screen")
            << QRect(0, 0, 800, 400) << false << QRect(-700, 900, 1000, 600) << screen
            << QRect(300, 680, 800, 400);
        QTest::newRow("over a main window partly off the screen, no room beside")
            << QRect(0, 0, 800, 400) << false << QRect(-700, 900, 2400, 600) << screen
            << QRect(100, 680, 800, 400);
        QTest::newRow("a second screen to the right of the first")
            << QRect(100, 100, 600, 400) << true << QRect(2100, 100, 1000, 600)
            << QRect(1920, 0, 1920, 1080) << QRect(3100, 100, 600, 400);
        QTest::newRow("no screen: as wanted")
            << QRect(5000, 5000, 800, 400) << true << main << QRect() << QRect(5000, 5000, 800, 400);
    }
    void placementBeside()
    {
        QFETCH(QRect, wanted);
        QFETCH(bool, known);
        QFETCH(QRect, anchor);
        QFETCH(QRect, screen);
        QFETCH(QRect, placed);
        QCOMPARE(WindowPlacement::besideWindow(wanted, known, anchor, screen), placed);
    }

    // "Manage keys" opens the key manager beside the main window when its remembered place
    // lies off the screen, and where it was when that is on the screen.
    void keyManagerOpensOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("remembered");
        QTest::addColumn<QPoint>("opened");  // null: beside the main window, to its right
        QTest::newRow("remembered off the screen") << QPoint(6000, 3000) << QPoint();
        QTest::newRow("remembered partly off") << QPoint(-100, 20) << QPoint(0, 20);
        QTest::newRow("remembered on the screen") << QPoint(40, 50) << QPoint(40, 50);
    }
    void keyManagerOpensOnTheScreen()
    {
        QFETCH(QPoint, remembered);
        QFETCH(QPoint, opened);
        TestAppDir dir;
        noWizard();
        {
            QSettings settings;
            Settings::windowSave.write(settings, true);
            Settings::keymgmtPos.write(settings, remembered);
            Settings::keymgmtSize.write(settings, QSize(400, 300));
        }
        MainWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY(screen.width() >= 700 && screen.height() >= 300);
        w.resize(300, 300);
        w.move(screen.topLeft());
        QTRY_COMPARE(w.frameGeometry().topLeft(), screen.topLeft());
        const QRect main = w.frameGeometry();  // as wide as its menu and tool bars need
        QVERIFY(main.width() + 400 <= screen.width());
        if (opened.isNull())
            opened = QPoint(main.width(), 0);
        w.findChild<QAction *>("openKeyManagementAct")->trigger();
        KeyMgmt *km = w.keyManager();
        QVERIFY(QTest::qWaitForWindowExposed(km));
        QCOMPARE(km->size(), QSize(400, 300));
        QTRY_COMPARE(km->frameGeometry().topLeft(), screen.topLeft() + opened);
        QVERIFY(screen.contains(km->frameGeometry()));
    }

    // Boxes raised from the main window and from the key manager have that window as parent,
    // so that they open over it.
    void messageBoxParents()
    {
        TestAppDir dir;
        dir.importFixture("alice.pub.asc");
        noWizard();
        MainWindow w;
        QWidget *parent = nullptr;
        DialogAnswerer answers;
        answers.then([&parent](QWidget *box) {
            parent = box->parentWidget();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        w.editor()->fillTextEditWithText("No message here.\n");
        w.findChild<QAction *>("decryptAct")->trigger();
        QCOMPARE(answers.titles(), QStringList{"Error decrypting:"});
        QCOMPARE(parent, &w);

        KeyMgmt *km = w.keyManager();
        KeyTableAccess::check(km->keyList(), {Fixtures::aliceId});
        answers.then([&parent](QWidget *box) {
            parent = box->parentWidget();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
        });
        km->deleteCheckedKeys();
        QCOMPARE(answers.titles().value(1), QString("Deleting Keys"));
        QCOMPARE(parent, km);
        QCOMPARE(answers.unexpected(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildArgument) == 0)
        return firstWindowChild(argc, argv);
    // On the offscreen platform the windows get a screen as large as a desktop's, not the
    // platform's 800 x 600.
    QTemporaryDir screens;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = screens.filePath("screens.json");
        TestAppDir::writeFile(config, "{\"screens\":[{\"name\":\"large\",\"x\":0,\"y\":0,\"width\":1920,"
                                      "\"height\":1080,\"logicalDpi\":96,\"dpr\":1}]}");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestWindowLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlayout.moc"
