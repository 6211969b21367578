/*
 * Prepares a modal dialog for key generation and keeps the context pointer it is given.
 */
#include "keys/KeyGenDialog.h"

#include "keys/KeyGenParameters.h"

KeyGenDialog::KeyGenDialog(GpgME::GpgContext *ctx, QWidget *parent) : QDialog(parent), mCtx(ctx)
{
    setWindowTitle(tr("Generate Key"));
    // With this, show() also blocks the program's other windows, although it returns at once.
    setModal(true);
}

KeyGenParameters KeyGenDialog::parameters() const { return KeyGenParameters(); }
void KeyGenDialog::expireBoxChanged() {}
void KeyGenDialog::passwordEditChanged() {}
void KeyGenDialog::keyGenAccept() {}
void KeyGenDialog::generateKeyDialog() {}
int KeyGenDialog::checkPassWordStrength() { return 0; }
