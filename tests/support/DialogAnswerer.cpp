/*
 * Answers modal dialogs for a test that is itself stuck in the call that opened them. The test
 * queues its answers in chained calls and then triggers the action; a timer, which also runs in
 * the dialog's event loop, looks for the active modal widget, records it and hands it the next
 * answer. A dialog that finds the queue empty is counted as unexpected and closed. Most answers
 * reject a dialog they do not fit, so that the test fails instead of hanging. The living answerers
 * share one list, and only the last of them acts.
 */
#include "DialogAnswerer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>

namespace {
// Only the newest living answerer answers, so a test may open a second one for a later step.
QList<DialogAnswerer *> &answerers()
{
    // Built at first use. The pointers are not owned: the constructor adds an answerer and the
    // destructor takes it out.
    static QList<DialogAnswerer *> list;
    return list;
}
}  // namespace

DialogAnswerer::DialogAnswerer()
{
    answerers().append(this);
    connect(&mTimer, &QTimer::timeout, this, &DialogAnswerer::poll);
    // Looks every 10 ms, for as long as the answerer lives.
    mTimer.start(10);
}

DialogAnswerer::~DialogAnswerer()
{
    mTimer.stop();
    // With this one gone, the answerer opened before it is the last in the list again and goes on
    // with its own queue.
    answerers().removeAll(this);
}

DialogAnswerer &DialogAnswerer::then(Answer answer)
{
    // Answers are used up in the order in which they were added, one for each new dialog.
    mAnswers.append(std::move(answer));
    return *this;
}

DialogAnswerer &DialogAnswerer::press(QMessageBox::StandardButton button)
{
    return then([button](QWidget *w) { clickMessageBox(w, button); });
}

void DialogAnswerer::clickMessageBox(QWidget *w, QMessageBox::StandardButton button)
{
    // A message box without this button, like any other dialog, is rejected; a widget that is no
    // dialog stays as it is.
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        if (QAbstractButton *b = box->button(button)) {
            b->click();
            return;
        }
    }
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
}

// A dialog may hold several button boxes; the first that has the button wins. Null when none has
// it.
QAbstractButton *DialogAnswerer::boxButton(QWidget *w, QDialogButtonBox::StandardButton button)
{
    for (QDialogButtonBox *box : w->findChildren<QDialogButtonBox *>())
        if (QAbstractButton *b = box->button(button))
            return b;
    return nullptr;
}

void DialogAnswerer::clickBox(QWidget *w, QDialogButtonBox::StandardButton button)
{
    if (QAbstractButton *b = boxButton(w, button))
        b->click();
    else if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
}

DialogAnswerer &DialogAnswerer::pressBox(QDialogButtonBox::StandardButton button)
{
    return then([button](QWidget *w) { clickBox(w, button); });
}

DialogAnswerer &DialogAnswerer::accept()
{
    // Calls accept() directly and presses no button, so code connected to the click of OK does not
    // run; pressBox() is the answer for that.
    return then([](QWidget *w) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->accept();
    });
}

DialogAnswerer &DialogAnswerer::reject()
{
    return then([](QWidget *w) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
    });
}

DialogAnswerer &DialogAnswerer::enterText(const QString &text)
{
    return then([text](QWidget *w) {
        if (auto *input = qobject_cast<QInputDialog *>(w)) {
            input->setTextValue(text);
            input->accept();
        } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
        }
    });
}

DialogAnswerer &DialogAnswerer::cancelInput() { return reject(); }

bool DialogAnswerer::chooseInFileDialog(QWidget *w, const QStringList &paths)
{
    // Typed into the name field as a person would: selectFile() leaves a focused field alone,
    // and a save dialog would keep its proposed name.
    auto *dialog = qobject_cast<QFileDialog *>(w);
    // The object name of the name field in Qt's own file dialog. Without that field there is
    // nothing to type into, so the dialog is rejected and false returned.
    auto *nameEdit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
    if (!nameEdit) {
        if (auto *other = qobject_cast<QDialog *>(w))
            other->reject();
        return false;
    }
    QStringList quoted;
    for (const QString &path : paths)
        quoted << '"' + path + '"';
    // A single path goes in as it is. Several are each put in quotation marks and separated by
    // blanks, the form in which the dialog reads more than one name.
    nameEdit->setText(paths.size() == 1 ? paths.first() : quoted.join(' '));
    // QFileDialog declares accept() protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    if (dialog->isVisible()) {  // the choice was refused: do not leave the test waiting
        qWarning("The file dialog refused %s", qPrintable(nameEdit->text()));
        dialog->reject();
        return false;
    }
    return true;
}

