// Key generation: the input checks, password strength and parameter block, the dialog's
// widgets, and real generation in the engine process, with the result checked against Sequoia.
#include <QtTest>

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <QComboBox>

#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "ShownFailure.h"
#include "SqInspect.h"
#include "TestAppDir.h"
#include "gpg/GpgContext.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/generate/KeyGenParameters.h"

using Crypto::GpgContext;

namespace {

// The padding spaces and newlines are part of the text compared with the dialog's label. When both
// faults are present the label must read nameError + passwordError, so the first message brings
// the line break and the last has none.
const QString nameError = "  Enter a name or an email address.  \n";
const QString commentError = "  A comment needs a name.  \n";
const QString passwordError = "  Password and Repeat don't match.  ";

// Joins idLines with newlines and adds one after the last. TAIL is appended as it is, so it has to
// bring its own final newline or the closing tag would run on to its last line. With {"A", "B"}
// and "C\n", the lines between the two tags are A, B and C, and nothing follows the closing tag.
QString block(const QStringList &idLines, const QString &tail)
{
    return "<GnupgKeyParms format=\"internal\">\n" + idLines.join('\n') + "\n" + tail
           + "</GnupgKeyParms>";
}

// The primary key and the subkey get the same size. No newline ends the text, because block()
// joins it to the next entry with one.
QString rsaLines(int size)
{
    const QString n = QString::number(size);
    return "Key-Type: RSA\nKey-Length: " + n + "\nKey-Usage: sign\nSubkey-Type: RSA\nSubkey-Length: "
           + n + "\nSubkey-Usage: encrypt";
}

// The dialog's widgets, found by kind and position in the grid.
struct KeyGenWidgets {
    // The dialog owns the widgets, so this struct must not be used after the dialog is gone. The
    // indexes below follow the order in which the dialog's line edits are found: adding or moving
    // one there shifts the fields here without any compile error.
    explicit KeyGenWidgets(KeyGenDialog *dialog)
    {
        QList<QLineEdit *> edits;
        // A spin box and a date edit each contain a line edit of their own. Both classes derive
        // from QAbstractSpinBox, so looking at the parent leaves these out; otherwise they would
        // take places in the list and shift the indexes.
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                edits << edit;
        name = edits.at(0);
        email = edits.at(1);
        comment = edits.at(2);
        password = edits.at(3);
        repeat = edits.at(4);
        date = dialog->findChild<QDateEdit *>();
        never = dialog->findChild<QCheckBox *>();
        size = dialog->findChild<QSpinBox *>();
        strength = dialog->findChild<QSlider *>();
        buttons = dialog->findChild<QDialogButtonBox *>();
        // Labels deeper in the tree, inside other child widgets, are passed over. Should several
        // labels sit directly on the dialog, the last one found is kept.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->parentWidget() == dialog)
                error = label;
    }
    QLineEdit *name, *email, *comment, *password, *repeat;
    QDateEdit *date;
    QCheckBox *never;
    QSpinBox *size;
    QSlider *strength;
    QDialogButtonBox *buttons;
    // Starts as null because the loop in the constructor may match nothing, while the other
    // pointers are assigned in any case (null when findChild finds no such widget).
    QLabel *error = nullptr;
};

// Sequoia encrypts to the key KEYID (unprotected) of the context, which decrypts without any
// question; the context clear-signs with it and Sequoia verifies the signature. Sequoia's
// reading of the key's parts goes to PARTS, when given.
void checkWithSequoia(GpgContext *ctx, const TestAppDir &dir, const QString &keyId,
                      QList<SqInspect::Part> *parts = nullptr)
{
    QByteArray publicKey;
    QStringList ids{keyId};
    // A failed QVERIFY leaves only this helper. The calling test is marked as failed but runs on,
    // and PARTS may still be empty then, so callers check its size before they index it.
    QVERIFY(ctx->exportKeys(&ids, &publicKey, ShownFailure()));
    const QString certFile = dir.file("key.asc");
    TestAppDir::writeFile(certFile, publicKey);
    if (parts)
        *parts = SqInspect::parts(certFile);

    const QByteArray plain = "For the new key.\n";
    // Starts as a failure, so that 0 can only mean that the program ran and succeeded.
    int exitCode = -1;
    QByteArray errors;
    const QByteArray encrypted = runProgram("sq", {"encrypt", "--recipient-cert", certFile},
                                            plain, &exitCode, &errors);
    QVERIFY2(exitCode == 0, errors.constData());
    // No answers are queued here. The check on seen() after the signing covers both the decryption
    // and the signature: neither may have opened a window.
    DialogAnswerer none;
    QByteArray decrypted;
    QVERIFY(ctx->decrypt(encrypted, &decrypted, nullptr, ShownFailure()));
    QCOMPARE(decrypted, plain);

    QByteArray signedText;
    QVERIFY(ctx->sign(&ids, "Signed by the new key.\n", &signedText, ShownFailure()));
    QCOMPARE(none.seen().size(), 0);
    TestAppDir::writeFile(dir.file("signed.asc"), signedText);
    // A clear-signed message carries its own text, so the one file is enough and the program gets
    // no input.
    runProgram("sq", {"verify", "--signer-cert", certFile, dir.file("signed.asc")}, QByteArray(),
               &exitCode, &errors);
    QVERIFY2(exitCode == 0, errors.constData());
}

}  // namespace

