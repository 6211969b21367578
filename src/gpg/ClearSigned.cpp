#include "gpg/ClearSigned.h"

#include <QByteArrayView>

#include <algorithm>
#include <iterator>

namespace ClearSigned {

namespace {

// The armour lines of GpgConstants, as the bytes the reader compares lines with.
constexpr QByteArrayView signedBegin("-----BEGIN PGP SIGNED MESSAGE-----");
constexpr QByteArrayView signatureBegin("-----BEGIN PGP SIGNATURE-----");
constexpr QByteArrayView signatureEnd("-----END PGP SIGNATURE-----");
constexpr QByteArrayView messageBegin("-----BEGIN PGP MESSAGE-----");
constexpr QByteArrayView messageEnd("-----END PGP MESSAGE-----");
constexpr QByteArrayView armourLine("-----");

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line of the text: its content without the trailing blanks (and CR) and where the next
// line starts.
struct Line {
    QByteArrayView content;
    qsizetype next = 0;
};

Line lineAt(const QByteArray &text, qsizetype at)
{
    const qsizetype feed = text.indexOf('\n', at);
    qsizetype end = feed < 0 ? text.size() : feed;
    const qsizetype next = feed < 0 ? text.size() : feed + 1;
    while (end > at && isBlank(text.at(end - 1)))
        --end;
    return Line{QByteArrayView(text.constData() + at, end - at), next};
}

// The part between blanks (spaces and tabs) at both ends.
QByteArrayView withoutBlanks(QByteArrayView part)
{
    while (!part.isEmpty() && (part.front() == ' ' || part.front() == '\t'))
        part = part.sliced(1);
    while (!part.isEmpty() && (part.back() == ' ' || part.back() == '\t'))
        part.chop(1);
    return part;
}

bool isAlphanumeric(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// "Hash: SHA256" or "Hash: SHA1, SHA256": one or more of the names gpg 2.2 knows, separated by
// commas, on a line of at most 60 characters. gpg takes any other Hash line (unknown names,
// words, a longer line) for the empty line that ends the headers, so that the text it signs
// would begin below it while the page shows the line as a header: such a line breaks the block.
bool isHashHeader(QByteArrayView line)
{
    constexpr qsizetype maxHashLine = 60;  // gpg's limit, trailing blanks aside
    constexpr QByteArrayView knownNames[] = {"SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "RIPEMD160"};
    constexpr QByteArrayView prefix("Hash: ");
    if (line.size() > maxHashLine || !line.startsWith(prefix))
        return false;
    QByteArrayView names = line.sliced(prefix.size());
    while (true) {
        const qsizetype comma = names.indexOf(',');
        const QByteArrayView name = withoutBlanks(comma < 0 ? names : names.first(comma));
        if (std::find(std::begin(knownNames), std::end(knownNames), name) == std::end(knownNames))
            return false;
        if (comma < 0)
            return true;
        names = names.sliced(comma + 1);
    }
}

// "Name: value" or "Name:" in the signature's armour (Version, Comment, Charset and others).
bool isArmourHeader(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || (colon + 1 < line.size() && line.at(colon + 1) != ' '))
        return false;
    for (const char c : line.first(colon))
        if (!isAlphanumeric(c) && c != '-')
            return false;
    return true;
}

bool isBase64Line(QByteArrayView line)
{
    if (line.isEmpty())
        return false;
    for (const char c : line)
        if (!isAlphanumeric(c) && c != '+' && c != '/' && c != '=')
            return false;
    return true;
}

// Where the reading of a block starts after its begin line: a clear-signed block with its
// Hash headers, an armoured message with its armour headers.
enum Stage { Headers, Text, ArmourHeaders, Armour, AfterChecksum };

// Reads the block whose begin line starts at `begin`, from the stage `stage` to the line
// `endLine`. On success `block` holds it; otherwise `resume` is the start of the line that
// broke the framing (the end of the text when it ran out), where the search for the next
// begin line goes on.
bool readBlock(const QByteArray &text, qsizetype begin, Stage stage, QByteArrayView endLine,
               Block *block, qsizetype *resume)
{
    qsizetype at = lineAt(text, begin).next;
    while (at < text.size()) {
        const Line line = lineAt(text, at);
        const QByteArrayView content = line.content;
        bool fits = true;
        switch (stage) {
        case Headers:
            if (content.isEmpty()) {
                stage = Text;
                block->textBegin = line.next;
            } else {
                fits = isHashHeader(content);
            }
            break;
        case Text:
            if (content == signatureBegin) {
                stage = ArmourHeaders;
                block->armourBegin = at;
            } else {
                fits = !content.startsWith(armourLine);
            }
            break;
        case ArmourHeaders:
            if (content.isEmpty()) {
                stage = Armour;
                block->headersEnd = at;
            } else {
                fits = isArmourHeader(content);
            }
            break;
        case Armour:
        case AfterChecksum:
            if (content == endLine) {
                block->begin = begin;
                block->end = line.next;
                return true;
            }
            fits = stage == Armour && isBase64Line(content);
            if (fits && content.startsWith('='))
                stage = AfterChecksum;
            break;
        }
        if (!fits) {
            *resume = at;
            return false;
        }
        at = line.next;
    }
    *resume = text.size();
    return false;
}

QList<Block> readBlocks(const QByteArray &text, bool withMessages)
{
    QList<Block> found;
    qsizetype at = 0;
    while (at < text.size()) {
        const Line line = lineAt(text, at);
        Block block;
        qsizetype resume = text.size();
        bool read = false;
        if (line.content == signedBegin) {
            block.kind = Block::ClearSignedText;
            read = readBlock(text, at, Headers, signatureEnd, &block, &resume);
        } else if (withMessages && line.content == messageBegin) {
            block.kind = Block::ArmouredMessage;
            block.textBegin = block.armourBegin = at;
            read = readBlock(text, at, ArmourHeaders, messageEnd, &block, &resume);
        } else {
            at = line.next;
            continue;
        }
        if (read) {
            found << block;
            at = block.end;
        } else {
            at = resume;  // always past this begin line
        }
    }
    return found;
}

}  // namespace

QList<Block> blocks(const QByteArray &text)
{
    return readBlocks(text, false);
}

QList<Block> blocksAndMessages(const QByteArray &text)
{
    return readBlocks(text, true);
}

QByteArray signedText(const QByteArray &text, const Block &block)
{
    QByteArray signedBytes;
    if (block.kind != Block::ClearSignedText)
        return signedBytes;
    // Each line of the text ends in a line feed: the signature's begin line follows.
    for (qsizetype at = block.textBegin; at < block.armourBegin;) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0 || end >= block.armourBegin)
            end = block.armourBegin;
        qsizetype from = at;
        if (end - from >= 2 && text.at(from) == '-' && text.at(from + 1) == ' ')
            from += 2;  // gpg takes the escape off first, then the blanks
        qsizetype to = end;
        while (to > from && isBlank(text.at(to - 1)))
            --to;
        if (at > block.textBegin)
            signedBytes.append("\r\n");
        signedBytes.append(text.constData() + from, to - from);
        at = end + 1;
    }
    return signedBytes;
}

