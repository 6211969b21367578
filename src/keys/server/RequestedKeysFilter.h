#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

#include "keys/server/RequestedKeys.h"

class QThread;

// Runs selectRequestedKeys for one keyserver reply on a worker thread of its own, so that the
// window stays responsive however long the engine takes. The worker has its own gpg processes
// in a temporary home and touches no GPGME context; the result comes back as finished() on the
// thread that made the filter.
//
// The engine runs end at the time-out (killed; the result says timedOut). Destroying the filter
// while it runs kills the engine run in progress and waits the short moment until the worker
// has ended, so nothing reaches a receiver that is gone.
class RequestedKeysFilter : public QObject
{
    Q_OBJECT

public:
    // SIGNED: what the signatures that asked for the key cover (see selectRequestedKeys).
    RequestedKeysFilter(const QByteArray &reply, const KeyRequest &request, int timeoutMs,
                        QObject *parent = nullptr, const QList<SignedData> &signedData = {});
    ~RequestedKeysFilter() override;

    // Starts the worker; finished() follows once, later, from the event loop.
    void start();
    QString requestedId() const { return mRequest.keyId; }
    const KeyRequest &request() const { return mRequest; }
    int timeout() const { return mLimits.timeoutMs; }

signals:
    void finished(const RequestedKeys &result);

private:
    QByteArray mReply;
    KeyRequest mRequest;
    QList<SignedData> mSignedData;
    GpgRunLimits mLimits;
    std::atomic<bool> mCancel{false};
    RequestedKeys mResult;  // written by the worker, read after it has ended
    QThread *mThread = nullptr;
};
