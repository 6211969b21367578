#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The questions of the user id and subkey actions of the key manager. Each only asks: the key
// manager runs the operation with what it answered. KEY is the key as the dialog names it
// (its user id cleaned for display, and its id).

// "Add User ID...": name, e-mail and comment, checked as the key generation dialog checks them
// (OK keeps the dialog open with the red message until they pass), and whether the new user id
// is to be the primary one (unchecked: the primary one stays).
class AddUserIdDialog : public QDialog
{
    Q_OBJECT

public:
    AddUserIdDialog(const QString &key, QWidget *parent = nullptr);

    // "Name (Comment) <e-mail>" as UTF-8, the bytes gpg stores.
    QByteArray userId() const;
    bool makePrimary() const;

private slots:
    void check();

private:
    QString inputError() const;

    QLineEdit *mName;
    QLineEdit *mEmail;
    QLineEdit *mComment;
    QCheckBox *mMakePrimary;
    QLabel *mError;
};

// One user id of a key, chosen from a list: for "Set as Primary User ID" (and one subkey, for
// "Change Subkey Expiration Date..."). CHOICES pairs each user id's bytes, exactly as listed
// (or each subkey's fingerprint), with its text for display.
class UserIdChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    UserIdChoiceDialog(const QString &title, const QString &question,
                       const QList<QPair<QByteArray, QString>> &choices, QWidget *parent = nullptr);

    QByteArray chosen() const;

private:
    QList<QPair<QByteArray, QString>> mChoices;
    QComboBox *mBox;
};

// "Add Subkey...": usage, algorithm (those SubkeyChoices offers for the usage, RSA 3072 first)
// and expiry (never by default, or a date from tomorrow on).
class AddSubkeyDialog : public QDialog
{
    Q_OBJECT

public:
    AddSubkeyDialog(const QString &key, QWidget *parent = nullptr);

    QByteArray algorithm() const;
    unsigned usage() const;  // GPGME's flag
    qint64 expires() const;  // seconds since 1970, 0 for never

private slots:
    void usageChanged();

private:
    QComboBox *mUsage;
    QComboBox *mAlgorithm;
    QCheckBox *mNeverExpire;
    QDateEdit *mDate;
};
