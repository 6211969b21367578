#pragma once

#include <QString>

namespace Crypto {

// Why an operation of the crypto layer gave no result (or gave one with a warning), in words
// for the window where the user acted: the title and text of the box that window shows
// (src/cryptoui/FailureBox.h). Null when there is nothing to tell: the operation succeeded,
// or the user cancelled a passphrase question.
struct OperationFailure {
    QString title;
    QString text;
    bool richText = false;  // the text is rich text (the user ids in it escaped)

    bool isNull() const { return title.isEmpty(); }
};

// Where the failures go that no caller receives as a result: the crypto engine lost during a
// listing or a lookup, which return plain values (an empty list, a key not found). The GUI
// installs the box that shows them (src/cryptoui), at start and in the tests' TestAppDir;
// without one they are only logged.
class FailureNotice
{
public:
    virtual ~FailureNotice() = default;
    virtual void tell(const OperationFailure &failure) = 0;

    static void install(FailureNotice *notice);
    // Tells FAILURE through the installed notice.
    static void tellInstalled(const OperationFailure &failure);
};

}  // namespace Crypto
