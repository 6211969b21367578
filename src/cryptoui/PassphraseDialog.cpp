#include "cryptoui/PassphraseDialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>

#include "base/DisplayText.h"
#include "base/SecretBytes.h"
#include "gpg/GpgContext.h"

bool PassphraseDialog::ask(const Asked &asked, SecretBytes *answer)
{
    QString text;
    if (asked.again && asked.forMessage)
        text.append("<i>")
            .append(tr("Wrong passphrase: it does not decrypt this message."))
            .append("</i><br>")
            .append(tr("Check the spelling, Caps Lock and the keyboard layout, and enter it again."))
            .append("<br><br>\n\n");
    else if (asked.again)
        text.append("<i>").append(tr("Wrong password")).append(".</i><br><br>\n\n");
    // The hint names a key; a message's question may carry the hint of the key asked for before.
    if (asked.forMessage) {
        text.append("<b>").append(tr("Enter the passphrase this message was encrypted with")).append("</b>");
    } else if (!asked.uidHint.isEmpty()) {
        const int space = asked.uidHint.indexOf(' ');
        const QString userId = space >= 0 ? asked.uidHint.mid(space) : QString();
        text.append("<b>").append(tr("Enter Password for")).append("</b><br>");
        text.append(displayHtml(userId)).append("<br>");
        if (!asked.fingerprint.isEmpty())
            text.append(displayHtml(Crypto::GpgContext::beautifyFingerprint(asked.fingerprint))).append("<br>");
    }
    // Asked again after a wrong passphrase, the question opens where the user saw it first
    // (its text grows by a line, which would move a centred dialog).
    bool again = asked.again && mLastPos.has_value();
    for (;;) {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(asked.forMessage ? tr("Enter Passphrase") : tr("Enter Password"));
        dialog.setLabelText(text);
        dialog.setTextEchoMode(QLineEdit::Password);
        // Wide enough for the window manager to show the title whole beside its buttons.
        const int titleWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle());
        dialog.setMinimumWidth(std::max(dialog.minimumSizeHint().width(), 2 * titleWidth + 160));
        if (again)
            dialog.move(*mLastPos);
        const bool ok = dialog.exec() == QDialog::Accepted;
        mLastPos = dialog.pos();
        again = true;
        QString entered = dialog.textValue();
        dialog.setTextValue(QString());
        if (!ok)
            return false;
        // gpg reads a passphrase up to the end of its line: what follows a line break would
        // be ignored, and another passphrase with the same first line would unlock the key.
        if (entered.contains('\n') || entered.contains('\r')) {
            QMessageBox::warning(QApplication::activeWindow(), tr("Invalid password"),
                                 tr("A password cannot contain a line break."));
            continue;
        }
        // Passphrases are UTF-8, as gpg's command line and every other OpenPGP program use them.
        answer->setUtf8(entered);
        if (entered.isDetached())
            SecretBytes::zero(entered.data(), std::size_t(entered.size()) * sizeof(QChar));
        return true;
    }
}
