#pragma once

#include "cryptoui/FailureBox.h"
#include "gpg/OperationFailure.h"

// The failure of one operation of the context, shown as the window that called it shows it
// (showOperationFailure over the active window) when the statement that made it ends: for
// tests that call the context directly and read its box, `ctx.encrypt(&ids, in, &out,
// ShownFailure())`.
class ShownFailure
{
public:
    ShownFailure() = default;
    ~ShownFailure() { showOperationFailure(nullptr, mFailure); }
    ShownFailure(const ShownFailure &) = delete;
    ShownFailure &operator=(const ShownFailure &) = delete;

    operator Crypto::OperationFailure *() { return &mFailure; }

private:
    Crypto::OperationFailure mFailure;
};
