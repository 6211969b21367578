// The details dialog of a verification on the real engine: the date line, one box per
// signature in each of its three forms, the import button of a missing key, and the rebuild
// when the keyring changes.
#include <QtTest>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>

#include <ctime>

#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "HkpTestServer.h"
#include "ImportReport.h"
#include "OtherKeyring.h"
#include "WkdTestServer.h"
#include "base/MailAddress.h"
#include "keys/server/WebKeyDirectory.h"
#include "TestAppDir.h"
#include "VerifyTestUtil.h"
#include "editor/EditorPage.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "verify/VerifyDetailsDialog.h"
#include "verify/VerifyKeyDetailBox.h"

using Crypto::GpgContext;
using namespace VerifyTest;

namespace {


// What a box shows: its title and its grid, row by row as "label|value" (a button as
// "[text] row,column,rows,columns").
struct BoxView {
    QString title;
    QStringList rows;
};

// A group box title as it shows: "&&" is one "&", a single "&" marks the next letter as a
// shortcut and is not shown.
QString shownTitle(const QString &title)
{
    QString shown;
    for (int i = 0; i < title.size(); ++i) {
        if (title[i] == '&' && i + 1 < title.size())
            ++i;
        shown += title[i];
    }
    return shown;
}

BoxView view(VerifyKeyDetailBox *box)
{
    if (!box)
        return BoxView{"no box", {}};
    BoxView shown{shownTitle(box->title()), {}};
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
            if (!label)
                continue;
            cells << label->text() + (label->textFormat() == Qt::PlainText ? "" : " (not plain)");
        }
        if (!cells.isEmpty())
            shown.rows << cells.join('|');
    }
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &columns);
        shown.rows << QString("[%1] %2,%3,%4,%5").arg(button->text()).arg(row).arg(column).arg(rows).arg(columns);
    }
    return shown;
}

// The content the dialog shows now: earlier content is hidden and on its way out.
QList<VerifyKeyDetailBox *> shownBoxes(QWidget *dialog)
{
    QList<VerifyKeyDetailBox *> boxes;
    for (VerifyKeyDetailBox *box : dialog->findChildren<VerifyKeyDetailBox *>())
        if (box->isVisibleTo(dialog))
            boxes << box;
    return boxes;
}

QStringList shownLabels(QWidget *dialog, const QString &objectName)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>(objectName))
        if (label->isVisibleTo(dialog))
            texts << label->text();
    return texts;
}

// The signing time as a long date and time in `locale`, the interface's by default.
QString signingDate(GpgContext &ctx, const QByteArray &text, const QLocale &locale = QLocale())
{
    const QList<SignatureCheck> signatures = ctx.verify(text);
    if (signatures.isEmpty())
        return "no signature";
    return locale.toString(QDateTime::fromSecsSinceEpoch(signatures.first().timestamp), QLocale::LongFormat);
}

struct Setup : PageOnKeyring {

    // Opens the dialog on `text`; `whileOpen` looks at it, then it is closed with its button.
    // Dialogs opened meanwhile get the `later` answers.
    void openDetails(const QByteArray &text, const std::function<void(QDialog *)> &whileOpen,
                     const QList<DialogAnswerer::Answer> &later = {})
    {
        setText(text);
        DialogAnswerer answers;
        answers.then([whileOpen](QWidget *w) {
            auto *dialog = qobject_cast<QDialog *>(w);
            QVERIFY(dialog);
            whileOpen(dialog);
            const QList<QDialogButtonBox *> boxes = dialog->findChildren<QDialogButtonBox *>();
            for (QDialogButtonBox *box : boxes)
                if (box->isVisibleTo(dialog))
                    box->button(QDialogButtonBox::Close)->click();
            if (dialog->isVisible()) {  // no Close button: do not leave the test waiting
                qWarning("The details dialog shows no Close button");
                dialog->reject();
            }
        });
        for (const DialogAnswerer::Answer &answer : later)
            answers.then(answer);
        VerifyDetailsDialog dialog(&page, &ctx, &keyList, page.getTextPage());
        dialog.exec();
        QCOMPARE(answers.titles().value(0), QString("Signature Details"));
        QCOMPARE(answers.titles().size(), 1 + later.size());
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(answers.unexpected(), 0);
        QVERIFY(!dialog.isVisible());
    }
};

const QString bobFpr = VerifyKeyDetailBox::beautifyFingerprint(Fixtures::bobFpr);
// The validity row of a user id nobody certified.
const QString unchecked = "Validity:|not certified \u2014 compare the fingerprint";

}  // namespace

class TestVerifyDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("sq").isEmpty())
            QSKIP("sq (Sequoia) is not installed");
    }

    // Two good signatures: the date line once, then a box for each signer, named after them.
    void twoGoodSignatures()
    {
        Setup s;
        s.ctx.importKey(s.strangerKey.cert);
        const QByteArray text = sqClearSign(s.dir.path(), pay,
                                            {TestAppDir::fixturePath("bob.sec.asc"), s.strangerKey.keyFile});
        const QString date = signingDate(s.ctx, text);
        s.openDetails(text, [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "headerLabel"),
                     QStringList{"Text was completely signed on\n " + date + " by:\n"});
            const QList<VerifyKeyDetailBox *> boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(view(boxes[0]).title, "Bob Example");
            QCOMPARE(view(boxes[0]).rows,
                     (QStringList{"Name:|Bob Example", "Email:|bob@example.org", unchecked,
                                  "Fingerprint:|" + bobFpr, "Status:|OK"}));
            // sq signs with a subkey; the box still names the key's owner.
            QCOMPARE(view(boxes[1]).title, "Stranger Example");
            QCOMPARE(view(boxes[1]).rows,
                     (QStringList{"Name:|Stranger Example", "Email:|stranger@example.org", unchecked,
                                  "Fingerprint:|"
                                      + VerifyKeyDetailBox::beautifyFingerprint(s.strangerKey.signingFpr),
                                  "Status:|OK"}));
        });
    }

    // The signing time is written in the interface's locale, not the system's.
    void dateFollowsLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }

    void dateFollowsLocale()
    {
        QFETCH(QLocale, locale);
        Setup s;
        const QByteArray text = gpgClearSign(s.ctx, pay, {Fixtures::bobId});
        const QString date = signingDate(s.ctx, text, locale);
        QVERIFY(date.contains(locale.monthName(QDate::currentDate().month())));
        const QLocale before;
        QLocale::setDefault(locale);
        QStringList header;
        s.openDetails(text, [&](QDialog *dialog) { header = shownLabels(dialog, "headerLabel"); });
        QLocale::setDefault(before);
        QCOMPARE(header, QStringList{"Text was completely signed on\n " + date + " by:\n"});
    }

    // A signed message inside a letter, signed by gpg.
    void partiallySigned()
    {
        Setup s;
        const QByteArray signedText = gpgClearSign(s.ctx, pay, {Fixtures::bobId});
        const QByteArray letter = "Dear Bob,\n\n" + signedText + "\nRegards\n";
        const QString date = signingDate(s.ctx, signedText);
        s.openDetails(letter, [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "headerLabel"),
                     QStringList{"Text was partially signed on\n " + date + " by:\n"});
            QCOMPARE(shownBoxes(dialog).size(), 1);
            QCOMPARE(view(shownBoxes(dialog)[0]).title, "Bob Example");
        });
    }

    // Text after a good signed message, even one that ends like a signature, is not signed:
    // the dialog says what the bar says.
    void unsignedTail()
    {
        Setup s;
        const QByteArray good = gpgClearSign(s.ctx, "Pay Carol 10 EUR\n", {Fixtures::bobId});
        const QString date = signingDate(s.ctx, good);
        s.openDetails(good + "UNSIGNED tail\n-----END PGP SIGNATURE-----\n", [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "headerLabel"),
                     QStringList{"Text was partially signed on\n " + date + " by:\n"});
            QVERIFY(shownLabels(dialog, "blockLabel").isEmpty());
            QCOMPARE(shownBoxes(dialog).size(), 1);
            QCOMPARE(view(shownBoxes(dialog)[0]).title, "Bob Example");
        });
    }

    // Two blocks, the second tampered: the error line on top, then each block with its number
    // and signing time above its boxes.
    void twoBlocks()
    {
        Setup s;
        const QByteArray good = gpgClearSign(s.ctx, "Pay Carol 10 EUR\n", {Fixtures::bobId});
        const QByteArray bad = tamper(good, "10", "90");
        const QString date = signingDate(s.ctx, good);
        s.openDetails(good + "\n" + bad, [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "headerLabel"), QStringList{"Error validating signature"});
            QCOMPARE(shownLabels(dialog, "blockLabel"),
                     (QStringList{"Block 1 of 2, signed on\n " + date + " by:",
                                  "Block 2 of 2: bad signature"}));
            const QList<VerifyKeyDetailBox *> boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(view(boxes[0]).title, "Bob Example");
            QCOMPARE(view(boxes[1]).title, QString("Error for key with id 0x") + Fixtures::bobId);
            // Each block's label stands right above its boxes.
            auto *layout = boxes[0]->parentWidget()->layout();
            QVERIFY(layout->indexOf(boxes[0]) < layout->indexOf(boxes[1]));
            const QList<QLabel *> labels = boxes[0]->parentWidget()->findChildren<QLabel *>(
                "blockLabel", Qt::FindDirectChildrenOnly);
            QCOMPARE(labels.size(), 2);
            QCOMPARE(layout->indexOf(labels[0]) + 1, layout->indexOf(boxes[0]));
            QCOMPARE(layout->indexOf(labels[1]) + 1, layout->indexOf(boxes[1]));
        });
    }

    // A message signed in armour is a block like a clear-signed one; an encrypted message
    // beside them adds no block and is not decrypted.
    void signedInArmour()
    {
        Setup s;
        const QByteArray opaque = gpgOpaqueSign(s.dir, "Pay Carol 10 EUR\n", Fixtures::bobId);
        const QByteArray good = gpgClearSign(s.ctx, "Pay Dave 20 EUR\n", {Fixtures::bobId});
        const QByteArray encrypted = gpgOpaqueSign(s.dir, "Pay Eve\n", Fixtures::bobId,
                                                   {"--recipient", Fixtures::bobId, "--encrypt"});
        QVERIFY(!opaque.isEmpty() && !good.isEmpty() && !encrypted.isEmpty());
        const QString date = signingDate(s.ctx, opaque);
        s.openDetails(opaque, [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "headerLabel"),
                     QStringList{"Text was completely signed on\n " + date + " by:\n"});
            QCOMPARE(shownBoxes(dialog).size(), 1);
            QCOMPARE(view(shownBoxes(dialog)[0]).title, "Bob Example");
        });
        s.openDetails(opaque + encrypted + good, [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "blockLabel").size(), 2);
            QVERIFY(shownLabels(dialog, "blockLabel").first().startsWith("Block 1 of 2, signed on"));
            QCOMPARE(shownBoxes(dialog).size(), 2);
        });
    }

    // A missing key: a box with the import button; once the key is in the keyring, the dialog
    // rebuilds and the box is that of a good signature. The old content is destroyed.
    void missingKeyThenImported()
    {
        Setup s;
        const QByteArray text = sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile});
        const QString id = s.strangerKey.signingFpr;
        s.openDetails(text, [&](QDialog *dialog) {
            QList<VerifyKeyDetailBox *> boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(view(boxes[0]).title, QString("The signer's key is not in your keyring"));
            QCOMPARE(view(boxes[0]).rows,
                     (QStringList{"Fingerprint:|" + grouped(id), "Status:|Key not present in key list",
                                  "[Import from keyserver] 2,0,2,1"}));
            QPointer<VerifyKeyDetailBox> oldBox = boxes[0];

            s.ctx.importKey(s.strangerKey.cert);
            boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(view(boxes[0]).title, "Stranger Example");
            QCOMPARE(view(boxes[0]).rows.last(), "Status:|OK");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(oldBox.isNull());
            QCOMPARE(dialog->findChildren<VerifyKeyDetailBox *>().size(), 1);
            QCOMPARE(dialog->findChildren<QDialogButtonBox *>().size(), 1);
        });
    }

    // The box's import button fetches the key from the default keyserver (the test server);
    // the dialog then shows the signature as good.
    void importFromBox()
    {
        Setup s;
        HkpTestServer server;
        server.addKey(s.strangerKey.cert);
        useKeyServer(server.url());
        QStringList reported;
        s.openDetails(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}), [&](QDialog *dialog) {
            QList<VerifyKeyDetailBox *> boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 1);
            boxes[0]->findChild<QPushButton *>("importButton")->click();
            QTRY_COMPARE(reported, QStringList{s.strangerKey.fpr});
            QTRY_COMPARE(view(shownBoxes(dialog).value(0)).title, "Stranger Example");
        }, {recordImportReport(&reported)});
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(HkpTestServer::queryOf(server.requests().first()).queryItemValue("search"),
                 "0x" + s.strangerKey.signingFpr);
    }

    // A signature that names its signer's address: the box's import button asks that
    // address's Web Key Directory first, and the keyserver not at all when it has the key.
    void importFromBoxByDirectory()
    {
        Setup s;
        const QString address = "dave@example.net";
        OtherKeyring dave(s.dir, "dave");
        const QString fpr = dave.generate("Dave Example <" + address + ">");
        HkpTestServer keyServer;
        keyServer.addKey(dave.exportKey(fpr));
        useKeyServer(keyServer.url());
        WkdTestServer directory({"openpgpkey.example.net"});
        QVERIFY(directory.isReady());
        directory.put(WebKeyDirectory::advancedUrl(MailAddress::parse(address)), dave.gpg({"--export", fpr}));
        ImportReport report;
        s.openDetails(dave.gpg({"--local-user", fpr, "--sender", address, "--clearsign"}, pay), [&](QDialog *dialog) {
            shownBoxes(dialog).value(0)->findChild<QPushButton *>("importButton")->click();
            QTRY_COMPARE(report.fprs, QStringList{fpr});
        }, {readImportReport(&report)});
        QCOMPARE(report.origin, "Fetched from the Web Key Directory of example.net, for " + address + ".");
        QCOMPARE(directory.requests().size(), 1);
        QCOMPARE(keyServer.requests().size(), 0);
    }

    // The user closes the details dialog while the key is on its way: the request lives on and
    // its report appears afterwards.
    void importOutlivesTheDialog()
    {
        Setup s;
        HkpTestServer server;
        server.addKey(s.strangerKey.cert);
        useKeyServer(server.url());
        server.setHoldReplies(true);
        s.openDetails(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}), [&](QDialog *dialog) {
            shownBoxes(dialog).value(0)->findChild<QPushButton *>("importButton")->click();
            QTRY_COMPARE(server.requests().size(), 1);
        });
        QStringList reported;
        DialogAnswerer answers;
        answers.then(recordImportReport(&reported));
        QVERIFY(server.releaseReply(0));
        QTRY_COMPARE(reported, QStringList{s.strangerKey.fpr});
        QVERIFY(!s.ctx.getKeyByFpr(s.strangerKey.fpr).id.isEmpty());
        QCOMPARE(answers.unexpected(), 0);
    }

    // A tampered text: the error line on top, and a box with the engine's text for a bad
    // signature and the fingerprint of the signer's key from the keyring.
    void tampered_data()
    {
        QTest::addColumn<bool>("bySq");
        QTest::newRow("gpg") << false;
        QTest::newRow("sq") << true;
    }

    void tampered()
    {
        QFETCH(bool, bySq);
        Setup s;
        const QByteArray text =
            bySq ? sqClearSign(s.dir.path(), pay, {TestAppDir::fixturePath("bob.sec.asc")})
                 : gpgClearSign(s.ctx, pay, {Fixtures::bobId});
        s.openDetails(tamper(text, "100", "900"), [&](QDialog *dialog) {
            QCOMPARE(shownLabels(dialog, "headerLabel"), QStringList{"Error validating signature"});
            const QList<VerifyKeyDetailBox *> boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(view(boxes[0]).title, QString("Error for key with id 0x") + Fixtures::bobId);
            QCOMPARE(view(boxes[0]).rows,
                     (QStringList{"Name:|Bob Example", "Email:|bob@example.org", unchecked,
                                  "Status:|Bad signature", "Fingerprint:|" + bobFpr}));
        });
    }

    // Names and addresses from keys show exactly as they are.
    void markupShownAsTyped()
    {
        Setup s;
        const SqKey mallory = makeSqKey(s.dir.path(), "Mallory &lt;b&gt;", "img src=x.png");
        s.ctx.importKey(mallory.cert);
        s.openDetails(sqClearSign(s.dir.path(), pay, {mallory.keyFile}), [&](QDialog *dialog) {
            const QList<VerifyKeyDetailBox *> boxes = shownBoxes(dialog);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(view(boxes[0]).title, "Mallory &lt;b&gt;");
            QCOMPARE(view(boxes[0]).rows.mid(0, 2),
                     (QStringList{"Name:|Mallory &lt;b&gt;", "Email:|img src=x.png"}));
        });
    }

    // The keyring loses the signer's key while the dialog is open: it rebuilds into the
    // missing-key form. A text that no longer verifies leaves only the Close button.
    void keyDeletedWhileOpen()
    {
        Setup s;
        s.ctx.importKey(s.strangerKey.cert);
        s.openDetails(sqClearSign(s.dir.path(), pay, {s.strangerKey.keyFile}), [&](QDialog *dialog) {
            QCOMPARE(view(shownBoxes(dialog).value(0)).title, "Stranger Example");
            QStringList ids{s.strangerKey.fpr.right(16)};
            s.ctx.deleteKeys(&ids);
            QCOMPARE(view(shownBoxes(dialog).value(0)).title, QString("The signer's key is not in your keyring"));

            s.page.getTextPage()->setPlainText("No longer signed");
            s.ctx.importKey(TestAppDir::fixture("carol.pub.asc"));
            QVERIFY(shownBoxes(dialog).isEmpty());
            QVERIFY(shownLabels(dialog, "headerLabel").isEmpty());
            int buttonBoxes = 0;
            for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
                buttonBoxes += box->isVisibleTo(dialog) ? 1 : 0;
            QCOMPARE(buttonBoxes, 1);
        });
    }
};

QTEST_MAIN(TestVerifyDetails)
#include "tst_verifydetails.moc"
