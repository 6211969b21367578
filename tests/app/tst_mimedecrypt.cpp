// Decrypting PGP/MIME messages in the main window, end to end: messages made by Python's own
// email package, encrypted by gpg, decrypted through the Decrypt action with the real engine;
// the attachments dock, opening its files, and the sign of files left in the attachments folder.
#include <QtTest>

#include <QAction>
#include <QBuffer>
#include <QDesktopServices>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/AppPaths.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/EditorPage.h"
#include "editor/TextEdit.h"
#include "Fixtures.h"
#include "MailMessages.h"
#include "mime/Attachments.h"
#include "mime/AttachmentTableModel.h"
#include "mime/MimeContent.h"
#include "TestAppDir.h"
#include "UrlCatcher.h"
#include "WindowAccess.h"

namespace {

// Builds a multipart/mixed message with the standard library's email package: a UTF-8 text
// part in quoted-printable, a PNG named in its Content-Type, a PDF named only in its
// Content-Disposition, and a part whose name tries to climb out of its folder.
const char *multipartScript = R"PY(
import sys
from email import charset
from email.mime.application import MIMEApplication
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

qp = charset.Charset('utf-8')
qp.body_encoding = charset.QP
msg = MIMEMultipart('mixed')
msg.attach(MIMEText('Grüße aus dem Anhang, 5 € = 5 Euro\n', 'plain', qp))
png = open(sys.argv[1], 'rb').read()
image = MIMEImage(png, 'png', name='picture.png')
image.add_header('Content-Disposition', 'attachment', filename='picture.png')
msg.attach(image)
pdf = MIMEApplication(open(sys.argv[2], 'rb').read(), 'pdf')
pdf.add_header('Content-Disposition', 'attachment', filename='report.pdf')
msg.attach(pdf)
escape = MIMEApplication(b'climbing\n', 'octet-stream', name='../../x')
msg.attach(escape)
sys.stdout.buffer.write(msg.as_bytes())
)PY";

// Texts sent with a file name, written out as mail programs send them: the text part of a
// multipart message marked "inline" with a file name, and a whole message that is one text
// named only in its Content-Type.
const char *namedInlineTextScript = R"PY(
import sys
sys.stdout.buffer.write(b'Content-Type: multipart/mixed; boundary="BOUNDARY"\n\n'
                        b'--BOUNDARY\nContent-Type: text/plain; charset="us-ascii"\n'
                        b'Content-Disposition: inline; filename="msg.txt"\n\n'
                        b'a simple kind of mirror\n'
                        b'--BOUNDARY\nContent-Type: application/pdf; name="a.pdf"\n'
                        b'Content-Transfer-Encoding: base64\n\nJVBERg==\n'
                        b'--BOUNDARY--\n')
)PY";
const char *namedWholeTextScript = R"PY(
import sys
sys.stdout.buffer.write(b'Content-Type: text/plain; charset="utf-8"; name="notes.txt"\n\n'
                        b'Gr\xc3\xbc\xc3\x9fe, Notizen\n')
)PY";

// A multipart message that declares no boundary, which the parser cannot split.
const char *noBoundaryScript = R"PY(
import sys
sys.stdout.buffer.write(b'Content-Type: multipart/mixed\n\n--XYZ\n'
                        b'Content-Type: text/plain\n\nkept\n--XYZ--\n')
)PY";

// A text part and a PDF whose name begins with a dot, as a hidden file would.
const char *dottedNameScript = R"PY(
import sys
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

msg = MIMEMultipart('mixed')
msg.attach(MIMEText('see the attachment\n'))
pdf = MIMEApplication(open(sys.argv[2], 'rb').read(), 'pdf', name='.salary-2026.pdf')
msg.attach(pdf)
sys.stdout.buffer.write(msg.as_bytes())
)PY";

// A text part followed by 10,000 parts without header or body: one part more than a message is
// split into.
const char *tooManyPartsScript = R"PY(
import sys
sys.stdout.buffer.write(b'Content-Type: multipart/mixed; boundary="b"\n\n--b\n'
                        b'Content-Type: text/plain\n\nkept\n' + b'--b\n\n\n' * 10000 + b'--b--\n')
)PY";

