/*
 * Builds the first-start wizard and its intro, choice, key generation and conclusion pages, and
 * holds the two static helpers that the import pages share: reading a keyring from a directory and
 * restarting the program. A restart in the middle of the wizard is bridged by the wizardNextPage
 * setting: a page writes it before asking for the restart, and the constructor reads it once to
 * choose the start page. Help links travel as helpRequested signals from the pages through the
 * wizard to whoever listens. The choices on the last page are read back as wizard fields when the
 * wizard is accepted.
 */
#include "wizard/Wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "base/Restart.h"
#include "base/SettingsKeys.h"
#include "editor/TextEdit.h"
#include "keys/generate/KeyGenDialog.h"
#include "keys/KeyMgmt.h"
#include "settings/SettingsDialog.h"
#include "wizard/GnupgHome.h"
#include "wizard/ImportPages.h"

namespace {

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

Wizard::Wizard(Crypto::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent)
    : QWizard(parent), mCtx(ctx), mKeyMgmt(keyMgmt)
{
    auto *introPage = new IntroPage(this);
    auto *keyGenPage = new KeyGenPage(mCtx, this);
    connect(introPage, &IntroPage::helpRequested, this, &Wizard::helpRequested);
    connect(keyGenPage, &KeyGenPage::helpRequested, this, &Wizard::helpRequested);
    setPage(Page_Intro, introPage);
    setPage(Page_Choose, new ChoosePage(this));
    setPage(Page_ImportFromSealpad, new ImportFromSealpadPage(mCtx, mKeyMgmt, this));
    setPage(Page_ImportFromGnupg, new ImportFromGnupgPage(mCtx, mKeyMgmt, this));
    setPage(Page_GenKey, keyGenPage);
    setPage(Page_Conclusion, new ConclusionPage(this));

    setWizardStyle(QWizard::ModernStyle);
    setWindowTitle(tr("First Start Wizard"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(":/keys2.jpg"));
    setPixmap(QWizard::LogoPixmap, QPixmap(":/logo_small.png"));
    setPixmap(QWizard::BannerPixmap, QPixmap(":/banner.png"));

    QSettings settings;
    const int nextPage = Settings::wizardNextPage.read(settings);
    // Must follow the setPage() calls, because pageIds() knows just the pages added so far. A
    // stored number that matches no page falls back to the intro instead of giving the wizard an
    // invalid start.
    setStartId(pageIds().contains(nextPage) ? nextPage : int(Page_Intro));
    // The stored page serves for one start: once read it is dropped, so the next wizard begins
    // with the intro again.
    Settings::wizardNextPage.remove(settings);

    connect(this, &QWizard::accepted, this, &Wizard::wizardAccepted);
}

void Wizard::wizardAccepted()
{
    QSettings settings;
    // The field named "showWizard" is bound to the "Don't show the wizard again." box, hence the
    // negation: with the box ticked the field is true and the setting becomes false.
    Settings::showWizard.write(settings, !field("showWizard").toBool());
    if (field("openHelp").toBool())
        emit helpRequested("docu.html#content");
}

// Returns false when the user keeps a document open, and then no restart is requested. Callers
// store wizardNextPage before the call and remove it again on false.
bool Wizard::restartProgram(QWidget *from)
{
    QWidget *window = from->window();
    // FROM is a wizard page, so its window is the wizard itself. The editor lives in the window
    // that owns the wizard, so the search has to start one level up; without an owner it stays in
    // FROM's own window.
    if (QWidget *owner = window->parentWidget())
        window = owner->window();
    auto *edit = window->findChild<TextEdit *>();
    // Without an editor in that window there is nothing to save, and the restart goes ahead.
    if (edit && !edit->maybeSaveAnyTab())
        return false;
    Restart::request();
    return true;
}

// Collects the whole keyring in memory, secret keys first and public keys after them, and hands it
// to importKeys() in one call. Each failure before that shows a message and returns false with
// nothing imported, so callers need no message of their own.
bool Wizard::importPubAndSecKeysFromDir(const QString &dir, KeyMgmt *keyMgmt)
{
    const GnupgHome::Layout layout = GnupgHome::layoutOf(dir);
    if (layout == GnupgHome::Layout::None) {
        // A static method has no widget of its own to serve as parent, so the messages attach to
        // whichever window is active.
        QMessageBox::critical(QApplication::activeWindow(), tr("Import Error"), tr("Couldn't locate any keyring file in %1").arg(dir));
        return false;
    }

    QByteArray keyData;
    if (layout == GnupgHome::Layout::Current) {
        QString error;
        if (!GnupgHome::readCurrentHome(dir, keyMgmt->context(), &keyData, &error)) {
            QMessageBox::critical(QApplication::activeWindow(), tr("Import error"),
                                  tr("Couldn't read the keyring in %1:\n%2").arg(dir, error));
            return false;
        }
    } else {
        // For a legacy home at least one of these two files was found, and either may be absent.
        // With just pubring.gpg in DIR, for example, the first block is skipped and keyData holds
        // public keys alone. A file that exists but cannot be opened stops the import, rather than
        // leaving half of the keyring out silently.
        const QString secRing = dir + "/secring.gpg";
        const QString pubRing = dir + "/pubring.gpg";
        if (QFile::exists(secRing)) {
            QFile file(secRing);
            if (!file.open(QIODevice::ReadOnly)) {
                QMessageBox::critical(QApplication::activeWindow(), tr("Import error"), tr("Couldn't open private keyring file: %1").arg(secRing));
                return false;
            }
            keyData = file.readAll();
        }
        if (QFile::exists(pubRing)) {
            QFile file(pubRing);
            if (!file.open(QIODevice::ReadOnly)) {
                QMessageBox::critical(QApplication::activeWindow(), tr("Import error"), tr("Couldn't open public keyring file: %1").arg(pubRing));
                return false;
            }
            keyData.append(file.readAll());
        }
    }
    keyMgmt->importKeys(keyData);
    // The buffer may hold secret key blocks, so it is zeroed before its memory is released.
    keyData.fill('\0');
    return true;
}

IntroPage::IntroPage(QWidget *parent) : QWizardPage(parent)
{
    setTitle(tr("Getting started..."));
    setSubTitle(tr("... with sealpad"));

    auto *topLabel = wrappedLabel(
        tr("To use sealpad for decrypting and signing messages, you need a private key. The next "
           "page will help you with key generation or import.<br><br>For more information have a "
           "look at the <a href='docu_concepts.html'>concepts</a> (by clicking the link, the page "
           "will open in the main window). <br>"),
        this);
    connect(topLabel, &QLabel::linkActivated, this, &IntroPage::helpRequested);

    auto *langLabel = wrappedLabel(tr("Choose a Language"), this);

    languages = SettingsDialog::listLanguages();
    langSelectBox = new QComboBox(this);
    QSettings settings;
    LanguageChooser::fill(langSelectBox, languages, Settings::lang.read(settings));
    // Taken from what the box displays rather than from the stored setting, so validatePage()
    // compares two values obtained in the same way and sees a change only when the selection
    // differs.
    mShownCode = LanguageChooser::codeOf(languages, langSelectBox->currentText());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topLabel);
    layout->addWidget(langLabel);
    layout->addWidget(langSelectBox);
}

// QWizard calls this on Next, and a false result keeps the page in place. An unchanged language
// passes straight through; a changed one is saved together with the page to resume on, then a
// restart is requested.
bool IntroPage::validatePage()
{
    const QString chosen = LanguageChooser::codeOf(languages, langSelectBox->currentText());
    if (chosen == mShownCode)
        return true;
    QSettings settings;
    Settings::lang.write(settings, chosen);
    Settings::wizardNextPage.write(settings, nextId());
    if (Wizard::restartProgram(this))
        return false;  // the restarted program's wizard goes on
    // The restart was refused, so the wizard continues in this process. The new language stays
    // stored for the next start, and remembering it as shown keeps a second pass over this page
    // from asking for the restart again.
    Settings::wizardNextPage.remove(settings);
    mShownCode = chosen;
    return true;
}

ChoosePage::ChoosePage(QWidget *parent) : QWizardPage(parent)
{
    setTitle(tr("Choose your action..."));
    setSubTitle(tr("...by clicking on the appropriate link."));

    // The link targets are enumerator names that pageIdOf() looks up at run time, so renaming a
    // page in the enum means changing the text here too; the compiler won't notice a mismatch.
    // They stay outside tr() so that a translation cannot alter them.
    auto *keygenLabel = wrappedLabel(
        tr("If you have never used sealpad before and also don't own a gpg key yet, you may "
           "possibly want to ")
            + "<a href=Wizard::Page_GenKey>" + tr("create a new key pair") + "</a><hr>",
        this);
    auto *importGnupgLabel = wrappedLabel(
        tr("If you are already using GnuPG, you may want to ") + "<a href=Wizard::Page_ImportFromGnupg>"
            + tr("import keys from GnuPG") + "</a><hr>",
        this);
    auto *importSealpadLabel = wrappedLabel(
        tr("If you upgrade from an older version of sealpad, you may want to ")
            + "<a href=Wizard::Page_ImportFromSealpad>" + tr("import settings and/or keys from sealpad")
            + "</a>",
        this);

    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {keygenLabel, importGnupgLabel, importSealpadLabel}) {
        connect(label, &QLabel::linkActivated, this, &ChoosePage::jumpPage);
        layout->addWidget(label);
    }
}

