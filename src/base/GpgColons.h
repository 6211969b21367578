#pragma once

#include <QByteArray>
#include <QList>

// gpg's machine-readable listings (--with-colons): one record a line, its fields separated by
// colons; a text field (a user id) holds its bytes as written, with gpg's C-style escapes for
// the colon, the backslash and control characters.
namespace GpgColons {

// The fields of every line of LISTING whose first field is TYPE ("uid", "rvs", ...), in order.
QList<QList<QByteArray>> records(const QByteArray &listing, const QByteArray &type);

// A field as it was before gpg escaped it: "\x3a" a colon, "\\" a backslash, "\n" and the like.
QByteArray unescaped(const QByteArray &field);

}  // namespace GpgColons
