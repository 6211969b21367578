#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>

// Answers the modal dialogs that code under test opens inside a call, in the order they come:
// each new active modal widget gets the next queued answer. It records what every dialog showed,
// and a dialog that comes with no answer left is rejected and counted as unexpected, so no
// test ever waits for a person. When several answerers live at once, the newest one answers.
class DialogAnswerer : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget *)>;

    struct Seen {
        QString className;
        QString title;
        QString text;  // message box text, input dialog label, or empty
    };

    DialogAnswerer();
    ~DialogAnswerer() override;

    DialogAnswerer &then(Answer answer);
    // Common answers.
    DialogAnswerer &press(QMessageBox::StandardButton button);          // message boxes
    DialogAnswerer &pressBox(QDialogButtonBox::StandardButton button);  // dialogs with a button box
    DialogAnswerer &accept();
    DialogAnswerer &reject();
    DialogAnswerer &enterText(const QString &text);                    // input dialogs
    DialogAnswerer &cancelInput();
    DialogAnswerer &chooseFiles(const QStringList &paths);            // file dialogs
    DialogAnswerer &cancelFile();
    // Buttons of their own ("Delete", "Export Backup..."): clicks the one with this text, or
    // rejects the dialog when there is none.
    DialogAnswerer &pressText(const QString &text);
    // Dialogs with fields of their own: each entry names a child widget by its object name and
    // gives its value (a line edit's or plain text edit's text, a check box's or radio button's
    // state, a date edit's date, a combo box's item data), then the button is pressed.
    DialogAnswerer &fill(const QVariantMap &fields,
                         QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok);
    static void fillFields(QWidget *dialog, const QVariantMap &fields);
    // The button of the dialog's button box; null when it has none.
    static QAbstractButton *boxButton(QWidget *dialog, QDialogButtonBox::StandardButton button);
    // Clicks the button of the dialog's button box; rejects the dialog when it has none.
    static void clickBox(QWidget *dialog, QDialogButtonBox::StandardButton button);
    // Clicks the button of a message box; rejects any other dialog, or a box without it.
    static void clickMessageBox(QWidget *dialog, QMessageBox::StandardButton button);

    const QList<Seen> &seen() const { return mSeen; }
    QStringList titles() const;
    int unexpected() const { return mUnexpected; }
    int pending() const { return mAnswers.size(); }

    static Seen describe(QWidget *widget);
    // Enters paths in a file dialog and accepts it; false (dialog rejected) when it refuses them.
    static bool chooseInFileDialog(QWidget *dialog, const QStringList &paths);
    // Clicks the button of DIALOG with this text; false when it has none.
    static bool clickButton(QWidget *dialog, const QString &text);

private:
    void poll();

    QTimer mTimer;
    QList<Answer> mAnswers;
    QList<Seen> mSeen;
    QList<QPointer<QWidget>> mHandled;  // still open dialogs already answered
    // The dialog answered last, until a tick has seen it closed: the code that opened it runs
    // on once it closes (in the same pass of the event loop as the answer, under load), and
    // the modal widget under it, which that code may be about to close, waits for the next tick.
    QPointer<QWidget> mLastAnswered;
    bool mWaitingForClose = false;
    int mUnexpected = 0;
};