QByteArray armour(const QByteArray &text, const Block &block)
{
    return text.mid(block.armourBegin, block.end - block.armourBegin);
}

QList<QByteArray> armourHeaders(const QByteArray &text, const Block &block)
{
    QList<QByteArray> headers;
    for (qsizetype at = lineAt(text, block.armourBegin).next; at < block.headersEnd;) {
        const Line line = lineAt(text, at);
        headers << line.content.toByteArray();
        at = line.next;
    }
    return headers;
}

bool isWholeText(const QByteArray &text, const Block &block)
{
    if (block.begin < 0 || block.end > text.size() || block.begin >= block.end)
        return false;
    const auto blankOnly = [](QByteArrayView part) {
        for (const char c : part)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
                return false;
        return true;
    };
    return blankOnly(QByteArrayView(text).first(block.begin))
           && blankOnly(QByteArrayView(text).sliced(block.end));
}

bool holdsArmouredMessage(const QByteArray &text, const QList<Block> &except)
{
    qsizetype skip = 0;  // the next block of `except` that may begin at or after `at`
    for (qsizetype at = 0; at < text.size();) {
        while (skip < except.size() && except[skip].begin < at)
            ++skip;
        if (skip < except.size() && except[skip].begin == at && except[skip].end > at) {
            at = except[skip].end;
            continue;
        }
        const Line line = lineAt(text, at);
        if (line.content == messageBegin)
            return true;
        at = line.next;
    }
    return false;
}

}  // namespace ClearSigned
