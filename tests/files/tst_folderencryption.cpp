// Whole folders on the real engine and the real gpgtar: a folder of nested files with names of
// every kind encrypted and unpacked again byte for byte, archives that gpgtar made on the
// command line, hostile archives (written by Python's tarfile) refused whole before gpgtar
// runs, the modes of what is unpacked (lstat), the folders that cannot be encrypted, gpgtar
// failing half way, Cancel in the middle, and the commands of the main window.
#include <QtTest>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/MainWindow.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "files/FileEncryptionDialog.h"
#include "files/FolderCryptJob.h"
#include "files/TarListing.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "RandomData.h"
#include "TestAppDir.h"

using Crypto::GpgContext;
using Dialog = FileEncryptionDialog;
using Status = FileCryptJob::Status;

namespace {

QByteArray bytes(const QString &path) { return QFile::encodeName(path); }

// Every entry below ROOT by its raw name bytes: a folder as "<folder>", a file as its content,
// anything else as "<other>".
QMap<QByteArray, QByteArray> treeOf(const QByteArray &root, const QByteArray &relative = QByteArray())
{
    QMap<QByteArray, QByteArray> tree;
    DIR *dir = ::opendir((relative.isEmpty() ? root : root + '/' + relative).constData());
    if (!dir)
        return tree;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        struct stat info;
        ::lstat((root + '/' + path).constData(), &info);
        if (S_ISDIR(info.st_mode)) {
            tree.insert(path, "<folder>");
            tree.insert(treeOf(root, path));
        } else if (S_ISREG(info.st_mode)) {
            // By the name's bytes: a name that is no UTF-8 has no QString of its own.
            QByteArray content;
            const int fd = ::open((root + '/' + path).constData(), O_RDONLY | O_CLOEXEC);
            char buffer[65536];
            ssize_t n;
            while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
                content.append(buffer, n);
            if (fd >= 0)
                ::close(fd);
            tree.insert(path, fd >= 0 ? content : QByteArray("<unreadable>"));
        } else {
            tree.insert(path, "<other>");
        }
    }
    ::closedir(dir);
    return tree;
}

// The permission bits and kind of every entry below ROOT, by lstat (links not followed).
QMap<QByteArray, int> modesOf(const QByteArray &root)
{
    QMap<QByteArray, int> modes;
    const QMap<QByteArray, QByteArray> tree = treeOf(root);
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        struct stat info;
        ::lstat((root + '/' + it.key()).constData(), &info);
        modes.insert(it.key(), int(info.st_mode & (S_IFMT | 07777)));
    }
    return modes;
}

int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(bytes(path).constData(), &info) == 0 ? int(info.st_mode & (S_IFMT | 07777)) : 0;
}

void writeRaw(const QByteArray &path, const QByteArray &content, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
    ::chmod(path.constData(), mode);
}

// A folder of nested files with names of every kind: non-ASCII, a byte that is no UTF-8, blanks,
// a leading "-", a name longer than a tar header holds, a hidden file, an empty file and an
// empty folder, modes others may read.
void makeFolder(const QByteArray &root)
{
    QVERIFY(::mkdir(root.constData(), 0755) == 0);
    const QByteArray sub = root + "/Unterordner Ä";
    const QByteArray deep = sub + "/日本語/-leer";
    QVERIFY(::mkdir(sub.constData(), 0755) == 0);
    QVERIFY(::mkdir((sub + "/日本語").constData(), 0777) == 0);
    QVERIFY(::mkdir(deep.constData(), 0700) == 0);
    writeRaw(root + "/Grüße.txt", "Grüße aus Köln\n");
    writeRaw(root + "/.versteckt", "hidden\n", 0600);
    writeRaw(root + "/leer", "");
    writeRaw(root + "/Latin1-\xe9.txt", "Ren\xe9\n");
    writeRaw(root + "/run.sh", "#!/bin/sh\necho hi\n", 0755);
    writeRaw(sub + "/daten.bin", randomBytes(1024 * 1024 + 17));
    writeRaw(sub + "/日本語/" + QByteArray(120, 'n') + ".txt", "long name\n");
}

