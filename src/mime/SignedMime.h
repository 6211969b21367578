#pragma once

#include <QByteArray>

// A PGP/MIME signed entity (RFC 3156): "multipart/signed" whose "protocol" parameter is
// "application/pgp-signature" (types and parameter names in any case), holding exactly two
// parts, the signed part and an "application/pgp-signature" part with the detached signature.
// Anything else (another protocol, a part missing or more than two) is not such an entity, and
// is shown as any other message.
namespace SignedMime {

struct Signed {
    bool found = false;
    // The signed part as the message holds it, header lines and body, without the line break
    // before the delimiter that follows it: a MIME entity of its own, shown as the message.
    QByteArray entity;
    // The same bytes with every line ending in CRLF: the canonical form the signature covers,
    // whatever line ends the decryption gave (mail programs encrypt CRLF, some LF).
    QByteArray canonical;
    // The detached signature: the second part's body, undone from its transfer encoding.
    QByteArray signature;
};

// The signed part and signature of `message`, when it is a signed entity as above.
Signed split(const QByteArray &message);

// `bytes` with each line feed that no carriage return precedes turned into CRLF.
QByteArray canonicalLineEnds(const QByteArray &bytes);

}  // namespace SignedMime
