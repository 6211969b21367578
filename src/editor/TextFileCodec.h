#pragma once

#include <QByteArray>
#include <QString>

// How the editor turns the bytes of a text file into text and back.
//
// Files are read as UTF-8, which is what the rest of sealpad writes. A file that is not valid
// UTF-8 (an older file in a single-byte encoding, say) is shown decoded as Latin-1: every byte
// stands for exactly one character, so nothing is replaced or dropped, and saving the unchanged
// text gives back the very same bytes. A byte order mark at the start is kept as part of the
// text, so it survives a save as well.
namespace TextFileCodec {

enum class Encoding { Utf8, Latin1 };

struct Decoded {
    QString text;
    Encoding encoding = Encoding::Utf8;
};

Decoded decode(const QByteArray &bytes);

// Encodes text for a file that was read as `preferred`. A Latin-1 file stays Latin-1 as long as
// every character fits; text with characters beyond Latin-1 is written as UTF-8, so no
// character is lost. `used` (when given) receives the encoding actually written.
QByteArray encode(const QString &text, Encoding preferred, Encoding *used = nullptr);

}  // namespace TextFileCodec
