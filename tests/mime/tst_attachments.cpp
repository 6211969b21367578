/*
 * Checks how MIME attachments get an icon and a safe file name, how they are listed in a table,
 * and how they are saved or opened as private files. The widget tests share one pattern: set up a
 * TestAppDir, add parts to an Attachments widget, select a row, queue the dialog answers, then
 * call saveFile() or openFile(). The answers have to be queued before the call, because the
 * dialogs are answered while it runs. Afterwards the tests compare the dialogs seen, the files on
 * disk with their mode bits, and the URLs that UrlCatcher recorded in place of a real viewer.
 */
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTableView>

#include <sys/stat.h>

#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "mime/AttachmentFile.h"
#include "mime/Attachments.h"
#include "mime/AttachmentTableModel.h"
#include "TestAppDir.h"
#include "UrlCatcher.h"

namespace {

// Builds a part from raw header text, so that the tests go through the real header parser. The
// body is stored as given: a caller that declares base64 must pass text that is already encoded.
MimePart makePart(const QByteArray &header, const QByteArray &body = QByteArray())
{
    // parseHeader() takes a pointer to a byte array it may change, so it gets a local copy and the
    // caller's constant header stays untouched.
    QByteArray block = header;
    return MimePart{Mime::parseHeader(&block), body};
}

// Gives a part with a quoted name and a base64 body. The name goes into the header unescaped,
// which lets a test pass in path separators or control characters, but a double quote in it would
// end the parameter early.
MimePart namedPart(const QString &name, const QByteArray &data)
{
    return makePart("Content-Type: application/octet-stream; name=\"" + name.toUtf8()
                        + "\"\nContent-Transfer-Encoding: base64",
                    data.toBase64());
}

// Renders the icon at a fixed size, since QIcon has no equality operator while two QImages compare
// pixel by pixel. An invalid decoration gives a null image, which differs from that of a real
// icon.
QImage iconImage(const QVariant &decoration)
{
    return qvariant_cast<QIcon>(decoration).pixmap(48, 48).toImage();
}

// The POSIX mode bits of a file or folder, the link itself for a symbolic link.
int linkMode(const QString &path)
{
    // lstat() does not follow a link, so the result describes the link itself. The file type bits
    // are kept for S_ISLNK and S_ISREG, and callers mask with 07777 to get permissions. A missing
    // path gives -1, which matches neither type test.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode) : -1;
}

// False for a missing path as well, because the type bits of -1 are not those of a link. A
// dangling link still counts as a link.
bool isLink(const QString &path) { return S_ISLNK(linkMode(path)); }

// The POSIX mode bits of a file or folder.
int mode(const QString &path)
{
    // stat() follows links, so for a link this is the mode of its target. Only the nine permission
    // bits remain, and -1 stands for a path that is missing or a link that dangles.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Saving and opening act on the row selected in the view, so a test must call this after adding
// its parts. A model reset drops the selection again.
void selectRow(Attachments &attachments, int row)
{
    attachments.view()->selectRow(row);
}

}  // namespace

// Qt Test finds the private slots by introspection and runs them in the order declared here,
// calling a slot once per row of the matching _data slot. A new test must therefore be declared as
// a private slot, and its table must carry the same name with _data added.
class TestAttachments : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The icon tests load pictures from ":mimetypes/", which needs the
    // resources to be registered first.
    void initTestCase() { Startup::registerResources(); }
    void iconChoice_data();
    void iconChoice();
    void theFourIconsArePictures_data();
    void theFourIconsArePictures();
    void names_data();
    void names();
    void safeName_data();
    void safeName();
    void rowsAndColumns();
    void addingAppendsRows();
    void settingPartsReplacesRows();
    void contextMenu_data();
    void contextMenu();
    void saveWritesTheDecodedBytes();
    void saveProposesABareName();
    void saveCancelledWritesNothing();
    void saveFailureIsTold();
    void savedFileIsPrivate_data();
    void savedFileIsPrivate();
    void doubleClickAsksTheFirstTime();
    void openWritesIntoThePrivateFolder_data();
    void openWritesIntoThePrivateFolder();
    void openReplacesAnEarlierFile();
    void openWithoutNameTellsTheUser();
    void openFailureIsTold();
    void openRefusesALinkedFolder_data();
    void openRefusesALinkedFolder();
    void openReplacesALinkAtTheName_data();
    void openReplacesALinkAtTheName();
    void nothingSelectedDoesNothing();
};

