#include "verify/VerifyVerdict.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include "base/DisplayDate.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "base/DisplayText.h"
#include "base/MailAddress.h"
#include "gpg/ClearSigned.h"
#include "gpg/GpgContext.h"
#include "keys/KeyTexts.h"
#include "keys/server/OpenPgpPackets.h"

namespace {

// The texts belong to the widgets that show them.
struct BarTexts {
    // The macro gives the struct a tr() with the named class as translation context, so free
    // functions here find the strings translated for that widget. The context has to match the one
    // in the translation files, or the text stays untranslated.
    Q_DECLARE_TR_FUNCTIONS(VerifyNotification)
};
struct BoxTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyKeyDetailBox)
};
struct DialogTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyDetailsDialog)
};

}  // namespace

QList<SignatureCheck> Verification::signatures() const
{
    QList<SignatureCheck> all;
    for (const BlockCheck &block : blocks)
        all << block.signatures;
    return all;
}

int Verification::signedExtent() const
{
    bool signedBlock = false;
    for (const BlockCheck &block : blocks)
        signedBlock = signedBlock || !block.signatures.isEmpty();
    if (!signedBlock)
        return 0;
    // No armour header line is signed: a text with one is never wholly signed.
    const bool wholeBlock = blockCount == 1 && blocks.size() == 1 && blocks.first().unsignedHeaders.isEmpty();
    return wholeText && wholeBlock ? 2 : 1;
}

// With blockCount 1 and wholeText set, signedExtent() gives 2 for a non-empty list and 0 for an
// empty one. The block's begin and end are not set, as there is no page text they could refer to.
Verification wholeMessageVerification(const QList<SignatureCheck> &signatures)
{
    Verification verification;
    BlockCheck block;
    block.signatures = signatures;
    verification.blocks.append(block);
    verification.blockCount = 1;
    verification.wholeText = true;
    return verification;
}

// Decides from the first packet that is not a marker, without running gpg. An encrypted message
// starts with a different tag and is refused.
bool isSignedMessage(const QByteArray &armouredMessage)
{
    constexpr int markerTag = 10;  // "PGP" alone, to be ignored
    constexpr int signedMessageTags[] = {
        4,                                  // one-pass signature
        2,                                  // signature
        OpenPgpPackets::compressedDataTag,  // gpg compresses what it signs
        11,                                 // literal data
    };
    // Stays 0 when the data holds no packet, which matches none of the tags.
    int firstTag = 0;
    OpenPgpPackets::walk(OpenPgpPackets::dearmor(armouredMessage), [&](const OpenPgpPacket &packet) {
        firstTag = packet.tag;
        // The walk goes on only past a marker. With tags 10, 4, 8 it stops at the second packet
        // and firstTag is 4; with a marker alone it stays 10, which is not in the list.
        return packet.tag == markerTag;
    });
    return std::find(std::begin(signedMessageTags), std::end(signedMessageTags), firstTag)
           != std::end(signedMessageTags);
}

// Clear-signed text is accepted by its kind alone; an armoured message must also look signed by
// its first packet. The order of the input is kept, and block numbers shown later follow from it.
QList<ClearSigned::Block> verifiableBlocks(const QByteArray &bytes)
{
    QList<ClearSigned::Block> verifiable;
    for (const ClearSigned::Block &block : ClearSigned::blocksAndMessages(bytes))
        if (block.kind == ClearSigned::Block::ClearSignedText
            || isSignedMessage(bytes.mid(block.begin, block.size())))
            verifiable << block;
    return verifiable;
}

bool holdsOnlySignedBlocks(const QByteArray &bytes)
{
    const QList<ClearSigned::Block> blocks = verifiableBlocks(bytes);
    // A page without a verifiable block gives false, not a vacuous true.
    return !blocks.isEmpty() && !ClearSigned::holdsArmouredMessage(bytes, blocks);
}