// A text part whose header has 100,001 fields: one more than the part headers of a message may
// hold together.
const char *tooManyFieldsScript = R"PY(
import sys
sys.stdout.buffer.write(b'Content-Type: multipart/mixed; boundary="b"\n\n--b\n'
                        b'Content-Type: text/plain\n' + b'a:b\n' * 100000 + b'\nkept\n--b--\n')
)PY";

// A text part and a spreadsheet, whose quoted name holds a space.
const char *otherAttachmentScript = R"PY(
import sys
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

msg = MIMEMultipart('mixed')
msg.attach(MIMEText('the figures\n'))
sheet = MIMEApplication(b'a;b\n1;2\n', 'vnd.oasis.opendocument.spreadsheet')
sheet.add_header('Content-Disposition', 'attachment', filename='Rechnung 2026.ods')
msg.attach(sheet)
sys.stdout.buffer.write(msg.as_bytes())
)PY";

// A single text/plain part in quoted-printable, Latin-1.
const char *quotedPrintableScript = R"PY(
import sys
from email import charset
from email.mime.text import MIMEText

qp = charset.Charset('iso-8859-1')
qp.body_encoding = charset.QP
msg = MIMEText('caf\u00e9 a=b ' + 'x' * 80 + '\n', 'plain', qp)
sys.stdout.buffer.write(msg.as_bytes())
)PY";

const QByteArray pdfBytes =
    "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

QByteArray pngBytes()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How "mime/parseMime" is stored in a fixture.
enum class Splitting { Off, On, Unset };

// An application directory with bob's unprotected key pair.
struct Fixture {
    explicit Fixture(bool parseMime, bool parseQP = false)
        : Fixture(parseMime ? Splitting::On : Splitting::Off, parseQP)
    {
    }
    explicit Fixture(Splitting splitting, bool parseQP = false)
    {
        dir.importFixture("bob.sec.asc");
        QSettings settings;
        Settings::showWizard.write(settings, false);
        if (splitting != Splitting::Unset)
            Settings::parseMime.write(settings, splitting == Splitting::On);
        Settings::parseQP.write(settings, parseQP);
        Settings::openAttachment.write(settings, true);
    }

    // `script` run by Python with the PNG and PDF files as arguments, encrypted for bob.
    QByteArray encryptedMessage(const char *script, QByteArray *plain = nullptr) const
    {
        TestAppDir::writeFile(dir.file("in.png"), pngBytes());
        TestAppDir::writeFile(dir.file("in.pdf"), pdfBytes);
        int exitCode = -1;
        QByteArray errors;
        const QByteArray message = runProgram(QStandardPaths::findExecutable("python3"),
                                              {"-c", script, dir.file("in.png"), dir.file("in.pdf")},
                                              QByteArray(), &exitCode, &errors);
        if (exitCode != 0)
            qWarning("python3: %s", errors.constData());
        if (plain)
            *plain = message;
        return dir.gpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::bobId},
                       message);
    }

    TestAppDir dir;
};

void decryptInWindow(MainWindow &w, const QByteArray &armoured)
{
    w.editor()->fillTextEditWithText(QString::fromLatin1(armoured));
    w.findChild<QAction *>("decryptAct")->trigger();
}

// The texts of the page's notes about a message that was not split (a closed note is gone).
QStringList mimeNotes(MainWindow &w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (QLabel *label : w.editor()->curPage()->findChildren<QLabel *>())
        if (label->property("mimeNotification").toBool())
            texts << label->text();
    return texts;
}

