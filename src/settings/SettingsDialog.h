#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>

#include "records/GpgKey.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

// The language chooser shared by the settings dialog and the wizard's first page: display names
// of a language table ("System Default" first, the others in the table's order), the item of
// the stored "int/lang" current, and back from a display name to its code.
namespace LanguageChooser {

// Fills an empty combo box and makes the item of CODE current: "System Default" for the empty
// code, no item at all for a code the table does not have.
void fill(QComboBox *box, const QHash<QString, QString> &languages, const QString &code);
// The code whose display name is TEXT; the empty code when no name matches.
QString codeOf(const QHash<QString, QString> &languages, const QString &text);

}  // namespace LanguageChooser

// "General": passphrase cache, checked keys, drop confirmation, language, and whether every
// encryption is also for the user's own key. OWNKEYS are the user's usable own keys: with
// more than one, a chooser says which of them (the one stored, else the first); with none,
// the choice is not offered and "General/ownKey" is left as it is.
class GeneralTab : public QWidget
{
    Q_OBJECT

public:
    explicit GeneralTab(QWidget *parent = nullptr, const GpgKeyList &ownKeys = {});
    void setSettings();
    void applySettings();

private:
    QCheckBox *encryptToSelfCheckBox;
    QComboBox *ownKeyBox = nullptr;  // only with more than one own key
    QCheckBox *rememberPasswordCheckBox;
    QCheckBox *saveCheckedKeysCheckBox;
    QCheckBox *importConfirmationCheckBox;
    QComboBox *langSelectBox;
    QHash<QString, QString> languages;
};

// "Appearance": toolbar icon size and style, window geometry.
class AppearanceTab : public QWidget
{
    Q_OBJECT

public:
    explicit AppearanceTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QButtonGroup *iconSizeGroup;
    QButtonGroup *iconStyleGroup;
    QCheckBox *windowSizeCheckBox;
};

// "PGP/Mime": splitting decrypted MIME messages, opening attachments, quoted-printable.
class MimeTab : public QWidget
{
    Q_OBJECT

public:
    explicit MimeTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QCheckBox *mimeParseCheckBox;
    QCheckBox *openCheckBox;
    QCheckBox *mimeQPCheckBox;
};

// "Keyserver": the list of keyservers offered for search and import, and the default one. A
// keyserver typed into the field is checked (a keyserver address: hkp, hkps, http or https
// and a host) and added to the list with "Add" or Return, or refused with a message; the
// selected entry is removed with "Remove" (the last one stays). The default is chosen from
// the list. A default stored by an older version that is not in the list joins it.
class KeyserverTab : public QWidget
{
    Q_OBJECT

public:
    explicit KeyserverTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();
    // Adds a keyserver still in the field, as confirming the dialog does before it stores;
    // false (and the message says why) when the field holds no keyserver address.
    bool takeTypedServer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool addTypedServer();
    void removeSelectedServer();
    // Remove is offered for a selected entry while more than one is left.
    void updateRemoveButton();
    // The default chooser offers the list's entries; its choice stays while it is offered.
    void fillDefaultBox(const QString &current);
    void showMessage(const QString &text, bool error);
    QStringList servers() const;

    QListWidget *mList;
    QLineEdit *mNewServer;
    QPushButton *mAddButton;
    QPushButton *mRemoveButton;
    QLabel *mMessage;
    QComboBox *comboBox;  // the default keyserver
};

// "Advanced": the Steganography menu.
class AdvancedTab : public QWidget
{
    Q_OBJECT

public:
    explicit AdvancedTab(QWidget *parent = nullptr);
    void setSettings();
    void applySettings();

private:
    QCheckBox *steganoCheckBox;
};

// The user's settings on five tabs, run by its caller (exec()): OK stores every tab, Cancel
// (Escape, the close button) stores nothing. The caller re-reads the store afterwards and does
// not look at the result.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // OWNKEYS: see GeneralTab.
    explicit SettingsDialog(QWidget *parent = nullptr, const GpgKeyList &ownKeys = {});

    // Code -> display name of every APPDIR/ts/sealpad_CODE.qm ("Deutsch (de)",
    // "português (pt_BR)"), and the empty code -> "System Default".
    static QHash<QString, QString> listLanguages();

public slots:
    void accept() override;

private:
    QTabWidget *tabWidget;
    GeneralTab *generalTab;
    AppearanceTab *appearanceTab;
    MimeTab *mimeTab;
    KeyserverTab *keyserverTab;
    AdvancedTab *advancedTab;
    QDialogButtonBox *buttonBox;
};