// Turns a link target into a page id through the enum's meta-object. "Wizard::Page_GenKey" loses
// its prefix, and "Page_GenKey" is looked up to give that enumerator's value. The prefix is
// optional, and an unknown name gives -1.
int ChoosePage::pageIdOf(const QString &target)
{
    QString name = target;
    if (name.startsWith("Wizard::"))
        name.remove(0, int(qstrlen("Wizard::")));
    bool ok = false;
    const int id = QMetaEnum::fromType<Wizard::WizardPages>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? id : -1;
}

void ChoosePage::jumpPage(const QString &page)
{
    // The id has to be stored before next(), which moves on at once and asks the current page for
    // its successor.
    nextPageId = pageIdOf(page);
    wizard()->next();
}

KeyGenPage::KeyGenPage(Crypto::GpgContext *ctx, QWidget *parent) : QWizardPage(parent), mCtx(ctx)
{
    setTitle(tr("Create a key pair..."));
    setSubTitle(tr("...for decrypting and signing messages"));

    auto *topLabel = wrappedLabel(
        tr("You should create a new key pair. The pair consists of a public and a private key.<br>Other "
           "users can use the public key to encrypt messages for you and verify messages signed by "
           "you. You can use the private key to decrypt and sign messages.<br>For more information "
           "have a look at the offline tutorial (which then is shown in the main window):"),
        this);
    auto *linkLabel = new QLabel("<a href=docu_keygen.html#content>" + tr("Offline tutorial") + "</a>", this);
    connect(linkLabel, &QLabel::linkActivated, this, &KeyGenPage::helpRequested);

    auto *createKeyButton = new QPushButton(tr("Create New Key..."), this);
    connect(createKeyButton, &QPushButton::clicked, this, &KeyGenPage::generateKeyDialog);

    auto *buttonRow = new QHBoxLayout();
    buttonRow->addWidget(createKeyButton);
    buttonRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(topLabel);
    layout->addWidget(linkLabel);
    layout->addLayout(buttonRow);
}