// The type is matched exactly and with regard to case: "image/png" gets the image icon but
// "Image/PNG" the unknown one. The type comes from the message, so "../../filesave" must not
// become part of a resource path; it falls back to the unknown icon too.
void TestAttachments::iconChoice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("icon");
    QTest::newRow("image/jpeg") << "image/jpeg" << ":mimetypes/image-x-generic.png";
    QTest::newRow("image/png") << "image/png" << ":mimetypes/image-x-generic.png";
    QTest::newRow("text/plain") << "text/plain" << ":mimetypes/text-plain.png";
    QTest::newRow("application/pdf") << "application/pdf" << ":mimetypes/application-pdf.png";
    QTest::newRow("application/zip") << "application/zip" << ":mimetypes/unknown.png";
    QTest::newRow("Image/PNG is not an image") << "Image/PNG" << ":mimetypes/unknown.png";
    QTest::newRow("Application/PDF") << "Application/PDF" << ":mimetypes/unknown.png";
    QTest::newRow("no type") << "" << ":mimetypes/unknown.png";
    QTest::newRow("no path tricks") << "../../filesave" << ":mimetypes/unknown.png";
}

void TestAttachments::iconChoice()
{
    QFETCH(QString, type);
    QFETCH(QString, icon);
    QCOMPARE(AttachmentFile::iconPath(type), icon);

    // The same choice is checked a second time through the model, so that a right path that never
    // reaches the first column's decoration is noticed as well.
    AttachmentTableModel model;
    model.add(makePart("Content-Type: " + type.toLatin1() + "; name=x"));
    QCOMPARE(iconImage(model.data(model.index(0, 0), Qt::DecorationRole)),
             QIcon(icon).pixmap(48, 48).toImage());
}

void TestAttachments::theFourIconsArePictures_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : {"application-pdf", "text-plain", "image-x-generic", "unknown"})
        QTest::newRow(name) << QString(":mimetypes/%1.png").arg(name);
}

// A wrong resource path would give only a null image at run time and no build error, so the
// pictures are loaded and inspected here.
void TestAttachments::theFourIconsArePictures()
{
    QFETCH(QString, path);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QVERIFY(image.width() >= 32 && image.height() >= 32);
    // Not a blank square: some pixels differ from the first one.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Each comparison adds 0 or 1, so this counts the pixels that differ from the top left one.
    // More than a tenth must differ: for a 32 by 32 picture, 1024 / 10 is 102, so at least 103
    // pixels.
    int differing = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            differing += argb.pixel(x, y) != argb.pixel(0, 0);
    QVERIFY(differing > argb.width() * argb.height() / 10);
}

// The header decides the name in this order: the disposition's filename, then the Content-Type
// name, then nothing. The order of the two header lines does not matter, as the rows with the
// disposition before and after the type show. A missing closing quote is tolerated, and parameter
// names match in any case.
void TestAttachments::names_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("file");
    QTest::newRow("quoted") << QByteArray("Content-Type: application/pdf; name=\"a b.pdf\"")
                            << "a b.pdf" << "a b.pdf";
    QTest::newRow("unquoted") << QByteArray("Content-Type: application/pdf; name=a.pdf") << "a.pdf"
                              << "a.pdf";
    QTest::newRow("one quote") << QByteArray("Content-Type: application/pdf; name=\"a.pdf")
                               << "a.pdf" << "a.pdf";
    QTest::newRow("from the disposition")
        << QByteArray("Content-Type: image/png\nContent-Disposition: attachment; filename=\"p.png\"")
        << "p.png" << "p.png";
    QTest::newRow("the disposition's name first")
        << QByteArray("Content-Disposition: attachment; filename=\"d.png\"\n"
                      "Content-Type: image/png; name=\"t.png\"")
        << "d.png" << "d.png";
    // The Content-Type name "clock.bmp,69c" would give a file with a useless extension. The
    // disposition's "clock.bmp" wins although its line comes second.
    QTest::newRow("the disposition's name first, a broken Content-Type name")
        << QByteArray("Content-Type: image/bmp; name=\"clock.bmp,69c\"\n"
                      "Content-Disposition: attachment; filename=\"clock.bmp\"")
        << "clock.bmp" << "clock.bmp";
    QTest::newRow("the type's name without a disposition name")
        << QByteArray("Content-Disposition: attachment\nContent-Type: image/png; name=t.png")
        << "t.png" << "t.png";
    QTest::newRow("none") << QByteArray("Content-Type: image/png") << "" << "";
    QTest::newRow("names in any case") << QByteArray("content-type: image/png; Name=p.png") << "p.png"
                                       << "p.png";
}

