// The busy indication of the engine calls: GpgContext::busyChanged() after a call has waited a
// short while, and again when it ends. The window shows it (MainWindow); this folder only tells.
#include "gpg/GpgContext.h"

#include <QTimer>

namespace GpgME {

QString GpgContext::busyText(const QString &operation)
{
    static const struct {
        const char *operation;
        const char *text;
    } texts[] = {
        {"encrypt", QT_TR_NOOP("Encrypting...")},
        {"encryptSign", QT_TR_NOOP("Encrypting and signing...")},
        {"decrypt", QT_TR_NOOP("Decrypting...")},
        {"sign", QT_TR_NOOP("Signing...")},
        {"verify", QT_TR_NOOP("Verifying...")},
        {"verifyDetached", QT_TR_NOOP("Verifying...")},
        {"listKeys", QT_TR_NOOP("Reading the keyring...")},
    };
    for (const auto &entry : texts)
        if (operation == QLatin1String(entry.operation))
            return tr(entry.text);
    return tr("Working...");
}

void GpgContext::startBusyWait(const QString &operation)
{
    if (mEngineCallDepth++ > 0)
        return;
    mBusyText = busyText(operation);
    if (!mBusyTimer) {
        mBusyTimer = new QTimer(this);
        mBusyTimer->setSingleShot(true);
        mBusyTimer->setInterval(busyIndicationDelayMs);
        connect(mBusyTimer, &QTimer::timeout, this, [this]() {
            if (mEngineCallDepth > 0 && mPassphraseQuestionsOpen == 0)
                setBusyShown(true);
        });
    }
    mBusyTimer->start();
}

void GpgContext::endBusyWait()
{
    if (--mEngineCallDepth > 0)
        return;
    mBusyTimer->stop();
    setBusyShown(false);
}

void GpgContext::pauseBusyWait()
{
    ++mPassphraseQuestionsOpen;
    mBusyTimer->stop();
    setBusyShown(false);
}

void GpgContext::resumeBusyWait()
{
    if (--mPassphraseQuestionsOpen == 0 && mEngineCallDepth > 0)
        mBusyTimer->start();
}

void GpgContext::setBusyShown(bool shown)
{
    if (shown == mBusyShown)
        return;
    mBusyShown = shown;
    emit busyChanged(shown, shown ? mBusyText : QString());
}

}  // namespace GpgME