void KeyGenPage::generateKeyDialog()
{
    KeyGenDialog dialog(mCtx, this);
    // Blocks until the dialog closes. Its result is not looked at, so the wizard moves on after a
    // cancelled dialog as well.
    dialog.exec();
    wizard()->next();
}

ConclusionPage::ConclusionPage(QWidget *parent) : QWizardPage(parent)
{
    setTitle(tr("Ready."));
    setSubTitle(tr("Have fun with sealpad!"));

    auto *bottomLabel = wrappedLabel(tr("You are ready to use sealpad now.<br><br>The offline help will get "
                                        "you started with sealpad. It will open in the main window.<br>"),
                                     this);
    openHelpCheckBox = new QCheckBox(tr("Open offline help."), this);
    openHelpCheckBox->setChecked(true);
    dontShowWizardCheckBox = new QCheckBox(tr("Don't show the wizard again."), this);
    dontShowWizardCheckBox->setChecked(true);

    // Registered fields can be read by name from the wizard, which is how wizardAccepted() gets at
    // these boxes without a pointer to this page. The names must match the ones used there.
    registerField("showWizard", dontShowWizardCheckBox);
    registerField("openHelp", openHelpCheckBox);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bottomLabel);
    layout->addWidget(openHelpCheckBox);
    layout->addWidget(dontShowWizardCheckBox);
}