Verification verifyText(Crypto::GpgContext *ctx, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    Crypto::GpgContext::preventNoDataErr(&bytes);
    const QList<ClearSigned::Block> blocks = verifiableBlocks(bytes);
    Verification verification;
    verification.blockCount = int(blocks.size());
    verification.wholeText = blocks.size() == 1 && ClearSigned::isWholeText(bytes, blocks.first());
    int runs = 0;
    for (const ClearSigned::Block &block : blocks) {
        if (runs == maxVerifiedBlocks)
            break;
        ++runs;
        BlockCheck check;
        check.begin = block.begin;
        check.end = block.end;
        // The clear-signed text goes to gpg as the page shows it, beside its signature: gpg hashes
        // exactly that text, and only verifies (gpg's own reading of a clear-signed message
        // with an output runs its default command, which would use a secret key on encrypted
        // packets put into the signature's armour).
        const bool clearSigned = block.kind == ClearSigned::Block::ClearSignedText;
        const SignedData checked = clearSigned ? SignedData{{}, ClearSigned::armour(bytes, block),
                                                            ClearSigned::signedText(bytes, block), {}}
                                               : SignedData{ClearSigned::armour(bytes, block), {}, {}, {}};
        check.signatures = clearSigned ? ctx->verifyDetached(checked.signature, checked.data)
                                       : ctx->verify(checked.message);
        check.unsignedHeaders = ClearSigned::armourHeaders(bytes, block);
        if (check.signatures.isEmpty() && block.kind == ClearSigned::Block::ArmouredMessage) {
            --verification.blockCount;  // a message nobody signed
            continue;
        }
        verification.blocks.append(check);
        if (!check.signatures.isEmpty())
            verification.signedData.append(checked);
    }
    return verification;
}

SignerLookup signerLookup(Crypto::GpgContext *ctx)
{
    // Each key listed once per lookup: a page of many blocks is mostly signed by one key.
    auto listed = std::make_shared<QHash<QString, GpgKeyDetails>>();
    return [ctx, listed](const QString &name) {
        auto found = listed->constFind(name);
        if (found == listed->constEnd())
            found = listed->insert(name, ctx->getKeyDetails(name));
        return *found;
    };
}

GpgUserIdDetails signerUserId(const GpgKeyDetails &key, const QString &signerUid)
{
    QList<GpgUserIdDetails> candidates;
    for (const GpgUserIdDetails &userId : key.uids)
        if (!userId.revoked && !userId.invalid)
            candidates << userId;
    if (candidates.isEmpty())
        candidates = key.uids;
    const GpgUserIdDetails *shown = nullptr;
    // The signer's claim counts only for a user id the keyring holds valid: anyone can write
    // any address into the subpacket, and the key's owner can add any user id to the key.
    // The address a Signer's User ID claims: gpg 2.2 writes the address alone; other programs
    // may write a whole user id.
    const QString address = MailAddress::mailboxText(signerUid);
    if (!address.isEmpty())
        for (const GpgUserIdDetails &userId : std::as_const(candidates))
            if (userId.validity >= int(GPGME_VALIDITY_MARGINAL)
                && userId.email.compare(address, Qt::CaseInsensitive) == 0
                && (!shown || userId.validity > shown->validity))
                shown = &userId;
    if (!shown)
        for (const GpgUserIdDetails &userId : std::as_const(candidates))
            if (!shown || userId.validity > shown->validity)
                shown = &userId;
    return shown ? *shown : GpgUserIdDetails();
}

QString userIdValidityText(int validity)
{
    if (validity >= int(GPGME_VALIDITY_ULTIMATE))
        return BarTexts::tr("your own key");
    if (validity == int(GPGME_VALIDITY_FULL))
        return BarTexts::tr("fully valid");
    if (validity == int(GPGME_VALIDITY_MARGINAL))
        return BarTexts::tr("marginally valid");
    return BarTexts::tr("not certified — compare the fingerprint");
}

