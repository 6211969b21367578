#pragma once

#include <QString>
#include <QWizardPage>

#include "wizard/Wizard.h"

class QCheckBox;
class QPushButton;
class KeyMgmt;

namespace Crypto {
class GpgContext;
}

// Takes over the keys and/or the whole configuration of another copy of sealpad.
class ImportFromSealpadPage : public QWizardPage
{
    Q_OBJECT

public:
    ImportFromSealpadPage(Crypto::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent = nullptr);
    int nextId() const override { return Wizard::Page_Conclusion; }

private slots:
    void importFromOlderSealpad();
    // Copies every key of DIR/conf/sealpad.ini into this program's store. False, after a
    // message naming the file, when it is missing, unreadable or empty: then nothing is copied.
    bool importConfFromSealpad(const QString &dir);

private:
    Crypto::GpgContext *mCtx;
    KeyMgmt *mKeyMgmt;
    QCheckBox *importKeyCheckBox;
    QCheckBox *importConfigCheckBox;
};

// Imports the keyring of the user's GnuPG home.
class ImportFromGnupgPage : public QWizardPage
{
    Q_OBJECT

public:
    ImportFromGnupgPage(Crypto::GpgContext *ctx, KeyMgmt *keyMgmt, QWidget *parent = nullptr);
    int nextId() const override { return Wizard::Page_Conclusion; }

    // GNUPGHOME as the program was started, or ~/.gnupg when it was not set; empty when that
    // directory does not exist.
    static QString getGnuPGHome();

private slots:
    void importKeysFromGnupg();

private:
    Crypto::GpgContext *mCtx;
    KeyMgmt *mKeyMgmt;
    QPushButton *importFromGnupgButton;
};
