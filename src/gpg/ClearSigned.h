#pragma once

#include <QByteArray>
#include <QList>

// The clear-signed blocks of a text, found line by line as OpenPGP's cleartext signature
// framework lays them out:
//
//   -----BEGIN PGP SIGNED MESSAGE-----
//   Hash: SHA256                      (any number of Hash headers, each a comma list of the
//                                      names gpg knows, at most 60 characters a line)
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
//   pass unescaped; a Hash line with other words, which gpg takes for the empty line), a
//   missing empty line, a non-base64 line in the armour or a text that ends before the end
//   line: no block starts at that begin line. Reading goes on at the line that broke it,
//   which may begin the next block.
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
//
// No armour header line is signed, in a signature or in a message: gpg reads them (Version,
// Comment, Charset and any other) and signs none, so a block tells where they are, for a
// verification to name them.
namespace ClearSigned {

struct Block {
    enum Kind {
        ClearSignedText,   // "-----BEGIN PGP SIGNED MESSAGE-----" to its signature's end line
        ArmouredMessage,   // "-----BEGIN PGP MESSAGE-----" to "-----END PGP MESSAGE-----"
    };

    qsizetype begin = 0;  // offset of the begin line in the text
    qsizetype end = 0;    // offset just past the end line and its line break
    Kind kind = ClearSignedText;
    // A clear-signed block's text: its lines from the one after the empty line up to the
    // signature's begin line. A message has none (textBegin is armourBegin).
    qsizetype textBegin = 0;
    // The armour's begin line: the signature's in a clear-signed block, the block's own in a
    // message. Its header lines follow, up to the empty line at headersEnd.
    qsizetype armourBegin = 0;
    qsizetype headersEnd = 0;

    qsizetype size() const { return end - begin; }
};

// The clear-signed blocks of the text.
QList<Block> blocks(const QByteArray &text);

// The clear-signed blocks and the armoured messages of the text, in the order of the text.
QList<Block> blocksAndMessages(const QByteArray &text);

// The text a clear-signed block signs, as gpg hashes it: the lines of the block's text, each
// without the dash escape "- " and without trailing blanks, joined by CR LF, with no line
// break after the last (the one before the signature's begin line is not signed). Verified
// as a detached signature over these bytes, the block counts as signed exactly for the text
// the page shows in it. Empty for a message.
QByteArray signedText(const QByteArray &text, const Block &block);

// The signature of a clear-signed block, or the whole of a message: its armour from the begin
// line to the end line.
QByteArray armour(const QByteArray &text, const Block &block);

// The armour header lines of a block's signature or message, without trailing blanks, in order.
QList<QByteArray> armourHeaders(const QByteArray &text, const Block &block);

// True when the text, white space around it aside, is exactly this block.
bool isWholeText(const QByteArray &text, const Block &block);

// True when a line of the text begins with "-----BEGIN PGP MESSAGE-----": the text holds an
// encrypted (or otherwise armoured) message. A dash-escaped one inside a clear-signed text
// does not count, nor one that begins a block of `except` (blocks of this text in its order,
// as the readers give them), so that a caller can ask whether any message is left besides
// those it has looked at.
bool holdsArmouredMessage(const QByteArray &text, const QList<Block> &except = {});

}  // namespace ClearSigned
