// The key details dialog: its groups and values for the fixture keys, the fingerprint copy
// button and the export of the private key.
#include <QtTest>

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <memory>

#include "ColonListing.h"
#include "DialogAnswerer.h"
#include "Fixtures.h"
#include "TestAppDir.h"
#include "base/DisplayDate.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyDetailsDialog.h"

using Crypto::GpgContext;

namespace {

// Dates are shown in local time; the fixtures' times are given in UTC.
const bool utc = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

QString date(long long seconds)
{
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds).date(), QLocale::LongFormat);
}

// Creation times of the primary key and the first subkey, as gpg lists them.
QStringList creationDates(const TestAppDir &dir, const QString &id)
{
    QStringList dates;
    const QList<QByteArray> lines = dir.gpg({"--with-colons", "--list-keys", id}).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() > 5 && (fields[0] == "pub" || fields[0] == "sub"))
            dates << date(fields[5].toLongLong());
    }
    return dates.mid(0, 2);
}

// Opens the dialog for one key and runs it; the answerer closes it as soon as it shows. The
// object stays alive for inspection.
std::unique_ptr<KeyDetailsDialog> openDetails(GpgContext *ctx, const QString &id,
                                              DialogAnswerer::Answer whileOpen = {})
{
    DialogAnswerer answers;
    answers.then([whileOpen](QWidget *w) {
        if (whileOpen)
            whileOpen(w);
        static_cast<QDialog *>(w)->reject();
    });
    std::unique_ptr<KeyDetailsDialog> dialog(new KeyDetailsDialog(ctx, ctx->getKeyDetails(id), nullptr));
    dialog->exec();
    if (answers.seen().size() != 1 || answers.seen().first().title != "Key Details")
        return nullptr;
    return dialog;
}

QGroupBox *group(QWidget *dialog, const QString &title)
{
    for (QGroupBox *box : dialog->findChildren<QGroupBox *>())
        if (box->title() == title)
            return box;
    return nullptr;
}

QStringList groupTitles(QWidget *dialog)
{
    QStringList titles;
    for (QGroupBox *box : dialog->findChildren<QGroupBox *>())
        titles << box->title();
    return titles;
}

QLabel *gridLabel(QGroupBox *box, int row, int column)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

// The rows of a group's grid, the cells of each joined by " | " (a cell across several columns
// once).
QStringList gridRows(QGroupBox *box)
{
    QStringList rows;
    auto *grid = box ? qobject_cast<QGridLayout *>(box->layout()) : nullptr;
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        QStringList cells;
        QLabel *previous = nullptr;
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
            if (label && label != previous)
                cells << label->text();
            previous = label;
        }
        if (!cells.isEmpty())
            rows << cells.join(" | ");
    }
    return rows;
}

// The bold warning label outside every group, or empty.
QString warningText(QWidget *dialog)
{
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (!qobject_cast<QGroupBox *>(label->parentWidget()) && label->font().bold())
            return label->text();
    return QString();
}

// The group with this title that the dialog shows now (a refreshed dialog drops its old ones).
QGroupBox *shownGroup(QWidget *dialog, const QString &title)
{
    for (QGroupBox *box : dialog->findChildren<QGroupBox *>())
        if (box->title() == title && box->isVisibleTo(dialog))
            return box;
    return nullptr;
}

QPushButton *buttonAt(QGroupBox *box, int row, int column)
{
    auto *grid = box ? qobject_cast<QGridLayout *>(box->layout()) : nullptr;
    QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? qobject_cast<QPushButton *>(item->widget()) : nullptr;
}

QPushButton *exportButton(QWidget *dialog)
{
    QGroupBox *box = group(dialog, "Private Key");
    return box ? box->findChild<QPushButton *>() : nullptr;
}

