/*
 * Keeps two counters, calls in progress and open questions, and lets a single-shot timer turn the
 * indication on only while a call runs and no question is open. Each start() needs its end() and
 * each pause() its resume(), or the counters drift.
 */
#include "gpg/EngineBusy.h"

#include <QCoreApplication>
#include <QTimer>

namespace Crypto {

EngineBusy::EngineBusy(QObject *parent) : QObject(parent), mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(delayMs);
    connect(mTimer, &QTimer::timeout, this, [this]() {
        if (mDepth > 0 && mQuestionsOpen == 0)
            setShown(true);
    });
}

void EngineBusy::start(const char *busy)
{
    if (mDepth++ > 0)
        return;
    mText = QCoreApplication::translate("EngineOperations", busy);
    mTimer->start();
}

void EngineBusy::end()
{
    if (--mDepth > 0)
        return;
    mTimer->stop();
    setShown(false);
}

void EngineBusy::pause()
{
    ++mQuestionsOpen;
    mTimer->stop();
    setShown(false);
}

void EngineBusy::resume()
{
    if (--mQuestionsOpen == 0 && mDepth > 0)
        mTimer->start();
}

void EngineBusy::setShown(bool shown)
{
    // A call that ends before the delay runs out was not shown, so nothing is emitted for it.
    if (shown == mShown)
        return;
    mShown = shown;
    emit busyChanged(shown, shown ? mText : QString());
}

}  // namespace Crypto
