#pragma once

#include <QByteArray>
#include <QString>

// What a file holds, judged by its first bytes and never by its name: a dropped file goes to
// the key import, the file dialog's decryption, its verification or its encryption by this.
//
// Armour: the first "-----BEGIN PGP " line at the start of a line in the head decides: a
// PUBLIC or PRIVATE KEY BLOCK is a key block when only blank lines stand before it (a text
// with a key block further down is other data: it is no key file, and a key file is imported
// as a whole); a MESSAGE (also one in parts) or a SIGNED MESSAGE (clear-signed text) a
// message; a SIGNATURE a detached signature; any other label, and text without such a line,
// is other data.
//
// Binary: the first packet's header must be whole and the first byte of its body must be what
// that packet begins with (a version number, or the compression algorithm), so that a file
// whose first byte merely looks like a packet header (a PNG image's does) stays other data.
// Marker packets before it are passed over. A public-key or secret-key packet at the first
// byte is a key block (after marker packets it is other data);
// a session key (public-key or symmetric), a one-pass signature, compressed or encrypted data
// a message; a signature packet a detached signature. Literal data alone and everything else
// is other data, as is an empty file or one shorter than a packet header.
namespace FileContent {

enum class Kind { KeyBlock, Message, Signature, Other };

// The bytes of a file that judge it: no more are read, whatever the file's size. Armour after
// a longer preamble is not looked for.
constexpr qsizetype headSize = 64 * 1024;
// Marker packets passed over before the first packet that counts; more make the data other.
constexpr int maxMarkerPackets = 4;

Kind kindOf(const QByteArray &head);

// True when the head begins as a file whose content is compressed already: gzip, bzip2, xz,
// zstd, lzip, LZ4, 7-Zip, RAR, zip (and the formats built on it: office documents, jars,
// e-books), JPEG, PNG, GIF, WebP, the MP4 family, Matroska, Ogg, FLAC and MP3. Compressing such
// a file again gains next to nothing and costs the time of the whole compression.
bool isCompressed(const QByteArray &head);

// The first headSize bytes of the file at `path`; false with the system's reason in *error
// when it cannot be read (a folder, a missing file, no permission).
bool readHead(const QString &path, QByteArray *head, QString *error);

}  // namespace FileContent
