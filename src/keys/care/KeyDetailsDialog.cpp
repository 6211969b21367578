/*
 * Shows one key in a modal dialog and runs the exports and subkey changes started from it. The
 * constructor builds the lasting frame, lists the key with its certifications and hands it to
 * showKey(), which builds a fresh content widget and swaps it for the old one. A keyDBChanged
 * signal starts a timer that lists the key again and calls showKey(), so the buttons for subkeys
 * need no refresh of their own. The static export functions work without a dialog: exportBackup()
 * wraps exportPrivateKeyToFile(), and exportPrivateKey() calls it for the key shown and keeps the
 * path for the caller.
 */
#include "keys/care/KeyDetailsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/DisplayDate.h"
#include "base/DisplayText.h"
#include "base/OutputTarget.h"
#include "gpg/GpgContext.h"
#include "keys/care/KeyExpiryHint.h"
#include "keys/transfer/KeyFileName.h"
#include "keys/transfer/KeyFileWriter.h"
#include "keys/KeyTexts.h"
#include "keys/transfer/KeyReports.h"
#include "keys/care/SubkeyCare.h"

namespace {

// Labels show plain text, never markup: user ids come from other people's keys.
QLabel *plainLabel(const QString &text, bool selectable)
{
    auto *label = new QLabel(text);
    // QLabel guesses the format unless told, so a user id such as "<b>x</b>" would be drawn as
    // markup without this line.
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Goes through plainLabel() so that the plain text format holds for bold texts too. The font is
// copied, changed and set again because font() gives no writable access to the label's own one.
QLabel *boldLabel(const QString &text, bool selectable)
{
    QLabel *label = plainLabel(text, selectable);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// A key made to be shown in a dialog has a few user ids and subkeys; one with thousands (a
// crafted key) shows the first ones only.
constexpr int maxPartsShown = 100;

// For expiry dates the callers test for 0 (never) first, so that it is not shown as a date.
QString keyDate(long int seconds)
{
    return DisplayDate::detailDate(seconds);
}

}  // namespace

// The context is kept as a bare pointer and used by the timer and the buttons, so it must outlive
// the dialog. The fingerprint is copied once from the key given here, and every later listing is
// made by it.
KeyDetailsDialog::KeyDetailsDialog(Crypto::GpgContext *ctx, const GpgKeyDetails &key, QWidget *parent)
    : QDialog(parent), mCtx(ctx), mFpr(key.fpr)
{
    mLayout = new QVBoxLayout;
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so its click arrives as rejected(), and exec() returns the same
    // result as after Escape.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &KeyDetailsDialog::reject);
    // The button box is the lasting item of the layout. Content is inserted at index 0 later and
    // so stays above it.
    mLayout->addWidget(buttonBox);
    setLayout(mLayout);
    setWindowTitle(tr("Key Details"));
    setModal(true);

    // The certifications come with a listing of their own; the key as the caller listed it
    // stands in when that fails.
    const GpgKeyDetails listed = mCtx->keyDetailsWithCertifications(mFpr);
    showKey(listed.isNull() ? key : listed);
    // A change of the key made from here, or anywhere else, is shown once it is made.
    mRelist = new QTimer(this);
    // With an interval of 0 the timer fires when control is back in the event loop. Several
    // changes reported in a row restart the same timer and lead to one listing, and the listing
    // does not run inside the code that emitted the signal.
    mRelist->setSingleShot(true);
    mRelist->setInterval(0);
    connect(mRelist, &QTimer::timeout, this, [this] {
        const GpgKeyDetails now = mCtx->keyDetailsWithCertifications(mFpr);
        // When the key cannot be listed, for example because it was deleted, the dialog keeps what
        // it showed last.
        if (!now.isNull())
            showKey(now);
    });
    // QTimer::start has overloads with and without an interval. qOverload<>() picks the one
    // without arguments, which keeps the interval of 0.
    connect(mCtx, &Crypto::GpgContext::keyDBChanged, mRelist, qOverload<>(&QTimer::start));
}

// Builds the whole content anew on each call instead of updating labels. The pointers taken from
// the key at the top are valid during this call only, so whatever a button needs later is copied
// into its handler.
void KeyDetailsDialog::showKey(const GpgKeyDetails &key)
{
    const GpgSubkeyDetails *primary = key.primary();
    // Entry 0 of the list is the primary key, so entry 1 is the first real subkey, and it exists
    // only from a size of 2 on. The pointer also decides below whether the subkey table is built.
    const GpgSubkeyDetails *subkey = key.subkeys.size() > 1 ? &key.subkeys.at(1) : nullptr;
    const GpgUserIdDetails *firstUid = key.firstUserId();
    if (primary)
        keyid = primary->keyId;

    QString name, email, comment;
    if (firstUid) {
        name = firstUid->name;
        email = firstUid->email;
        comment = firstUid->comment;
    }

    QString keySize, expires, algorithm, created, fingerprint;
    if (primary) {
        // These values start with the primary key alone. An expiry of 0 stands for a key that
        // never expires.
        keySize = QString::number(primary->length);
        expires = primary->expires ? keyDate(primary->expires) : tr("Never");
        algorithm = primary->algorithm;
        created = keyDate(primary->created);
        fingerprint = primary->fpr;
    }
    if (subkey) {
        // With a subkey each value becomes a pair, primary first: lengths of 4096 and 2048 give
        // "4096 / 2048", and two keys without expiry give "Never / Never". Further subkeys appear
        // in the table below only.
        keySize = QString::asprintf("%d / %d", int(primary->length), int(subkey->length));
        expires += subkey->expires ? QStringLiteral(" / ") + keyDate(subkey->expires)
                                   : tr(" / Never");
        algorithm += QStringLiteral(" / ") + subkey->algorithm;
        created += QStringLiteral(" / ") + keyDate(subkey->created);
    }

    auto *ownerBox = new QGroupBox(tr("Owner details"));
    auto *vboxOD = new QGridLayout;
    vboxOD->addWidget(new QLabel(tr("Name:")), 0, 0);
    vboxOD->addWidget(new QLabel(tr("Email address:")), 1, 0);
    vboxOD->addWidget(new QLabel(tr("Comment:")), 2, 0);
    // Name, address and comment come from the first user id and stay empty without one.
    // displayText() cleans them, since whoever made the key chose these texts.
    vboxOD->addWidget(plainLabel(displayText(name), true), 0, 1);
    vboxOD->addWidget(plainLabel(displayText(email), true), 1, 1);
    vboxOD->addWidget(plainLabel(displayText(comment), true), 2, 1);
    ownerBox->setLayout(vboxOD);

    auto *keyBox = new QGroupBox(tr("Key details"));
    auto *vboxKD = new QGridLayout;
    vboxKD->addWidget(new QLabel(tr("Key size:")), 0, 0);
    vboxKD->addWidget(new QLabel(tr("Expires on: ")), 1, 0);
    // Row 2 stays unused here and for the values below. A label and its value must keep the same
    // row number.
    vboxKD->addWidget(new QLabel(tr("Algorithm: ")), 3, 0);
    vboxKD->addWidget(new QLabel(tr("Created on: ")), 4, 0);
    vboxKD->addWidget(new QLabel(tr("Key ID: ")), 5, 0);
    vboxKD->addWidget(plainLabel(keySize, false), 0, 1);
    vboxKD->addWidget(plainLabel(expires, false), 1, 1);
    vboxKD->addWidget(plainLabel(algorithm, false), 3, 1);
    vboxKD->addWidget(plainLabel(created, false), 4, 1);
    vboxKD->addWidget(plainLabel(keyid, true), 5, 1);
    keyBox->setLayout(vboxKD);

    auto *fingerprintBox = new QGroupBox(tr("Fingerprint"));
    auto *hboxFP = new QHBoxLayout;
    // The member points to the label of the newest content from here on, and copyFingerprint()
    // reads its text, so it must be set anew on each call.
    fingerPrintVarLabel = plainLabel(beautifyFingerprint(fingerprint), true);
    fingerPrintVarLabel->setStyleSheet(QStringLiteral("margin-left: 20; margin-right: 20;"));
    hboxFP->addWidget(fingerPrintVarLabel);
    auto *copyFingerprintButton = new QPushButton;
    copyFingerprintButton->setFlat(true);
    copyFingerprintButton->setIcon(QIcon(QStringLiteral(":button_copy.png")));
    copyFingerprintButton->setIconSize(QSize(12, 12));
    copyFingerprintButton->setToolTip(tr("Copy fingerprint to clipboard"));
    connect(copyFingerprintButton, &QPushButton::clicked, this,
            &KeyDetailsDialog::copyFingerprint);
    hboxFP->addWidget(copyFingerprintButton);
    fingerprintBox->setLayout(hboxFP);

    // The content has no parent while it is filled. It gets one when it is inserted into the
    // dialog's layout at the end of this method.
    auto *content = new QWidget;
    auto *mvbox = new QVBoxLayout(content);
    mvbox->setContentsMargins(0, 0, 0, 0);
    mvbox->addWidget(ownerBox);
    mvbox->addWidget(keyBox);
    mvbox->addWidget(fingerprintBox);

    // Every user id, exactly as written but cleaned for display, with its state; then every
    // subkey after the primary key. Both lists come from the key's record, which holds at most
    // what the keyring does.
    if (firstUid) {
        auto *userIdBox = new QGroupBox(tr("User IDs"));
        auto *grid = new QGridLayout;
        int row = 0;
        // Both limits are tested: rows 0 to 99 are filled at most, and a key with three user ids
        // stops after row 2.
        for (; row < maxPartsShown && row < key.uids.size(); ++row) {
            const GpgUserIdDetails &uid = key.uids.at(row);
            grid->addWidget(plainLabel(displayText(userIdText(uid.uid)), true), row, 0);
            grid->addWidget(plainLabel(KeyTexts::userIdState(key, uid), false), row, 1);
        }
        userIdBox->setLayout(grid);
        mvbox->addWidget(userIdBox);
        // Sits in the branch for keys with a user id, because certifications are listed per user
        // id.
        mvbox->addWidget(certificationsBox(key));
    }
    if (subkey) {
        // The primary key's secret part signs the subkey's new date or its revocation.
        const bool ownKey = key.secret && primary && primary->secret && !key.revoked;
        auto *subkeyBox = new QGroupBox(tr("Subkeys"));
        auto *grid = new QGridLayout;
        const QStringList headers{tr("Key ID"), tr("Algorithm"), tr("Usage"), tr("Created"), tr("Expires"),
                                  tr("State")};
        for (int column = 0; column < headers.size(); ++column)
            grid->addWidget(boldLabel(headers.at(column), false), 0, column);
        int row = 1;
        // The row number is also the index into the subkeys: row 0 holds the headers and entry 0
        // is the primary key, so both are skipped by starting at 1. With "<=" up to 100 subkeys
        // are shown.
        for (; row <= maxPartsShown && row < key.subkeys.size(); ++row) {
            const GpgSubkeyDetails &sub = key.subkeys.at(row);
            const QStringList values{
                sub.keyId, KeyTexts::algorithm(sub), KeyTexts::usage(sub),
                DisplayDate::tableDate(sub.created),
                sub.expires ? DisplayDate::tableDate(sub.expires) : tr("Never"), KeyTexts::subkeyState(sub)};
            for (int column = 0; column < values.size(); ++column)
                grid->addWidget(plainLabel(values.at(column), column == 0), row, column);
            // An own key's subkey gets another date or is revoked here; the dialog then shows
            // the key as it is afterwards.
            if (!ownKey || sub.revoked)
                continue;
            // The handlers run long after this call, when the references to the key and the subkey
            // may be gone, so they capture copies.
            const QString fpr = sub.fpr;
            auto *expiry = new QPushButton(tr("Change Expiry..."));
            expiry->setObjectName("changeSubkeyExpiry");
            expiry->setToolTip(tr("Change when the subkey %1 expires").arg(sub.keyId));
            // Nothing is redrawn here after the change. The context's keyDBChanged signal starts
            // the new listing.
            connect(expiry, &QPushButton::clicked, this, [this, key, fpr] {
                SubkeyCare::changeExpiry(mCtx, key, fpr, this);
            });
            // The six values fill columns 0 to 5, so this button goes to column 6 and the one for
            // revoking to column 7. A further value moves both along by itself.
            grid->addWidget(expiry, row, int(values.size()));
            auto *revoke = new QPushButton(tr("Revoke..."));
            revoke->setObjectName("revokeSubkey");
            revoke->setToolTip(tr("Revoke the subkey %1").arg(sub.keyId));
            connect(revoke, &QPushButton::clicked, this, [this, key, fpr, sub] {
                // The call takes a list of subkeys, each as its fingerprint in bytes with a text
                // for display. Here the list has one entry.
                SubkeyCare::revoke(mCtx, key, {{fpr.toLatin1(), KeyTexts::subkeyChoice(sub)}}, this);
            });
            grid->addWidget(revoke, row, int(values.size()) + 1);
        }
        subkeyBox->setLayout(grid);
        mvbox->addWidget(subkeyBox);
    }

    if (key.secret) {
        auto *privKeyBox = new QGroupBox(tr("Private Key"));
        auto *vboxPK = new QVBoxLayout;
        auto *exportButton = new QPushButton(tr("Export Private Key..."));
        vboxPK->addWidget(exportButton);
        connect(exportButton, &QPushButton::clicked, this, &KeyDetailsDialog::exportPrivateKey);
        privKeyBox->setLayout(vboxPK);
        mvbox->addWidget(privKeyBox);
    }

    // An own key that expires soon says so, with what to do.
    if (key.secret && primary && !key.expired && !key.revoked
        && KeyExpiryHint::due(qint64(primary->expires), QDateTime::currentSecsSinceEpoch())) {
        // due() is false for an expiry of 0, so a key that never expires does not get here. A key
        // without a user id gets the text with an empty name.
        auto *hint = plainLabel(KeyExpiryHint::text(firstUid ? userIdText(firstUid->uid) : QString(),
                                                    qint64(primary->expires))
                                    + "\n" + tr("Extend it with \"Change Expiration Date...\" in the key manager."),
                                false);
        hint->setObjectName("expiryHint");
        hint->setWordWrap(true);
        mvbox->addWidget(hint);
    }

    // Unlike the hint above, this warning is shown for other people's keys as well. A key that is
    // both revoked and expired is called revoked, the state that no new date can undo.
    if (key.expired || key.revoked) {
        auto *expBox = new QHBoxLayout;
        auto *iconLabel = new QLabel;
        iconLabel->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning")).pixmap(32, 32));
        auto *expLabel = new QLabel(key.revoked ? tr("Warning: Key revoked")
                                                 : tr("Warning: Key expired"));
        QFont font = expLabel->font();
        font.setWeight(QFont::Bold);
        expLabel->setFont(font);
        expBox->addWidget(iconLabel);
        expBox->addWidget(expLabel);
        mvbox->addLayout(expBox);
    }

    // The content of before goes once the events that may come from its buttons are done.
    if (mContent) {
        // The old content stays in the layout until deleteLater() takes effect. Hidden, it takes
        // no room there, so old and new are not seen together.
        mContent->hide();
        mContent->deleteLater();
    }
    mContent = content;
    // Index 0 puts the content above the button box, and the insertion makes the dialog its owner.
    mLayout->insertWidget(0, content);
}

// Fills one grid for all user ids with a running row number, because each user id takes a
// different number of rows. The box is returned without a parent, and the caller gives it one by
// adding it to a layout.
QGroupBox *KeyDetailsDialog::certificationsBox(const GpgKeyDetails &key)
{
    // Under each user id the certifications of other keys, as gpg checked them: who, when,
    // whether they leave this keyring, and whether they stand.
    auto *box = new QGroupBox(tr("Certifications"));
    box->setObjectName("certifications");
    auto *grid = new QGridLayout(box);
    // The same limit as in the list of user ids, so that both boxes cover the same ones. The lists
    // count in qsizetype, hence the explicit type for qMin.
    const int shownUids = int(qMin<qsizetype>(maxPartsShown, key.uids.size()));
    bool any = false;
    // Looks only at the user ids that are shown. When none of them has a certification, one
    // sentence replaces the table with its headers.
    for (int i = 0; i < shownUids; ++i)
        any = any || !key.uids.at(i).certifications.isEmpty();
    if (!any) {
        grid->addWidget(plainLabel(tr("No other key has certified a user ID of this key."), false), 0, 0);
        return box;
    }
    const QStringList headers{tr("Certified by"), tr("Key ID"), tr("Created"), tr("Kind"), tr("State")};
    for (int column = 0; column < headers.size(); ++column)
        grid->addWidget(boldLabel(headers.at(column), false), 0, column);
    int row = 1;
    for (int i = 0; i < shownUids; ++i) {
        const GpgUserIdDetails &uid = key.uids.at(i);
        // The user id is a heading across all five columns. With two certifications on the first
        // user id, it takes row 1, they take rows 2 and 3, and the next user id starts at row 4.
        grid->addWidget(boldLabel(displayText(userIdText(uid.uid)), true), row++, 0, 1, int(headers.size()));
        if (uid.certifications.isEmpty()) {
            grid->addWidget(plainLabel(tr("No other key has certified this user ID."), false), row++, 0, 1,
                            int(headers.size()));
            continue;
        }
        for (int n = 0; n < uid.certifications.size(); ++n) {
            // Entries 0 to 99 are shown. With 250 certifications the loop reaches n = 100, writes
            // "and 150 more" and stops; with exactly 100 it ends before this line is reached.
            if (n == maxPartsShown) {
                grid->addWidget(plainLabel(tr("and %n more", nullptr, int(uid.certifications.size()) - n), false),
                                row++, 0, 1, int(headers.size()));
                break;
            }
            const GpgCertificationDetails &certification = uid.certifications.at(n);
            const QStringList values{KeyTexts::certifier(certification), certification.signerKeyId,
                                     DisplayDate::tableDate(certification.created),
                                     KeyTexts::certificationKind(certification),
                                     KeyTexts::certificationState(certification)};
            // Columns 0 and 1, the certifier and the key ID, can be selected for copying; the
            // others cannot.
            for (int column = 0; column < values.size(); ++column)
                grid->addWidget(plainLabel(values.at(column), column < 2), row, column);
            ++row;
        }
    }
    return box;
}

QString KeyDetailsDialog::beautifyFingerprint(QString fingerprint)
{
    return Crypto::GpgContext::beautifyFingerprint(fingerprint);
}

void KeyDetailsDialog::copyFingerprint()
{
    // The label holds the fingerprint as formatted for reading. Without its spaces it goes to the
    // clipboard as one unbroken string: "ABCD 1234" becomes "ABCD1234".
    QString fpr = fingerPrintVarLabel->text().trimmed().remove(QLatin1Char(' '));
    QApplication::clipboard()->setText(fpr);
}

void KeyDetailsDialog::exportPrivateKey()
{
    const int ret = QMessageBox::information(
        this, tr("Exporting Private Key"),
        tr("You are about to export your private key.\nThis is NOT your public key, so don't give "
           "it away.\nMake sure you keep it safe.\nDo you really want to export your private key?"),
        QMessageBox::Ok | QMessageBox::Cancel);
    // Closing the box or pressing Escape counts as Cancel, so only a click on OK goes on.
    if (ret != QMessageBox::Ok)
        return;

    // Uses the key ID that showKey() stored last.
    const QString written = exportBackup(mCtx, keyid, this);
    // An export that wrote nothing leaves the path of an earlier one in place, so the caller still
    // learns of that file.
    if (!written.isEmpty())
        mExportedFile = written;
}

// Fetches the secret key before it asks for a file name, so nobody picks a file for a key that
// cannot be exported. Every way out without a file returns an empty string, which callers take as
// "nothing written".
QString KeyDetailsDialog::exportPrivateKeyToFile(Crypto::GpgContext *ctx, const QString &keyId, QWidget *parent)
{
    // A file holding only the public key would pass for a backup of the private one: without
    // a secret block nothing is written.
    QByteArray keyArray;
    QString why;
    // An export that reports success but delivers no data is treated as a failure too.
    if (!ctx->exportSecretKey(keyId, &keyArray, &why) || keyArray.isEmpty()) {
        QString text = tr("The private key could not be exported.");
        if (!why.isEmpty())
            text += "\n\n" + why;
        QMessageBox box(QMessageBox::Critical, tr("Export error"), text, QMessageBox::Ok, parent);
        // The reason comes from outside this dialog, so it is shown as plain text, like the user
        // ids.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return QString();
    }

    const QString proposal = proposedKeyFileName(ctx, keyId, QStringLiteral("_pub_sec.asc"));
    // The question before replacing a file comes after the dialog, for links too.
    const QString fileName = QFileDialog::getSaveFileName(
        parent, tr("Export Key To File"), proposal,
        tr("Key Files") + QStringLiteral(" (*.asc *.txt);;All Files (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (!OutputTarget::judge(fileName).confirm(parent, tr("Export Key To File"))) {
        // The buffer holds the secret key, so it is overwritten with zeros before it is released.
        // The path after writing does the same.
        keyArray.fill('\0');
        return QString();
    }

    // The key may be unprotected: nobody else may read the file.
    QString reason;
    // Set by the writer, and tells a file that could not be opened from one that failed later.
    // Only the second message shows the reason.
    bool opened = false;
    const bool written = writeKeyFile(fileName, keyArray, true, &reason, &opened);
    // Done before the result is looked at, so that the key does not stay in memory while an error
    // box waits for an answer.
    keyArray.fill('\0');
    if (!written) {
        QMessageBox box(QMessageBox::Critical, tr("Export error"),
                        opened ? tr("Cannot write file %1:\n%2.").arg(fileName, reason)
                               : tr("Couldn't open %1 for writing").arg(fileName),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return QString();
    }
    return fileName;
}

// Adds only the closing message to the export. When nothing was written it returns silently.
QString KeyDetailsDialog::exportBackup(Crypto::GpgContext *ctx, const QString &keyId, QWidget *parent)
{
    const QString written = exportPrivateKeyToFile(ctx, keyId, parent);
    if (written.isEmpty())
        return written;
    // The box shows the path with the platform's separators, while the caller gets it with Qt's
    // forward slashes, as the file dialog returned it.
    QMessageBox told(QMessageBox::Information, tr("Backup written"),
                     KeyReports::privateKeyWritten(ctx->getKeyById(keyId), keyId, QDir::toNativeSeparators(written)),
                     QMessageBox::Ok, parent);
    told.setTextFormat(Qt::PlainText);
    told.exec();
    return written;
}
