#pragma once

#include <QByteArray>
#include <QList>

// The clear-signed blocks of a text, found line by line as OpenPGP's cleartext signature
// framework lays them out:
//
//   -----BEGIN PGP SIGNED MESSAGE-----
//   Hash: SHA256                      (any number of Hash headers, each a comma list)
//                                     (the empty line; it may hold blanks)
//   the signed text, each line that begins with "-" escaped by a leading "- "
//   -----BEGIN PGP SIGNATURE-----
//   Version: ...                      (any armour headers of the form "Name: value")
//                                     (the empty line)
//   base64 lines, then an optional checksum line "=XXXX"
//   -----END PGP SIGNATURE-----
//
// Every marker and header line may end in blanks, and lines may end in CR LF, as gpg reads
// them. A block is the bytes from the start of its begin line to the end of its end line,
// line break included. The reader is what decides which part of a page a verification speaks
// for: gpg checks only the first clear-signed message of its input and says nothing about
// the text around it, so each block is verified on its own and text outside every block is
// never taken as signed.
//
// Edge cases:
// - A dash-escaped "- -----BEGIN PGP SIGNED MESSAGE-----" is text of its block, as is any
//   other "- " line, and a line such as "-x" that gpg keeps as it is. An unescaped line of
//   five dashes or more other than the signature's begin line (a second begin line, a stray
//   end line) would end gpg's reading of the text there: no block starts at that begin line.
// - Any other line in the headers ("NotDashEscaped:" among them, which would let text lines
//   pass unescaped), a missing empty line, a non-base64 line in the armour or a text that
//   ends before the end line: no block starts at that begin line. Reading goes on at the line
//   that broke it, which may begin the next block.
// - Blocks do not overlap and come in the order of the text.
//
// An armoured message (what "gpg --sign --armor" or an encryption writes) is read the same way:
//
//   -----BEGIN PGP MESSAGE-----
//   Version: ...                      (any armour headers of the form "Name: value")
//                                     (the empty line)
//   base64 lines, then an optional checksum line "=XXXX"
//   -----END PGP MESSAGE-----
//
// Whether such a message is signed or encrypted is not the reader's business: that takes its
// packets. No message lies inside a clear-signed block or the other way round, since neither
// takes a line of five dashes for its text or armour.
namespace ClearSigned {

struct Block {
    enum Kind {
        ClearSignedText,   // "-----BEGIN PGP SIGNED MESSAGE-----" to its signature's end line
        ArmouredMessage,   // "-----BEGIN PGP MESSAGE-----" to "-----END PGP MESSAGE-----"
    };

    qsizetype begin = 0;  // offset of the begin line in the text
    qsizetype end = 0;    // offset just past the end line and its line break
    Kind kind = ClearSignedText;

    qsizetype size() const { return end - begin; }
};

// The clear-signed blocks of the text.
QList<Block> blocks(const QByteArray &text);

// The clear-signed blocks and the armoured messages of the text, in the order of the text.
QList<Block> blocksAndMessages(const QByteArray &text);

// True when the text, white space around it aside, is exactly this block.
bool isWholeText(const QByteArray &text, const Block &block);

// True when a line of the text begins with "-----BEGIN PGP MESSAGE-----": the text holds an
// encrypted (or otherwise armoured) message. A dash-escaped one inside a clear-signed text
// does not count, nor one that begins a block of `except` (blocks of this text in its order,
// as the readers give them), so that a caller can ask whether any message is left besides
// those it has looked at.
bool holdsArmouredMessage(const QByteArray &text, const QList<Block> &except = {});

}  // namespace ClearSigned
