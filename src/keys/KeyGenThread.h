#pragma once

#include <QString>
#include <QThread>

namespace GpgME {
class GpgContext;
}

// Runs the context's key generation with one parameter block; ends when the key is made.
class KeyGenThread : public QThread
{
    Q_OBJECT

public:
    KeyGenThread(QString keyGenParams, GpgME::GpgContext *ctx);

protected:
    void run() override;

private:
    QString mKeyGenParams;
    GpgME::GpgContext *mCtx;
};
