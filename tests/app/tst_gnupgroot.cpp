// A bundled GnuPG is pointed at the folder the bundle lies in, so that gpg starts the bundle's
// agent and gpgconf stops it.
#include <QtTest>

#include <QStandardPaths>

#include "app/GnupgRoot.h"
#include "base/AppPaths.h"
#include "TestAppDir.h"

namespace {

bool copyProgram(const QString &name, const QString &to)
{
    return QFile::copy(QStandardPaths::findExecutable(name), to)
           && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class TestGnupgRoot : public QObject
{
    Q_OBJECT

private slots:
    void controlFileContent_data()
    {
        QTest::addColumn<QString>("folder");  // below the test's folder
        QTest::addColumn<bool>("writable");
        QTest::newRow("plain") << "stick" << true;
        QTest::newRow("space and umlaut") << "USB Stick/Grüße" << true;
        QTest::newRow("line break") << "two\nlines" << false;
    }
    void controlFileContent()
    {
        QFETCH(QString, folder);
        QFETCH(bool, writable);
        TestAppDir dir(false);
        const QString path = dir.file(folder);
        QVERIFY(QDir().mkpath(path));
        const QByteArray content = GnupgRoot::controlFileContent(path);
        if (writable)
            QCOMPARE(content, "rootdir=" + QFile::encodeName(path) + "\n");
        else
            QVERIFY(content.isEmpty());
    }

    // The folder is named by its real path, as GnuPG finds its own executable.
    void controlFileNamesTheRealFolder()
    {
        TestAppDir dir(false);
        QVERIFY(QDir().mkpath(dir.file("real")));
        QVERIFY(QFile::link(dir.file("real"), dir.file("link")));
        QCOMPARE(GnupgRoot::controlFileContent(dir.file("link")),
                 "rootdir=" + QFile::encodeName(dir.file("real")) + "\n");
    }

    // The build's application directory links to the system's GnuPG: nothing to point.
    void linkedGnupgIsLeftAlone()
    {
        TestAppDir dir;  // bin/gpg and bin/gpgconf link to the system's
        QVERIFY(QFile::link(QStandardPaths::findExecutable("gpg-agent"), dir.file("bin/gpg-agent")));
        QVERIFY(!GnupgRoot::pointAtAppDir());
        QVERIFY(!QFileInfo::exists(dir.file("bin/gpgconf.ctl")));
    }

    // With copies of GnuPG's programs in bin/, their own gpgconf reports bin/ as the folder of
    // every component; a stale file from another place is rewritten, a current one kept.
    void copiedGnupgLooksInItsFolder()
    {
        TestAppDir dir(false);
        const QString appDir = dir.file("USB Stick");
        QVERIFY(QDir().mkpath(appDir + "/bin"));
        AppPaths::setAppDir(appDir);
        for (const char *program : {"gpgconf", "gpg-agent"})
            QVERIFY(copyProgram(program, appDir + "/bin/" + program));
        TestAppDir::writeFile(appDir + "/bin/gpgconf.ctl", "rootdir=/media/elsewhere\n");

        QVERIFY(GnupgRoot::pointAtAppDir());
        QCOMPARE(TestAppDir::readFile(appDir + "/bin/gpgconf.ctl"), "rootdir=" + QFile::encodeName(appDir) + "\n");
        const QDateTime written = QFileInfo(appDir + "/bin/gpgconf.ctl").lastModified();
        QVERIFY(GnupgRoot::pointAtAppDir());
        QCOMPARE(QFileInfo(appDir + "/bin/gpgconf.ctl").lastModified(), written);

        int code = -1;
        const QByteArray components = runProgram(appDir + "/bin/gpgconf", {"--list-components"}, {}, &code);
        QCOMPARE(code, 0);
        QVERIFY2(components.contains("gpg-agent:Private Keys:" + QFile::encodeName(appDir) + "/bin/gpg-agent\n"),
                 components.constData());
        QVERIFY2(components.contains("gpg:OpenPGP:" + QFile::encodeName(appDir) + "/bin/gpg\n"),
                 components.constData());
    }
};

QTEST_MAIN(TestGnupgRoot)
#include "tst_gnupgroot.moc"
