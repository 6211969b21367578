#pragma once

#include <QString>

// The main window's small text tools for OpenPGP messages, as plain functions of the text.
namespace MessageText {

// Removes the armour lines of an encrypted message: the begin line with the armour header lines
// that follow it up to the first empty line (a version line, say), and the end line. What is left
// is the bare armoured data, trimmed. A text without both markers comes back unchanged; without
// an empty line inside the armour only the begin line goes. The end line is the first one after
// the begin line: an end line before it (a quoted reply) is left alone, and with none after it
// the text comes back unchanged.
QString cutPgpHeader(const QString &text);

// Puts the begin line, an empty line and the end line around the trimmed text, so that
// addPgpHeader(cutPgpHeader(message)) is a well-formed message without armour header lines.
QString addPgpHeader(const QString &text);

// Replaces every pair of line feeds by one, scanning from the start (four become two), as text
// pasted from a web mailer often needs. A text holding a clear-signed message or a signature is
// left as it is: removing lines from it would break the signature.
QString cleanDoubleLinebreaks(const QString &text);

}  // namespace MessageText
