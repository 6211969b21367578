#include "verify/VerifyVerdict.h"

#include <QCoreApplication>
#include <QDateTime>

#include "base/DisplayDate.h"

#include <algorithm>
#include <iterator>

#include "base/DisplayText.h"
#include "gpg/ClearSigned.h"
#include "gpg/GpgContext.h"
#include "keys/OpenPgpPackets.h"

namespace {

// The texts belong to the widgets that show them.
struct BarTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyNotification)
};
struct BoxTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyKeyDetailBox)
};
struct DialogTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyDetailsDialog)
};

// The primary key of the key whose primary key or subkey `name` (a fingerprint or key id)
// names, from the keyring; empty when the keyring holds none.
GpgKey primaryKeyOf(GpgME::GpgContext *ctx, const QString &name)
{
    if (name.isEmpty())
        return GpgKey();
    const GpgKeyDetails key = ctx->getKeyDetails(name);
    if (key.keyId().isEmpty())
        return GpgKey();
    return ctx->getKeyById(key.keyId());
}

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

bool isSignedMessage(const QByteArray &armouredMessage)
{
    constexpr int markerTag = 10;  // "PGP" alone, to be ignored
    constexpr int signedMessageTags[] = {
        4,                                  // one-pass signature
        2,                                  // signature
        OpenPgpPackets::compressedDataTag,  // gpg compresses what it signs
        11,                                 // literal data
    };
    int firstTag = 0;
    OpenPgpPackets::walk(OpenPgpPackets::dearmor(armouredMessage), [&](const OpenPgpPacket &packet) {
        firstTag = packet.tag;
        return packet.tag == markerTag;
    });
    return std::find(std::begin(signedMessageTags), std::end(signedMessageTags), firstTag)
           != std::end(signedMessageTags);
}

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
    return !blocks.isEmpty() && !ClearSigned::holdsArmouredMessage(bytes, blocks);
}

Verification verifyText(GpgME::GpgContext *ctx, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    GpgME::GpgContext::preventNoDataErr(&bytes);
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
        check.signatures = block.kind == ClearSigned::Block::ClearSignedText
                               ? ctx->verifyDetached(ClearSigned::armour(bytes, block),
                                                     ClearSigned::signedText(bytes, block))
                               : ctx->verify(ClearSigned::armour(bytes, block));
        check.unsignedHeaders = ClearSigned::armourHeaders(bytes, block);
        if (check.signatures.isEmpty() && block.kind == ClearSigned::Block::ArmouredMessage) {
            --verification.blockCount;  // a message nobody signed
            continue;
        }
        verification.blocks.append(check);
    }
    return verification;
}

SignerLookup signerLookup(GpgME::GpgContext *ctx)
{
    SignerLookup lookup;
    lookup.byFpr = [ctx](const QString &fpr) {
        const GpgKey key = ctx->getKeyByFpr(fpr);
        return key.fpr.isEmpty() ? primaryKeyOf(ctx, fpr) : key;
    };
    lookup.byId = [ctx](const QString &id) {
        const GpgKey key = ctx->getKeyById(id);
        return key.id.isEmpty() ? primaryKeyOf(ctx, id) : key;
    };
    return lookup;
}

QString signerText(const GpgKey &key)
{
    if (key.email.isEmpty())
        return displayText(key.name);
    return displayText(key.name) + QLatin1Char('<') + displayText(key.email) + QLatin1Char('>');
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
                verdict.lines << numberedLine(signerText(lookup.byFpr(signature.fpr))
                                                  + (signature.fullyValid() ? BarTexts::tr(" (fully valid)")
                                                                            : QString()),
                                              GoodLine);
                break;
            case SignatureBad:
                verdict.lines << numberedLine(signerText(lookup.byId(signature.fpr)), BadLine);
                level = LABEL_BAD;
                bad = true;
                break;
            case SignatureNoPublicKey:
                verdict.lines << numberedLine(BarTexts::tr("Key not present with id 0x") + signature.fpr,
                                              PlainLine);
                verdict.missingKeyIds << signature.fpr;
                level = LABEL_WARNING;
                break;
            default:
                verdict.lines << numberedLine(BarTexts::tr("Error for key with fingerprint ")
                                                  + GpgME::GpgContext::beautifyFingerprint(signature.fpr),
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
    case LABEL_BAD:
        break;
    }
    return QStringLiteral("#ff8080");
}

DetailBoxContent detailBoxContent(const SignatureCheck &signature, const SignerLookup &lookup)
{
    DetailBoxContent box;
    switch (signature.code()) {
    case SignatureGood: {
        const GpgKey key = lookup.byFpr(signature.fpr);
        box.title = displayText(key.name);
        box.rows = {{BoxTexts::tr("Name:"), displayText(key.name)},
                    {BoxTexts::tr("Email:"), displayText(key.email)},
                    {BoxTexts::tr("Fingerprint:"), GpgME::GpgContext::beautifyFingerprint(signature.fpr)},
                    {BoxTexts::tr("Status:"), BoxTexts::tr("OK")}};
        break;
    }
    case SignatureNoPublicKey:
        box.title = BoxTexts::tr("Key not present with id 0x") + signature.fpr;
        box.rows = {{BoxTexts::tr("Status:"), BoxTexts::tr("Key not present in key list")}};
        box.importButton = true;
        break;
    default: {
        const GpgKey key = lookup.byId(signature.fpr);
        box.title = BoxTexts::tr("Error for key with id 0x") + signature.fpr;
        box.rows = {{BoxTexts::tr("Name:"), displayText(key.name)},
                    {BoxTexts::tr("Email:"), displayText(key.email)},
                    {BoxTexts::tr("Status:"), GpgME::GpgContext::gpgErrString(signature.status)},
                    {BoxTexts::tr("Fingerprint:"), GpgME::GpgContext::beautifyFingerprint(key.fpr)}};
        break;
    }
    }
    return box;
}

QString detailsHeader(const Verification &verification, const QLocale &locale)
{
    const QList<SignatureCheck> signatures = verification.signatures();
    if (signatures.isEmpty())
        return QString();
    if (hasBadSignature(signatures))
        return DialogTexts::tr("Error validating signature");
    const QString date = DisplayDate::detailDateTime(signatures.first().timestamp, locale);
    if (verification.signedExtent() == 2)
        return DialogTexts::tr("Text was completely signed on\n %1 by:\n").arg(date);
    return DialogTexts::tr("Text was partially signed on\n %1 by:\n").arg(date);
}

QList<DetailsBlock> detailsBlocks(const Verification &verification, const QLocale &locale)
{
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
            const QString date = DisplayDate::detailDateTime(block.signatures.first().timestamp, locale);
            group.label = DialogTexts::tr("Block %1 of %2, signed on\n %3 by:")
                              .arg(index + 1)
                              .arg(verification.blockCount)
                              .arg(date);
        }
        groups << group;
    }
    if (leftOut(verification))
        groups << DetailsBlock{leftOutText(verification), {}};
    return groups;
}