namespace {

// Whether GPGME named a signature's key by its fingerprint, not by its key id: a key id has 16
// hex digits, a fingerprint 40 (64 for a version 5 key).
bool isFingerprint(const QString &fprOrId)
{
    return fprOrId.size() > 16;
}

}  // namespace

QString missingKeyText(const QString &fprOrId)
{
    const QString grouped = Crypto::GpgContext::beautifyFingerprint(fprOrId);
    if (isFingerprint(fprOrId))
        return BarTexts::tr("a key that is not in your keyring, fingerprint %1").arg(grouped);
    return BarTexts::tr("a key that is not in your keyring, key id %1").arg(grouped);
}

QString signerText(const GpgUserIdDetails &userId)
{
    if (userId.email.isEmpty())
        return displayText(userId.name);
    if (userId.name.isEmpty())
        return displayText(userId.email);
    return KeyTexts::nameWithEmail(userId.name, userId.email);
}

namespace {

// The texts about the blocks that the bar and the dialog both show.
QString leftOutText(const Verification &verification)
{
    return BarTexts::tr("Only the first %1 of the %2 signed blocks were verified.")
        .arg(verification.blocks.size())
        .arg(verification.blockCount);
}

bool leftOut(const Verification &verification)
{
    // True after verifyText() stopped at its limit: with 5 blocks counted and 3 recorded, two were
    // never run. Dropped messages do not cause it, since they leave the count as well.
    return verification.blocks.size() < verification.blockCount;
}

// The lines that name a block's armour header lines as not signed: the first
// maxNamedHeaders of them, each cleaned and cut to shownHeaderLength characters, then how
// many more there are.
QStringList unsignedHeaderLines(const BlockCheck &block)
{
    constexpr int maxNamedHeaders = 3;
    constexpr qsizetype shownHeaderLength = 80;
    QStringList lines;
    for (const QByteArray &header : block.unsignedHeaders.mid(0, maxNamedHeaders)) {
        QString shown = displayText(QString::fromUtf8(header));
        if (shown.size() > shownHeaderLength) {
            shown.truncate(shownHeaderLength - (shown.at(shownHeaderLength - 1).isHighSurrogate() ? 1 : 0));
            shown += QChar(0x2026);  // "..."
        }
        lines << BarTexts::tr("Not signed: the header line \"%1\"").arg(shown);
    }
    const int more = int(block.unsignedHeaders.size()) - maxNamedHeaders;
    if (more > 0)
        lines << BarTexts::tr("Not signed: %n more header line(s)", nullptr, more);
    return lines;
}

bool hasBadSignature(const QList<SignatureCheck> &signatures)
{
    return std::any_of(signatures.begin(), signatures.end(),
                       [](const SignatureCheck &signature) { return signature.code() == SignatureBad; });
}

// A good or bad signature's signer as the bar names it: the user id it is shown under and that
// user id's own validity; the key's words when the keyring no longer holds it.
QString signerLine(const SignatureCheck &signature, const SignerLookup &lookup)
{
    const GpgKeyDetails key = lookup(signature.fpr);
    if (key.isNull())
        return missingKeyText(signature.fpr);
    const GpgUserIdDetails userId = signerUserId(key, signature.signerUid);
    return QStringLiteral("%1 (%2)").arg(signerText(userId), userIdValidityText(userId.validity));
}

}  // namespace

