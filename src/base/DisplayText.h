#pragma once

#include <QByteArray>
#include <QString>

// Text written by others (user ids and their name, e-mail and comment, keyserver fields) as a
// label, table cell, message box, window title or the passphrase dialog shows it: exactly the
// characters that were written, with nothing that could hide or rearrange them.
//
// - Unicode's bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
//   U+2069) are removed: with them "Bob\u202Egro.elpmaxe@bob" would read as another address.
// - A tab becomes one blank.
// - Every other C0 and C1 control (U+0000 to U+001F, U+007F to U+009F), line feed and carriage
//   return included, and the line and paragraph separators U+2028 and U+2029 become U+FFFD: a
//   field shown on one line never breaks into what looks like two entries, and the reader sees
//   that something was there. A list of several such texts is joined after cleaning each one.
// - Everything else stays, markup characters included: the result is plain text, for widgets
//   that show plain text. Rich text takes displayHtml.
//
// The result is for the eye only. Whatever names a user id to the engine takes the raw text.
QString displayText(const QString &text);

// Whether displayText would change TEXT: most user ids hold nothing it removes, and a table of
// many keys keeps a cleaned copy only of those that do.
bool displayTextChanges(const QString &text);

// displayText, escaped for rich text ("<", ">", "&" and quotes as entities).
QString displayHtml(const QString &text);

// One of Unicode's bidirectional controls listed above, which displayText removes. File names
// made from user ids leave them out as well.
bool isBidiControl(QChar c);

// The text of a user id's bytes exactly as gpg keeps them, for display only: every valid UTF-8
// sequence as its character, and every other byte as the Latin-1 character of its value (older
// keys hold Latin-1, which gpg accepts), so that no byte vanishes into U+FFFD and "Ren\xE9" reads
// "René". The result is shown through displayText like any text from others; whatever names
// the user id to the engine takes the bytes themselves.
QString userIdText(const QByteArray &bytes);
