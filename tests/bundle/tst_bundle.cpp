// The portable bundle (the "bundle" build target): unpacked into a fresh folder, the program
// runs on its own libraries and its own engine, and it carries valid desktop integration files.
#include <QtTest>

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

#include "base/AppPaths.h"
#include "CryptoHelpers.h"
#include "DialogAnswerer.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenParameters.h"
#include "ShownFailure.h"
#include "TestAppDir.h"

namespace {

// The libraries a bundled binary may take from the system: scripts/bundle-system-libs.txt.
// A pattern is matched against the file name, or against the whole path when it holds a "/".
struct LibraryPattern {
    QRegularExpression expression;
    bool wholePath = false;
};

QList<LibraryPattern> systemLibraryPatterns()
{
    QList<LibraryPattern> patterns;
    QFile file(SEALPAD_SOURCE_DIR "/scripts/bundle-system-libs.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the list of system libraries");
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            patterns << LibraryPattern{
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(line)),
                line.contains('/')};
    }
    return patterns;
}

bool isSystemLibrary(const QString &path)
{
    static const QList<LibraryPattern> patterns = systemLibraryPatterns();
    // glibc's character set converters, which gpg and Qt load for text in other encodings.
    if (path.contains("/gconv/"))
        return true;
    const QString name = QFileInfo(path).fileName();
    for (const LibraryPattern &pattern : patterns) {
        if (pattern.expression.match(pattern.wholePath ? path : name).hasMatch())
            return true;
    }
    return false;
}

// Libraries that ldd resolves for a binary outside ROOT and outside the allowed system
// libraries, and those it cannot find at all.
QStringList strayLibraries(const QString &binary, const QString &root)
{
    QStringList stray;
    int code = -1;
    const QByteArray out = runProgram("ldd", {binary}, {}, &code);
    if (code != 0)
        return {"ldd failed on " + binary};
    static const QRegularExpression resolved(R"(^\s*(\S+)\s+=>\s+(\S+))");
    static const QRegularExpression direct(R"(^\s*(/\S+)\s+\()");
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw);
        QString path;
        if (const auto m = resolved.match(line); m.hasMatch())
            path = m.captured(2);
        else if (const auto m = direct.match(line); m.hasMatch())
            path = m.captured(1);
        else
            continue;
        if (path == "not")
            stray << binary + ": " + line.trimmed();
        else if (!path.startsWith(root + "/") && !isSystemLibrary(path))
            stray << binary + ": " + path;
    }
    return stray;
}

// Shared objects mapped into a running process from outside ROOT and the allowed libraries.
QStringList strayMappings(qint64 pid, const QString &root)
{
    QFile maps(QString("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {"cannot read the maps of " + QString::number(pid)};
    QSet<QString> stray;
    for (const QByteArray &raw : maps.readAll().split('\n')) {
        const int slash = raw.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(raw.mid(slash)).remove(" (deleted)");
        if (!path.contains(".so"))
            continue;
        if (!path.startsWith(root + "/") && !isSystemLibrary(path))
            stray << path;
    }
    return stray.values();
}

QString exeOf(qint64 pid) { return QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid)); }

// The gpg-agent processes serving the keyring DIR.
QList<qint64> agentsFor(const QString &keydb)
{
    QList<qint64> pids;
    const QStringList procs = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : procs) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (args.isEmpty() || !args[0].endsWith("gpg-agent"))
            continue;
        const int home = args.indexOf("--homedir");
        if (home >= 0 && home + 1 < args.size() && QFile::decodeName(args[home + 1]) == keydb)
            pids << pid;
    }
    return pids;
}

// The bundle unpacked into a fresh short folder: ROOT is its sealpad/ folder.
class UnpackedBundle
{
public:
    UnpackedBundle() : mScratch(false)
    {
        int code = -1;
        QByteArray err;
        runProgram("tar", {"-xzf", SEALPAD_BUNDLE, "-C", mScratch.path()}, {}, &code, &err);
        mOk = code == 0;
        if (!mOk)
            qWarning() << "tar:" << err;
    }