void TestAttachments::names()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, stored);
    QFETCH(QString, file);
    const MimePart part = makePart(header);
    QCOMPARE(AttachmentFile::storedName(part), stored);
    QCOMPARE(AttachmentFile::fileName(part), file);
}

// Pins the rule that turns a sender's name into a bare file name: keep what follows the last slash
// or backslash, remove control characters, strip leading dots, and use "attachment" if nothing is
// left. For example "a/.b.txt" becomes ".b.txt" and then "b.txt", while "dir/" leaves nothing and
// becomes "attachment".
void TestAttachments::safeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "report.pdf" << "report.pdf";
    QTest::newRow("up and out") << "../../x" << "x";
    QTest::newRow("absolute") << "/etc/passwd" << "passwd";
    QTest::newRow("backslashes") << "C:\\Users\\me\\f.txt" << "f.txt";
    QTest::newRow("trailing slash") << "dir/" << "attachment";
    QTest::newRow("dot") << "." << "attachment";
    QTest::newRow("dot dot") << ".." << "attachment";
    QTest::newRow("ends in dot dot") << "a/../.." << "attachment";
    QTest::newRow("empty") << "" << "attachment";
    // Covers control characters below the space, the delete character and U+0085 from the upper
    // control range. All four go, leaving "ab.txt".
    QTest::newRow("control characters") << QString("a\x01\nb\x7f\u0085.txt") << "ab.txt";
    QTest::newRow("only control characters") << QString("\t\r\n") << "attachment";
    // The order of the steps matters here. With the control character gone the name is "..", which
    // would point to the parent folder, so dots have to be judged after the removal and not
    // before.
    QTest::newRow("dots after control removal") << QString(".\x01.") << "attachment";
    QTest::newRow("leading dot") << ".salary-2026.pdf" << "salary-2026.pdf";
    QTest::newRow("leading dots") << "...salary.pdf" << "salary.pdf";
    QTest::newRow("leading dot after a folder") << "a/.b.txt" << "b.txt";
    QTest::newRow("only dots") << "..." << "attachment";
    // Only leading dots are stripped. Dots inside or at the end cannot hide a file or climb a
    // folder, so they stay.
    QTest::newRow("inner and trailing dots kept") << "a..b." << "a..b.";
    QTest::newRow("spaces and letters kept") << QString("Gr\u00fc\u00dfe 1.txt") << QString("Gr\u00fc\u00dfe 1.txt");
}

void TestAttachments::safeName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(AttachmentFile::safeName(name), safe);
}

