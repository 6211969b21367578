/*
 * Calls the context on the new thread and leaves its results in members.
 */
#include "keys/KeyGenThread.h"

#include "gpg/GpgContext.h"

KeyGenThread::KeyGenThread(QString keyGenParams, GpgME::GpgContext *ctx)
    : mKeyGenParams(std::move(keyGenParams)), mCtx(ctx)
{
}

void KeyGenThread::run()
{
    mSucceeded = mCtx->generateKey(&mKeyGenParams, &mErrorString);
}
