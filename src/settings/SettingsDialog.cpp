/*
 * Builds the settings dialog and moves values between its widgets and QSettings. Each tab creates
 * its widgets and ends its constructor with setSettings, which loads the stored values;
 * applySettings writes them back. The dialog calls applySettings on the tabs only from accept, so
 * edits live in the widgets until then and a cancelled dialog writes nothing. Before anything is
 * saved, the keyserver tab must have taken or refused whatever is still typed in its field. The
 * language helpers translate between stored codes and the texts a combo box shows.
 */
#include "settings/SettingsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/AppPaths.h"
#include "base/DisplayText.h"
#include "base/SettingsKeys.h"
#include "keys/server/KeyServerUrl.h"
#include "keys/KeyTexts.h"

namespace LanguageChooser {

// Puts the system default, kept under the empty code, at index 0. The other languages follow in
// the hash's iteration order, which is unspecified, so an index says nothing about a language and
// codeOf goes by the text.
void fill(QComboBox *box, const QHash<QString, QString> &languages, const QString &code)
{
    const QString systemDefault = languages.value(QString());
    box->addItem(systemDefault);
    for (auto it = languages.constBegin(); it != languages.constEnd(); ++it) {
        if (!it.key().isEmpty())
            box->addItem(it.value());
    }
    // A code with no entry in the hash selects nothing (-1) rather than a wrong language. The
    // box's text is then empty, codeOf turns that into the empty code, and applying the settings
    // stores the system default.
    if (code.isEmpty())
        box->setCurrentIndex(0);
    else
        box->setCurrentIndex(languages.contains(code) ? box->findText(languages.value(code)) : -1);
}

// The reverse of fill, searching by the shown text. It needs the texts to differ from each other,
// since the first match wins; a text that is not found gives the empty code, the system default.
QString codeOf(const QHash<QString, QString> &languages, const QString &text)
{
    if (text.isEmpty())
        return QString();
    for (auto it = languages.constBegin(); it != languages.constEnd(); ++it) {
        if (it.value() == text)
            return it.key();
    }
    return QString();
}

}  // namespace LanguageChooser