void TestAttachments::rowsAndColumns()
{
    AttachmentTableModel model;
    QCOMPARE(model.rowCount(QModelIndex()), 0);
    QCOMPARE(model.columnCount(QModelIndex()), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("File name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Content type"));
    // Out of range sections, the vertical header and roles without a value must give an invalid
    // QVariant, which a view takes as "nothing to show".
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    model.add(makePart("Content-Type: application/pdf; name=\"report.pdf\"", "JVBERg=="));
    model.add(makePart("Content-Type: image/png"));
    QCOMPARE(model.rowCount(QModelIndex()), 2);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QString("report.pdf"));
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString("application/pdf"));
    // A part without a name still gets its row. The name cell is then an empty string, while the
    // type cell is filled.
    QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QString());
    QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QString("image/png"));
    QVERIFY(!model.data(model.index(0, 1), Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    // Row 2 is one past the end with two rows, and the default index is invalid. Both must give an
    // invalid value rather than read beyond the list.
    QVERIFY(!model.data(model.index(2, 0), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // The model hands the body back as it was added, still in base64. A row that does not exist,
    // such as 7, yields a part with an empty body and no crash.
    QCOMPARE(model.getMimePart(0).partBody, QByteArray("JVBERg=="));
    QCOMPARE(model.getMimePart(7).partBody, QByteArray());
}

void TestAttachments::addingAppendsRows()
{
    TestAppDir dir(false);
    Attachments attachments;
    attachments.show();
    MimePart first = namedPart("a.txt", "a");
    attachments.addMimePart(&first);
    // The spy is created after the first part was added, so it counts only the reset caused by the
    // second one.
    QSignalSpy resets(attachments.model(), &QAbstractItemModel::modelReset);
    MimePart second = namedPart("b.txt", "b");
    attachments.addMimePart(&second);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(attachments.view()->model()->rowCount(), 2);
    QCOMPARE(attachments.view()->model()->index(1, 0).data().toString(), QString("b.txt"));
    QVERIFY(attachments.view()->horizontalHeader()->stretchLastSection());
    QCOMPARE(attachments.view()->columnWidth(0), 300);
    QCOMPARE(attachments.view()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(attachments.view()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestAttachments::settingPartsReplacesRows()
{
    TestAppDir dir(false);
    Attachments attachments;
    MimePart first = namedPart("a.txt", "a");
    attachments.addMimePart(&first);
    // Selected on purpose before the parts are replaced, so that the check for an empty selection
    // below has something to prove.
    attachments.view()->selectRow(0);
    QSignalSpy resets(attachments.model(), &QAbstractItemModel::modelReset);
    attachments.setMimeParts({namedPart("b.txt", "b"), namedPart("c.txt", "c")});
    // Two parts set in one call cause one reset, so the view is not rebuilt once per part.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(attachments.view()->model()->rowCount(), 2);
    QCOMPARE(attachments.view()->model()->index(0, 0).data().toString(), QString("b.txt"));
    QCOMPARE(attachments.view()->model()->index(1, 0).data().toString(), QString("c.txt"));
    // Nothing stays selected that could now mean another file.
    QVERIFY(attachments.view()->selectionModel()->selectedIndexes().isEmpty());
    // An empty list is valid input and clears the table.
    attachments.setMimeParts({});
    QCOMPARE(attachments.view()->model()->rowCount(), 0);
}

void TestAttachments::contextMenu_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QStringList>("entries");
    // Opening is no experiment to be switched on: the setting only spares the question.
    QTest::newRow("absent") << QVariant() << QStringList{"Save File...", "Open"};
    QTest::newRow("false") << QVariant(false) << QStringList{"Save File...", "Open"};
    QTest::newRow("true") << QVariant(true) << QStringList{"Save File...", "Open"};
}

void TestAttachments::contextMenu()
{
    QFETCH(QVariant, setting);
    QFETCH(QStringList, entries);
    TestAppDir dir(false);
    // An invalid QVariant stands for "never stored". The key is then left out altogether, which is
    // a different case from storing false.
    if (setting.isValid())
        QSettings().setValue(Settings::openAttachment.name, setting);
    Attachments attachments;
    attachments.show();
    QVERIFY(QTest::qWaitForWindowExposed(&attachments));

    QStringList shown;
    // The menu runs its own event loop inside sendEvent(), so the timer must be started first: it
    // fires within that loop, reads the entries and closes the menu. Without it the call would
    // wait for a user. If no menu is up when it fires, the list stays empty and the comparison
    // fails.
    QTimer::singleShot(50, [&shown]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                shown << action->text();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), attachments.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&attachments, &event);
    QCOMPARE(shown, entries);
    QCOMPARE(attachments.saveFileAction()->toolTip(), QString("Save this file"));
    QCOMPARE(attachments.openFileAction()->toolTip(), QString("Open this file"));
}

void TestAttachments::saveWritesTheDecodedBytes()
{
    TestAppDir dir(false);
    Attachments attachments;
    // The length is given explicitly because the data holds a zero byte that would otherwise end
    // it. The 15 bytes include the zero that closes the literal, so the data ends in a zero byte
    // too. The high byte and the CR LF would reveal any text conversion on the way to disk.
    QByteArray data("%PDF-1.4\n\x00\x01\xff\r\n", 15);
    MimePart part = makePart("Content-Type: application/pdf; name=\"r.pdf\"\n"
                             "Content-Transfer-Encoding: base64",
                             data.toBase64(QByteArray::Base64Encoding) + "\n");
    // Breaks the base64 text after its eighth character, as a message wraps long lines. Decoding
    // has to skip the line break inside as well as the one at the end.
    part.partBody.insert(8, "\n");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    const QString target = dir.file("elsewhere/saved.pdf");
    QDir().mkpath(dir.file("elsewhere"));
    DialogAnswerer answerer;
    answerer.chooseFiles({target});
    attachments.saveFile();
    QCOMPARE(answerer.titles(), QStringList{"Save File"});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    // Hidden files are listed too, so a temporary file left beside the saved one would show up.
    QCOMPARE(QDir(dir.file("elsewhere")).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.pdf"});
}

void TestAttachments::saveProposesABareName()
{
    TestAppDir dir(false);
    Attachments attachments;
    MimePart part = namedPart("../../x/report.pdf", "data");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    QString proposed;
    DialogAnswerer answerer;
    // The file name field is found by its object name inside Qt's own file dialog. Were it not
    // there, the proposed name would stay empty and the test would fail. The handler must also end
    // the dialog, since saveFile() waits for it; rejecting it writes nothing.
    answerer.then([&proposed](QWidget *w) {
        if (auto *edit = w->findChild<QLineEdit *>("fileNameEdit"))
            proposed = edit->text();
        qobject_cast<QDialog *>(w)->reject();
    });
    attachments.saveFile();
    QCOMPARE(proposed, QString("report.pdf"));
}

void TestAttachments::saveCancelledWritesNothing()
{
    TestAppDir dir(false);
    const QString before = QDir::currentPath();
    // Makes the test folder the working directory, so that a file written under the bare name
    // "c.txt" in spite of the cancel would land where the last check looks.
    QDir::setCurrent(dir.path());
    Attachments attachments;
    MimePart part = namedPart("c.txt", "data");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    DialogAnswerer answerer;
    answerer.cancelFile();
    attachments.saveFile();
    // Restored before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave later tests in a folder that is about to go.
    QDir::setCurrent(before);
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(!QFile::exists(dir.file("c.txt")));
}

void TestAttachments::saveFailureIsTold()
{
    TestAppDir dir(false);
    Attachments attachments;
    DialogAnswerer answerer;
    // The kernel refuses new files under /proc even to root, so the write fails whoever runs the
    // test. The answers are used in order: the file dialog first, then the error message.
    answerer.chooseFiles({"/proc/sealpad-cannot-write"}).press(QMessageBox::Ok);
    attachments.saveByteArrayToFile("data", "x");
    QCOMPARE(answerer.titles(), (QStringList{"Save File", "File"}));
    QVERIFY2(answerer.seen().last().text.startsWith("Cannot write file /proc/sealpad-cannot-write:\n"),
             qPrintable(answerer.seen().last().text));
}

// A saved attachment is decrypted plaintext: mode 0600 whatever the umask, also where it
// replaces a file others could read, judged with lstat.
void TestAttachments::savedFileIsPrivate_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("existingMode");  // 0: no file at the name yet
    QTest::newRow("umask 000") << 0 << 0;
    QTest::newRow("umask 022") << 022 << 0;
    QTest::newRow("over a 0644 file") << 022 << 0644;
}

void TestAttachments::savedFileIsPrivate()
{
    QFETCH(int, mask);
    QFETCH(int, existingMode);
    TestAppDir dir(false);
    const QString target = dir.file("saved.pdf");
    if (existingMode) {
        TestAppDir::writeFile(target, "old");
        // The mode is set with chmod() since, unlike the mode at creation, it is not reduced by
        // the current umask.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(existingMode)) == 0);
    }
    Attachments attachments;
    MimePart part = namedPart("r.pdf", "%PDF-1.4 private\n");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    DialogAnswerer answerer;
    answerer.chooseFiles({target});
    if (existingMode)
        answerer.press(QMessageBox::Ok);
    // The umask belongs to the whole process, so it is changed only around the save and put back
    // before the checks, which may leave the function early.
    const mode_t saved = ::umask(mode_t(mask));
    attachments.saveFile();
    ::umask(saved);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(TestAppDir::readFile(target), QByteArray("%PDF-1.4 private\n"));
    // Masking with 07777 also covers the set-user-ID, set-group-ID and sticky bits, so the mode
    // must be 0600 with none of them.
    QCOMPARE(linkMode(target) & 07777, 0600);
    QVERIFY(S_ISREG(linkMode(target)));
}

// A double-click opens the attachment; the first time only after a question that names the
// file and the folder it is written to unencrypted. Cancel writes nothing and asks again next
// time; "Open" opens and is kept across a restart (the setting), so that the next
// double-click opens at once.
void TestAttachments::doubleClickAsksTheFirstTime()
{
    TestAppDir dir(false);
    UrlCatcher catcher;
    MimePart part = namedPart("report.pdf", "%PDF-1.4\n");
    // Asked for only after the TestAppDir exists, since the path lies inside the application
    // directory. It ends in a slash, so the file name can be appended directly.
    const QString target = AppPaths::attachmentsDir() + "report.pdf";
    // A failed QVERIFY in here returns from the lambda only. The failure is still recorded, but
    // the calling test goes on to its next line.
    auto doubleClick = [&](Attachments &attachments) {
        attachments.show();
        QVERIFY(QTest::qWaitForWindowExposed(&attachments));
        // Mouse events go to the viewport, which holds the cells, and visualRect() gives its
        // result in the viewport's coordinates.
        QWidget *cells = attachments.view()->viewport();
        const QPoint at = attachments.view()->visualRect(attachments.model()->index(0, 0)).center();
        // As a person's double-click arrives: a click, then the second press as a double-click.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, at);
    };
    {
        Attachments attachments;
        attachments.addMimePart(&part);
        DialogAnswerer answerer;
        answerer.press(QMessageBox::Cancel);
        doubleClick(attachments);
        QCOMPARE(answerer.titles(), QStringList{"Open Attachment"});
        const QString question = answerer.seen().first().text;
        QVERIFY2(question.startsWith("Open report.pdf with the application for its file type?"), qPrintable(question));
        // cleanPath() drops the trailing slash, so the message is expected to name the folder
        // without it, followed directly by the full stop.
        QVERIFY2(question.contains("folder " + QDir::cleanPath(AppPaths::attachmentsDir()) + "."), qPrintable(question));
        QVERIFY(!QFile::exists(target));
        QVERIFY(catcher.opened.isEmpty());

        answerer.pressText("Open");
        doubleClick(attachments);
        QCOMPARE(answerer.titles(), (QStringList{"Open Attachment", "Open Attachment"}));
        QCOMPARE(TestAppDir::readFile(target), QByteArray("%PDF-1.4\n"));
        // Still a single URL after two double-clicks: the cancelled one opened nothing.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(target)});
    }
    // The answer is kept in the settings file: a new widget, as after a restart, asks no more.
    QSettings settings;
    settings.sync();
    QCOMPARE(QSettings(settings.fileName(), QSettings::IniFormat).value(Settings::openAttachment.name).toBool(), true);
    // Removed so that the file read at the end can only come from the second widget.
    QFile::remove(target);
    Attachments again;
    again.addMimePart(&part);
    // No answers are queued: a question asked in spite of the stored setting would be counted in
    // seen().
    DialogAnswerer answerer;
    doubleClick(again);
    QCOMPARE(answerer.seen().size(), 0);
    QCOMPARE(TestAppDir::readFile(target), QByteArray("%PDF-1.4\n"));
    QCOMPARE(catcher.opened.size(), 2);
}

void TestAttachments::openWritesIntoThePrivateFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("folders in the name") << "../../x" << "x";
    QTest::newRow("absolute") << "/tmp/sealpad-absolute.txt" << "sealpad-absolute.txt";
    QTest::newRow("dot dot") << ".." << "attachment";
    QTest::newRow("control characters") << QString("a\x1b[31m.txt") << "a[31m.txt";
    QTest::newRow("plain") << "photo.png" << "photo.png";
    QTest::newRow("leading dot") << ".salary-2026.pdf" << "salary-2026.pdf";
}

void TestAttachments::openWritesIntoThePrivateFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    TestAppDir dir(false);
    // The setting is stored before the widget is used, so that no question stands in the way of
    // the file checks.
    QSettings().setValue(Settings::openAttachment.name, true);
    UrlCatcher catcher;
    Attachments attachments;
    MimePart other = namedPart("other.txt", "other");
    MimePart part = namedPart(name, "content\n");
    attachments.addMimePart(&other);
    attachments.addMimePart(&part);
    // Opens the second of two parts. Taking the first row instead of the selected one would write
    // "other.txt" and fail the folder listing.
    selectRow(attachments, 1);
    attachments.openFile();

    const QString folder = AppPaths::attachmentsDir();
    const QString target = QDir(folder).filePath(written);
    // Hidden and system entries are included, so temporary files and dangling links would be
    // listed as well. Exactly one entry may be there.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{written});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("content\n"));
    QCOMPARE(mode(target), 0600);
    QCOMPARE(mode(folder), 0700);
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(target)});
    // Nothing landed beside the folder or above the application directory.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // Where the raw name "../../x" would lead from the attachments folder: one step up is the
    // application directory, the second its parent.
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath("../x")));
    QVERIFY(!QFile::exists("/tmp/sealpad-absolute.txt"));
}