QLabel *statusIcon(MainWindow &w)
{
    for (QLabel *label : w.statusBar()->findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            return label;
    return nullptr;
}

QDockWidget *attachmentDock(MainWindow &w) { return w.findChild<QDockWidget *>("AttachmentDock"); }

// The names the attachments dock lists; empty while the dock is hidden or missing.
QStringList dockNames(MainWindow &w)
{
    QDockWidget *dock = attachmentDock(w);
    if (!dock || !dock->isVisibleTo(&w))
        return {};
    const AttachmentTableModel *model = qobject_cast<Attachments *>(dock->widget())->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

QStringList viewMenuEntries(MainWindow &w)
{
    QStringList entries;
    for (QAction *a : w.menuBar()->actions())
        if (a->menu() && a->menu()->title() == "&View")
            for (QAction *entry : a->menu()->actions())
                entries << entry->text();
    return entries;
}

}  // namespace

class TestMimeDecrypt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }
    void multipartMessageFillsPageAndDock();
    void multipartMessageUnparsedWhenSwitchedOff();
    void openedAttachmentsAreSignalled();
    void dottedNameIsSignalled();
    void unsplittableMessageStaysWhole();
    void tooManyPartsStaysWholeAndIsTold_data();
    void tooManyPartsStaysWholeAndIsTold();
    void singlePartQuotedPrintable_data();
    void singlePartQuotedPrintable();
    void absentQuotedPrintableSettingDecodes();
    void dockComesAndGoes();
    void mailProgramMessages_data();
    void mailProgramMessages();
    void splittingIsOnByDefault();
    void attachmentsBelongToTheirPage();
    void closingATabDropsItsAttachments();
    void savingProposesTheListedName();
    void dockHiddenAtStartAfterARestart();
    void namedTextFillsThePage_data();
    void namedTextFillsThePage();
};

// A text that came with a file name is shown on the page, as mail programs show it, and is
// offered in the dock as the file it was sent as.
void TestMimeDecrypt::namedTextFillsThePage_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("inline with a file name") << QByteArray(namedInlineTextScript) << "a simple kind of mirror"
                                             << QStringList{"msg.txt", "a.pdf"};
    QTest::newRow("whole message with a name") << QByteArray(namedWholeTextScript)
                                               << QString::fromUtf8("Gr\u00fc\u00dfe, Notizen\n")
                                               << QStringList{"notes.txt"};
}

void TestMimeDecrypt::namedTextFillsThePage()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    Fixture f(true);
    MainWindow w;
    w.show();
    decryptInWindow(w, f.encryptedMessage(script.constData()));
    QCOMPARE(page(w), text);
    QCOMPARE(dockNames(w), names);
}

void TestMimeDecrypt::multipartMessageFillsPageAndDock()
{
    Fixture f(true);
    MainWindow w;
    auto *dock = w.findChild<QDockWidget *>("AttachmentDock");
    QVERIFY(dock);
    QVERIFY(!dock->isVisibleTo(&w));
    QCOMPARE(dock->windowTitle(), QString("Attached files:"));
    QCOMPARE(w.dockWidgetArea(dock), Qt::BottomDockWidgetArea);

    decryptInWindow(w, f.encryptedMessage(multipartScript));
    QCOMPARE(page(w), QString("Gr\u00fc\u00dfe aus dem Anhang, 5 \u20ac = 5 Euro\n"));
    QVERIFY(dock->isVisibleTo(&w));

    auto *attachments = qobject_cast<Attachments *>(dock->widget());
    QVERIFY(attachments);
    const AttachmentTableModel *model = attachments->model();
    QCOMPARE(model->rowCount(), 3);
    const QStringList names{model->index(0, 0).data().toString(), model->index(1, 0).data().toString(),
                            model->index(2, 0).data().toString()};
    QCOMPARE(names, (QStringList{"picture.png", "report.pdf", "../../x"}));
    QCOMPARE(model->index(0, 1).data().toString(), QString("image/png"));
    QCOMPARE(model->index(1, 1).data().toString(), QString("application/pdf"));
    QCOMPARE(model->index(2, 1).data().toString(), QString("application/octet-stream"));

    // A second message on the page replaces the first one's rows.
    decryptInWindow(w, f.encryptedMessage(multipartScript));
    QCOMPARE(model->rowCount(), 3);
}

