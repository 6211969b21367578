#pragma once

#include <QString>
#include <QThread>

namespace GpgME {
class GpgContext;
}

// Runs the context's key generation with one parameter block; ends when the key is made or
// the engine gave up.
class KeyGenThread : public QThread
{
    Q_OBJECT

public:
    KeyGenThread(QString keyGenParams, GpgME::GpgContext *ctx);

    // After the thread has finished: whether a key was made, else the engine's reason.
    bool succeeded() const { return mSucceeded; }
    QString errorString() const { return mErrorString; }

protected:
    void run() override;

private:
    QString mKeyGenParams;
    GpgME::GpgContext *mCtx;
    bool mSucceeded = false;
    QString mErrorString;
};