// Answers a save dialog with a path, noting the name the dialog proposed.
DialogAnswerer::Answer saveAs(const QString &path, QString *proposed = nullptr)
{
    return [path, proposed](QWidget *w) {
        auto *files = qobject_cast<QFileDialog *>(w);
        if (!files) {
            static_cast<QDialog *>(w)->reject();
            return;
        }
        if (proposed)
            *proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        DialogAnswerer::chooseInFileDialog(files, {path});
    };
}

}  // namespace

class TestKeyDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(utc);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void details_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("userIds");  // each "user id | state"
        QTest::addColumn<QString>("warning");

        const QStringList pub{"Owner details", "Key details", "Fingerprint", "User IDs", "Certifications", "Subkeys"};
        const QStringList sec = pub + QStringList{"Private Key"};
        QTest::newRow("DSA and ElGamal pair")
            << "dsa.sec.asc" << Fixtures::dsaId << "Dsa Elgamal" << "dsa@example.org"
            << "1024 / 2048" << "Never / Never" << "DSA / ELG-E" << sec << QStringList{QString(Fixtures::dsaUid) + " | valid"} << "";
        QTest::newRow("primary without expiry, subkey expiring")
            << "subexp.pub.asc" << Fixtures::subexpId << "Sub Expiry" << "subexp@example.org"
            << "2048 / 2048" << "Never / Saturday, June 30, 2035" << "RSA / RSA" << pub << QStringList{QString(Fixtures::subexpUid) + " | valid"}
            << "";
        QTest::newRow("primary expiring, subkey without expiry")
            << "primexp.pub.asc" << Fixtures::primexpId << "Prim Expiry" << "primexp@example.org"
            << "2048 / 2048" << "Sunday, January 15, 2034 / Never" << "RSA / RSA" << pub << QStringList{QString(Fixtures::primexpUid) + " | valid"}
            << "";
        QTest::newRow("expired pair")
            << "expired.sec.asc" << Fixtures::expiredId << "Expired Example"
            << "expired@example.org" << "2048 / 2048" << "Thursday, December 31, 2020 / Thursday, December 31, 2020"
            << "RSA / RSA" << sec << QStringList{QString(Fixtures::expiredUid) + " | expired"} << "Warning: Key expired";
        QTest::newRow("revoked key") << "revoked.pub.asc" << Fixtures::revokedId
                                     << "Revoked Example" << "revoked@example.org" << "2048 / 2048"
                                     << "Never / Never" << "RSA / RSA" << pub << QStringList{QString(Fixtures::revokedUid) + " | revoked"}
                                     << "Warning: Key revoked";
        QTest::newRow("revoked and expired key")
            << "revexp.pub.asc" << Fixtures::revexpId << "Revexp Example" << "revexp@example.org"
            << "2048 / 2048" << "Thursday, December 31, 2020 / Thursday, December 31, 2020" << "RSA / RSA" << pub
            << QStringList{QString(Fixtures::revexpUid) + " | revoked"} << "Warning: Key revoked";
        QTest::newRow("three user ids")
            << "three.sec.asc" << Fixtures::threeId << "Three Uids" << "one@example.org"
            << "2048 / 2048" << "Never / Never" << "RSA / RSA"
            << QStringList{"Owner details", "Key details", "Fingerprint", "User IDs", "Certifications", "Subkeys",
                           "Private Key"}
            << QStringList{QString(Fixtures::threeUid1) + " | valid", QString(Fixtures::threeUid2) + " | valid",
                           QString(Fixtures::threeUid3) + " | valid"}
            << "";
        QTest::newRow("public-only pair of a protected key")
            << "alice.pub.asc" << Fixtures::aliceId << "Alice Example" << "alice@example.org"
            << "2048 / 2048" << "Never / Never" << "RSA / RSA" << pub << QStringList{QString(Fixtures::aliceUid) + " | valid"} << "";
    }

    void details()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, size);
        QFETCH(QString, expires);
        QFETCH(QString, algorithm);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, userIds);
        QFETCH(QString, warning);

        TestAppDir dir;
        dir.importFixture(fixture);
        GpgContext ctx;
        bool modal = false;
        auto dialog = openDetails(&ctx, id, [&modal](QWidget *w) {
            modal = w->isModal() && w->isVisible();
        });
        QVERIFY(dialog);
        QVERIFY(modal);
        QCOMPARE(dialog->windowTitle(), QString("Key Details"));
        QCOMPARE(groupTitles(dialog.get()), groups);

        QGroupBox *owner = group(dialog.get(), "Owner details");
        QCOMPARE(gridLabel(owner, 0, 0)->text(), QString("Name:"));
        QCOMPARE(gridLabel(owner, 1, 0)->text(), QString("Email address:"));
        QCOMPARE(gridLabel(owner, 2, 0)->text(), QString("Comment:"));
        QCOMPARE(gridLabel(owner, 0, 1)->text(), name);
        QCOMPARE(gridLabel(owner, 1, 1)->text(), email);
        QCOMPARE(gridLabel(owner, 2, 1)->text(), QString());

        QGroupBox *details = group(dialog.get(), "Key details");
        QCOMPARE(gridLabel(details, 0, 0)->text(), QString("Key size:"));
        QCOMPARE(gridLabel(details, 1, 0)->text(), QString("Expires on: "));
        QCOMPARE(gridLabel(details, 3, 0)->text(), QString("Algorithm: "));
        QCOMPARE(gridLabel(details, 4, 0)->text(), QString("Created on: "));
        QCOMPARE(gridLabel(details, 5, 0)->text(), QString("Key ID: "));
        QVERIFY(!gridLabel(details, 2, 0) && !gridLabel(details, 2, 1));
        QCOMPARE(gridLabel(details, 0, 1)->text(), size);
        QCOMPARE(gridLabel(details, 1, 1)->text(), expires);
        QCOMPARE(gridLabel(details, 3, 1)->text(), algorithm);
        QCOMPARE(gridLabel(details, 4, 1)->text(), creationDates(dir, id).join(" / "));
        QCOMPARE(gridLabel(details, 5, 1)->text(), id);

        // Texts of the key are selectable plain text; the computed values are not selectable.
        for (QLabel *label : {gridLabel(owner, 0, 1), gridLabel(owner, 1, 1), gridLabel(owner, 2, 1),
                              gridLabel(details, 5, 1)}) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        QVERIFY(!(gridLabel(details, 0, 1)->textInteractionFlags() & Qt::TextSelectableByMouse));

        QCOMPARE(gridRows(group(dialog.get(), "User IDs")), userIds);
        QCOMPARE(warningText(dialog.get()), warning);
    }

    // Every user id with its state and every subkey with id, algorithm, usage, dates and state:
    // a key made with gpg's command line with a revoked user id, an expired subkey and a valid one.
    void userIdsAndSubkeysWithTheirState()
    {
        TestAppDir dir;
        const QStringList batch{"--passphrase", "", "--pinentry-mode", "loopback"};
        const QString first = "Parts Example <parts@example.org>";
        const QString gone = "Gone Address <gone@example.org>";
        dir.gpg(batch + QStringList{"--faked-system-time", "20200101T120000!", "--quick-gen-key", first,
                                    "ed25519", "sign,cert", "never"});
        const QList<QByteArray> fields = dir.gpg({"--with-colons", "--list-keys"}).split('\n').value(2).split(':');
        const QString fpr = QString::fromLatin1(fields.value(9));
        QCOMPARE(fpr.size(), 40);
        dir.gpg(batch + QStringList{"--quick-add-uid", fpr, gone});
        dir.gpg(batch + QStringList{"--quick-set-primary-uid", fpr, first});
        dir.gpg(batch + QStringList{"--quick-revoke-uid", fpr, gone});
        dir.gpg(batch + QStringList{"--faked-system-time", "20200102T120000!", "--quick-add-key", fpr, "cv25519",
                                    "encr", "2020-06-01"});
        dir.gpg(batch + QStringList{"--quick-add-key", fpr, "rsa2048", "auth", "2034-01-15"});

        QStringList expectedSubkeys{"Key ID | Algorithm | Usage | Created | Expires | State"};
        for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n')) {
            const QList<QByteArray> sub = line.split(':');
            if (sub.value(0) != "sub")
                continue;
            const bool rsa = sub.value(3) == "1";
            expectedSubkeys << QString::fromLatin1(sub.value(4)) + " | "
                                   + (rsa ? "RSA 2048 | Authenticate" : "ECDH cv25519 | Encrypt") + " | "
                                   + DisplayDate::tableDate(sub.value(5).toLongLong()) + " | "
                                   + DisplayDate::tableDate(sub.value(6).toLongLong()) + " | "
                                   + (rsa ? "valid" : "expired");
        }
        QCOMPARE(expectedSubkeys.size(), 3);

        GpgContext ctx;
        auto dialog = openDetails(&ctx, fpr.right(16));
        QVERIFY(dialog);
        QCOMPARE(gridRows(group(dialog.get(), "User IDs")), (QStringList{first + " | valid", gone + " | revoked"}));
        QCOMPARE(gridRows(group(dialog.get(), "Subkeys")), expectedSubkeys);
        QVERIFY(gridRows(group(dialog.get(), "Subkeys")).join('\n').contains("| 1/2/20 | 6/1/20 | expired"));
    }

    void creationDatesOfExpiredKey()
    {
        TestAppDir dir;
        dir.importFixture("expired.pub.asc");
        GpgContext ctx;
        auto dialog = openDetails(&ctx, Fixtures::expiredId);
        QVERIFY(dialog);
        QCOMPARE(gridLabel(group(dialog.get(), "Key details"), 4, 1)->text(),
                 QString("Wednesday, January 1, 2020 / Wednesday, January 1, 2020"));
    }

    // Expiry and creation are long dates in the locale of the user interface.
    void datesFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("created");
        // "Never" stays English: the test loads no translation.
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << "Sunday, January 15, 2034 / Never"
                                 << "Monday, December 21, 2026 / Monday, December 21, 2026";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << "Sonntag, 15. Januar 2034 / Never"
                                << "Montag, 21. Dezember 2026 / Montag, 21. Dezember 2026";
    }

    void datesFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expires);
        QFETCH(QString, created);
        TestAppDir dir;
        dir.importFixture("primexp.pub.asc");
        const QLocale before;
        QLocale::setDefault(locale);
        GpgContext ctx;
        auto dialog = openDetails(&ctx, Fixtures::primexpId);
        QLocale::setDefault(before);
        QVERIFY(dialog);
        QGroupBox *details = group(dialog.get(), "Key details");
        QCOMPARE(gridLabel(details, 1, 1)->text(), expires);
        QCOMPARE(gridLabel(details, 4, 1)->text(), created);
    }

    void fingerprintAndCopyButton()
    {
        TestAppDir dir;
        dir.importFixture("bob.pub.asc");
        GpgContext ctx;
        QApplication::clipboard()->setText("something else");
        QString copied;
        auto dialog = openDetails(&ctx, Fixtures::bobId, [&copied](QWidget *w) {
            for (QPushButton *button : w->findChildren<QPushButton *>())
                if (button->isFlat())
                    button->click();
            copied = QApplication::clipboard()->text();
        });
        QVERIFY(dialog);
        QCOMPARE(copied, QString(Fixtures::bobFpr));

        QGroupBox *box = group(dialog.get(), "Fingerprint");
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), GpgContext::beautifyFingerprint(Fixtures::bobFpr));
        QCOMPARE(labels.first()->text().split(' ').size(), 10);
        QCOMPARE(labels.first()->styleSheet(), QString("margin-left: 20; margin-right: 20;"));
        auto *copy = box->findChild<QPushButton *>();
        QVERIFY(copy->isFlat() && copy->text().isEmpty());
        QCOMPARE(copy->toolTip(), QString("Copy fingerprint to clipboard"));
        QCOMPARE(copy->iconSize(), QSize(12, 12));
    }

    void beautifyFingerprint_data()
    {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("shown");
        QTest::newRow("40 digits") << "B052DD6FCC913EFC7E59F334A394A23E4665A190"
                                   << "B052 DD6F CC91 3EFC 7E59 F334 A394 A23E 4665 A190";
        QTest::newRow("8 digits") << "ABCDEFGH" << "ABCD EFGH";
        QTest::newRow("4 digits unchanged") << "ABCD" << "ABCD";
        QTest::newRow("not a multiple of 4") << "ABCDEFGHI" << "ABCDEFGHI";
        QTest::newRow("empty") << "" << "";
    }

    void beautifyFingerprint()
    {
        QFETCH(QString, fingerprint);
        QFETCH(QString, shown);
        QCOMPARE(KeyDetailsDialog::beautifyFingerprint(fingerprint), shown);
    }

    // User ids of other people's keys are shown as typed, never read as markup; further user
    // ids are UTF-8 like the first.
    void userIdsShownAsTyped()
    {
        TestAppDir dir;
        const QString primary = "Mallory &amp; (<i>c</i>) <mark@example.org>";
        const QString second = QString::fromUtf8("Jürgen <img src=x> <j@example.org>");
        // The user id with the newest self-signature is the primary one.
        dir.gpg({"--passphrase", "", "--pinentry-mode", "loopback", "--faked-system-time",
                 "20200101T000000!", "--quick-gen-key", second, "ed25519", "sign", "never"});
        dir.gpg({"--passphrase", "", "--pinentry-mode", "loopback", "--faked-system-time",
                 "20200102T000000!", "--quick-add-uid", "j@example.org", primary});
        GpgContext ctx;
        const GpgKeyList keys = ctx.listKeys();
        QCOMPARE(keys.size(), 1);
        auto dialog = openDetails(&ctx, keys.first().id);
        QVERIFY(dialog);

        const GpgKeyDetails key = ctx.getKeyDetails(keys.first().id);
        QVERIFY(key.found && key.uids.size() >= 2);
        QGroupBox *owner = group(dialog.get(), "Owner details");
        QCOMPARE(gridLabel(owner, 0, 1)->text(), QString("Mallory &amp;"));
        QCOMPARE(gridLabel(owner, 2, 1)->text(), QString("<i>c</i>"));

        // Every user id as it was written, markup and all.
        QCOMPARE(gridRows(group(dialog.get(), "User IDs")), (QStringList{primary + " | valid", second + " | valid"}));
        for (QLabel *label : group(dialog.get(), "User IDs")->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text().contains('<'))
                QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // Under each user id, the certifications of other keys as gpg's --check-sigs judges them:
    // who certified (the certifier's user id, or "unknown key" once its key is gone), its key
    // id, the date, exportable or local, and whether it stands: a certification taken back
    // shows as revoked.
    void certificationsAsGpgChecksThem()
    {
        TestAppDir dir;
        for (const char *fixture : {"bob.pub.asc", "alice.sec.asc", "carol.sec.asc"})
            dir.importFixture(fixture);
        const QStringList loopback{"--pinentry-mode", "loopback", "--passphrase"};
        dir.gpg(loopback
                + QStringList{"", "--quick-gen-key", "Revoker <rev@example.org>", "ed25519", "cert,sign", "never"});
        QString revokerFpr;
        for (const QList<QByteArray> &fields : ColonListing::records(dir, "rev@example.org", "fpr"))
            if (revokerFpr.isEmpty())
                revokerFpr = QString::fromLatin1(fields.value(9));
        QCOMPARE(revokerFpr.size(), 40);
        dir.gpg(loopback + QStringList{Fixtures::alicePassphrase, "-u", Fixtures::aliceFpr, "--quick-sign-key",
                                       Fixtures::bobFpr});
        dir.gpg(loopback + QStringList{Fixtures::carolPassphrase, "-u", Fixtures::carolFpr, "--quick-lsign-key",
                                       Fixtures::bobFpr});
        dir.gpg(loopback + QStringList{"", "-u", revokerFpr, "--quick-sign-key", Fixtures::bobFpr});
        dir.gpg(loopback + QStringList{"", "--yes", "--quick-revoke-sig", Fixtures::bobFpr, revokerFpr});
        dir.gpg({"--yes", "--delete-secret-and-public-keys", Fixtures::carolFpr});

        // What gpg says, as the dialog's rows: the user id, then each certification by another key.
        QStringList expected{"Certified by | Key ID | Created | Kind | State"};
        QList<QList<QByteArray>> certifications, revocations;
        for (const QByteArray &line : dir.gpg({"--with-colons", "--check-sigs", Fixtures::bobFpr}).split('\n')) {
            const QList<QByteArray> f = line.split(':');
            if (f.value(0) == "uid")
                expected << QString::fromUtf8(ColonListing::unescaped(f.value(9)));
            else if (f.value(0) == "sig" && f.value(4) != Fixtures::bobId && f.value(10).startsWith("1"))
                certifications << f;
            else if (f.value(0) == "rev")
                revocations << f;
            else if (f.value(0) == "sub")
                break;
        }
        QCOMPARE(certifications.size(), 3);
        for (const QList<QByteArray> &f : std::as_const(certifications)) {
            QString state;
            if (f.value(1) == "?")
                state = "not checked: the key is not in your keyring";
            else if (f.value(1) == "!")
                state = "valid";
            for (const QList<QByteArray> &r : std::as_const(revocations))
                if (f.value(1) == "!" && r.value(1) == "!" && r.value(4) == f.value(4)
                    && r.value(5).toLongLong() >= f.value(5).toLongLong())
                    state = "revoked on " + DisplayDate::tableDate(r.value(5).toLongLong());
            expected << QStringList{f.value(1) == "?" ? QString("unknown key") : ColonListing::unescaped(f.value(9)),
                                    QString::fromLatin1(f.value(4)), DisplayDate::tableDate(f.value(5).toLongLong()),
                                    f.value(10).endsWith('l') ? "local" : "exportable", state}
                            .join(" | ");
        }

        GpgContext ctx;
        auto dialog = openDetails(&ctx, Fixtures::bobId);
        QVERIFY(dialog);
        const QStringList rows = gridRows(group(dialog.get(), "Certifications"));
        QCOMPARE(rows, expected);
        QVERIFY(rows.join('\n').contains("Alice Example <alice@example.org> | A394A23E4665A190"));
        QVERIFY(rows.join('\n').contains("unknown key | 6D8BC31B6667FEFA"));
        QVERIFY(rows.join('\n').contains("| exportable | revoked on "));

        // A key that nobody certified says so under its user id.
        auto alone = openDetails(&ctx, Fixtures::aliceId);
        QVERIFY(alone);
        QCOMPARE(gridRows(group(alone.get(), "Certifications")),
                 QStringList{"No other key has certified a user ID of this key."});
    }

    // An own key's subkey gets another expiration date and is revoked from the details, and
    // the dialog shows the key as gpg lists it afterwards; a revoked subkey offers neither.
    void subkeyCareFromTheDetails()
    {
        TestAppDir dir;
        dir.importFixture("three.sec.asc");
        dir.importFixture("bob.pub.asc");
        dir.gpg({"--pinentry-mode", "loopback", "--passphrase", "", "--quick-add-key", Fixtures::threeFpr, "ed25519",
                 "sign", "never"});
        const QDate date = QDate::currentDate().addYears(4);
        GpgContext ctx;
        QStringList rowsAfterExpiry, rowsAfterRevocation;
        int expiryButtons = -1, revokeButtonsAfter = -1;
        DialogAnswerer answers;
        answers.then([&](QWidget *w) {
            QTimer::singleShot(0, w, [&, w] {
                QGroupBox *subkeys = shownGroup(w, "Subkeys");
                expiryButtons = int(subkeys->findChildren<QPushButton *>("changeSubkeyExpiry").size());
                buttonAt(subkeys, 1, 6)->click();  // the encryption subkey: its expiry
                QTest::qWait(50);
                rowsAfterExpiry = gridRows(shownGroup(w, "Subkeys"));
                buttonAt(shownGroup(w, "Subkeys"), 2, 7)->click();  // the signing subkey: revoked
                QTest::qWait(50);
                rowsAfterRevocation = gridRows(shownGroup(w, "Subkeys"));
                revokeButtonsAfter = int(shownGroup(w, "Subkeys")->findChildren<QPushButton *>("revokeSubkey").size());
                static_cast<QDialog *>(w)->reject();
            });
        });
        answers.fill({{"expiresOn", true}, {"expiryDate", date}});
        answers.then([](QWidget *w) {
            auto *reason = w->findChild<QComboBox *>("revocationReason");
            reason->setCurrentIndex(reason->findData(int(GpgContext::KeyNoLongerUsed)));
            DialogAnswerer::clickButton(w, "Revoke Subkey");
        });
        KeyDetailsDialog details(&ctx, ctx.getKeyDetails(Fixtures::threeId), nullptr);
        details.exec();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.titles(), (QStringList{"Key Details", "Change Subkey Expiration Date", "Revoke Subkey"}));
        QCOMPARE(expiryButtons, 2);

        const QList<QList<QByteArray>> subs = ColonListing::records(dir, Fixtures::threeFpr, "sub");
        QCOMPARE(subs.size(), 2);
        const qint64 expires = subs.at(0).value(6).toLongLong();
        const qint64 noon = QDateTime(date, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        QVERIFY(qAbs(expires - noon) <= GpgContext::expiryTolerance);
        QCOMPARE(subs.at(1).value(1), QByteArray("r"));
        QCOMPARE(ColonListing::revocations(dir, Fixtures::threeFpr).value(0).classAndReason, QByteArray("28x,03"));
        QVERIFY2(rowsAfterExpiry.value(1).contains("| " + DisplayDate::tableDate(expires) + " | valid"),
                 qPrintable(rowsAfterExpiry.join('\n')));
        QVERIFY2(rowsAfterRevocation.value(2).endsWith("| revoked"), qPrintable(rowsAfterRevocation.join('\n')));
        QCOMPARE(revokeButtonsAfter, 1);

        // Another person's key offers no care of its subkeys.
        auto other = openDetails(&ctx, Fixtures::bobId);
        QVERIFY(other);
        QVERIFY(other->findChildren<QPushButton *>("changeSubkeyExpiry").isEmpty());
    }

    void exportPrivateKey_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("passwords");  // "" cancels the password dialog
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("titles");

        const QString q = "Exporting Private Key", pw = "Enter Password", save = "Export Key To File",
                      told = "Backup written";
        QTest::newRow("protected key, wrong then right passphrase")
            << "alice.sec.asc" << Fixtures::aliceId << QStringList{"wrong", "alice-pass"} << true
            << QStringList{q, pw, pw, save, told};
        QTest::newRow("protected key, password dialog cancelled")
            << "alice.sec.asc" << Fixtures::aliceId << QStringList{""} << false
            << QStringList{q, pw, "Export error"};
        QTest::newRow("unprotected key, no question")
            << "bob.sec.asc" << Fixtures::bobId << QStringList() << true << QStringList{q, save, told};
    }

    void exportPrivateKey()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, id);
        QFETCH(QStringList, passwords);
        QFETCH(bool, written);
        QFETCH(QStringList, titles);

        TestAppDir dir;
        dir.importFixture(fixture);
        GpgContext ctx;
        auto dialog = openDetails(&ctx, id);
        QVERIFY(dialog);
        QPushButton *button = exportButton(dialog.get());
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Export Private Key..."));

        const QString target = dir.file("out.asc");
        QString proposed;
        DialogAnswerer answers;
        answers.press(QMessageBox::Ok);
        for (const QString &password : passwords) {
            if (password.isEmpty())
                answers.cancelInput();
            else
                answers.enterText(password);
        }
        if (written) {
            answers.then(saveAs(target, &proposed)).press(QMessageBox::Ok);
        } else {
            answers.press(QMessageBox::Ok);
        }
        button->click();
        QCOMPARE(answers.titles(), titles);
        QCOMPARE(answers.unexpected(), 0);

        const GpgKey key = ctx.getKeyById(id);
        if (!written) {
            QVERIFY(!QFile::exists(target));
            QVERIFY(!answers.seen().last().text.isEmpty());
            return;
        }
        QCOMPARE(proposed, key.name + " " + key.email + "(" + id + ")_pub_sec.asc");
        QVERIFY2(answers.seen().last().text.contains(" written to " + target + ". "), qPrintable(answers.seen().last().text));
        const QByteArray content = TestAppDir::readFile(target);
        QVERIFY(content.startsWith("-----BEGIN PGP PRIVATE KEY BLOCK-----"));
        const qsizetype secretEnd = content.indexOf("-----END PGP PRIVATE KEY BLOCK-----");
        const qsizetype publicBegin = content.indexOf("-----BEGIN PGP PUBLIC KEY BLOCK-----");
        QVERIFY(secretEnd > 0 && publicBegin > secretEnd);
        QVERIFY(content.trimmed().endsWith("-----END PGP PUBLIC KEY BLOCK-----"));

        // The file restores the key pair in an empty keyring.
        const QString other = dir.file("other");
        QDir().mkpath(other);
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString gpg = QStandardPaths::findExecutable("gpg");
        runProgram(gpg, {"--homedir", other, "--batch", "--import", target});
        const QByteArray secrets =
            runProgram(gpg, {"--homedir", other, "--batch", "--with-colons", "--list-secret-keys"});
        runProgram(QStandardPaths::findExecutable("gpgconf"), {"--homedir", other, "--kill", "all"});
        QVERIFY(secrets.contains(key.fpr.toLatin1()));
    }

    void exportDeclinedOrNotWritable_data()
    {
        QTest::addColumn<int>("step");  // 0: question cancelled, 1: save dialog cancelled,
                                        // 2: folder that does not exist
        QTest::newRow("question cancelled") << 0;
        QTest::newRow("save dialog cancelled") << 1;
        QTest::newRow("target not writable") << 2;
    }

    void exportDeclinedOrNotWritable()
    {
        QFETCH(int, step);
        TestAppDir dir;
        dir.importFixture("bob.sec.asc");
        GpgContext ctx;
        auto dialog = openDetails(&ctx, Fixtures::bobId);
        QVERIFY(dialog);

        const QString target = "/proc/sealpad-out.asc";
        DialogAnswerer answers;
        if (step == 0) {
            answers.press(QMessageBox::Cancel);
        } else {
            answers.press(QMessageBox::Ok);
            if (step == 1)
                answers.cancelFile();
            else
                answers.then(saveAs(target));
            answers.press(QMessageBox::Ok);
        }
        exportButton(dialog.get())->click();
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(answers.pending(), 0);
        if (step == 0) {
            QCOMPARE(answers.titles(), QStringList{"Exporting Private Key"});
            return;
        }
        QCOMPARE(answers.seen().last().title, QString("Export error"));
        QCOMPARE(answers.seen().last().text,
                 QString("Couldn't open %1 for writing").arg(step == 1 ? QString() : target));
        QVERIFY(!QFile::exists(target));
    }
};

QTEST_MAIN(TestKeyDetails)
#include "tst_keydetails.moc"
