#pragma once

#include <QHash>
#include <QString>
#include <QWizard>
#include <QWizardPage>

class QCheckBox;
class QComboBox;
class KeyMgmt;

namespace Crypto {
class GpgContext;
}

// The first-start wizard: language, then a key pair generated, imported from another copy of
// sealpad or imported from GnuPG, then the offline help. Built by the main window (its parent)
// and shown application-modal; its link labels and its last page ask for help pages through
// helpRequested(), which that window connects to its help viewer.
class Wizard : public QWizard
{
    Q_OBJECT

public:
    enum WizardPages {
        Page_Intro = 0,
        Page_Choose = 1,
        Page_ImportFromSealpad = 2,
        Page_ImportFromGnupg = 3,
        Page_GenKey = 4,
        Page_Conclusion = 5,
    };
    Q_ENUM(WizardPages)

    // Starts at the page stored under "wizard/nextPage" (removing it), else at the first page.
    Wizard(Crypto::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent = nullptr);

    // Hands the keyring of DIR to KEYMGMT's import and its report: the two .gpg files of a
    // GnuPG 1.x home as they are (secret keyring first), or what gpg reads from a current home.
    // False, after a message, when DIR holds no keyring or it cannot be read.
    static bool importPubAndSecKeysFromDir(const QString &dir, KeyMgmt *keyMgmt);

    // Ends the event loop with the restart code, after the main window's unsaved documents
    // were saved or given up. False (nothing ends) when the user keeps a document.
    static bool restartProgram(QWidget *from);

signals:
    // A help page (file name and anchor) that the user asked for; the window that shows the
    // wizard connects it to its help viewer.
    void helpRequested(QString page);

private slots:
    void wizardAccepted();

private:
    Crypto::GpgContext *mCtx;
    KeyMgmt *mKeyMgmt;
};

class IntroPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit IntroPage(QWidget *parent = nullptr);
    int nextId() const override { return Wizard::Page_Choose; }
    // Next applies a language chosen in the box (browsing it with the arrow keys changes
    // nothing): it is stored and the program restarts in it, its wizard on the next page. When
    // the user keeps an unsaved document instead, the language waits for the next start and
    // the wizard goes on in this one.
    bool validatePage() override;

signals:
    void helpRequested(QString page);

private:
    QHash<QString, QString> languages;
    QComboBox *langSelectBox;
    // The code of the language in use: shown when the page was built, or stored by Next.
    QString mShownCode;
};

class ChoosePage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ChoosePage(QWidget *parent = nullptr);
    int nextId() const override { return nextPageId; }

    // The page id named by a link target ("Wizard::Page_GenKey" or "Page_GenKey"); -1 for none.
    static int pageIdOf(const QString &target);

private slots:
    void jumpPage(const QString &page);

private:
    int nextPageId = Wizard::Page_Conclusion;
};

class KeyGenPage : public QWizardPage
{
    Q_OBJECT

public:
    KeyGenPage(Crypto::GpgContext *ctx, QWidget *parent = nullptr);
    int nextId() const override { return Wizard::Page_Conclusion; }

signals:
    void helpRequested(QString page);

private slots:
    void generateKeyDialog();

private:
    Crypto::GpgContext *mCtx;
};

class ConclusionPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ConclusionPage(QWidget *parent = nullptr);
    int nextId() const override { return -1; }

private:
    QCheckBox *openHelpCheckBox;
    QCheckBox *dontShowWizardCheckBox;
};