void TestMimeDecrypt::multipartMessageUnparsedWhenSwitchedOff()
{
    Fixture f(false);
    MainWindow w;
    QVERIFY(!w.findChild<QDockWidget *>("AttachmentDock"));
    QByteArray plain;
    decryptInWindow(w, f.encryptedMessage(multipartScript, &plain));
    QVERIFY(page(w).startsWith("Content-Type: multipart/mixed; boundary=\""));
    QCOMPARE(page(w), QString::fromUtf8(plain));
    QVERIFY(!w.findChild<QDockWidget *>("AttachmentDock"));
    QVERIFY(!viewMenuEntries(w).contains("Attached files:"));
}

void TestMimeDecrypt::openedAttachmentsAreSignalled()
{
    Fixture f(true);
    UrlCatcher catcher;
    MainWindow w;
    decryptInWindow(w, f.encryptedMessage(multipartScript));
    auto *attachments = qobject_cast<Attachments *>(w.findChild<QDockWidget *>("AttachmentDock")->widget());
    QVERIFY(attachments);
    QLabel *icon = statusIcon(w);
    QVERIFY(icon);

    QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
    QVERIFY(!icon->isVisibleTo(&w));

    // The climbing name lands in the attachments folder under its last component.
    attachments->view()->selectRow(2);
    attachments->openFileAction()->trigger();
    const QString folder = AppPaths::attachmentsDir();
    QCOMPARE(TestAppDir::readFile(folder + "x"), QByteArray("climbing\n"));
    QVERIFY(!QFile::exists(f.dir.file("../x")));
    QVERIFY(!QFile::exists(f.dir.file("x")));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder + "x")});
    QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
    QVERIFY(icon->isVisibleTo(&w));
    QCOMPARE(icon->statusTip(), QString("There is one unencrypted file in the attachments folder."));

    attachments->view()->selectRow(0);
    attachments->openFileAction()->trigger();
    attachments->view()->selectRow(1);
    attachments->openFileAction()->trigger();
    QCOMPARE(TestAppDir::readFile(folder + "picture.png"), pngBytes());
    QCOMPARE(TestAppDir::readFile(folder + "report.pdf"), pdfBytes);
    QCOMPARE(catcher.opened.size(), 3);
    QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
    QCOMPARE(icon->statusTip(), QString("There are 3 unencrypted files in the attachments folder."));

    // The user cleans the folder: the sign goes at the next check.
    QDir(folder).removeRecursively();
    QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
    QVERIFY(!icon->isVisibleTo(&w));
}

void TestMimeDecrypt::dottedNameIsSignalled()
{
    Fixture f(true);
    UrlCatcher catcher;
    MainWindow w;
    decryptInWindow(w, f.encryptedMessage(dottedNameScript));
    auto *attachments = qobject_cast<Attachments *>(w.findChild<QDockWidget *>("AttachmentDock")->widget());
    QVERIFY(attachments);
    QCOMPARE(attachments->model()->rowCount(), 1);
    attachments->view()->selectRow(0);
    attachments->openFileAction()->trigger();

    const QString folder = AppPaths::attachmentsDir();
    QCOMPARE(TestAppDir::readFile(folder + "salary-2026.pdf"), pdfBytes);
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder + "salary-2026.pdf")});
    QMetaObject::invokeMethod(&w, "checkAttachmentFolder");
    QLabel *icon = statusIcon(w);
    QVERIFY(icon && icon->isVisibleTo(&w));
    QCOMPARE(icon->statusTip(), QString("There is one unencrypted file in the attachments folder."));
}

void TestMimeDecrypt::unsplittableMessageStaysWhole()
{
    Fixture f(true);
    MainWindow w;
    QByteArray plain;
    decryptInWindow(w, f.encryptedMessage(noBoundaryScript, &plain));
    QCOMPARE(page(w), QString::fromLatin1(plain));
    QVERIFY(page(w).contains("kept"));
    QVERIFY(!w.findChild<QDockWidget *>("AttachmentDock")->isVisibleTo(&w));
}

