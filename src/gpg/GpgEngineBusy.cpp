// The busy indication of the engine calls: GpgContext::busyChanged() after a call has waited a
// short while, and again when it ends. The window shows it (MainWindow); this folder only tells.
#include "gpg/GpgContext.h"

#include <QCoreApplication>
#include <QTimer>

namespace Crypto {

void GpgContext::startBusyWait(const char *busy)
{
    if (mEngineCallDepth++ > 0)
        return;
    mBusyText = QCoreApplication::translate("EngineOperations", busy);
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

}  // namespace Crypto
