#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

#include "gpg/ClearSigned.h"
#include "keys/server/RequestedKeys.h"
#include "records/GpgKeyDetails.h"
#include "records/SignatureCheck.h"

namespace Crypto {
class GpgContext;
}

// The colour state of a verification bar.
enum verify_label_status {
    LABEL_GOOD = 0,     // every signature is good
    LABEL_WARNING = 1,  // a signer's key is missing, or a signature gave another error
    LABEL_BAD = 2,      // a signature is bad
    LABEL_NONE = 3,     // the text holds no signature: a note, no verdict
};

// One signed block of a verified text (a clear-signed block or a signed message in armour) and
// the signatures gpg found in it, in GPGME's order; none when gpg verified nothing in it.
struct BlockCheck {
    qsizetype begin = 0;  // the block's bytes in the text as verified (UTF-8, repaired)
    qsizetype end = 0;
    QList<SignatureCheck> signatures;
    // The armour header lines of the block's signature or message ("Comment: ..."), which no
    // signature covers, as the text holds them.
    QList<QByteArray> unsignedHeaders;
};

// What a verification of a text found, block by block. Only the blocks are verified: text
// outside them is covered by no signature, and a text of several blocks is never wholly
// signed, even when every block verifies.
struct Verification {
    QList<BlockCheck> blocks;  // the verified blocks, in the order of the text
    int blockCount = 0;        // the blocks the text holds; more than blocks.size() past the cap
    bool wholeText = false;    // the text, white space around it aside, is exactly one block
    // The signatures came with a decryption and cover the decrypted text: the bar's prefix
    // says "Decrypted text was signed by: " (a bad signature keeps its error prefix).
    bool decrypted = false;
    // The signatures cover a file: the prefix says "File was signed by: " (a bad signature
    // keeps its error prefix).
    bool file = false;
    // What the signatures were checked over (each verified block, a detached signature with
    // its data), so that a signer's key fetched from a keyserver can be checked against them.
    QList<SignedData> signedData;

    // Every block's signatures, one block after the other.
    QList<SignatureCheck> signatures() const;
    // 2 when the text is exactly one block without armour header lines and gpg found a
    // signature in it; 1 when gpg found a signature in any other text; 0 when it found none.
    int signedExtent() const;
};

// The verification of a message that is wholly one signed message (a signed file, say): one
// block covering it, with the signatures gpg found.
Verification wholeMessageVerification(const QList<SignatureCheck> &signatures);

// Where a bar or the details dialog gets its verification, each time it verifies (once and
// again whenever the keyring changes).
using VerificationSource = std::function<Verification()>;

// A text with more clear-signed blocks than this has only the first ones verified, one gpg
// run each; the verdict says how many were left out.
inline constexpr int maxVerifiedBlocks = 20;

// Verifies `text` (the page's text as typed) through the context: encoded as UTF-8 and with
// the line break before an armour marker repaired, as the engine needs it; then each of its
// verifiable blocks on its own, since gpg checks only the first signed message of an input.
// A clear-signed block is verified as a detached signature over the text the page shows in
// it (ClearSigned::signedText), so that a good signature covers exactly that text, whatever
// gpg would have read in the block. An armoured message in which gpg finds no signature
// (literal data alone, or encrypted data, which a verification never decrypts) is no signed
// block: it counts nowhere. No blocks when the text holds none. At most maxVerifiedBlocks gpg
// runs, whatever they find.
Verification verifyText(Crypto::GpgContext *ctx, const QString &text);

// True when an armoured message (the bytes of its block) can be a signed message: its first
// packet, marker packets aside, is a one-pass signature, a signature, compressed data or
// literal data, as signing writes them. An encrypted message (a session key or encrypted data
// first), or one whose first packet cannot be read, is not: it is a message to decrypt, not a
// signed block of the text. Compressed data is not looked into: a verification refuses what
// it finds encrypted inside (the engine verifies only, never decrypts), and the text then
// holds no verified block.
bool isSignedMessage(const QByteArray &armouredMessage);

// The blocks of `bytes` (a text as the engine gets it) that a verification reads, in the order
// of the text: its clear-signed blocks and those armoured messages that are signed messages.
QList<ClearSigned::Block> verifiableBlocks(const QByteArray &bytes);

// True when `bytes` hold something to verify and nothing to decrypt: verifiable blocks and no
// other armoured message (an encrypted one, or a begin line the reader found no message at,
// which the engine may read all the same).
bool holdsOnlySignedBlocks(const QByteArray &bytes);