void TestMimeDecrypt::tooManyPartsStaysWholeAndIsTold_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("told");
    QTest::newRow("parts") << QByteArray(tooManyPartsScript) << "more than 10000 parts";
    QTest::newRow("header fields") << QByteArray(tooManyFieldsScript)
                                   << "more than 100000 header lines";
}

void TestMimeDecrypt::tooManyPartsStaysWholeAndIsTold()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, told);
    Fixture f(true);
    MainWindow w;
    QByteArray plain;
    decryptInWindow(w, f.encryptedMessage(script.constData(), &plain));
    QCOMPARE(page(w), QString::fromLatin1(plain));
    auto *dock = w.findChild<QDockWidget *>("AttachmentDock");
    QVERIFY(!dock->isVisibleTo(&w));
    QCOMPARE(qobject_cast<Attachments *>(dock->widget())->model()->rowCount(), 0);
    const QStringList notes = mimeNotes(w);
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(told) && notes.first().contains("not split"),
             qPrintable(notes.first()));

    // The next message that splits takes the note away; one that does not split again shows
    // one note, not two.
    decryptInWindow(w, f.encryptedMessage(multipartScript));
    QVERIFY(mimeNotes(w).isEmpty());
    QVERIFY(dock->isVisibleTo(&w));
    decryptInWindow(w, f.encryptedMessage(script.constData()));
    decryptInWindow(w, f.encryptedMessage(script.constData()));
    QCOMPARE(mimeNotes(w).size(), 1);
}

void TestMimeDecrypt::singlePartQuotedPrintable_data()
{
    QTest::addColumn<bool>("parseMime");
    QTest::addColumn<bool>("parseQP");
    QTest::newRow("parseMime on") << true << false;
    QTest::newRow("parseMime and parseQP on") << true << true;
    QTest::newRow("parseQP on") << false << true;
    QTest::newRow("both off") << false << false;
}

void TestMimeDecrypt::singlePartQuotedPrintable()
{
    QFETCH(bool, parseMime);
    QFETCH(bool, parseQP);
    Fixture f(parseMime, parseQP);
    MainWindow w;
    QByteArray plain;
    decryptInWindow(w, f.encryptedMessage(quotedPrintableScript, &plain));
    QVERIFY(plain.contains("caf=E9 a=3Db xxx"));
    QVERIFY(plain.contains("=\n"));  // the long line is broken softly
    const QString text = page(w);
    if (parseMime) {
        // Split as a single text part: its text alone, decoded.
        QCOMPARE(text, "caf\u00e9 a=b " + QString(80, 'x') + "\n");
        QVERIFY(!w.findChild<QDockWidget *>("AttachmentDock")->isVisibleTo(&w));
        return;
    }
    QVERIFY(text.startsWith("Content-Type: text/plain;"));
    if (parseQP) {
        QVERIFY2(text.contains("caf\u00e9 a=b " + QString(80, 'x') + "\n"), qPrintable(text));
    } else {
        QCOMPARE(text, QString::fromLatin1(plain));
    }
}

// Without a stored "mime/parseQP" a single quoted-printable text is decoded, as the settings
// dialog shows it checked.
void TestMimeDecrypt::absentQuotedPrintableSettingDecodes()
{
    Fixture f(false);
    QSettings().remove("mime/parseQP");
    MainWindow w;
    decryptInWindow(w, f.encryptedMessage(quotedPrintableScript));
    const QString text = page(w);
    QVERIFY2(text.contains("caf\u00e9 a=b " + QString(80, 'x') + "\n"), qPrintable(text));
}

