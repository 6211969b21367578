#pragma once

#include <QDialog>

#include "verify/VerifyVerdict.h"

class KeyList;
class QHBoxLayout;
class QTextEdit;

namespace Crypto {
class GpgContext;
}

// The detailed verification of a page's text: under a line with the signing date, one box per
// signature with the signer's name, e-mail, fingerprint and status; on a page of several
// clear-signed blocks, each block's boxes under a line with its number and signing time, so
// that the dialog says what the bar says. Run by its caller (exec()); the content is rebuilt whenever the keyring changes, so that a key imported
// from a box shows up at once.
class VerifyDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    // SOURCE, when given, is the verification shown in place of verifying the text of EDIT.
    VerifyDetailsDialog(QWidget *parent, Crypto::GpgContext *ctx, KeyList *keyList, QTextEdit *edit,
                        VerificationSource source = {});

private slots:
    // Verifies the text again and replaces the content; the old content is destroyed.
    void refresh();

private:
    Crypto::GpgContext *context;
    KeyList *keyList;
    QTextEdit *textEditor;
    VerificationSource mSource;
    QHBoxLayout *dialogLayout;
    QWidget *contentWidget;
};
