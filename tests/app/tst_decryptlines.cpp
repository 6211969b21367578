// Decrypting a message whose text has more lines than a page is given: refused with a box that
// suggests decrypting it as a file, the page and the attachments dock unchanged; a text at the
// cap decrypts. The plaintexts are made here and encrypted by the real gpg.
#include <QtTest>

#include <QAction>
#include <QDockWidget>
#include <QTextDocument>
#include <QTextEdit>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"
#include "editor/TextEdit.h"
#include "editor/TextLines.h"
#include "Fixtures.h"
#include "gpg/GpgContext.h"
#include "mime/Attachments.h"
#include "mime/AttachmentTableModel.h"
#include "TestAppDir.h"
#include "WindowAccess.h"

using Crypto::GpgContext;

namespace {

constexpr qsizetype cap = GpgContext::maxDecryptedTextLines;

// A multipart message of a short text part and `parts` parts without header or body: 3 x parts
// + 7 lines.
QByteArray emptyPartsMessage(qsizetype parts)
{
    return "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nkept\n"
           + QByteArray("--b\n\n\n").repeated(parts) + "--b--\n";
}

// A multipart message of a short text part and a base64 attachment of `lines` lines.
QByteArray longAttachmentMessage(qsizetype lines)
{
    return "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
           "the text\n--b\nContent-Type: application/octet-stream; name=\"data.bin\"\n"
           "Content-Transfer-Encoding: base64\n\n"
           + QByteArray("AAAA\n").repeated(lines) + "--b--\n";
}

// A single quoted-printable text whose body decodes to `lines` line breaks: lines + 4 lines
// with the header.
QByteArray quotedPrintableBreaks(qsizetype lines)
{
    return "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n"
           + QByteArray("=0A").repeated(lines) + "\n";
}

struct Fixture {
    Fixture()
    {
        dir.importFixture("bob.sec.asc");
        QSettings settings;
        Settings::showWizard.write(settings, false);
        Settings::parseMime.write(settings, true);
        Settings::parseQP.write(settings, true);
    }

    QByteArray encrypted(const QByteArray &plain) const
    {
        return dir.gpg({"--trust-model", "always", "--armor", "--encrypt", "-r", Fixtures::bobId},
                       plain);
    }

    TestAppDir dir;
};

int attachmentRows(MainWindow &w)
{
    auto *dock = w.findChild<QDockWidget *>("AttachmentDock");
    return dock ? qobject_cast<Attachments *>(dock->widget())->model()->rowCount() : -1;
}

}  // namespace

class TestDecryptLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::registerResources(); }

    void lineCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("lines");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("one line without a break") << QString("a") << qsizetype(1);
        QTest::newRow("one line with a break") << QString("a\n") << qsizetype(1);
        QTest::newRow("empty lines") << QString("\n\n\n") << qsizetype(3);
        QTest::newRow("last line open") << QString("a\nb") << qsizetype(2);
        QTest::newRow("CRLF counts once") << QString("a\r\nb\r\n") << qsizetype(2);
        QTest::newRow("lone CR") << QString("\r\r\r") << qsizetype(3);
        QTest::newRow("LF CR") << QString("\n\r") << qsizetype(2);
        QTest::newRow("paragraph and line separators")
            << QString("a") + QChar::ParagraphSeparator + "b" + QChar::LineSeparator + "c"
            << qsizetype(3);
        QTest::newRow("frame marks") << QString(QChar(0xfdd0)) + QChar(0xfdd1) << qsizetype(2);
    }

    void lineCount()
    {
        QFETCH(QString, text);
        QTEST(TextLines::count(text), "lines");
    }

    void tooManyLinesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<qsizetype>("lines");
        QTest::newRow("short lines") << QByteArray("x\n").repeated(cap + 1) << cap + 1;
        QTest::newRow("empty lines, last one open") << QByteArray("\n").repeated(cap) + "x" << cap + 1;
        QTest::newRow("carriage returns") << QByteArray("\r").repeated(cap + 1) << cap + 1;
        QTest::newRow("paragraph separators")
            << QByteArray(QString(QChar::ParagraphSeparator).toUtf8()).repeated(cap + 1) << cap + 1;
        // Too many parts to be split: the whole message would be shown.
        QTest::newRow("MIME parts, not split") << emptyPartsMessage(cap / 3 + 1)
                                                << 3 * (cap / 3 + 1) + 7;
        // The breaks appear only when the quoted-printable text is decoded.
        // A single text/plain entity shows its decoded text without its header lines.
        QTest::newRow("quoted-printable breaks") << quotedPrintableBreaks(cap + 1) << cap + 2;
    }

    void tooManyLinesAreRefused()
    {
        QFETCH(QByteArray, plain);
        QFETCH(qsizetype, lines);
        Fixture f;
        MainWindow w;
        const QString armoured = QString::fromLatin1(f.encrypted(plain));
        QVERIFY(armoured.startsWith("-----BEGIN PGP MESSAGE-----"));
        w.editor()->fillTextEditWithText(armoured);
        w.editor()->curTextPage()->document()->setModified(false);

        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        w.findChild<QAction *>("decryptAct")->trigger();
        QCOMPARE(answers.titles(), QStringList{"Too many lines"});
        QCOMPARE(answers.seen().first().text,
                 QString("The decrypted text has %1 lines, too many lines to be shown here (at "
                         "most %2); nothing was decrypted.\nDecrypt the message as a file "
                         "instead.")
                     .arg(lines)
                     .arg(cap));
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(page(w), armoured);
        QVERIFY(!w.editor()->curTextPage()->document()->isModified());
        QCOMPARE(attachmentRows(w), 0);
    }

    void textAtTheCapDecrypts_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("shown");
        const QByteArray lines = QByteArray("x\n").repeated(cap);
        QTest::newRow("short lines") << lines << QString::fromLatin1(lines);
        QTest::newRow("quoted-printable breaks")
            << quotedPrintableBreaks(cap - 4) << QString(cap - 3, '\n');
        // The lines of an attachment go to the dock, not to the page.
        QTest::newRow("long attachment") << longAttachmentMessage(cap + 1) << QString("the text");
    }

    void textAtTheCapDecrypts()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QString, shown);
        Fixture f;
        MainWindow w;
        w.editor()->fillTextEditWithText(QString::fromLatin1(f.encrypted(plain)));
        DialogAnswerer answers;
        w.findChild<QAction *>("decryptAct")->trigger();
        QCOMPARE(answers.seen().size(), 0);
        QCOMPARE(page(w), shown);
        QVERIFY(TextLines::count(page(w)) <= cap);
        QCOMPARE(attachmentRows(w), shown == "the text" ? 1 : 0);

        // The decrypted text replaced the message as one undoable edit, and the page is laid
        // out for its width again.
        QTextEdit *text = w.editor()->curTextPage();
        QVERIFY(text->document()->pageSize().width() > 0);
        text->undo();
        QVERIFY(page(w).startsWith("-----BEGIN PGP MESSAGE-----"));
        text->redo();
        QCOMPARE(page(w), shown);
    }
};

QTEST_MAIN(TestDecryptLines)
#include "tst_decryptlines.moc"