void TestMimeDecrypt::dockComesAndGoes()
{
    Fixture f(true);
    MainWindow w;
    // The settings dialog calls these as the setting changes.
    QMetaObject::invokeMethod(&w, "createAttachmentDock");
    QCOMPARE(w.findChildren<QDockWidget *>("AttachmentDock").size(), 1);
    QCOMPARE(viewMenuEntries(w).count("Attached files:"), 1);

    QMetaObject::invokeMethod(&w, "closeAttachmentDock");
    QMetaObject::invokeMethod(&w, "closeAttachmentDock");
    QTRY_COMPARE(w.findChildren<QDockWidget *>("AttachmentDock").size(), 0);
    QCOMPARE(viewMenuEntries(w).count("Attached files:"), 0);
    QVERIFY(w.findChildren<Attachments *>().isEmpty());

    QMetaObject::invokeMethod(&w, "createAttachmentDock");
    auto *dock = w.findChild<QDockWidget *>("AttachmentDock");
    QVERIFY(dock);
    QVERIFY(!dock->isVisibleTo(&w));
    QCOMPARE(viewMenuEntries(w).count("Attached files:"), 1);
    decryptInWindow(w, f.encryptedMessage(multipartScript));
    QVERIFY(dock->isVisibleTo(&w));
    QCOMPARE(qobject_cast<Attachments *>(dock->widget())->model()->rowCount(), 3);
}

void TestMimeDecrypt::mailProgramMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");  // name and SHA-256 of the bytes
    const QStringList chosen{"thunderbird.eml",
                             "thunderbird.eml, CRLF",
                             "alternative with html in mixed, SMTP",
                             "protected headers, text legacy part, default",
                             "single text/plain base64, SMTP",
                             "RFC 2231 name, SMTP",
                             "RFC 2047 names, default",
                             "name in both fields, SMTP",
                             "flowed text with DelSp and quotes, SMTP",
                             "qp and 7bit attachments, attached txt, SMTP",
                             "nested mixed, default"};
    int rows = 0;
    for (const MailMessage &m : pythonMailMessages()) {
        if (!chosen.contains(m.name))
            continue;
        QTest::newRow(qPrintable(m.name)) << m.message << m.text << m.attachments;
        ++rows;
    }
    QCOMPARE(rows, chosen.size());
}

void TestMimeDecrypt::mailProgramMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QFETCH(QStringList, attachments);
    Fixture f(true);
    MainWindow w;
    const QByteArray encrypted =
        f.dir.gpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::bobId}, message);
    decryptInWindow(w, encrypted);
    QCOMPARE(page(w), text);
    auto *dock = w.findChild<QDockWidget *>("AttachmentDock");
    QVERIFY(dock);
    QCOMPARE(dock->isVisibleTo(&w), !attachments.isEmpty());
    const AttachmentTableModel *model = qobject_cast<Attachments *>(dock->widget())->model();
    QStringList got;
    for (int row = 0; row < model->rowCount(); ++row)
        got << attachmentEntry(model->index(row, 0).data().toString(),
                               MimeContent::attachmentData(model->getMimePart(row)));
    QCOMPARE(got, attachments);
}

// A newcomer who never opened the settings gets the text and the attachments of a PGP/MIME
// message; a stored "off" is kept (see multipartMessageUnparsedWhenSwitchedOff).
void TestMimeDecrypt::splittingIsOnByDefault()
{
    Fixture f(Splitting::Unset);
    MainWindow w;
    QVERIFY(attachmentDock(w));
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
    decryptInWindow(w, f.encryptedMessage(multipartScript));
    QCOMPARE(page(w), QString("Gr\u00fc\u00dfe aus dem Anhang, 5 \u20ac = 5 Euro\n"));
    QCOMPARE(dockNames(w), (QStringList{"picture.png", "report.pdf", "../../x"}));
    QVERIFY(!QSettings().contains(Settings::parseMime.name));
}