DialogAnswerer &DialogAnswerer::chooseFiles(const QStringList &paths)
{
    return then([paths](QWidget *w) { chooseInFileDialog(w, paths); });
}

DialogAnswerer &DialogAnswerer::cancelFile() { return reject(); }

DialogAnswerer &DialogAnswerer::pressText(const QString &text)
{
    return then([text](QWidget *w) {
        if (clickButton(w, text))
            return;
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
    });
}

bool DialogAnswerer::clickButton(QWidget *dialog, const QString &text)
{
    // The text must match exactly, with the "&" of a shortcut if the button has one; only the
    // first match is clicked.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == text) {
            button->click();
            return true;
        }
    return false;
}

void DialogAnswerer::fillFields(QWidget *dialog, const QVariantMap &fields)
{
    // A QVariantMap runs in the order of its keys, not in the order in which the test wrote them.
    // That matters where setting one field changes another.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QWidget *field = dialog->findChild<QWidget *>(it.key());
        if (!field) {
            qWarning("The dialog has no field %s", qPrintable(it.key()));
        } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            edit->setText(it.value().toString());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(field)) {
            text->setPlainText(it.value().toString());
        } else if (auto *button = qobject_cast<QAbstractButton *>(field)) {
            button->setChecked(it.value().toBool());
        } else if (auto *date = qobject_cast<QDateEdit *>(field)) {
            date->setDate(it.value().toDate());
        } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
            // The value is compared with the data behind the entries, not with their visible text.
            // Without a match the selection stays and a warning is printed.
            const int index = combo->findData(it.value());
            if (index < 0)
                qWarning("The box %s offers no %s", qPrintable(it.key()), qPrintable(it.value().toString()));
            else
                combo->setCurrentIndex(index);
        }
    }
}

DialogAnswerer &DialogAnswerer::fill(const QVariantMap &fields, QDialogButtonBox::StandardButton button)
{
    return then([fields, button](QWidget *w) {
        // The fields are filled before the button, which may close the dialog.
        fillFields(w, fields);
        clickBox(w, button);
    });
}

QStringList DialogAnswerer::titles() const
{
    QStringList list;
    for (const Seen &s : mSeen)
        list << s.title;
    return list;
}

// Copies what a test may want to check later, when the dialog may no longer exist. Only message
// boxes and input dialogs give a text; for others it stays empty.
DialogAnswerer::Seen DialogAnswerer::describe(QWidget *widget)
{
    Seen seen;
    seen.className = QString::fromLatin1(widget->metaObject()->className());
    seen.title = widget->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(widget))
        seen.text = box->text();
    else if (auto *input = qobject_cast<QInputDialog *>(widget))
        seen.text = input->labelText();
    return seen;
}

void DialogAnswerer::poll()
{
    if (answerers().isEmpty() || answerers().last() != this)
        return;
    // Pointers to deleted dialogs have become null and are dropped here.
    mHandled.removeAll(QPointer<QWidget>());
    // Once the answered dialog has closed, this turn ends and the next one looks for a new dialog.
    // While it is still open the search goes on, so a dialog opened on top of it gets its answer
    // too.
    if (mWaitingForClose && (!mLastAnswered || !mLastAnswered->isVisible())) {
        mWaitingForClose = false;
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // A dialog stays open for several turns of the timer, but one object takes only one answer
    // from the queue.
    for (const QPointer<QWidget> &handled : mHandled)
        if (handled == modal && handled->isVisible())
            return;
    mHandled.append(modal);
    QPointer<QWidget> guard(modal);
    mSeen.append(describe(modal));
    if (mAnswers.isEmpty()) {
        ++mUnexpected;
        // Told past Qt's message handler, which a silent test run quiets: a failing count
        // says how many, this says which.
        std::fprintf(stderr, "unexpected dialog \"%s\": %s\n", qPrintable(mSeen.last().title),
                     qPrintable(mSeen.last().text));
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    // Taken off the queue before it runs, so that a dialog which this answer opens gets the one
    // after it.
    Answer answer = mAnswers.takeFirst();
    mLastAnswered = modal;
    mWaitingForClose = true;
    // Answer from the event loop, not from inside the timer slot, so the dialog's own exec()
    // loop is the one that returns.
    QTimer::singleShot(0, modal, [answer, guard]() {
        if (guard)
            answer(guard);
    });
}
