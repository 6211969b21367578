#pragma once

#include <QByteArray>
#include <QString>

#include "base/MailAddress.h"
#include "mime/Mime.h"

// The key a mail carries in its Autocrypt header (Autocrypt Level 1), read from the header
// fields of a mail as mail programs write them:
//
//   From: Alice <alice@example.org>
//   Autocrypt: addr=alice@example.org; prefer-encrypt=mutual; keydata=
//    mDMEXEcE6RYJKwYBBAHaRw8BAQdArjWwk3FAqyiFbFBKT4TzXcVBqPTB3gmzlC/Ub7O1u1+0
//    ...
//
// The field is unfolded (RFC 5322: a line break before a space or tab goes) and split at ";"
// into attributes "name=value", blanks around each part aside:
// - addr, the address the key is for, and keydata, the key in base64 (blanks and line breaks
//   inside it are folding and are dropped), must be there, once each;
// - prefer-encrypt is optional ("mutual", or anything else, which counts as no preference);
// - an attribute whose name begins with "_" is ignored; any other unknown attribute makes the
//   field invalid, as a field of a later version that this reader cannot judge.
// Only a field whose addr is the address of the mail's From field (one address; case aside)
// counts; a field naming another address is ignored. More than one valid field for that
// address, or keydata that is not plain base64 (such as RFC 2047 encoded words, "=?utf-8?..."),
// or that decodes to nothing or to more than maxKeyBytes, gives no key.
//
// The key itself is not judged here: it is the mail's word only, and goes through the filter of
// key data from others (selectRequestedKeys with the address) before anything of it is
// imported. Plain functions without widgets; whatever bytes they are given, they read only
// inside them.
namespace AutocryptHeader {

// A key of an Autocrypt header is a minimal key (a primary key, one encryption subkey and
// their self-signatures, a few KiB); far larger data is no such key.
constexpr qsizetype maxKeyBytes = 1024 * 1024;
// The header of a mail is read from its first bytes, at most this many; a header that does not
// end within them (no empty line) is no header here.
constexpr qsizetype maxHeaderBytes = 4 * 1024 * 1024;

struct Key {
    MailAddress address;   // the addr attribute, the mail's From address
    QByteArray keyData;    // the key as OpenPGP packets (keydata decoded)
    bool preferEncrypt = false;  // prefer-encrypt=mutual

    bool isNull() const { return keyData.isEmpty(); }
};

// The key of the header fields HEADER (Mime::parseHeader), by the rules above; null when none.
Key fromHeader(const Header &header);
// The key of the header at the start of MESSAGE (the bytes before its first empty line, LF or
// CRLF; at most maxHeaderBytes of them); null when none.
Key fromMessage(const QByteArray &message);

}  // namespace AutocryptHeader
