#pragma once

#include <QString>

// Mail addresses as this program looks keys up by them (the Web Key Directory, a mail's
// Autocrypt header, a signature's Signer's User ID): a bare address "local@domain" of printable
// ASCII. A local part of letters, digits and ".!#$%'*+-/=?^_`{|}~" (no "&", "@", blanks, quotes or
// controls), not starting or ending with a dot and without two dots in a row; a domain of at
// least two labels of letters, digits and "-" (no label starting or ending with "-"), with
// at most 64 characters before the "@" and 255 after it. Quoted local parts, address literals
// ("[192.0.2.1]") and non-ASCII addresses are not addresses here: no lookup is made for them.
struct MailAddress {
    QString localPart;  // as written: its case may matter to the domain
    QString domain;     // in lower case, as domains compare

    bool isNull() const { return localPart.isEmpty(); }
    // "local@domain".
    QString text() const { return isNull() ? QString() : localPart + QLatin1Char('@') + domain; }

    // TEXT, blanks around it aside, as an address; null when it is none.
    static MailAddress parse(const QString &text);
    // The address a user id or a From field names: the text in its last pair of angle
    // brackets, or the whole text when it has none ("Alice <alice@example.org>", or
    // "alice@example.org" alone); null when that is no address.
    static MailAddress ofMailbox(const QString &mailbox);
    // The text a mailbox names as its address, whether or not it is one: the part in the last
    // pair of angle brackets, or the whole text, blanks around it removed.
    static QString mailboxText(const QString &mailbox);
};

// Addresses are the same when their texts are, case aside: mail systems treat local parts
// without regard to case, and GnuPG compares them so.
bool operator==(const MailAddress &a, const MailAddress &b);
inline bool operator!=(const MailAddress &a, const MailAddress &b) { return !(a == b); }