// The earlier file is longer and has mode 0604. Overwriting it in place without truncation would
// leave old text after "new", and keeping its mode would leave it readable for others. No answerer
// is set up, so openFile() itself has to get by without a question.
void TestAttachments::openReplacesAnEarlierFile()
{
    TestAppDir dir(false);
    UrlCatcher catcher;
    QDir().mkpath(AppPaths::attachmentsDir());
    const QString target = AppPaths::attachmentsDir() + "a.txt";
    TestAppDir::writeFile(target, "an older and longer content");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    Attachments attachments;
    MimePart part = namedPart("a.txt", "new");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    attachments.openFile();
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    QCOMPARE(mode(target), 0600);
    QCOMPARE(catcher.opened.size(), 1);
}

void TestAttachments::openWithoutNameTellsTheUser()
{
    TestAppDir dir(false);
    UrlCatcher catcher;
    Attachments attachments;
    MimePart part = makePart("Content-Type: image/png\nContent-Transfer-Encoding: base64", "iVBORw==");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    attachments.openFile();
    QCOMPARE(answerer.titles(), QStringList{"File"});
    QVERIFY(answerer.seen().first().text.contains("no file name"));
    // Listing a folder that does not exist also gives an empty list, so this holds whether or not
    // the folder was created before the refusal.
    QCOMPARE(QDir(AppPaths::attachmentsDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
    QVERIFY(catcher.opened.isEmpty());
}

void TestAttachments::openFailureIsTold()
{
    TestAppDir dir(false);
    UrlCatcher catcher;
    // A file where the folder should be: nothing can be written into it.
    TestAppDir::writeFile(dir.file("attachments"), "in the way");
    Attachments attachments;
    MimePart part = namedPart("a.txt", "new");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    attachments.openFile();
    QCOMPARE(answerer.titles(), QStringList{"File"});
    // Only the start of the message is compared, up to the path and the line break. The reason
    // that follows may vary between systems.
    QVERIFY2(answerer.seen().first().text.startsWith("Cannot write file " + dir.file("attachments/a.txt") + ":\n"),
             qPrintable(answerer.seen().first().text));
    QVERIFY(catcher.opened.isEmpty());
}

void TestAttachments::openRefusesALinkedFolder_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a folder") << false;
    QTest::newRow("dangling link") << true;
}

// A link in place of the attachments folder would send decrypted files to wherever it points. The
// open must fail with a message that says so, and neither the link nor its target may change.
void TestAttachments::openRefusesALinkedFolder()
{
    QFETCH(bool, dangling);
    TestAppDir dir(false);
    UrlCatcher catcher;
    const QString elsewhere = dir.file("elsewhere");
    if (!dangling) {
        QVERIFY(QDir().mkpath(elsewhere));
        // Mode 0705 differs on purpose from the 0700 of the private folder: tightening the mode
        // through the link would turn it into 0700 and be caught below.
        QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther));
    }
    const QString folder = dir.file("attachments");
    QVERIFY(QFile::link(elsewhere, folder));
    Attachments attachments;
    MimePart part = namedPart("a.txt", "secret");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    DialogAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    attachments.openFile();

    QCOMPARE(answerer.titles(), QStringList{"File"});
    const QString text = answerer.seen().first().text;
    QVERIFY2(text.contains(folder) && text.contains("symbolic link"), qPrintable(text));
    QVERIFY(catcher.opened.isEmpty());
    QVERIFY(isLink(folder));
    if (dangling) {
        // Creating the missing folder through the dangling link would make this path exist.
        QVERIFY(!QFileInfo::exists(elsewhere));
    } else {
        QCOMPARE(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QCOMPARE(mode(elsewhere), 0705);  // the link's target keeps its mode
    }
}