VerifyVerdict verifyVerdict(const Verification &verification, const SignerLookup &lookup)
{
    VerifyVerdict verdict;
    const bool numbered = verification.blockCount > 1;
    bool bad = false;
    for (int index = 0; index < verification.blocks.size(); ++index) {
        const BlockCheck &block = verification.blocks[index];
        // On a page of several blocks each line names its block, and a signature's line
        // whether it is good or bad: the bar's prefix speaks of the whole page, not of the
        // first line.
        enum LineKind { PlainLine, GoodLine, BadLine };
        const auto numberedLine = [&](const QString &line, LineKind kind) {
            if (!numbered)
                return line;
            const QString suffix = kind == BadLine    ? BarTexts::tr(" (block %1 of %2, bad signature)")
                                   : kind == GoodLine ? BarTexts::tr(" (block %1 of %2, good signature)")
                                                      : BarTexts::tr(" (block %1 of %2)");
            return line + suffix.arg(index + 1).arg(verification.blockCount);
        };
        verify_label_status level = LABEL_GOOD;
        if (block.signatures.isEmpty() && numbered) {
            verdict.lines << BarTexts::tr("No signature could be verified (block %1 of %2)")
                                 .arg(index + 1)
                                 .arg(verification.blockCount);
            level = LABEL_WARNING;
        }
        for (const SignatureCheck &signature : block.signatures) {
            switch (signature.code()) {
            case SignatureGood:
                verdict.lines << numberedLine(signerLine(signature, lookup), GoodLine);
                break;
            case SignatureBad:
                verdict.lines << numberedLine(signerLine(signature, lookup), BadLine);
                level = LABEL_BAD;
                bad = true;
                break;
            case SignatureNoPublicKey:
                verdict.lines << numberedLine(missingKeyText(signature.fpr), PlainLine);
                verdict.missingKeyIds << signature.fpr;
                if (const MailAddress address = MailAddress::ofMailbox(signature.signerUid); !address.isNull())
                    verdict.missingKeyAddresses.insert(signature.fpr, address.text());
                level = LABEL_WARNING;
                break;
            default:
                verdict.lines << numberedLine(BarTexts::tr("Error for key with fingerprint ")
                                                  + Crypto::GpgContext::beautifyFingerprint(signature.fpr),
                                              PlainLine);
                level = LABEL_WARNING;
                break;
            }
        }
        if (!block.signatures.isEmpty())
            for (const QString &line : unsignedHeaderLines(block))
                verdict.lines << numberedLine(line, PlainLine);
        verdict.level = qMax(verdict.level, level);
    }
    if (leftOut(verification))
        verdict.lines << leftOutText(verification);

    const int extent = verification.signedExtent();
    // Text that is not one wholly signed block is never shown as all good.
    if (extent != 2)
        verdict.level = qMax(verdict.level, LABEL_WARNING);
    if (bad)
        verdict.prefix = BarTexts::tr("Error validating signature by: ");
    else if (verification.file && extent != 0)
        verdict.prefix = BarTexts::tr("File was signed by: ");
    else if (verification.decrypted && extent != 0)
        verdict.prefix = BarTexts::tr("Decrypted text was signed by: ");
    else if (extent == 2)
        verdict.prefix = BarTexts::tr("Text was completely signed by: ");
    else if (extent == 1)
        verdict.prefix = BarTexts::tr("Text was partially signed by: ");
    return verdict;
}

QString verifyLabelColor(verify_label_status level)
{
    switch (level) {
    case LABEL_GOOD:
        return QStringLiteral("#ccffcc");
    case LABEL_WARNING:
        return QStringLiteral("#ececba");
    case LABEL_NONE:
        return QStringLiteral("#e0e0e0");
    // Shares the final return with any value outside the enum, so an unexpected level shows as
    // red. Without a default label, compilers can warn about an enumerator not handled here.
    case LABEL_BAD:
        break;
    }
    return QStringLiteral("#ff8080");
}

namespace {

// The rows of a box that name the signer: the user id it is shown under, as the bar names it,
// and that user id's own validity (empty for a key the keyring does not hold).
QList<QPair<QString, QString>> signerRows(const GpgKeyDetails &key, const GpgUserIdDetails &userId)
{
    return {{BoxTexts::tr("Name:"), displayText(userId.name)},
            {BoxTexts::tr("Email:"), displayText(userId.email)},
            {BoxTexts::tr("Validity:"), key.isNull() ? QString() : userIdValidityText(userId.validity)}};
}

}  // namespace

