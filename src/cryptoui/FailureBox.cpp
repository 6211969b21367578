#include "cryptoui/FailureBox.h"

#include <QApplication>
#include <QMessageBox>

#include "cryptoui/PassphraseDialog.h"

void showOperationFailure(QWidget *parent, const Crypto::OperationFailure &failure)
{
    if (failure.isNull())
        return;
    // Reasons name keys and user ids written by others: shown as plain text unless the
    // layer escaped them for rich text.
    QMessageBox box(QMessageBox::Critical, failure.title, failure.text, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.setTextFormat(failure.richText ? Qt::RichText : Qt::PlainText);
    box.exec();
}

namespace CryptoUi {

namespace {

class FailureBoxes : public Crypto::FailureNotice
{
public:
    void tell(const Crypto::OperationFailure &failure) override { showOperationFailure(nullptr, failure); }
};

}  // namespace

void install()
{
    static PassphraseDialog question;
    static FailureBoxes notice;
    Crypto::PassphraseQuestion::install(&question);
    Crypto::FailureNotice::install(&notice);
}

}  // namespace CryptoUi