namespace {

// A group box holding WIDGETS one below the other (or side by side).
QGroupBox *groupOf(const QString &title, const QList<QWidget *> &widgets, bool sideBySide = false)
{
    // The box starts without a parent. Adding the widgets to its layout makes them its children,
    // and stackGroups in turn hands the box to the tab, so Qt's parent ownership frees them all.
    auto *box = new QGroupBox(title);
    // The casts give both branches one type; the conditional operator finds no common type for two
    // sibling layout pointers.
    QBoxLayout *layout = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                    : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

void stackGroups(QWidget *tab, const QList<QGroupBox *> &groups)
{
    auto *layout = new QVBoxLayout(tab);
    for (QGroupBox *group : groups)
        layout->addWidget(group);
    // The stretch takes the spare height, so the groups stay together at the top of a tall tab.
    layout->addStretch(1);
}

}  // namespace

GeneralTab::GeneralTab(QWidget *parent, const GpgKeyList &ownKeys) : QWidget(parent)
{
    encryptToSelfCheckBox = new QCheckBox(tr("Also encrypt for my own key"), this);
    encryptToSelfCheckBox->setToolTip(tr("So that you can read what you have sent."));
    // A single own key needs no choice.
    QList<QWidget *> ownKeyWidgets{encryptToSelfCheckBox};
    // The box exists only for two or more own keys, so setSettings and applySettings test the
    // pointer before using it.
    if (ownKeys.size() > 1) {
        ownKeyBox = new QComboBox(this);
        ownKeyBox->setObjectName("ownKeyBox");
        for (const GpgKey &key : ownKeys) {
            // The key id travels as the item's data and is what gets stored; the text is for
            // reading only and may change without harming the setting.
            ownKeyBox->addItem(KeyTexts::owner(key) + " (0x" + key.id + ")", key.id);
        }
        connect(encryptToSelfCheckBox, &QCheckBox::toggled, ownKeyBox, &QWidget::setEnabled);
        ownKeyWidgets << ownKeyBox;
    }

    rememberPasswordCheckBox = new QCheckBox(tr("Remember password until closing sealpad"), this);
    saveCheckedKeysCheckBox =
        new QCheckBox(tr("Save checked private keys on exit and restore them on next start."), this);
    importConfirmationCheckBox =
        new QCheckBox(tr("Import dropped keys without confirmation."), this);
    langSelectBox = new QComboBox(this);
    langSelectBox->setEditable(false);
    // Must be filled before setSettings runs, which offers these languages, and is kept because
    // applySettings needs the same map to turn the chosen text back into a code.
    languages = SettingsDialog::listLanguages();

    stackGroups(this, {groupOf(tr("Remember Password"), {rememberPasswordCheckBox}),
                       groupOf(tr("Save Checked Keys"), {saveCheckedKeysCheckBox}),
                       groupOf(tr("Confirm drag'n'drop key import"), {importConfirmationCheckBox}),
                       groupOf(tr("Own Key"), ownKeyWidgets),
                       groupOf(tr("Language"), {langSelectBox})});
    setSettings();
}

// The check boxes are only ever checked here, never unchecked: the method counts on being called
// on newly made boxes, which start unchecked.
void GeneralTab::setSettings()
{
    QSettings settings;
    if (Settings::rememberPassword.read(settings))
        rememberPasswordCheckBox->setCheckState(Qt::Checked);
    if (Settings::keySave.read(settings))
        saveCheckedKeysCheckBox->setCheckState(Qt::Checked);
    // The box says "without confirmation" while the setting says whether to confirm, so the value
    // is negated here and again in applySettings. A stored true leaves the box unchecked, and an
    // unchecked box writes true.
    if (!Settings::confirmImportKeys.read(settings))
        importConfirmationCheckBox->setCheckState(Qt::Checked);
    LanguageChooser::fill(langSelectBox, languages, Settings::lang.read(settings));
    if (Settings::encryptToSelf.read(settings))
        encryptToSelfCheckBox->setCheckState(Qt::Checked);
    if (ownKeyBox) {
        // Set directly because toggled is emitted only on a change: with the setting off, the
        // check box stays unchecked, no signal comes, and the key choice would remain enabled.
        ownKeyBox->setEnabled(encryptToSelfCheckBox->isChecked());
        // findData gives -1 when the stored id is not among the own keys. The first key is then
        // selected, and applying the settings stores it.
        const int stored = ownKeyBox->findData(Settings::ownKey.read(settings));
        ownKeyBox->setCurrentIndex(stored >= 0 ? stored : 0);
    }
}

void GeneralTab::applySettings()
{
    QSettings settings;
    Settings::rememberPassword.write(settings, rememberPasswordCheckBox->isChecked());
    Settings::keySave.write(settings, saveCheckedKeysCheckBox->isChecked());
    Settings::confirmImportKeys.write(settings, !importConfirmationCheckBox->isChecked());
    Settings::lang.write(settings, LanguageChooser::codeOf(languages, langSelectBox->currentText()));
    Settings::encryptToSelf.write(settings, encryptToSelfCheckBox->isChecked());
    // Without a choice on screen the stored own key is left as it was.
    if (ownKeyBox)
        Settings::ownKey.write(settings, ownKeyBox->currentData().toString());
}

AppearanceTab::AppearanceTab(QWidget *parent) : QWidget(parent)
{
    // The ids 1 to 3 given to the buttons of the two groups are the link between the methods of
    // this tab: setSettings picks a button by its id and applySettings switches on the checked
    // one. A new choice needs its id in all three places.
    iconSizeGroup = new QButtonGroup(this);
    auto *iconSizeSmall = new QRadioButton(tr("small"), this);
    auto *iconSizeMedium = new QRadioButton(tr("medium"), this);
    auto *iconSizeLarge = new QRadioButton(tr("large"), this);
    iconSizeGroup->addButton(iconSizeSmall, 1);
    iconSizeGroup->addButton(iconSizeMedium, 2);
    iconSizeGroup->addButton(iconSizeLarge, 3);

    iconStyleGroup = new QButtonGroup(this);
    auto *iconTextButton = new QRadioButton(tr("just text"), this);
    auto *iconIconsButton = new QRadioButton(tr("just icons"), this);
    auto *iconAllButton = new QRadioButton(tr("text and icons"), this);
    iconStyleGroup->addButton(iconTextButton, 1);
    iconStyleGroup->addButton(iconIconsButton, 2);
    iconStyleGroup->addButton(iconAllButton, 3);

    windowSizeCheckBox = new QCheckBox(tr("Save window size and position on exit."), this);

    stackGroups(this, {groupOf(tr("Icon size"), {iconSizeSmall, iconSizeMedium, iconSizeLarge}, true),
                       groupOf(tr("Icon style"), {iconTextButton, iconIconsButton, iconAllButton}, true),
                       groupOf(tr("Window state"), {windowSizeCheckBox}, true)});
    setSettings();
}

void AppearanceTab::setSettings()
{
    QSettings settings;
    // Only the height is compared, as the sizes written by applySettings are square. A stored size
    // of another height, say 16, checks no button.
    switch (Settings::toolbarIconSize.read(settings).height()) {
    case 12:
        iconSizeGroup->button(1)->setChecked(true);
        break;
    case 24:
        iconSizeGroup->button(2)->setChecked(true);
        break;
    case 32:
        iconSizeGroup->button(3)->setChecked(true);
        break;
    }
    // A stored style other than these three, such as Qt::ToolButtonTextBesideIcon, likewise leaves
    // the group without a checked button.
    switch (Settings::toolbarIconStyle.read(settings)) {
    case Qt::ToolButtonTextOnly:
        iconStyleGroup->button(1)->setChecked(true);
        break;
    case Qt::ToolButtonIconOnly:
        iconStyleGroup->button(2)->setChecked(true);
        break;
    case Qt::ToolButtonTextUnderIcon:
        iconStyleGroup->button(3)->setChecked(true);
        break;
    }
    if (Settings::windowSave.read(settings))
        windowSizeCheckBox->setCheckState(Qt::Checked);
}

void AppearanceTab::applySettings()
{
    QSettings settings;
    // checkedId is -1 when no button is checked. No case matches then and nothing is written, so a
    // stored size that this tab does not offer survives the dialog.
    switch (iconSizeGroup->checkedId()) {
    case 1:
        Settings::toolbarIconSize.write(settings, QSize(12, 12));
        break;
    case 2:
        Settings::toolbarIconSize.write(settings, QSize(24, 24));
        break;
    case 3:
        Settings::toolbarIconSize.write(settings, QSize(32, 32));
        break;
    }
    // An unoffered style is kept in the same way.
    switch (iconStyleGroup->checkedId()) {
    case 1:
        Settings::toolbarIconStyle.write(settings, uint(Qt::ToolButtonTextOnly));
        break;
    case 2:
        Settings::toolbarIconStyle.write(settings, uint(Qt::ToolButtonIconOnly));
        break;
    case 3:
        Settings::toolbarIconStyle.write(settings, uint(Qt::ToolButtonTextUnderIcon));
        break;
    }
    Settings::windowSave.write(settings, windowSizeCheckBox->isChecked());
}

MimeTab::MimeTab(QWidget *parent) : QWidget(parent)
{
    mimeParseCheckBox = new QCheckBox(tr("Try to split attachments from PGP/MIME encrypted messages."), this);
    auto *openLabel = new QLabel(
        tr("Opening an attachment writes it unencrypted into the attachments folder, from where the "
           "application for its file type reads it. sealpad reminds you of the files there and offers "
           "to delete them when you quit; the application may keep copies of its own."),
        this);
    // Without wrapping, this long text would set the minimum width of the whole dialog.
    openLabel->setWordWrap(true);
    openCheckBox = new QCheckBox(tr("Open attachments on a double-click without asking first."), this);
    mimeQPCheckBox = new QCheckBox(tr("Try to recognize quoted printable."), this);

    stackGroups(this,
                {groupOf(tr("Parse PGP/MIME"), {mimeParseCheckBox}),
                 groupOf(tr("Open with external application"), {openLabel, openCheckBox}),
                 groupOf(tr("Decode quoted printable"), {mimeQPCheckBox})});
    setSettings();
}

void MimeTab::setSettings()
{
    QSettings settings;
    if (Settings::parseMime.read(settings))
        mimeParseCheckBox->setCheckState(Qt::Checked);
    if (Settings::openAttachment.read(settings))
        openCheckBox->setCheckState(Qt::Checked);
    if (Settings::parseQP.read(settings))
        mimeQPCheckBox->setCheckState(Qt::Checked);
}

void MimeTab::applySettings()
{
    QSettings settings;
    Settings::parseMime.write(settings, mimeParseCheckBox->isChecked());
    Settings::openAttachment.write(settings, openCheckBox->isChecked());
    Settings::parseQP.write(settings, mimeQPCheckBox->isChecked());
}

// The list widget holds the working copy of the servers until applySettings. The default box
// mirrors it and is rebuilt through fillDefaultBox after each change to the list, so it offers
// just what the list holds.
KeyserverTab::KeyserverTab(QWidget *parent) : QWidget(parent)
{
    mList = new QListWidget(this);
    mList->setObjectName("keyServerList");
    mRemoveButton = new QPushButton(tr("&Remove"), this);
    mRemoveButton->setObjectName("removeKeyServer");
    mNewServer = new QLineEdit(this);
    mNewServer->setObjectName("newKeyServer");
    mNewServer->setPlaceholderText(tr("A keyserver, such as hkps://keys.openpgp.org"));
    // Lets eventFilter see the field's key presses before the field itself does.
    mNewServer->installEventFilter(this);
    mAddButton = new QPushButton(tr("&Add"), this);
    mAddButton->setObjectName("addKeyServer");
    mMessage = new QLabel(this);
    mMessage->setObjectName("keyServerMessage");
    mMessage->setTextFormat(Qt::PlainText);  // shows what the user typed
    mMessage->setWordWrap(true);
    // The label takes no room until showMessage has something to say.
    mMessage->hide();
    auto *label = new QLabel(tr("Default keyserver for import:"), this);
    comboBox = new QComboBox(this);
    comboBox->setObjectName("defaultKeyServer");
    comboBox->setEditable(false);
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(mAddButton, &QPushButton::clicked, this, [this]() { addTypedServer(); });
    connect(mRemoveButton, &QPushButton::clicked, this, &KeyserverTab::removeSelectedServer);
    connect(mList, &QListWidget::currentRowChanged, this, &KeyserverTab::updateRemoveButton);

    auto *group = new QGroupBox(tr("Keyservers"), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(mList, 0, 0);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(mRemoveButton);
    listButtons->addStretch(1);
    grid->addLayout(listButtons, 0, 1);
    grid->addWidget(mNewServer, 1, 0);
    grid->addWidget(mAddButton, 1, 1);
    grid->addWidget(mMessage, 2, 0, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(label);
    layout->addWidget(comboBox);
    layout->addStretch(1);
    setSettings();
}

void KeyserverTab::setSettings()
{
    QSettings settings;
    const QString defaultServer = Settings::defaultKeyServerInDialogs.read(settings);
    const QStringList offered = keyServersOffered(Settings::keyServerListInDialogs.read(settings), defaultServer);
    // Cleared first, so that loading again does not list the servers twice.
    mList->clear();
    mList->addItems(offered);
    // The list widget has to be filled before fillDefaultBox, which takes its items from there.
    // value() gives an empty string for an index outside the list, where at() would not allow one,
    // and the box then shows no default.
    const int index = defaultKeyServerIndex(offered, defaultServer);
    fillDefaultBox(offered.value(index));
    mList->setCurrentRow(index);
    // Called directly because setCurrentRow signals only when the row really changes.
    updateRemoveButton();
}

void KeyserverTab::applySettings()
{
    QSettings settings;
    // An empty list is not written, so the stored servers stay as they are.
    const QStringList list = servers();
    if (!list.isEmpty())
        Settings::keyServerList.write(settings, list);
    Settings::defaultKeyServer.write(settings, comboBox->currentText());
}

// True when there is nothing left to add: the field is blank, or its text was added or is already
// listed. False only for text that addTypedServer refuses, which makes accept keep the dialog
// open.
bool KeyserverTab::takeTypedServer() { return mNewServer->text().trimmed().isEmpty() || addTypedServer(); }

bool KeyserverTab::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the field adds what was typed; it does not confirm the dialog.
    if (watched == mNewServer && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the key on the numeric pad, Key_Return the main one.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addTypedServer();
            // Ends the event here. Passed on, the key press would travel from the field up to the
            // dialog and trigger its default button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns false only when keyServerEntry gives nothing for the text. The text then stays in the
// field to be corrected; in the other cases the field is cleared, a server already in the list
// included.
bool KeyserverTab::addTypedServer()
{
    const QString typed = mNewServer->text().trimmed();
    const QString entry = keyServerEntry(typed);
    if (entry.isEmpty()) {
        // The refused text is whatever was typed, so it goes through displayText before it is
        // shown.
        showMessage(tr("\"%1\" is not a keyserver address. Write hkps://, https://, hkp:// or http:// "
                       "and the server's host name, such as hkps://keys.openpgp.org.")
                        .arg(displayText(typed)),
                    true);
        mNewServer->setFocus();
        return false;
    }
    mNewServer->clear();
    // Compares the form keyServerEntry returned, not the typed text, since that form is what the
    // list holds. A server found is selected instead of being added a second time.
    const int known = int(servers().indexOf(entry));
    if (known >= 0) {
        mList->setCurrentRow(known);
        showMessage(tr("%1 is already in the list.").arg(entry), false);
        return true;
    }
    mList->addItem(entry);
    // The new item is the last one: with three servers now listed, row 2.
    mList->setCurrentRow(mList->count() - 1);
    updateRemoveButton();
    // The default chosen so far is kept. The new server becomes the default only when the box
    // shows none, as after starting with an empty list.
    fillDefaultBox(comboBox->currentText().isEmpty() ? entry : comboBox->currentText());
    showMessage(tr("%1 was added to the list.").arg(entry), false);
    return true;
}

void KeyserverTab::removeSelectedServer()
{
    const int row = mList->currentRow();
    // The row is -1 when nothing is selected. The last server is never removed, which is the same
    // rule updateRemoveButton shows by disabling the button.
    if (row < 0 || mList->count() <= 1)
        return;
    // Copied before the item is deleted; both the comparison and the message below need it.
    const QString removed = mList->item(row)->text();
    // takeItem takes the item out of the list and hands its ownership to the caller, so it has to
    // be deleted here.
    delete mList->takeItem(row);
    const QString current = comboBox->currentText();
    // Runs after the removal because it rereads the list. If the default itself was removed, the
    // first remaining server takes its place: from a, b, c with default b, removing b makes a the
    // default. Another default stays selected.
    fillDefaultBox(current == removed ? servers().value(0) : current);
    // The button depends on the count as well as on the row, and the row's signal does not report
    // the count. Going from two servers to one must disable it.
    updateRemoveButton();
    showMessage(tr("%1 was removed from the list.").arg(removed), false);
}

void KeyserverTab::updateRemoveButton() { mRemoveButton->setEnabled(mList->currentRow() >= 0 && mList->count() > 1); }

// Rebuilds the box from the list and selects CURRENT again, since clear() drops the selection. A
// server that is not in the list gives index -1 and leaves nothing selected.
void KeyserverTab::fillDefaultBox(const QString &current)
{
    const QStringList list = servers();
    comboBox->clear();
    comboBox->addItems(list);
    comboBox->setCurrentIndex(int(list.indexOf(current)));
}

void KeyserverTab::showMessage(const QString &text, bool error)
{
    mMessage->setText(text);
    mMessage->setProperty("error", error);
    // Starts from the parent's palette each time, not the label's own, so the red of an earlier
    // error does not carry over to the next plain message.
    QPalette palette = mMessage->parentWidget()->palette();
    if (error)
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    mMessage->setPalette(palette);
    mMessage->show();
}

// Reads the servers from the list widget in row order, so that an index in the result is also a
// row, which addTypedServer relies on when it selects a known server.
QStringList KeyserverTab::servers() const
{
    QStringList list;
    for (int row = 0; row < mList->count(); ++row)
        list << mList->item(row)->text();
    return list;
}

AdvancedTab::AdvancedTab(QWidget *parent) : QWidget(parent)
{
    steganoCheckBox = new QCheckBox(tr("Show Steganographic Options."), this);
    stackGroups(this, {groupOf(tr("Show Steganography Options [Advanced]"), {steganoCheckBox})});
    setSettings();
}

// Like the other tabs, this only checks the box, relying on its unchecked start.
void AdvancedTab::setSettings()
{
    QSettings settings;
    if (Settings::steganography.read(settings))
        steganoCheckBox->setCheckState(Qt::Checked);
}

void AdvancedTab::applySettings()
{
    QSettings settings;
    Settings::steganography.write(settings, steganoCheckBox->isChecked());
}

// The tabs load their settings while being constructed, so the dialog shows the values stored when
// it was made. OWNKEYS only serves the general tab, which offers a choice among them.
SettingsDialog::SettingsDialog(QWidget *parent, const GpgKeyList &ownKeys) : QDialog(parent)
{
    tabWidget = new QTabWidget(this);
    generalTab = new GeneralTab(this, ownKeys);
    appearanceTab = new AppearanceTab(this);
    mimeTab = new MimeTab(this);
    keyserverTab = new KeyserverTab(this);
    advancedTab = new AdvancedTab(this);

    tabWidget->addTab(generalTab, tr("General"));
    tabWidget->addTab(appearanceTab, tr("Appearance"));
    tabWidget->addTab(mimeTab, tr("PGP/MIME"));
    tabWidget->addTab(keyserverTab, tr("Keyserver"));
    tabWidget->addTab(advancedTab, tr("Advanced"));

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    // Cancelling goes to reject, which calls no applySettings: the stored settings stay untouched.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addWidget(tabWidget);
    mainLayout->addWidget(buttonBox);

    setWindowTitle(tr("Settings"));
}

void SettingsDialog::accept()
{
    // A keyserver left in the field is added, or the dialog stays open to say why it cannot be.
    if (!keyserverTab->takeTypedServer()) {
        // Brings the tab with the message to the front, as the user may have pressed OK on another
        // one. Nothing has been written at this point, so staying open leaves no half-saved
        // settings.
        tabWidget->setCurrentWidget(keyserverTab);
        return;
    }
    generalTab->applySettings();
    mimeTab->applySettings();
    appearanceTab->applySettings();
    keyserverTab->applySettings();
    advancedTab->applySettings();
    // Comes last: it closes the dialog with the Accepted result, and code that then rereads the
    // settings finds the new values.
    QDialog::accept();
}

// Maps each language code to the text the language box shows, with the empty code for the system
// default. The languages come from the translation files in the ts folder, except for the two
// entries inserted first, which are there even when that folder is empty.
QHash<QString, QString> SettingsDialog::listLanguages()
{
    QHash<QString, QString> languages;
    languages.insert(QString(), tr("System Default"));
    // The texts in the source are English: they are there whatever the system's language, and
    // sealpad_en.qm only gives the texts with a count their English plural forms.
    languages.insert(QStringLiteral("en"), QStringLiteral("English"));

    const QStringList fileNames =
        QDir(AppPaths::appDir() + "/ts/").entryList(QStringList{"sealpad_*.qm"}, QDir::Files);
    for (QString code : fileNames) {
        // Cuts the suffix at the last dot and then everything up to the first underscore, so a
        // region stays in the code: "sealpad_pt_BR.qm" becomes "sealpad_pt_BR" and then "pt_BR".
        code.truncate(code.lastIndexOf('.'));
        code.remove(0, code.indexOf('_') + 1);
        if (code.isEmpty() || code == QLatin1String("en"))
            continue;  // "sealpad_.qm" names no language; the empty code is the system's
        // The code in the text, as in "Deutsch (de)", keeps two translations apart whose languages
        // have the same native name; codeOf needs the texts to be distinct.
        languages.insert(code, QLocale(code).nativeLanguageName() + " (" + code + ")");
    }
    return languages;
}
