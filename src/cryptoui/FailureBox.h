#pragma once

#include "gpg/OperationFailure.h"

class QWidget;

// Shows what the crypto layer said about an operation that failed: a critical message box
// with its title and text, over PARENT (the window where the user acted; null: the active
// window). Nothing for a null failure (success, or a cancelled question).
void showOperationFailure(QWidget *parent, const Crypto::OperationFailure &failure);

namespace CryptoUi {

// Installs the program's passphrase dialog and failure box for every context of the
// process (Crypto::PassphraseQuestion, Crypto::FailureNotice). Call once, with the
// application object made.
void install();

}  // namespace CryptoUi