    UnpackedBundle(const UnpackedBundle &) = delete;
    UnpackedBundle &operator=(const UnpackedBundle &) = delete;
    // Stops an agent that a failed test left behind, before the folder goes.
    ~UnpackedBundle()
    {
        if (QFileInfo::exists(file("bin/gpgconf")))
            runProgram(file("bin/gpgconf"), {"--homedir", file("keydb"), "--kill", "all"});
    }

    bool ok() const { return mOk; }
    QString scratch() const { return mScratch.path(); }
    QString root() const { return mScratch.file("sealpad"); }
    QString file(const QString &relative) const { return root() + "/" + relative; }

private:
    TestAppDir mScratch;  // settings and GNUPGHOME of the test process point into it
    bool mOk = false;
};

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LD_LIBRARY_PATH");
    env.remove("QT_PLUGIN_PATH");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("GNUPGHOME", "/nonexistent");  // the program sets its own
    return env;
}

QStringList elfFilesIn(const QString &root)
{
    QStringList files{root + "/sealpad"};
    for (const QString &dir : {QString("bin"), QString("lib"), QString("plugins")}) {
        QDirIterator it(root + "/" + dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

}  // namespace

class TestBundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(SEALPAD_BUNDLE),
                 "no bundle: cmake --build build --target bundle (the test bundle_build makes it)");
    }

    // One folder of real files, with the program, the engine, the libraries, the Qt plugins
    // and the data folders.
    void holdsOneFolderOfRealFiles()
    {
        UnpackedBundle bundle;
        QVERIFY(bundle.ok());
        int code = -1;
        const QByteArray listing = runProgram("tar", {"-tzf", SEALPAD_BUNDLE}, {}, &code);
        QCOMPARE(code, 0);
        for (const QByteArray &entry : listing.trimmed().split('\n'))
            QVERIFY2(entry.startsWith("sealpad/"), entry.constData());
        QDirIterator it(bundle.root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            QVERIFY2(!info.isSymLink(), qPrintable(info.filePath()));
        }
        for (const char *file :
             {"sealpad", "qt.conf", "bin/sealpad-engine", "bin/gpg", "bin/gpg-agent", "bin/gpgconf", "bin/gpg-connect-agent",
              "bin/gpgtar", "lib/libQt6Core.so.6", "lib/libQt6Widgets.so.6", "lib/libgpgme.so.11", "lib/libgcrypt.so.20",
              "lib/libassuan.so.0", "lib/libnpth.so.0", "lib/libgpg-error.so.0", "lib/libssl.so.3",
              "plugins/platforms/libqxcb.so", "plugins/platforms/libqoffscreen.so",
              "plugins/tls/libqopensslbackend.so", "plugins/imageformats/libqjpeg.so",
              "css/default.css", "help/docu.html", "sealpad.desktop"}) {
            QVERIFY2(QFileInfo(bundle.file(file)).isFile(), file);
        }
        QVERIFY(QFileInfo(bundle.file("ts")).isDir());
        for (const char *file : {"sealpad", "bin/sealpad-engine", "bin/gpg", "bin/gpg-agent", "bin/gpgconf", "bin/gpgtar"})
            QVERIFY2(QFileInfo(bundle.file(file)).isExecutable(), file);
        // Nothing of the build's own use: no keyring, no settings.
        QVERIFY(!QFileInfo::exists(bundle.file("keydb")));
        QVERIFY(!QFileInfo::exists(bundle.file("conf")));
        for (const QString &name : QDir(bundle.file("lib")).entryList(QDir::Files))
            QVERIFY2(!isSystemLibrary(name), qPrintable(name));
    }

    // Every library of every bundled binary resolves inside the bundle or to the allowed
    // system libraries, through the run paths alone.
    void librariesResolveInsideTheBundle()
    {
        UnpackedBundle bundle;
        QVERIFY(bundle.ok());
        QStringList stray;
        const QStringList files = elfFilesIn(bundle.root());
        QVERIFY(files.size() > 20);
        for (const QString &file : files)
            stray += strayLibraries(file, bundle.root());
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join('\n')));

        int code = -1;
        const QByteArray runpath = runProgram("patchelf", {"--print-rpath", bundle.file("bin/gpg-agent")}, {}, &code);
        QCOMPARE(runpath.trimmed(), QByteArray("$ORIGIN/../lib"));
    }

    // The unpacked program starts on its own libraries; the context's engine, the agent it
    // starts and gpgconf are the bundle's files.
    void runsOnItsOwnEngine()
    {
        UnpackedBundle bundle;
        QVERIFY(bundle.ok());
        const QString root = bundle.root();

        QProcess program;
        auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(10000);
            }
        });
        program.setProcessEnvironment(programEnvironment());
        program.setWorkingDirectory("/");
        program.start(bundle.file("sealpad"), {"-d"});
        QVERIFY(program.waitForStarted());
        // The main window's context has set up the keyring and listed it with the bundle's gpg.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bundle.file("keydb/pubring.kbx")), 20000);
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(exeOf(program.processId()), bundle.file("sealpad"));
        {
            QFile control(bundle.file("bin/gpgconf.ctl"));
            QVERIFY(control.open(QIODevice::ReadOnly));
            QCOMPARE(control.readAll(), "rootdir=" + QFile::encodeName(root) + "\n");
        }
        const QStringList strayInProgram = strayMappings(program.processId(), root);
        QVERIFY2(strayInProgram.isEmpty(), qPrintable(strayInProgram.join('\n')));

        // The bundle's engine on the bundle's keyring, through a context of this test: a
        // protected RSA key made as the key generation dialog makes it, then a text encrypted
        // and decrypted.
        AppPaths::setAppDir(root);
        qputenv("GNUPGHOME", QFile::encodeName(bundle.file("keydb")));
        const QList<qint64> agentsBefore = agentsFor(bundle.file("keydb"));
        {
            Crypto::GpgContext ctx;
            KeyGenParameters params;
            params.name = "Bundle Test";
            params.email = "bundle@example.org";
            params.keySize = KeyGenParameters::minKeySize;
            params.password = params.repeat = "stick pass 1";
            QString block = params.parameterBlock();
            {
                DialogAnswerer none;
                ctx.generateKey(&block);
                QCOMPARE(none.seen().size(), 0);
            }
            QString id;
            for (const GpgKey &key : ctx.keys())
                if (key.email == params.email && key.privkey)
                    id = key.id;
            QVERIFY(!id.isEmpty());

            const QByteArray plain = "Carried on a stick: Grüße\n";
            const QByteArray cipher = encryptedFor(ctx, id, plain);
            QVERIFY(!cipher.isEmpty());
            DialogAnswerer password;
            password.enterText(params.password);
            QByteArray back;
            QVERIFY(ctx.decrypt(cipher, &back, nullptr, ShownFailure()));
            QCOMPARE(back, plain);
            QCOMPARE(password.unexpected(), 0);

            const QList<qint64> agents = agentsFor(bundle.file("keydb"));
            QCOMPARE(agents.size(), 1);
            QVERIFY(agentsBefore.isEmpty() || agentsBefore == agents);
            QCOMPARE(exeOf(agents[0]), bundle.file("bin/gpg-agent"));
            const QStringList strayInAgent = strayMappings(agents[0], root);
            QVERIFY2(strayInAgent.isEmpty(), qPrintable(strayInAgent.join('\n')));
        }
        // The program still uses the agent: the test's context leaves it running. The last
        // one on the keyring, the program, stops it on its way out (also when ended by
        // SIGTERM), with the bundle's gpgconf.
        QCOMPARE(agentsFor(bundle.file("keydb")).size(), 1);
        AppPaths::setAppDir(bundle.scratch());

        QCOMPARE(program.state(), QProcess::Running);
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(errors.contains("gpgme_data_t debug on"), errors.constData());
        QVERIFY2(!errors.contains("[Error]"), errors.constData());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(agentsFor(bundle.file("keydb")).isEmpty(), 10000);
    }

    // On a desktop without GnuPG, GPGME and Qt (hidden in a private mount namespace) the
    // unpacked program starts, and the bundle's engine makes a key, encrypts and decrypts, and
    // its agent is the bundle's and stops through the bundle's gpgconf.
    void runsWhereTheSystemHasNeitherGnuPGNorQt()
    {
        if (QStandardPaths::findExecutable("unshare").isEmpty())
            QSKIP("unshare (util-linux) is missing");
        int probe = -1;
        runProgram("unshare", {"-m", "--propagation", "private", "true"}, {}, &probe);
        if (probe != 0)
            QSKIP("no private mount namespace here (needs root)");

        UnpackedBundle bundle;
        QVERIFY(bundle.ok());
        int code = -1;
        QByteArray err;
        const QByteArray out = runProgram(
            "unshare", {"-m", "--propagation", "private", "bash",
                        SEALPAD_SOURCE_DIR "/tests/bundle/run-without-system.sh", bundle.root()},
            {}, &code, &err);
        QVERIFY2(code == 0, (out + err).constData());
        QVERIFY2(out.contains("decrypted: carried on a stick\n"), out.constData());
        QVERIFY2(out.contains("agent: " + QFile::encodeName(bundle.file("bin/gpg-agent")) + "\n"), out.constData());
        QVERIFY2(out.contains("agent-stopped: yes\n"), out.constData());
        QVERIFY2(out.contains("sealpad-running: yes\n"), out.constData());
        const int begin = out.indexOf("errors-begin\n");
        QVERIFY(begin >= 0);
        const QByteArray programErrors = out.mid(begin);
        QVERIFY2(!programErrors.contains("[Error]") && !programErrors.contains("error while loading"),
                 programErrors.constData());
    }

    // The desktop entry, the AppStream metainfo and the icons pass the freedesktop validators.
    void desktopFilesAreValid()
    {
        UnpackedBundle bundle;
        QVERIFY(bundle.ok());
        int code = -1;
        QByteArray err;
        QByteArray out = runProgram("desktop-file-validate", {bundle.file("sealpad.desktop")}, {}, &code, &err);
        QVERIFY2(code == 0, (out + err).constData());
        QVERIFY2(!out.contains("error:") && !out.contains("warning:"), out.constData());
        out = runProgram("appstreamcli", {"validate", "--no-net",
                                          bundle.file("share/metainfo/org.sealpad.sealpad.metainfo.xml")},
                         {}, &code, &err);
        QVERIFY2(code == 0, (out + err).constData());

        QFile entry(bundle.file("sealpad.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QHash<QString, QStringList> lists;
        for (const QByteArray &line : entry.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                lists.insert(QString::fromUtf8(line.left(eq)),
                             QString::fromUtf8(line.mid(eq + 1)).split(';', Qt::SkipEmptyParts));
        }
        QVERIFY(lists["Categories"].contains("Utility") && lists["Categories"].contains("Security"));
        for (const char *type : {"application/pgp-encrypted", "application/pgp-signature",
                                 "application/pgp-keys", "text/plain"})
            QVERIFY2(lists["MimeType"].contains(type), type);

        for (int size : {48, 128, 256}) {
            const QImage icon(bundle.file(QString("share/icons/hicolor/%1x%1/apps/sealpad.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        QVERIFY(QFileInfo(bundle.file("share/icons/hicolor/scalable/apps/sealpad.svg")).size() > 0);
    }
};

QTEST_MAIN(TestBundle)
#include "tst_bundle.moc"