void TestAttachments::openReplacesALinkAtTheName_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("link to a file") << false;
    QTest::newRow("dangling link") << true;
}

// Here the folder is genuine but the file name in it is already taken by a link. Writing through
// the link would overwrite "keep me" or create the missing target, so the link itself has to be
// replaced and the outside file left alone.
void TestAttachments::openReplacesALinkAtTheName()
{
    QFETCH(bool, dangling);
    TestAppDir dir(false);
    UrlCatcher catcher;
    const QString outside = dir.file("outside.txt");
    if (!dangling) {
        TestAppDir::writeFile(outside, "keep me");
        QVERIFY(QFile::setPermissions(outside, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    QVERIFY(QDir().mkpath(AppPaths::attachmentsDir()));
    const QString target = AppPaths::attachmentsDir() + "a.txt";
    QVERIFY(QFile::link(outside, target));
    Attachments attachments;
    MimePart part = namedPart("a.txt", "secret");
    attachments.addMimePart(&part);
    selectRow(attachments, 0);
    attachments.openFile();

    // The link is gone; a file of the attachment's own stands in its place.
    QVERIFY(!isLink(target));
    QVERIFY(S_ISREG(linkMode(target)));
    QCOMPARE(mode(target), 0600);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("secret"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(target)});
    if (dangling) {
        // exists() follows links and is false for a dangling one, so the second test is needed to
        // show that there is no entry at all at this path.
        QVERIFY(!QFileInfo::exists(outside) && !isLink(outside));
    } else {
        QFile old(outside);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("keep me"));
        // The outside file keeps the 0604 set above. A mode change that followed the link would
        // have made it 0600.
        QCOMPARE(mode(outside), 0604);
    }
    QCOMPARE(QDir(AppPaths::attachmentsDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"a.txt"});
}

void TestAttachments::nothingSelectedDoesNothing()
{
    TestAppDir dir(false);
    UrlCatcher catcher;
    Attachments attachments;
    MimePart part = namedPart("a.txt", "new");
    attachments.addMimePart(&part);
    DialogAnswerer answerer;
    attachments.saveFile();
    attachments.openFile();
    // Gives the event loop time to deliver a dialog or an open request that was only queued, so
    // the checks below do not pass too early.
    QTest::qWait(50);
    QCOMPARE(answerer.seen().size(), 0);
    QVERIFY(catcher.opened.isEmpty());
    QCOMPARE(QDir(AppPaths::attachmentsDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included because
// the class with Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