// The dock lists the attachments of the current tab's last decryption.
void TestMimeDecrypt::attachmentsBelongToTheirPage()
{
    Fixture f(true, true);
    MainWindow w;
    TextEdit *edit = w.editor();
    const QStringList first{"picture.png", "report.pdf", "../../x"};
    const QStringList second{"Rechnung 2026.ods"};

    decryptInWindow(w, f.encryptedMessage(multipartScript));
    QCOMPARE(dockNames(w), first);

    // A page of its own: empty, so no dock; its message brings its own list.
    edit->newTab();
    QCOMPARE(dockNames(w), QStringList());
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
    decryptInWindow(w, f.encryptedMessage(otherAttachmentScript));
    QCOMPARE(page(w), QString("the figures\n"));
    QCOMPARE(dockNames(w), second);

    // Switching tabs switches the list, both ways and through the tab switch actions.
    edit->tabWidget()->setCurrentIndex(0);
    QCOMPARE(dockNames(w), first);
    w.findChild<QAction *>("switchTabUpAct")->trigger();
    QCOMPARE(dockNames(w), second);

    // A help tab has no attachments.
    QMetaObject::invokeMethod(&w, "openHelp");
    QCOMPARE(edit->tabCount(), 3);
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
    edit->tabWidget()->setCurrentIndex(1);
    QCOMPARE(dockNames(w), second);

    // A new decryption replaces the page's list, also by none.
    edit->tabWidget()->setCurrentIndex(0);
    decryptInWindow(w, f.encryptedMessage(quotedPrintableScript));
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
    edit->tabWidget()->setCurrentIndex(1);
    QCOMPARE(dockNames(w), second);
    edit->tabWidget()->setCurrentIndex(0);
    QCOMPARE(dockNames(w), QStringList());
    decryptInWindow(w, f.encryptedMessage(otherAttachmentScript));
    QCOMPARE(dockNames(w), second);
}

// A closed tab takes its attachments with it: what becomes current shows its own.
void TestMimeDecrypt::closingATabDropsItsAttachments()
{
    Fixture f(true);
    MainWindow w;
    TextEdit *edit = w.editor();
    decryptInWindow(w, f.encryptedMessage(otherAttachmentScript));
    edit->newTab();
    decryptInWindow(w, f.encryptedMessage(multipartScript));
    edit->newTab();  // tab 2, empty
    edit->tabWidget()->setCurrentIndex(1);
    QCOMPARE(dockNames(w).size(), 3);

    DialogAnswerer answers;
    answers.press(QMessageBox::Discard);
    w.findChild<QAction *>("closeTabAct")->trigger();
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(edit->tabCount(), 2);
    QCOMPARE(edit->tabWidget()->currentIndex(), 1);  // the empty page that followed
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
    edit->tabWidget()->setCurrentIndex(0);
    QCOMPARE(dockNames(w), QStringList{"Rechnung 2026.ods"});

    // Closing the last page with attachments, through its own close button, leaves none.
    answers.press(QMessageBox::Discard);
    emit edit->tabWidget()->tabCloseRequested(0);
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(edit->tabCount(), 1);
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(qobject_cast<Attachments *>(attachmentDock(w)->widget())->model()->rowCount(), 0);
}

// The name in the list is the one the save dialog proposes, without quotes.
void TestMimeDecrypt::savingProposesTheListedName()
{
    Fixture f(true);
    MainWindow w;
    decryptInWindow(w, f.encryptedMessage(otherAttachmentScript));
    QCOMPARE(dockNames(w), QStringList{"Rechnung 2026.ods"});
    auto *attachments = qobject_cast<Attachments *>(attachmentDock(w)->widget());
    attachments->view()->selectRow(0);
    QString proposed;
    DialogAnswerer answers;
    answers.then([&proposed](QWidget *dialog) {
        if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
            proposed = name->text();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    attachments->saveFileAction()->trigger();
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(proposed, QString("Rechnung 2026.ods"));
}

// A window closed with its attachments dock in view opens without it: a new start has no
// page with attachments.
void TestMimeDecrypt::dockHiddenAtStartAfterARestart()
{
    Fixture f(true);
    {
        MainWindow w;
        w.show();
        decryptInWindow(w, f.encryptedMessage(multipartScript));
        QVERIFY(attachmentDock(w)->isVisible());
        DialogAnswerer answers;
        answers.press(QMessageBox::Discard);
        QVERIFY(w.close());
    }
    QVERIFY(Settings::windowState.present(QSettings()));
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(attachmentDock(w));
    QVERIFY(!attachmentDock(w)->isVisible());
    QVERIFY(!attachmentDock(w)->isVisibleTo(&w));
}

QTEST_MAIN(TestMimeDecrypt)
#include "tst_mimedecrypt.moc"
