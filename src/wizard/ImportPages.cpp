/*
 * Two wizard pages that bring keys in from elsewhere, one from another sealpad folder and one from
 * the user's GnuPG home. Both find a directory and pass it to
 * Wizard::importPubAndSecKeysFromDir(), which reads the keyring and shows its own error messages.
 * The sealpad page can also copy the other program's settings, and then asks for a restart so that
 * they take effect. When a page is done it calls wizard()->next() itself, so its button also turns
 * the page.
 */
#include "wizard/ImportPages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "base/AppPaths.h"
#include "base/SettingsKeys.h"

ImportFromSealpadPage::ImportFromSealpadPage(Crypto::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent)
    : QWizardPage(parent), mCtx(ctx), mKeyMgmt(keyMgmt)
{
    setTitle(tr("Import from..."));
    setSubTitle(tr("...existing sealpad"));

    auto *topLabel = new QLabel(
        tr("You can import keys and/or settings from an existing sealpad.<br><br>Just check what you "
           "want to import, click the import button and choose the directory of your other sealpad "
           "in the file dialog that appears."),
        this);
    topLabel->setWordWrap(true);

    importKeyCheckBox = new QCheckBox(this);
    importKeyCheckBox->setChecked(true);
    auto *keyLabel = new QLabel(tr("Keys"), this);
    importConfigCheckBox = new QCheckBox(this);
    importConfigCheckBox->setChecked(true);
    auto *configLabel = new QLabel(tr("Configuration"), this);

    auto *importFromSealpadButton = new QPushButton(tr("Import from sealpad..."), this);
    connect(importFromSealpadButton, &QPushButton::clicked, this, &ImportFromSealpadPage::importFromOlderSealpad);

    auto *layout = new QGridLayout(this);
    layout->addWidget(topLabel, 1, 0, 1, 2);
    layout->addWidget(importKeyCheckBox, 2, 0, Qt::AlignRight);
    layout->addWidget(keyLabel, 2, 1);
    layout->addWidget(importConfigCheckBox, 3, 0, Qt::AlignRight);
    layout->addWidget(configLabel, 3, 1);
    layout->addWidget(importFromSealpadButton, 4, 1);
}

void ImportFromSealpadPage::importFromOlderSealpad()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Other sealpad directory"), QString(),
                                                          QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return;

    // Keys come before the configuration because a configuration import can end in a restart. When
    // the key import fails, the user has already seen a message, so the page stays open and no
    // setting is touched.
    if (importKeyCheckBox->isChecked() && !Wizard::importPubAndSecKeysFromDir(dir + "/keydb", mKeyMgmt))
        return;

    if (importConfigCheckBox->isChecked() && importConfFromSealpad(dir)) {
        QMessageBox::information(this, tr("Configuration Imported"),
                                 tr("Imported the configuration from the old sealpad.<br>sealpad will now "
                                    "restart to activate the configuration."),
                                 QMessageBox::Ok);
        // After the restart the wizard comes back on its last page. When a document is kept
        // open instead, the configuration takes effect at the next start.
        QSettings settings;
        // Written after the import, since the copied settings may hold a value for this same key
        // and the later write wins. It must also precede the restart request, as the new process
        // reads it to pick its start page. If the restart is refused the entry is removed, or a
        // later wizard would open on the last page.
        Settings::wizardNextPage.write(settings, nextId());
        if (!Wizard::restartProgram(this))
            Settings::wizardNextPage.remove(settings);
    }
    wizard()->next();
}

bool ImportFromSealpadPage::importConfFromSealpad(const QString &dir)
{
    const QString path = dir + "/conf/sealpad.ini";
    const QFileInfo info(path);
    QStringList keys;
    if (info.isFile() && info.isReadable()) {
        QSettings other(path, QSettings::IniFormat);
        // A file that cannot be parsed leaves the list empty and so ends in the same message as a
        // missing one.
        if (other.status() == QSettings::NoError)
            keys = other.allKeys();
        if (!keys.isEmpty()) {
            QSettings settings;
            // allKeys() gives full names including the group, such as "group/name", so each value
            // lands in the same group here. Existing values of the same name are overwritten, and
            // settings the other file lacks keep their value.
            for (const QString &key : keys)
                settings.setValue(key, other.value(key));
            return true;
        }
    }
    QMessageBox::critical(this, tr("Import Error"),
                          tr("Couldn't read any configuration from %1.\nNo setting was changed.").arg(path));
    return false;
}

ImportFromGnupgPage::ImportFromGnupgPage(Crypto::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent)
    : QWizardPage(parent), mCtx(ctx), mKeyMgmt(keyMgmt)
{
    setTitle(tr("Import keys..."));
    setSubTitle(tr("...from existing GnuPG installation"));

    auto *topLabel = new QLabel(
        tr("You can import keys from a locally installed GnuPG.<br><br> The location is read from "
           "the registry in Windows or assumed to be the .gnupg folder in your home directory in "
           "Linux.<br>"),
        this);
    topLabel->setWordWrap(true);

    importFromGnupgButton = new QPushButton(tr("Import keys from GnuPG"), this);
    connect(importFromGnupgButton, &QPushButton::clicked, this, &ImportFromGnupgPage::importKeysFromGnupg);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topLabel);
    layout->addWidget(importFromGnupgButton);
}

// The fallback applies only when no home was given at the start: if one was given but does not
// exist, the result is empty, even when ~/.gnupg is there.
QString ImportFromGnupgPage::getGnuPGHome()
{
    QString home = AppPaths::startGnupgHome();
    if (home.isEmpty())
        home = QDir::homePath() + "/.gnupg";
    return QFileInfo::exists(home) ? home : QString();
}

void ImportFromGnupgPage::importKeysFromGnupg()
{
    const QString home = getGnuPGHome();
    // An empty path must not go further: the import appends file names to it and would look for
    // "/pubring.kbx" in the root directory.
    if (home.isEmpty()) {
        QMessageBox::critical(this, tr("Import Error"), tr("Couldn't locate GnuPG home directory"));
        return;
    }
    Wizard::importPubAndSecKeysFromDir(home, mKeyMgmt);
    wizard()->next();
}
