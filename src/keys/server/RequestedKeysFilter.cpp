#include "keys/server/RequestedKeysFilter.h"

#include <QThread>

#include "base/AppPaths.h"

RequestedKeysFilter::RequestedKeysFilter(const QByteArray &reply, const KeyRequest &request,
                                         int timeoutMs, QObject *parent, const QList<SignedData> &signedData)
    : QObject(parent), mReply(reply), mRequest(request), mSignedData(signedData)
{
    mLimits.gpgPath = AppPaths::gpgPath();
    mLimits.timeoutMs = timeoutMs;
    mLimits.cancel = &mCancel;
}

RequestedKeysFilter::~RequestedKeysFilter()
{
    if (!mThread)
        return;
    mCancel = true;
    mThread->wait();  // the run in progress is killed within one wait slice
    delete mThread;
}

void RequestedKeysFilter::start()
{
    if (mThread)
        return;
    mThread = QThread::create([this]() {
        mResult = selectRequestedKeys(mReply, mRequest, mLimits, mSignedData);
    });
    // finished() of the thread is emitted on the worker; the lambda runs here, queued.
    connect(mThread, &QThread::finished, this, [this]() { emit finished(mResult); });
    mThread->start();
}
