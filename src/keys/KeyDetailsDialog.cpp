/*
 * Takes the key id from the key's first subkey and runs the dialog modally, so construction
 * returns only after it closes.
 */
#include "keys/KeyDetailsDialog.h"

#include "gpg/GpgContext.h"

KeyDetailsDialog::KeyDetailsDialog(GpgME::GpgContext *ctx, gpgme_key_t key, QWidget *parent)
    : QDialog(parent), mCtx(ctx)
{
    // A null key, or one without subkeys, leaves keyid empty.
    if (key && key->subkeys)
        keyid = QString::fromLatin1(key->subkeys->keyid);
    setWindowTitle(tr("Keydetails"));
    setModal(true);
    exec();
}

QString KeyDetailsDialog::beautifyFingerprint(QString fingerprint)
{
    return GpgME::GpgContext::beautifyFingerprint(fingerprint);
}

void KeyDetailsDialog::copyFingerprint() {}
void KeyDetailsDialog::exportPrivateKey() {}