// Each test builds its own dialog. Where the context passed to KeyGenDialog is null, OK is pressed
// only while the input has a fault, so that generation is never reached; keep to that when adding
// tests. Tests that need keys create a TestAppDir first and the GpgContext after it.
class TestKeyGen : public QObject
{
    Q_OBJECT

private slots:
    // The expected date texts in the month/day/year form hold for US English. Without a fixed
    // default they would depend on the locale of the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row gives one complete input and either the message it must cause or the block it must
    // produce.
    void parameters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QDate>("expiry");  // null: never expire
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("block");  // checked when error is empty

        const QString mails = "Name-Email: a@b.org\n";
        // A name is anything that is not blank, in any script; an address will do alone (gpg
        // makes the user id "a@b.org" of it); a comment goes with a name.
        QTest::newRow("one-letter name") << "B" << "" << "" << QDate() << 2048 << "pw" << "pw" << ""
                                         << block({rsaLines(2048), "Name-Real: B"}, "Expire-Date: 0\nPassphrase: pw\n");
        // Each of the two characters takes three bytes in UTF-8, and fromLatin1 makes one
        // character of each byte, so the expected Name-Real value is six characters long.
        QTest::newRow("name of two Chinese characters")
            << QString::fromUtf8("王伟") << "" << "" << QDate() << 2048 << "" << "" << ""
            << block({rsaLines(2048), QString::fromLatin1("Name-Real: \xe7\x8e\x8b\xe4\xbc\x9f")}, "Expire-Date: 0\n");
        QTest::newRow("e-mail address alone") << "" << "a@b.org" << "" << QDate() << 2048 << "" << "" << ""
                                              << block({rsaLines(2048)}, mails + "Expire-Date: 0\n");
        QTest::newRow("blank name, no e-mail") << "   " << "" << "" << QDate() << 2048 << "pw" << "pw"
                                               << nameError << "";
        QTest::newRow("blank e-mail, no name") << "" << " " << "" << QDate() << 2048 << "pw" << "pw"
                                               << nameError << "";
        // The address makes up for the missing name, so nameError must not appear; what is refused
        // here is the comment alone.
        QTest::newRow("comment and e-mail without a name") << "" << "a@b.org" << "c" << QDate() << 2048
                                                           << "" << "" << commentError << "";
        QTest::newRow("name of 5 characters, everything given")
            << "Abcde" << "a@b.org" << "c" << QDate() << 2048 << "pw" << "pw" << ""
            << block({rsaLines(2048), "Name-Real: Abcde"},
                     "Name-Comment: c\n" + mails + "Expire-Date: 0\nPassphrase: pw\n");
        // Both faults are reported together, the name first.
        QTest::newRow("no name and passwords differ")
            << "" << "" << "" << QDate() << 2048 << "one" << "two" << nameError + passwordError
            << "";
        // An empty Repeat gets no special treatment: "one" against "" is a mismatch like any
        // other.
        QTest::newRow("passwords differ only") << "Abcdef" << "" << "" << QDate() << 2048 << "one"
                                               << "" << passwordError << "";
        // Empty fields leave out their whole line: the block has no Name-Comment, Name-Email or
        // Passphrase rather than one with an empty value.
        QTest::newRow("empty password, comment and e-mail")
            << "Abcde" << "" << "" << QDate() << 3072 << "" << "" << ""
            << block({rsaLines(3072), "Name-Real: Abcde"}, "Expire-Date: 0\n");
        QTest::newRow("expiry date")
            << "Abcde" << "a@b.org" << "" << QDate(2030, 12, 31) << 2048 << "" << "" << ""
            << block({rsaLines(2048), "Name-Real: Abcde"}, mails + "Expire-Date: 2030-12-31\n");
        QTest::newRow("key size 4096")
            << "Abcde" << "" << "" << QDate() << 4096 << "" << "" << ""
            << block({rsaLines(4096), "Name-Real: Abcde"}, "Expire-Date: 0\n");
        // Name, comment and e-mail travel as UTF-8 bytes, one character per byte; the
        // passphrase as typed.
        QTest::newRow("UTF-8 user id")
            << QString::fromUtf8("Jürgen Ärger") << QString::fromUtf8("jü@b.org")
            << QString::fromUtf8("€") << QDate() << 2048 << QString::fromUtf8("pässe")
            << QString::fromUtf8("pässe") << ""
            << block({rsaLines(2048), QString::fromLatin1("Name-Real: J\xc3\xbcrgen \xc3\x84rger")},
                     QString::fromLatin1("Name-Comment: \xe2\x82\xac\nName-Email: j\xc3\xbc@b.org\n")
                         + "Expire-Date: 0\n" + QString::fromUtf8("Passphrase: pässe\n"));
    }

    // Tests one row twice, first on parameters filled in by hand and then through the widgets of a
    // dialog. The second half needs no expected block of its own, since it is compared with the
    // result of the first.
    void parameters()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, comment);
        QFETCH(QDate, expiry);
        QFETCH(int, size);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, error);
        QFETCH(QString, block);

        KeyGenParameters params;
        params.name = name;
        params.email = email;
        params.comment = comment;
        // A null date stands for "never" in the table. It is copied to expireDate as well, but
        // with neverExpire set the block says "Expire-Date: 0" and the null date does not show.
        params.neverExpire = expiry.isNull();
        params.expireDate = expiry;
        params.keySize = size;
        params.password = password;
        params.repeat = repeat;
        QCOMPARE(params.errorText(), error);
        if (error.isEmpty())
            QCOMPARE(params.parameterBlock(), block);

        // The dialog collects the same input and shows the same messages.
        KeyGenDialog dialog(nullptr, nullptr);
        KeyGenWidgets w(&dialog);
        w.name->setText(name);
        w.email->setText(email);
        w.comment->setText(comment);
        w.never->setChecked(expiry.isNull());
        if (!expiry.isNull()) {
            w.date->setDate(expiry);
            QCOMPARE(w.date->text(), expiry.toString("M/d/yyyy"));
        }
        w.size->setValue(size);
        w.password->setText(password);
        w.repeat->setText(repeat);
        // Runs for the faulty rows too: a block can be built from input that errorText() refuses,
        // and both sides must build the same one.
        QCOMPARE(dialog.parameters().parameterBlock(), params.parameterBlock());
        // Rows without an error end here. Pressing OK on valid input would go on to generate a
        // key, and this dialog has no context.
        if (!error.isEmpty()) {
            dialog.show();
            w.buttons->button(QDialogButtonBox::Ok)->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(w.error->text(), error);
            QVERIFY(w.error->autoFillBackground());
            // The colour group is named outright, so the result does not hang on whether the test
            // window happens to have the focus.
            QCOMPARE(w.error->palette().color(QPalette::Inactive, QPalette::Window),
                     QColor("#ff8080"));
            // A refused OK must leave what was typed, so that the user can mend it.
            QCOMPARE(w.name->text(), name);
            QCOMPARE(w.repeat->text(), repeat);
        }
    }

    // The expected numbers add up as one point for each kind of character present and two more for
    // the texts of eight characters or longer. "abcdefgh" gives 1 + 2 = 3, "abcdEF12" gives 3 + 2
    // = 5, and the added "!" is a fourth kind, which makes 6, the slider's maximum.
    void strength_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("strength");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("three lower-case") << "abc" << 1;
        QTest::newRow("eight lower-case") << "abcdefgh" << 3;
        QTest::newRow("upper, lower, digit") << "abcdEF12" << 5;
        QTest::newRow("and punctuation") << "abcdEF12!" << 6;
        QTest::newRow("underscore is a word character") << "a_" << 1;
        // Scores nothing at all: the letter counts neither as lower-case nor as punctuation.
        QTest::newRow("non-ASCII letter is no \\W") << QString::fromUtf8("é") << 0;
        // U+0663 is the Arabic-Indic digit three, so the digit point is not limited to 0 to 9.
        QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << 1;
    }

    void strength()
    {
        QFETCH(QString, password);
        QFETCH(int, strength);
        QCOMPARE(KeyGenParameters::passwordStrength(password), strength);

        KeyGenDialog dialog(nullptr, nullptr);
        KeyGenWidgets w(&dialog);
        // QLineEdit reports a change only when the text differs. Without this first text, the row
        // with the empty password would change nothing, and the check would see just the slider's
        // initial value.
        w.password->setText("x");
        w.password->setText(password);
        QCOMPARE(w.strength->value(), strength);
        // The slider must follow the Password field alone. This text has all four kinds of
        // character and more than eight of them, so a slider that listened to Repeat would jump up
        // in the weak rows.
        w.repeat->setText("A1!abcdefgh");
        QCOMPARE(w.strength->value(), strength);
    }

    void initialWidgets()
    {
        KeyGenDialog dialog(nullptr, nullptr);
        KeyGenWidgets w(&dialog);
        QCOMPARE(dialog.windowTitle(), QString("Generate Key"));
        QVERIFY(dialog.isModal());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(w.size->minimum(), 2048);
        QCOMPARE(w.size->maximum(), 4096);
        // The range and the default fit the step: 3072 is 2048 plus four steps of 256, and 4096 is
        // four steps further.
        QCOMPARE(w.size->singleStep(), 256);
        QCOMPARE(w.size->value(), 3072);
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QCOMPARE(w.repeat->echoMode(), QLineEdit::Password);
        QCOMPARE(w.strength->minimum(), 0);
        QCOMPARE(w.strength->maximum(), 6);
        // The slider only displays a value; disabled, it cannot be dragged by the user.
        QVERIFY(!w.strength->isEnabled());
        QCOMPARE(w.strength->toolTip(), QString("Password Strength"));
        QVERIFY(w.error->text().isEmpty());

        // A new key expires in two years unless "Never Expire" is ticked.
        QCOMPARE(w.date->date(), QDate::currentDate().addYears(2));
        QCOMPARE(w.date->minimumDate(), QDate::currentDate());
        QCOMPARE(w.date->displayFormat(), QString("M/d/yyyy"));
        QVERIFY(w.date->calendarPopup());
        QVERIFY(!w.never->isChecked());
        QVERIFY(w.date->isEnabled());
        // The newlines on both sides make this match one whole line of the block, not the start of
        // a longer value.
        QVERIFY(dialog.parameters().parameterBlock().contains(
            "\nExpire-Date: " + QDate::currentDate().addYears(2).toString("yyyy-MM-dd") + "\n"));
        // The tick has two effects that must stay together: the date can no longer be edited, and
        // the block stops using it. Taking the tick away gives the date back.
        w.never->setChecked(true);
        QVERIFY(!w.date->isEnabled());
        QVERIFY(dialog.parameters().parameterBlock().contains("\nExpire-Date: 0\n"));
        w.never->setChecked(false);
        QVERIFY(w.date->isEnabled());
    }

    // The message of a refused OK goes as the fault is mended, one message at a time; the
    // dialog stays open until OK is pressed again.
    void messagesGoWhenMended()
    {
        KeyGenDialog dialog(nullptr, nullptr);
        KeyGenWidgets w(&dialog);
        // The dialog has to be shown, or the isVisible() checks after a refused OK would fail for
        // the wrong reason.
        dialog.show();
        w.password->setText("one");
        w.repeat->setText("two");
        w.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(w.error->text(), nameError + passwordError);
        // One character mends the name. The label must then drop that message and keep the other,
        // so its text has to be put together anew from the faults that remain.
        w.name->insert(QString::fromUtf8("王"));
        QCOMPARE(w.error->text(), passwordError);
        QVERIFY(w.error->autoFillBackground());
        w.repeat->setText("one");
        QCOMPARE(w.error->text(), QString());
        QVERIFY(!w.error->autoFillBackground());  // no red ground left
        w.name->clear();
        QCOMPARE(w.error->text(), QString());  // told again only by the next OK
        w.buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(w.error->text(), nameError);
        w.email->setText("wang@example.org");  // an address alone will do
        QCOMPARE(w.error->text(), QString());
    }

    // The expiry date reads as a short date of the interface's locale with a four-digit year;
    // gpg still gets it as year-month-day.
    void dateEditFollowsLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << "12/31/2030";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "31.12.2030";
    }

    void dateEditFollowsLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        // A default-constructed QLocale takes on the current default, so this keeps the setting
        // that has to be put back.
        const QLocale before;
        QLocale::setDefault(locale);
        KeyGenDialog dialog(nullptr, nullptr);
        // Put back before the first check, since a failed check returns at once and would leave
        // the foreign locale to the tests that follow. It also shows that the dialog settles its
        // date format while it is being built.
        QLocale::setDefault(before);
        KeyGenWidgets w(&dialog);
        w.never->setChecked(false);
        w.date->setDate(QDate(2030, 12, 31));
        QCOMPARE(w.date->text(), shown);
        QVERIFY(dialog.parameters().parameterBlock().contains("\nExpire-Date: 2030-12-31\n"));
    }

    void cancelGeneratesNothing()
    {
        TestAppDir dir;
        GpgContext ctx;
        int changes = 0;
        // The counter is there to stay at zero; the empty key list at the end is the second proof
        // that nothing was made.
        connect(&ctx, &GpgContext::keyDBChanged, this, [&changes] { ++changes; });
        KeyGenDialog dialog(&ctx, nullptr);
        KeyGenWidgets w(&dialog);
        w.name->setText("Somebody");
        dialog.show();
        w.buttons->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Lets queued events run first, so that a signal delivered late would still be counted by
        // the check below.
        QCoreApplication::processEvents();
        QCOMPARE(changes, 0);
        QVERIFY(ctx.listKeys().isEmpty());
    }

    // An unprotected RSA key pair made through the dialog: the GUI thread keeps running while
    // the engine generates, the key arrives in the cache through keyDBChanged, and
    // Sequoia encrypts to it and verifies its signatures.
    void generateUnprotectedKeyUsableBySequoia()
    {
        TestAppDir dir;
        GpgContext ctx;
        bool changedInGuiThread = false;
        // The flag starts as false, so the check on it further down also proves that the signal
        // came at all.
        connect(&ctx, &GpgContext::keyDBChanged, this, [&changedInGuiThread] {
            changedInGuiThread = QThread::currentThread() == qApp->thread();
        });

        // The progress window may be deleted while this test still runs, and a QPointer turns null
        // when that happens. The plain variables below keep copies of its properties, taken while
        // it exists, so that they can be checked afterwards.
        QPointer<QWidget> progress;
        QWidget *progressParent = nullptr;
        Qt::WindowModality progressModality = Qt::NonModal;
        Qt::WindowFlags progressFlags;
        bool progressBusy = false;
        bool progressStaysOpen = false;
        QStringList progressCut;
        int ticksWhileGenerating = 0;
        QTimer ticker;
        // Timer events arrive only while the GUI thread handles events. Ticks counted while the
        // progress window is visible therefore show that the generation does not block that
        // thread.
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (progress && progress->isVisible())
                ++ticksWhileGenerating;
        });
        ticker.start(5);

        // The answers are queued in the order in which the windows open: the question about the
        // missing passphrase, the progress window, the final message. The entries 0, 1 and 2 of
        // seen() follow the same order.
        DialogAnswerer answers;
        answers
            .press(QMessageBox::Yes)  // without a passphrase
            .then([&](QWidget *w) {
                progress = w;
                progressParent = w->parentWidget();
                progressModality = w->windowModality();
                progressFlags = w->windowFlags();
                auto *bar = w->findChild<QProgressBar *>();
                // A range from 0 to 0 is how QProgressBar is told to show a busy bar without a
                // percentage.
                progressBusy = bar && bar->minimum() == 0 && bar->maximum() == 0;
                // The wait text is shown whole: its label gets the room it asks for, every
                // line fits its width, and the window is as wide as its title.
                auto *label = w->findChild<QLabel *>();
                // Findings are collected in progressCut and judged after the click, because a
                // QVERIFY in here would only leave the lambda.
                if (!label || label->text().isEmpty())
                    progressCut << "no text";
                else if (label->width() < label->sizeHint().width()
                         || label->height() < label->sizeHint().height())
                    progressCut << "label smaller than its text";
                // Every line is measured by itself, as the text has line breaks of its own. A
                // missing label gives an empty list, having been noted above.
                for (const QString &line : label ? label->text().split('\n') : QStringList())
                    if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                        progressCut << line;
                if (w->fontMetrics().horizontalAdvance(w->windowTitle()) > w->width())
                    progressCut << w->windowTitle();
                // Neither Escape nor closing ends the wait while the key is being made.
                QTest::keyClick(w, Qt::Key_Escape);
                // This comes last in the handler, after everything has been read from the window.
                // The result is noted at once, while the key is still being made.
                w->close();
                progressStaysOpen = w->isVisible();
            })
            .press(QMessageBox::Ok);

        KeyGenDialog dialog(&ctx, nullptr);
        KeyGenWidgets w(&dialog);
        w.name->setText("Sealpad Test");
        w.email->setText("test@example.org");
        w.size->setValue(2048);
        // Uses show() because exec() would not return before the dialog had closed, and the click
        // has to come from this function.
        dialog.show();
        QVERIFY(dialog.isModal());
        // The whole sequence runs inside this click, with the queued answers closing the windows
        // on the way. That is why the result can be checked on the very next line.
        w.buttons->button(QDialogButtonBox::Ok)->click();

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.seen().size(), 3);
        QCOMPARE(answers.seen().at(0).title, QString("No passphrase"));
        QCOMPARE(answers.seen().at(1).title, QString("Generating Key..."));
        QCOMPARE(answers.seen().at(2).title, QString("Success"));
        QVERIFY(answers.seen().at(2).text.startsWith("New key created."));
        // At 5 ms a tick, three ticks need only a short wait, so even a quickly made key passes,
        // while a blocked GUI thread does not.
        QVERIFY(ticksWhileGenerating >= 3);
        QVERIFY(changedInGuiThread);

        // The progress dialog: application-modal child of the generation dialog, title bar
        // without a close button, a busy bar.
        QCOMPARE(progressParent, &dialog);
        QCOMPARE(progressModality, Qt::ApplicationModal);
        QVERIFY(!(progressFlags & Qt::WindowCloseButtonHint));
        QVERIFY(progressFlags & Qt::WindowTitleHint);
        QVERIFY(progressBusy);
        QVERIFY(progressStaysOpen);
        QVERIFY2(progressCut.isEmpty(), qPrintable(progressCut.join('\n')));
        // The window may be deleted with a delay after it closes, so this waits for the pointer to
        // turn null instead of looking once.
        QTRY_VERIFY(!progress);

        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 1);
        const GpgKey key = ctx.getKeyById(keys.first().id);
        QCOMPARE(key.name, QString("Sealpad Test"));
        QCOMPARE(key.email, QString("test@example.org"));
        QVERIFY(key.privkey);

        const GpgKeyDetails details = ctx.getKeyDetails(key.id);
        // The size is checked before at(0) and at(1) are used, which must not reach past the end
        // of the list.
        QVERIFY(details.found && details.subkeys.size() >= 2);
        const GpgSubkeyDetails &primary = details.subkeys.at(0), &subkey = details.subkeys.at(1);
        QCOMPARE(primary.pubkeyAlgo, int(GPGME_PK_RSA));
        // The unsigned literal is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(primary.length, 2048u);
        QVERIFY(primary.canSign && !primary.canEncrypt);
        QCOMPARE(subkey.pubkeyAlgo, int(GPGME_PK_RSA));
        QCOMPARE(subkey.length, 2048u);
        QVERIFY(subkey.canEncrypt && !subkey.canSign);

        // As gpg lists it: the primary key and its encryption subkey both expire two years
        // after they were made (the date's day, whatever the time of day).
        const auto pub = ColonListing::records(dir, keys.first().fpr, "pub");
        const auto sub = ColonListing::records(dir, keys.first().fpr, "sub");
        QCOMPARE(pub.size(), 1);
        QCOMPARE(sub.size(), 1);
        for (const QList<QByteArray> &part : {pub.first(), sub.first()}) {
            // In gpg's colon format, field 6 holds the creation time and field 7 the expiry time,
            // here as seconds since the epoch. The list counts from 0, hence 5 and 6.
            const QDate created = QDateTime::fromSecsSinceEpoch(part.value(5).toLongLong()).date();
            const qint64 expires = part.value(6).toLongLong();
            // An empty field means that the key does not expire; it converts to 0 and fails here,
            // before it could be read as a date.
            QVERIFY2(expires > 0, part.join(':').constData());
            // One day either way is allowed: the block carries a bare date, and the time of day
            // that goes with it can fall on the neighbouring day when read as local time.
            QVERIFY2(qAbs(QDateTime::fromSecsSinceEpoch(expires).date().daysTo(created.addYears(2))) <= 1,
                     part.join(':').constData());
        }
        // The block has a single Expire-Date line, which has to apply to both parts alike.
        QCOMPARE(pub.first().value(6), sub.first().value(6));

        checkWithSequoia(&ctx, dir, key.id);
    }

    // Curve25519 beside RSA: the dialog offers both, RSA first, and the key size only for RSA.
    void curve25519Parameters()
    {
        KeyGenParameters params;
        QCOMPARE(params.algorithm, KeyGenParameters::Rsa);
        params.name = "Abcde";
        params.neverExpire = true;
        params.algorithm = KeyGenParameters::Curve25519;
        // Set on purpose, to show that it has no effect: the block expected below has no
        // Key-Length or Subkey-Length line.
        params.keySize = 4096;
        QCOMPARE(params.parameterBlock(),
                 block({"Key-Type: EdDSA\nKey-Curve: ed25519\nKey-Usage: sign\nSubkey-Type: ECDH\n"
                        "Subkey-Curve: cv25519\nSubkey-Usage: encrypt",
                        "Name-Real: Abcde"},
                       "Expire-Date: 0\n"));

        KeyGenDialog dialog(nullptr, nullptr);
        KeyGenWidgets w(&dialog);
        auto *algorithm = dialog.findChild<QComboBox *>();
        QVERIFY(algorithm);
        QCOMPARE(algorithm->count(), 2);
        QCOMPARE(algorithm->itemText(0), QString("RSA"));
        QCOMPARE(algorithm->currentIndex(), 0);
        // The key size shows for RSA alone: a Curve25519 key has none to choose.
        const auto sizeShown = [&] {
            // The dialog is never shown in this test, so isVisible() would be false throughout.
            // isVisibleTo() tells whether a widget would appear if the dialog did. The label is
            // found by its text, so a change of wording there must be made here too.
            bool labelShown = false;
            for (QLabel *label : dialog.findChildren<QLabel *>())
                if (label->text() == "Key size (in bits):")
                    labelShown = label->isVisibleTo(&dialog);
            return w.size->isVisibleTo(&dialog) && labelShown;
        };
        QVERIFY(sizeShown());
        QVERIFY(dialog.parameters().parameterBlock().contains("Key-Type: RSA\nKey-Length: 3072\n"));
        w.name->setText("Abcde");
        w.never->setChecked(true);
        algorithm->setCurrentIndex(1);
        QVERIFY(!sizeShown());
        // The dialog's size still stands at 3072 while params holds 4096. The blocks are equal
        // only because neither value is used for this algorithm.
        QCOMPARE(dialog.parameters().parameterBlock(), params.parameterBlock());
        algorithm->setCurrentIndex(0);
        QVERIFY(sizeShown());
    }

    // A Curve25519 key pair made through the dialog: gpg and Sequoia read an EdDSA primary key
    // for signing and certification and an ECDH subkey for encryption, and Sequoia encrypts to it
    // and verifies its signatures.
    void generateCurve25519KeyUsableBySequoia()
    {
        TestAppDir dir;
        GpgContext ctx;
        DialogAnswerer answers;
        // Without a passphrase, the progress, then "Success".
        answers.press(QMessageBox::Yes).then([](QWidget *) {}).press(QMessageBox::Ok);
        KeyGenDialog dialog(&ctx, nullptr);
        KeyGenWidgets w(&dialog);
        w.name->setText("Curve Test");
        w.email->setText("curve@example.org");
        // Index 1 is the second and last entry, Curve25519; the size field is left alone, as it
        // does not matter for this key.
        dialog.findChild<QComboBox *>()->setCurrentIndex(1);
        dialog.show();
        w.buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.titles(), (QStringList{"No passphrase", "Generating Key...", "Success"}));

        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 1);
        QByteArray listing = dir.gpg({"--with-colons", "--list-keys", keys.first().fpr});
        // In the colon listing, the algorithm number stands directly before the key ID. OpenPGP
        // gives EdDSA the number 22 and ECDH the number 18, so this finds the primary key and the
        // ":255:18:" below the subkey.
        QVERIFY2(listing.contains(":22:" + keys.first().id.toLatin1()), listing.constData());
        QVERIFY2(listing.contains("ed25519"), listing.constData());
        QVERIFY2(listing.contains(":255:18:"), listing.constData());
        QVERIFY2(listing.contains("cv25519"), listing.constData());

        QList<SqInspect::Part> parts;
        checkWithSequoia(&ctx, dir, keys.first().id, &parts);
        // Stops the test here if the helper returned before it filled the list, so the at() calls
        // below stay within it.
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).algorithm, QString("EdDSA"));
        QCOMPARE(parts.at(0).flags, QString("certification, signing"));
        QCOMPARE(parts.at(1).algorithm, QString("ECDH"));
        QCOMPARE(parts.at(1).flags, QString("transport encryption, data-at-rest encryption"));
    }

    // A protected key with a UTF-8 user id, made from its parameter block alone: the user id
    // arrives intact and the passphrase chosen in the block is the one the context later
    // answers with.
    void generateProtectedKeyFromItsBlock()
    {
        TestAppDir dir;
        GpgContext ctx;
        KeyGenParameters params;
        params.name = QString::fromUtf8("Jürgen Ärger");
        params.email = "juergen@example.org";
        params.comment = QString::fromUtf8("Straße");
        params.keySize = 2048;
        params.neverExpire = false;
        params.expireDate = QDate(2031, 3, 4);
        params.password = params.repeat = QString::fromUtf8("Pässword-1");

        // generateKey() takes a pointer to the block, so the text needs a variable of its own.
        QString block = params.parameterBlock();
        // The spy must exist before the generation starts, or it would miss the signal. The count
        // is read without waiting, so the signal has to arrive before generateKey() returns, and
        // only once.
        QSignalSpy changed(&ctx, &GpgContext::keyDBChanged);
        QVERIFY(ctx.generateKey(&block));
        QCOMPARE(changed.size(), 1);

        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 1);
        // Asks repeatedly until the name matches or the time runs out, so the cache may take a
        // moment to learn the new key.
        QTRY_COMPARE(ctx.getKeyById(keys.first().id).name, params.name);
        const GpgKeyDetails details = ctx.getKeyDetails(keys.first().id);
        QVERIFY(!details.uids.isEmpty() && !details.subkeys.isEmpty());
        QCOMPARE(details.uids.first().comment, params.comment);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(details.subkeys.first().expires).date(),
                 QDate(2031, 3, 4));

        QStringList ids{keys.first().id};
        QByteArray signedText;
        DialogAnswerer answers;
        // Queued before the signing starts, because the question opens while sign() is still
        // running.
        answers.enterText(params.password);
        QVERIFY(ctx.sign(&ids, "text\n", &signedText, ShownFailure()));
        // Exactly one question: the first answer was accepted, so the key really is protected with
        // the passphrase from the block.
        QCOMPARE(answers.titles(), QStringList{"Enter Password"});
        QCOMPARE(answers.unexpected(), 0);
    }
};

// Creates the application object that widgets need and runs the slots. The moc include after it is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestKeyGen)
#include "tst_keygen.moc"