// Makes bin/gpgtar of the application directory a script that appends each run's arguments to
// LOG, then runs the system's gpgtar with them, and then AFTER (a shell line; by default the
// exit status is gpgtar's).
void wrapGpgtar(const TestAppDir &dir, const QString &log, const QString &after = QString())
{
    const QString script = dir.file("bin/gpgtar");
    QFile::remove(script);
    const QString real = QStandardPaths::findExecutable("gpgtar");
    TestAppDir::writeFile(script, QString("#!/bin/sh\necho \"$@\" >> '%1'\n%2\n")
                                      .arg(log, after.isEmpty() ? QString("exec '%1' \"$@\"").arg(real)
                                                                : QString("'%1' \"$@\"\n%2").arg(real, after))
                                      .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Writes the tar archive PATH with Python's tarfile: BODY calls add(name, data=b'x\n',
// type=tarfile.REGTYPE, link='', mode=0o644, dev=(0, 0)) for each member, in the archive's
// format FORMAT ("PAX_FORMAT", "GNU_FORMAT").
void pythonTar(const QString &path, const QString &body, const QString &format = "PAX_FORMAT")
{
    const QString script = QString(R"(
import io, sys, tarfile
t = tarfile.open(sys.argv[1], 'w', format=tarfile.%1)
def add(name, data=b'x\n', type=tarfile.REGTYPE, link='', mode=0o644, dev=(0, 0)):
    i = tarfile.TarInfo(name)
    i.type, i.mode, i.linkname = type, mode, link
    i.devmajor, i.devminor = dev
    i.size = len(data) if type == tarfile.REGTYPE else 0
    t.addfile(i, io.BytesIO(data) if type == tarfile.REGTYPE else None)
%2
t.close()
)")
                               .arg(format, body);
    int code = -1;
    QByteArray error;
    runProgram("python3", {"-c", script, path}, {}, &code, &error);
    QVERIFY2(code == 0, error.constData());
}

// Encrypts FILE for Bob with gpg into FILE + ".gpg".
QString encryptForBob(const TestAppDir &dir, const QString &file)
{
    dir.gpg({"--trust-model", "always", "-o", file + ".gpg", "-r", Fixtures::bobId, "--encrypt", file});
    return file + ".gpg";
}

// Runs a job on a thread of its own, as the dialog's worker does; `whileRunning` is called on
// this thread every 10 ms until it is done.
FileCryptJob::Result runJob(FolderCryptJob *job, const std::function<void()> &whileRunning = {})
{
    FileCryptJob::Result result;
    QThread *worker = QThread::create([&] { result = job->run(); });
    worker->start();
    while (!worker->wait(10)) {
        QCoreApplication::processEvents();
        if (whileRunning)
            whileRunning();
    }
    delete worker;
    return result;
}

// A 512-byte ustar header, its check sum filled in.
QByteArray tarHeader(const QByteArray &name, qint64 size, char type = '0')
{
    QByteArray header(int(TarListing::blockSize), '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    header.replace(124, 11, QByteArray::number(size, 8).rightJustified(11, '0'));
    header[156] = type;
    header.replace(257, 8, QByteArray("ustar\0" "00", 8));
    header.replace(148, 8, "        ");
    int sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    header.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return header;
}

QByteArray block(const QByteArray &data = QByteArray())
{
    return data + QByteArray(int((TarListing::blockSize - data.size() % TarListing::blockSize) % TarListing::blockSize), '\0');
}

const QByteArray endMark(2 * TarListing::blockSize, '\0');

}  // namespace

class TestFolderEncryption : public QObject
{
    Q_OBJECT

private slots:
    void init() { Dialog::setProgressDelay(60 * 1000); }

    // Through the dialogs as a user goes: "Encrypt Folder" proposes FOLDER.tar.asc, the file is
    // an OpenPGP message for the recipient whose plain tar names every member below the
    // folder's name (gpg and tar as judges); "Decrypt File" on it offers to unpack, proposes the
    // folder's name ("NAME (2)" while the original stands there) and gives the folder back byte
    // for byte, its folders 0700 and its files 0600.
    void folderRoundTrip()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QString folder = dir.file("Mein Ordner");
        makeFolder(bytes(folder));
        const QMap<QByteArray, QByteArray> original = treeOf(bytes(folder));
        QCOMPARE(original.size(), 10);

        QString proposedOutput;
        {
            DialogAnswerer answers;
            answers.then([&](QWidget *w) {
                proposedOutput = w->findChild<QLineEdit *>("outputPathEdit")->text();
                QVERIFY(w->findChild<KeyList *>("keyTable")->isVisible());
                QCOMPARE(w->findChild<QLabel *>("inputLabel")->text(), QString("Folder"));
                DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
            });
            answers.press(QMessageBox::Ok);
            Dialog dialog(&ctx, {Fixtures::bobId}, nullptr, Dialog::ActionEncryptFolder, folder);
            dialog.exec();
            QCOMPARE(answers.titles(), (QStringList{"Encrypt Folder", "Done"}));
            QCOMPARE(answers.unexpected(), 0);
        }
        const QString archive = folder + ".tar.asc";
        QCOMPARE(proposedOutput, archive);
        QVERIFY(TestAppDir::readFile(archive).startsWith("-----BEGIN PGP MESSAGE-----"));

        // Outside judges: gpg decrypts it, and tar lists what it holds.
        const QByteArray plainTar = dir.gpg({"--decrypt", archive});
        const QString plainPath = dir.file("plain.tar");
        TestAppDir::writeFile(plainPath, plainTar);
        const QByteArray listing = runProgram("tar", {"-tf", plainPath});
        QVERIFY(listing.contains("Mein Ordner/Unterordner Ä/日本語/" + QByteArray(120, 'n') + ".txt\n"));
        for (const QByteArray &member : listing.trimmed().split('\n'))
            QVERIFY2(member == "Mein Ordner" || member.startsWith("Mein Ordner/"), member.constData());
        QFile::remove(plainPath);

        QString proposedFolder;
        bool unpackOffered = false;
        {
            DialogAnswerer answers;
            answers.then([&](QWidget *w) {
                proposedFolder = w->findChild<QLineEdit *>("outputPathEdit")->text();
                auto *unpack = w->findChild<QCheckBox *>("unpackCheck");
                unpackOffered = unpack->isVisible() && unpack->isChecked();
                DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
            });
            answers.press(QMessageBox::Ok);
            Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt, archive);
            dialog.exec();
            QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Done"}));
            QCOMPARE(answers.seen().last().text, "Output saved to " + folder + " (2)");
        }
        QVERIFY(unpackOffered);
        QCOMPARE(proposedFolder, folder + " (2)");
        const QByteArray back = bytes(folder + " (2)");
        QCOMPARE(treeOf(back), original);

        QCOMPARE(modeOf(QFile::decodeName(back)), int(S_IFDIR | 0700));
        const QMap<QByteArray, int> modes = modesOf(back);
        for (auto it = modes.begin(); it != modes.end(); ++it)
            QVERIFY2(it.value() == int(S_IFDIR | 0700) || it.value() == int(S_IFREG | 0600),
                     qPrintable(QString::fromUtf8(it.key()) + ": " + QString::number(it.value(), 8)));
        // Nothing else beside it: no temporary file, no half-made folder.
        QCOMPARE(QDir(dir.path()).entryList({"Mein Ordner*", ".Mein*"}, QDir::AllEntries | QDir::Hidden),
                 (QStringList{"Mein Ordner", "Mein Ordner (2)", "Mein Ordner.tar.asc"}));
    }

    // An archive that gpgtar made on the command line, encrypting it itself (binary .tar.gpg),
    // decrypts into the folder it was made of. (gpgtar 2.2 encrypts with "--encrypt" alone:
    // given "--create --encrypt" it writes the plain tar and ends with success.)
    void gpgtarArchiveDecrypts()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString folder = dir.file("Projekt");
        makeFolder(bytes(folder));
        const QString archive = dir.file("Projekt.tar.gpg");
        int code = -1;
        QByteArray error;
        runProgram(QStandardPaths::findExecutable("gpgtar"),
                   {"--encrypt", "-r", Fixtures::bobId, "--gpg-args", "--trust-model=always", "--output", archive,
                    "--directory", dir.path(), "--", "Projekt"},
                   {}, &code, &error);
        QVERIFY2(code == 0, error.constData());
        // Encrypted indeed: it opens with a session key for Bob's subkey.
        QVERIFY(dir.gpg({"--list-packets", archive}).contains(":pubkey enc packet: version 3, algo 1, keyid "
                                                               + QByteArray(Fixtures::bobSubId)));

        FolderCryptJob job(FolderCryptJob::Direction::Decrypt, archive, dir.file("Entpackt"));
        QCOMPARE(job.open().status, Status::Done);
        const FileCryptJob::Result result = runJob(&job);
        QVERIFY2(result.status == Status::Done, qPrintable(result.text));
        QString commitError;
        QVERIFY2(job.commit(&commitError), qPrintable(commitError));
        QCOMPARE(treeOf(bytes(dir.file("Entpackt"))), treeOf(bytes(folder)));
    }

    // Hostile archives, written with Python's tarfile and encrypted with gpg: each is refused
    // whole with a message that names the member, before gpgtar ever runs (its runs are
    // logged): nothing is written outside, no target, no member before the hostile one, no
    // temporary folder.
    void hostileArchiveRefused_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("outside");  // a path below the test's folder that must not appear
        QTest::newRow("../evil") << "add('ok.txt')\nadd('../evil')"
                                 << "PAX_FORMAT"
                                 << "It holds “../evil”, whose name leads out of the folder (“..”)" << "evil";
        QTest::newRow("a/../../evil") << "add('a/', type=tarfile.DIRTYPE)\nadd('a/../../evil')"
                                      << "PAX_FORMAT" << "“a/../../evil”, whose name leads out" << "evil";
        QTest::newRow("absolute") << "add('ok.txt')\nadd(OUTSIDE + '/abs-evil')"
                                  << "PAX_FORMAT" << "whose name starts at the root of the file system"
                                  << "abs-evil";
        QTest::newRow("symbolic link") << "add('ok.txt')\nadd('link', type=tarfile.SYMTYPE, link=OUTSIDE)"
                                       << "PAX_FORMAT" << "It holds “link”, a link." << "";
        QTest::newRow("link, then a file through it")
            << "add('link', type=tarfile.SYMTYPE, link=OUTSIDE)\nadd('link/through-evil')"
            << "PAX_FORMAT" << "It holds “link”, a link." << "through-evil";
        QTest::newRow("hard link") << "add('ok.txt')\nadd('hard', type=tarfile.LNKTYPE, link='/etc/passwd')"
                                   << "PAX_FORMAT" << "It holds “hard”, a link." << "";
        QTest::newRow("device") << "add('ok.txt')\nadd('null', type=tarfile.CHRTYPE, mode=0o666, dev=(1, 3))"
                                << "PAX_FORMAT" << "It holds “null”, a device." << "";
        QTest::newRow("named pipe") << "add('ok.txt')\nadd('pipe', type=tarfile.FIFOTYPE)"
                                    << "PAX_FORMAT" << "It holds “pipe”, a named pipe." << "";
        // The long name goes into an extended header; the name field holds only its start.
        QTest::newRow("long name with ..")
            << "add('d/' + 'n' * 120 + '/../../../evil')" << "PAX_FORMAT" << "whose name leads out" << "evil";
        // gpgtar reads no GNU long names: it would take the name field's first 100 bytes.
        QTest::newRow("GNU long name") << "add('g' * 120)" << "GNU_FORMAT"
                                       << "a member of a kind that is not unpacked (type “L”)" << "";
    }
    void hostileArchiveRefused()
    {
        QFETCH(QString, body);
        QFETCH(QString, format);
        QFETCH(QString, message);
        QFETCH(QString, outside);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString work = dir.file("work");
        QVERIFY(QDir().mkpath(work));
        const QString log = dir.file("gpgtar.log");
        wrapGpgtar(dir, log);
        const QString tar = dir.file("hostile.tar");
        pythonTar(tar, QString("OUTSIDE = %1\n").arg("'" + dir.path() + "'") + body, format);
        const QString archive = encryptForBob(dir, tar);
        QFile::remove(tar);
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        FolderCryptJob job(FolderCryptJob::Direction::Decrypt, archive, work + "/hostile");
        QCOMPARE(job.open().status, Status::Done);
        const FileCryptJob::Result result = runJob(&job);
        QCOMPARE(result.status, Status::Failed);
        QVERIFY(result.critical);
        QCOMPARE(result.title, QString("Archive Refused"));
        QVERIFY2(result.text.startsWith("The archive " + archive + " was not unpacked; nothing of it was written.\n"),
                 qPrintable(result.text));
        QVERIFY2(result.text.contains(message), qPrintable(result.text));
        QString error;
        QVERIFY(!job.commit(&error));

        QVERIFY(!QFile::exists(log));  // gpgtar never ran
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (!outside.isEmpty()) {
            QVERIFY(!QFileInfo::exists(dir.file(outside)));
            QVERIFY(!QFileInfo::exists(work + "/" + outside));
        }
    }

    // The refusal reaches the user in the file dialog, which stays open.
    void hostileArchiveInTheDialog()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        const QString tar = dir.file("evil.tar");
        pythonTar(tar, "add('ok.txt')\nadd('../evil')");
        const QString archive = encryptForBob(dir, tar);
        QCOMPARE(archive, dir.file("evil.tar.gpg"));

        DialogAnswerer answers;
        QPointer<QWidget> fileDialog;
        bool stayedOpen = false;
        answers.then([&](QWidget *w) {
            fileDialog = w;
            DialogAnswerer::boxButton(w, QDialogButtonBox::Ok)->click();
        });
        answers.then([&](QWidget *box) {
            stayedOpen = fileDialog && fileDialog->isVisible();
            DialogAnswerer::clickMessageBox(box, QMessageBox::Ok);
            QTimer::singleShot(0, [&] { qobject_cast<QDialog *>(fileDialog.data())->reject(); });
        });
        Dialog dialog(&ctx, {}, nullptr, Dialog::ActionDecrypt, dir.file("evil.tar.gpg"));
        dialog.exec();
        QCOMPARE(answers.titles(), (QStringList{"Decrypt File", "Archive Refused"}));
        QVERIFY(answers.seen().at(1).text.contains("It holds “../evil”, whose name leads out of the folder"));
        QVERIFY(stayedOpen);
        QVERIFY(!QFileInfo::exists(dir.file("evil")));
        QVERIFY(!QFileInfo::exists(dir.file("../evil")));
    }

    // The modes an archive gives its members count for nothing: set-user-id, others' rights
    // and no rights at all all come out as the owner's alone. An archive of several top
    // entries unpacks into the target itself.
    void modesOfTheArchiveIgnored()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString tar = dir.file("modes.tar");
        pythonTar(tar, "add('setuid', b'#!/bin/sh\\n', mode=0o4777)\n"
                       "add('open', type=tarfile.DIRTYPE, mode=0o777)\n"
                       "add('open/none', b'none\\n', mode=0)\n"
                       "add('open/all', b'all\\n', mode=0o666)");
        const QString archive = encryptForBob(dir, tar);
        FolderCryptJob job(FolderCryptJob::Direction::Decrypt, archive, dir.file("out"));
        QCOMPARE(job.open().status, Status::Done);
        QCOMPARE(runJob(&job).status, Status::Done);
        QString error;
        QVERIFY2(job.commit(&error), qPrintable(error));
        const QByteArray out = bytes(dir.file("out"));
        QCOMPARE(modeOf(dir.file("out")), int(S_IFDIR | 0700));
        const QMap<QByteArray, int> expected{{"setuid", S_IFREG | 0600},
                                             {"open", S_IFDIR | 0700},
                                             {"open/none", S_IFREG | 0600},
                                             {"open/all", S_IFREG | 0600}};
        QCOMPARE(modesOf(out), expected);
        QCOMPARE(treeOf(out).value("open/none"), QByteArray("none\n"));
    }

    // The reader of tar headers on bytes made by hand: what gpgtar reads too is read the same,
    // what is damaged or could be read two ways is refused.
    void tarListing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<int>("files");  // -1: refused
        QTest::addColumn<QString>("refusal");
        const QByteArray a = tarHeader("a", 2) + block("x\n");
        QTest::newRow("one file") << a + endMark << 1 << "";
        QTest::newRow("empty archive") << endMark << 0 << "";
        // gpgtar passes one empty block over and reads on: so does the listing.
        QTest::newRow("one empty block between") << a + block(QByteArray(1, '\0')) + tarHeader("../b", 2) + block("y\n") + endMark
                                                 << -1 << "leads out of the folder";
        QTest::newRow("empty blocks after the end") << a + endMark + endMark << 1 << "";
        QTest::newRow("data after the end") << a + endMark + tarHeader("b", 2) + block("y\n") + endMark << -1
                                            << "It holds data after its end (at byte 2,048).";
        QByteArray badSum = tarHeader("a", 2);
        badSum[148] = '7';
        QTest::newRow("wrong check sum") << badSum + block("x\n") + endMark << -1
                                         << "It is damaged or is no tar archive (at byte 0).";
        QTest::newRow("cut short in the data") << tarHeader("a", 4096) + block("x\n") << -1 << "It is cut short";
        QTest::newRow("no end mark") << a << -1 << "It is cut short";
        QTest::newRow("folder with content") << tarHeader("d", 512, '5') + block("x") + endMark << -1
                                             << "It is damaged";
        const QByteArray sizeRecord = "12 size=100\n";
        QTest::newRow("extended header with a size")
            << tarHeader("././@PaxHeader", sizeRecord.size(), 'x') + block(sizeRecord) + a + endMark << -1
            << "It holds an extended header that is not unpacked (“size”).";
        const QByteArray pathRecord = "16 path=../evil\n";
        QTest::newRow("extended path against a plain name")
            << tarHeader("././@PaxHeader", pathRecord.size(), 'x') + block(pathRecord) + a + endMark << -1
            << "It holds “../evil”";
        const QByteArray nulRecord("15 path=a/..\0b\n", 15);
        QTest::newRow("extended path with a NUL")
            << tarHeader("././@PaxHeader", nulRecord.size(), 'x') + block(nulRecord) + a + endMark << -1
            << "It holds a member whose name holds a NUL byte.";
        QTest::newRow("global extended header") << tarHeader("g", 0, 'g') + a + endMark << -1
                                                << "a member of a kind that is not unpacked (type “g”)";
        QTest::newRow("empty name") << tarHeader("", 2) + block("x\n") + endMark << -1
                                    << "It holds a member without a name.";
    }
    void tarListing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(int, files);
        QFETCH(QString, refusal);
        QBuffer buffer(&archive);
        buffer.open(QIODevice::ReadOnly);
        const TarListing listing = TarListing::read(&buffer);
        QCOMPARE(listing.accepted(), files >= 0);
        if (files >= 0)
            QCOMPARE(listing.files(), files);
        else
            QVERIFY2(listing.refusal().contains(refusal), qPrintable(listing.refusal()));
    }

    // What gpgtar itself writes for a folder is accepted, member for member.
    void tarListingOfGpgtar()
    {
        TestAppDir dir;
        const QString folder = dir.file("F");
        makeFolder(bytes(folder));
        int code = -1;
        const QByteArray tar = runProgram(QStandardPaths::findExecutable("gpgtar"),
                                          {"--create", "--skip-crypto", "--output", "-", "--directory", dir.path(),
                                           "--", "F"},
                                          {}, &code);
        QCOMPARE(code, 0);
        QByteArray copy = tar;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const TarListing listing = TarListing::read(&buffer);
        QVERIFY2(listing.accepted(), qPrintable(listing.refusal()));
        QCOMPARE(listing.files(), 7);
        QCOMPARE(listing.folders(), 4);
        qint64 content = 0;
        for (const QByteArray &entry : treeOf(bytes(folder)))
            if (entry != "<folder>")
                content += entry.size();
        QCOMPARE(listing.contentBytes(), content);
    }

    // A folder with something in it that could not be unpacked again is refused before any
    // work, naming it; so is an output inside the folder itself.
    void folderRefusedBeforeWork_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QString>("message");
        QTest::newRow("link") << "link" << "“sub/link” in it is a link.";
        QTest::newRow("named pipe") << "pipe" << "“sub/pipe” in it is a named pipe.";
        QTest::newRow("output inside") << "inside" << "It would lie inside the folder it encrypts";
    }
    void folderRefusedBeforeWork()
    {
        QFETCH(QString, odd);
        QFETCH(QString, message);
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        const QString folder = dir.file("F");
        QVERIFY(QDir().mkpath(folder + "/sub"));
        TestAppDir::writeFile(folder + "/sub/file", "content\n");
        QString output = dir.file("F.tar.asc");
        if (odd == "link")
            QVERIFY(QFile::link("/etc/passwd", folder + "/sub/link"));
        else if (odd == "pipe")
            QVERIFY(::mkfifo(bytes(folder + "/sub/pipe").constData(), 0600) == 0);
        else
            output = folder + "/sub/F.tar.asc";
        FolderCryptJob job(FolderCryptJob::Direction::Encrypt, folder, output, {Fixtures::bobId});
        const FileCryptJob::Result result = job.open();
        QCOMPARE(result.status, Status::Failed);
        QVERIFY2(result.text.contains(message), qPrintable(result.text));
        QVERIFY(!QFileInfo::exists(output));
    }

    // A target that exists is never replaced or merged into.
    void existingTargetRefused()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString tar = dir.file("a.tar");
        pythonTar(tar, "add('a.txt')");
        const QString archive = encryptForBob(dir, tar);
        QVERIFY(QDir().mkpath(dir.file("taken")));
        TestAppDir::writeFile(dir.file("taken/mine"), "mine\n");
        FolderCryptJob job(FolderCryptJob::Direction::Decrypt, archive, dir.file("taken"));
        const FileCryptJob::Result result = job.open();
        QCOMPARE(result.status, Status::Failed);
        QCOMPARE(result.text, "Cannot write folder " + dir.file("taken") +
                                  ":\nSomething stands at that name already; choose a name that is free.");
        QCOMPARE(treeOf(bytes(dir.file("taken"))), (QMap<QByteArray, QByteArray>{{"mine", "mine\n"}}));
    }

    // gpgtar failing half way (it reads what it can and ends with an error) leaves nothing:
    // no encrypted file of a partial tar, no folder of a partial unpacking.
    void gpgtarFailureLeavesNothing()
    {
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString folder = dir.file("F");
        makeFolder(bytes(folder));
        wrapGpgtar(dir, dir.file("gpgtar.log"), "echo 'gpgtar: error reading somewhere' >&2; exit 1");

        FolderCryptJob encrypt(FolderCryptJob::Direction::Encrypt, folder, dir.file("F.tar.asc"), {Fixtures::bobId});
        QCOMPARE(encrypt.open().status, Status::Done);
        FileCryptJob::Result result = runJob(&encrypt);
        QCOMPARE(result.status, Status::Failed);
        QVERIFY2(result.text.contains("could not be read whole; nothing was written.\ngpgtar: error reading somewhere"),
                 qPrintable(result.text));
        QString error;
        QVERIFY(!encrypt.commit(&error));
        QVERIFY(!QFileInfo::exists(dir.file("F.tar.asc")));

        const QString tar = dir.file("a.tar");
        pythonTar(tar, "add('a.txt')\nadd('b.txt')");
        const QString archive = encryptForBob(dir, tar);
        FolderCryptJob decrypt(FolderCryptJob::Direction::Decrypt, archive, dir.file("out"));
        QCOMPARE(decrypt.open().status, Status::Done);
        result = runJob(&decrypt);
        QCOMPARE(result.status, Status::Failed);
        QVERIFY2(result.text.contains("could not be unpacked; nothing of it was kept"), qPrintable(result.text));
        QVERIFY(!QFileInfo::exists(dir.file("out")));
        QCOMPARE(QDir(dir.path()).entryList({".out*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // Cancel in the middle stops the work and leaves nothing behind.
    void cancelInTheMiddle_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }
    void cancelInTheMiddle()
    {
        QFETCH(bool, encrypt);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        const QString folder = dir.file("big");
        QVERIFY(QDir().mkpath(folder));
        TestAppDir::writeFile(folder + "/random.bin", randomBytes(64 * 1024 * 1024));
        QString input = folder;
        if (!encrypt) {
            const QString tar = dir.file("big.tar");
            runProgram(QStandardPaths::findExecutable("gpgtar"),
                       {"--create", "--skip-crypto", "--output", tar, "--directory", dir.path(), "--", "big"});
            input = encryptForBob(dir, tar);
            QFile::remove(tar);
        }
        const QString output = encrypt ? dir.file("big.tar.asc") : dir.file("back");
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        FolderCryptJob job(encrypt ? FolderCryptJob::Direction::Encrypt : FolderCryptJob::Direction::Decrypt, input,
                           output, {Fixtures::bobId});
        qint64 seen = 0, total = 0;
        connect(&job, &FolderCryptJob::progress, this, [&](qint64 done, qint64 all) {
            seen = done;
            total = all;
        });
        QCOMPARE(job.open().status, Status::Done);
        bool cancelled = false;
        const FileCryptJob::Result result = runJob(&job, [&] {
            if (!cancelled && seen > 0) {
                cancelled = true;
                QVERIFY(seen < total);
                job.cancel();
            }
        });
        QVERIFY(cancelled);
        QCOMPARE(result.status, Status::Cancelled);
        QString error;
        QVERIFY(!job.commit(&error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // The main window's command opens "Encrypt Folder" with the checked keys.
    void mainWindowCommand()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        {
            QSettings settings;
            Settings::showWizard.write(settings, false);
        }
        MainWindow w;
        w.keyList()->setChecked(QStringList{Fixtures::bobId});
        QStringList titles, checked;
        bool keysShown = false;
        DialogAnswerer answers;
        answers.then([&](QWidget *d) {
            titles << d->windowTitle();
            checked << d->findChild<KeyList *>("keyTable")->getChecked();
            keysShown = d->findChild<KeyList *>("keyTable")->isVisible();
            qobject_cast<QDialog *>(d)->reject();
        });
        QAction *command = w.findChild<QAction *>("fileEncryptFolderAct");
        QVERIFY(command);
        QCOMPARE(command->text(), QString("Encrypt F&older..."));
        command->trigger();
        QCOMPARE(titles, QStringList{"Encrypt Folder"});
        QCOMPARE(checked, QStringList{Fixtures::bobId});
        QVERIFY(keysShown);
        QCOMPARE(answers.unexpected(), 0);
    }

    // The proposals: the archive beside the folder, and the folder without the archive's
    // ending, in any letter case, the first free name while something stands there.
    void proposals()
    {
        TestAppDir dir;
        QCOMPARE(FolderCryptJob::proposedArchive(dir.file("F/")), dir.file("F.tar.asc"));
        QCOMPARE(FolderCryptJob::proposedFolder(dir.file("Bilder.TAR.GPG")), dir.file("Bilder"));
        QCOMPARE(FolderCryptJob::proposedFolder(dir.file("Bilder.tar.pgp")), dir.file("Bilder"));
        QVERIFY(QDir().mkpath(dir.file("Bilder")));
        TestAppDir::writeFile(dir.file("Bilder (2)"), "a file\n");
        QCOMPARE(FolderCryptJob::proposedFolder(dir.file("Bilder.tar.asc")), dir.file("Bilder (3)"));
        QVERIFY(FolderCryptJob::isFolderArchive("x.tar.asc"));
        QVERIFY(!FolderCryptJob::isFolderArchive(".tar.asc"));
        QVERIFY(!FolderCryptJob::isFolderArchive("x.tar"));
        QVERIFY(!FolderCryptJob::isFolderArchive("x.asc"));
    }
};

QTEST_MAIN(TestFolderEncryption)
#include "tst_folderencryption.moc"