DetailBoxContent detailBoxContent(const SignatureCheck &signature, const SignerLookup &lookup)
{
    DetailBoxContent box;
    if (signature.code() == SignatureNoPublicKey) {
        box.title = BoxTexts::tr("The signer's key is not in your keyring");
        box.rows = {{isFingerprint(signature.fpr) ? BoxTexts::tr("Fingerprint:") : BoxTexts::tr("Key ID:"),
                     Crypto::GpgContext::beautifyFingerprint(signature.fpr)},
                    {BoxTexts::tr("Status:"), BoxTexts::tr("Key not present in key list")}};
        box.importButton = true;
        return box;
    }
    const GpgKeyDetails key = lookup(signature.fpr);
    const GpgUserIdDetails userId = signerUserId(key, signature.signerUid);
    box.rows = signerRows(key, userId);
    if (signature.code() == SignatureGood) {
        box.title = displayText(userId.name);
        box.rows << qMakePair(BoxTexts::tr("Fingerprint:"), Crypto::GpgContext::beautifyFingerprint(signature.fpr))
                 << qMakePair(BoxTexts::tr("Status:"), BoxTexts::tr("OK"));
    } else {
        box.title = BoxTexts::tr("Error for key with id 0x") + signature.fpr;
        box.rows << qMakePair(BoxTexts::tr("Status:"), Crypto::GpgContext::gpgErrString(signature.status))
                 << qMakePair(BoxTexts::tr("Fingerprint:"), Crypto::GpgContext::beautifyFingerprint(key.fpr));
    }
    return box;
}

// Gives an empty text when there are no signatures, and the dialog then omits the label. One bad
// signature anywhere replaces the date with the error text.
QString detailsHeader(const Verification &verification, const QLocale &locale)
{
    const QList<SignatureCheck> signatures = verification.signatures();
    if (signatures.isEmpty())
        return QString();
    if (hasBadSignature(signatures))
        return DialogTexts::tr("Error validating signature");
    // The first signature's time stands for the whole page; the labels from detailsBlocks() carry
    // the time of each block.
    const QString date = DisplayDate::detailDateTime(signatures.first().timestamp, locale);
    if (verification.signedExtent() == 2)
        return DialogTexts::tr("Text was completely signed on\n %1 by:\n").arg(date);
    // Signatures exist at this point, so the extent cannot be 0 and this is the partial case.
    return DialogTexts::tr("Text was partially signed on\n %1 by:\n").arg(date);
}

QList<DetailsBlock> detailsBlocks(const Verification &verification, const QLocale &locale)
{
    // A single block needs no number, so its signatures form one unlabelled group, possibly an
    // empty one.
    if (verification.blockCount <= 1)
        return {DetailsBlock{QString(), verification.signatures()}};
    QList<DetailsBlock> groups;
    for (int index = 0; index < verification.blocks.size(); ++index) {
        const BlockCheck &block = verification.blocks[index];
        DetailsBlock group;
        group.signatures = block.signatures;
        if (block.signatures.isEmpty()) {
            group.label = DialogTexts::tr("Block %1 of %2: no signature could be verified")
                              .arg(index + 1)
                              .arg(verification.blockCount);
        } else if (hasBadSignature(block.signatures)) {
            // A bad signature carries no signing time worth showing.
            group.label = DialogTexts::tr("Block %1 of %2: bad signature")
                              .arg(index + 1)
                              .arg(verification.blockCount);
        } else {
            // The list is known to be non-empty here, which first() requires; the branches above
            // have to stay ahead of this one.
            const QString date = DisplayDate::detailDateTime(block.signatures.first().timestamp, locale);
            group.label = DialogTexts::tr("Block %1 of %2, signed on\n %3 by:")
                              .arg(index + 1)
                              .arg(verification.blockCount)
                              .arg(date);
        }
        groups << group;
    }
    // The closing note is a group with a label and no signatures, so the dialog shows it as a
    // plain line after the last block.
    if (leftOut(verification))
        groups << DetailsBlock{leftOutText(verification), {}};
    return groups;
}
