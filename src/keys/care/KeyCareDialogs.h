#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

// The questions of the key manager's care of a key: a new expiry date, a new passphrase, an
// owner trust. Each names the key by its user id (shown as plain text, cleaned) and its
// fingerprint, and only collects the answer: the key manager hands it to the context. The
// caller runs them with exec().

// "Change Expiration Date": never, or a date from tomorrow on; and whether the subkeys that
// would expire first follow (checked by default).
class ExpiryDialog : public QDialog
{
    Q_OBJECT

public:
    // CURRENT is the primary key's expiry now (seconds since 1970 UTC, 0 never); the date
    // offered first is that date when it lies ahead, else two years from today.
    ExpiryDialog(const QString &userId, const QString &fingerprint, qint64 current,
                 QWidget *parent = nullptr);

    // 0 for never; else the chosen day at noon UTC, as gpg sets a date, so that the day shown
    // is the chosen one in every time zone within eleven hours of UTC.
    qint64 expiry() const;
    bool subkeysToo() const;
    // Whether the dialog offers to extend the subkeys too; not for the expiry of a subkey.
    void setSubkeysChoiceShown(bool shown);
    static qint64 noonUtc(const QDate &date);

private:
    QRadioButton *mNever;
    QRadioButton *mOnDate;
    QDateEdit *mDate;
    QCheckBox *mSubkeys;
};

// "Change Passphrase": the old passphrase and the new one twice, checked as the key
// generation checks a password (the repeat must match, no line break) and not empty; OK
// stays in the dialog with the reason until they pass.
class PassphraseChangeDialog : public QDialog
{
    Q_OBJECT

public:
    PassphraseChangeDialog(const QString &userId, const QString &fingerprint, QWidget *parent = nullptr);
    ~PassphraseChangeDialog() override;

    QString oldPassphrase() const;
    QString newPassphrase() const;
    // Empty when the three entries can be used.
    static QString errorText(const QString &oldPassphrase, const QString &newPassphrase,
                             const QString &repeat);

    void accept() override;

private:
    QLineEdit *mOld;
    QLineEdit *mNew;
    QLineEdit *mRepeat;
    QLabel *mError;
};

// "Set Owner Trust": GnuPG's five levels in plain words; "I trust ultimately" only for an own key.
class OwnerTrustDialog : public QDialog
{
    Q_OBJECT

public:
    // CURRENT is GpgContext::OwnerTrustLevel, preselected.
    OwnerTrustDialog(const QString &userId, const QString &fingerprint, int current, bool ownKey,
                     QWidget *parent = nullptr);

    int level() const;  // GpgContext::OwnerTrustLevel
    // The choice for a level, as the dialog offers it ("I trust fully").
    static QString choiceText(int level);

private:
    QComboBox *mLevels;
};
