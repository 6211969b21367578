#pragma once

// Answers to the passphrase question for tests of what happens while it is open.

#include <QDialog>
#include <QInputDialog>
#include <QTest>

#include <csignal>
#include <functional>

#include "DialogAnswerer.h"

namespace QuestionAnswers {

// Kills the engine process PID with SIGKILL while the question is open, lets the end of the
// connection arrive, then cancels the question.
inline DialogAnswerer::Answer killEngine(qint64 pid)
{
    return [pid](QWidget *dialog) {
        ::kill(pid_t(pid), SIGKILL);
        QTest::qWait(300);
        qobject_cast<QDialog *>(dialog)->reject();
    };
}

// Answers the question with PASSPHRASE after DURING ran inside it.
inline DialogAnswerer::Answer passphraseAfter(std::function<void()> during, const QString &passphrase)
{
    return [during, passphrase](QWidget *w) {
        during();
        auto *input = qobject_cast<QInputDialog *>(w);
        QVERIFY(input);
        input->setTextValue(passphrase);
        input->accept();
    };
}

}  // namespace QuestionAnswers