// How the signer of a signature is found: its key as the keyring lists it now, with every user
// id and each one's own validity, by the name GPGME gives the signature's key (the fingerprint
// of a good signature, the key id of a bad one; of the primary key or of a signing subkey).
// A null key when the keyring holds none.
using SignerLookup = std::function<GpgKeyDetails(const QString &)>;

// The context's listing of one key (GpgContext::getKeyDetails), each key listed once for all
// the calls of the lookup returned: one lookup serves one verdict.
SignerLookup signerLookup(Crypto::GpgContext *ctx);

// The user id a signature is shown under: the user id of the signer's key whose address is the
// signature's Signer's User ID (`signerUid`, as gpg reports it), when that user id is valid
// (marginally or better; the best of several such); otherwise the first user id whose own
// validity is the highest. Revoked user ids and those without a valid self-signature count
// only on a key that has no other. A user id with a null uid when the key has none.
GpgUserIdDetails signerUserId(const GpgKeyDetails &key, const QString &signerUid);

// A user id's own validity in words, as the bar and the details dialog state it after the
// signer: "fully valid", "marginally valid", "your own key" (ultimate) and, for every lower
// validity, "not certified — compare the fingerprint".
QString userIdValidityText(int validity);

// The words for a signature whose key is not in the keyring: that the signer's key is not in
// it, and the fingerprint GPGME named (or the key id, for a signature that names no
// fingerprint), in groups of four.
QString missingKeyText(const QString &fprOrId);

// The verdict of the verification bar: the colour, one line per signature, the prefix that
// says how much of the text was signed, and the ids of the signers whose keys are missing.
struct VerifyVerdict {
    verify_label_status level = LABEL_GOOD;
    QString prefix;
    QStringList lines;
    QStringList missingKeyIds;
    // The address each missing key's signature names as its signer's (its Signer's User ID),
    // by key id, for the signatures that name one: where the key may be looked up first.
    QHash<QString, QString> missingKeyAddresses;

    // The bar's text: the prefix, then the lines separated by line breaks.
    QString text() const { return prefix + lines.join(QLatin1Char('\n')); }
};

// Within a block the colour is that of its last signature that is not good; the text's colour
// is that of its worst block, and at least the warning colour unless the text is wholly
// signed. A bad signature anywhere makes the prefix "Error validating signature by: ". The
// armour header lines of a block with a signature are named as not signed, the first few of
// them, each cleaned and cut to a length.
// A text of several blocks numbers each line with its block ("(block 1 of 2)", a bad
// signature's "(block 1 of 2, bad signature)"), lists a block in which nothing verified, and
// says when blocks past the cap were left out. A good or bad signature's line names the signer
// (signerUserId) and states that user id's own validity in parentheses (userIdValidityText):
// a good signature by a key nobody certified stays green, and says so.
VerifyVerdict verifyVerdict(const Verification &verification, const SignerLookup &lookup);

// The background colour of the bar for a level: "#ccffcc", "#ececba" or "#ff8080".
QString verifyLabelColor(verify_label_status level);

// A signer's user id as the bar names it: the name, then " <e-mail>" when there is one (the
// address alone for a user id without a name).
QString signerText(const GpgUserIdDetails &userId);

// What the details dialog shows for one signature: the box title, the rows of label and value,
// and whether the box offers to import the missing key. A good or bad signature's box names
// the user id the bar names, with that user id's own validity ("Validity:"); a missing key's
// box says that the signer's key is not in the keyring and shows its fingerprint (or key id)
// in groups of four.
struct DetailBoxContent {
    QString title;
    QList<QPair<QString, QString>> rows;
    bool importButton = false;
};

DetailBoxContent detailBoxContent(const SignatureCheck &signature, const SignerLookup &lookup);

// The line above the boxes: "Error Validating signature" when a signature is bad, as the bar
// says; else the signing time of the first signature by extent, as a long date and time in the
// interface's locale; empty without a signature.
QString detailsHeader(const Verification &verification, const QLocale &locale = QLocale());

// The details dialog's boxes, grouped by block. A text of one block gives one group without a
// label; a text of several gives each block a label with its number and signing time (or
// that its signature is bad, or that nothing verified in it), and a last group saying how
// many blocks were left out.
struct DetailsBlock {
    QString label;
    QList<SignatureCheck> signatures;
};

QList<DetailsBlock> detailsBlocks(const Verification &verification,
                                  const QLocale &locale = QLocale());
