#pragma once

#include <QCoreApplication>
#include <QPoint>

#include <optional>

#include "gpg/PassphraseQuestion.h"

// The program's passphrase question: a modal input dialog over the active window, "Enter
// Password", naming the key's user id and fingerprint. A passphrase with a line break is
// refused ("Invalid password") and asked again, since gpg reads a passphrase only up to the
// end of its line. Asked again after a wrong passphrase, it opens where the user saw it first.
class PassphraseDialog : public Crypto::PassphraseQuestion
{
    Q_DECLARE_TR_FUNCTIONS(PassphraseDialog)

public:
    bool ask(const Asked &asked, SecretBytes *answer) override;

private:
    std::optional<QPoint> mLastPos;  // where the question was last shown
};
