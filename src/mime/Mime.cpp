#include "mime/Mime.h"

#include <algorithm>

namespace {

// Splits `text` at every semicolon that is not inside a double-quoted string (a backslash in
// a quoted string keeps the next byte from ending it).
QList<QByteArray> splitAtSemicolons(const QByteArray &text)
{
    QList<QByteArray> pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

QString trimmedText(const QByteArray &bytes) { return QString::fromLatin1(bytes.trimmed()); }

}  // namespace

int rikFindChar(const char *s, char c)
{
    int i = 0;
    while (s[i] != '\0' && s[i] != c)
        ++i;
    return i;
}

QString Header::getValue(const QString &key) const
{
    for (const HeadElem &field : fields)
        if (field.fieldName == key)
            return field.fieldValue;
    return QString();
}

QString Header::parameterOf(const QString &key, const QString &parameter) const
{
    for (const HeadElem &field : fields)
        if (field.fieldName == key)
            return field.parameters.value(parameter);
    return QString();
}

Mime::Mime(QByteArray *message) { splitParts(message); }

bool Mime::isMime(const QByteArray *message)
{
    return message && message->startsWith("Content-Type:");
}

Header Mime::getHeader(const QByteArray *message)
{
    if (!message)
        return Header();
    const qsizetype end = message->indexOf("\n\n");
    QByteArray block = end < 0 ? *message : message->left(end);
    return parseHeader(&block);
}

Header Mime::parseHeader(QByteArray *header)
{
    int budget = maxHeaderFields;
    return parseHeader(header, &budget);
}

Header Mime::parseHeader(QByteArray *header, int *budget)
{
    Header result;
    if (!header)
        return result;
    header->replace("\n ", " ");
    const QByteArray &block = *header;
    // Line by line, so that only the fields read are ever held.
    for (qsizetype start = 0; start <= block.size();) {
        qsizetype end = block.indexOf('\n', start);
        if (end < 0)
            end = block.size();
        const QByteArray line = block.mid(start, end - start);
        start = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (*budget <= 0) {
            *budget = -1;  // a field past the cap
            break;
        }
        --*budget;
        HeadElem field;
        field.fieldName = trimmedText(line.left(colon));
        const QList<QByteArray> pieces = splitAtSemicolons(line.mid(colon + 1));
        field.fieldValue = trimmedText(pieces.first());
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QByteArray &piece = pieces.at(i);
            const qsizetype equals = piece.indexOf('=');
            if (equals < 0)
                continue;
            const QString name = trimmedText(piece.left(equals));
            if (!name.isEmpty())
                field.parameters.insert(name, trimmedText(piece.mid(equals + 1)));
        }
        result.fields.append(field);
    }
    return result;
}

void Mime::splitParts(QByteArray *message)
{
    if (!message)
        return;
    const QByteArray &m = *message;
    static const QByteArray declaration("boundary=\"");
    const qsizetype declared = m.indexOf(declaration);
    if (declared < 0)
        return;
    const qsizetype boundaryStart = declared + declaration.size();
    const qsizetype boundaryEnd = m.indexOf("\"\n", boundaryStart);
    if (boundaryEnd <= boundaryStart)
        return;
    // A delimiter line is a line of two dashes and the boundary; the line break before it
    // belongs to the delimiter, not to the part above.
    const QByteArray delimiter = "\n--" + m.mid(boundaryStart, boundaryEnd - boundaryStart);

    int headerBudget = maxHeaderFields;  // for all the part headers together
    qsizetype found = m.indexOf(delimiter, boundaryEnd + 1);
    while (found >= 0) {
        const qsizetype delimiterEnd = found + delimiter.size();
        if (m.mid(delimiterEnd, 2) == "--")
            break;  // the closing delimiter: what follows is not a part
        const qsizetype lineEnd = m.indexOf('\n', delimiterEnd);
        if (lineEnd < 0)
            break;
        const qsizetype headerStart = lineEnd + 1;
        // Searched from the delimiter's own line break, so a part without header lines (the
        // empty line right after the delimiter) has an empty header.
        const qsizetype headerEnd = m.indexOf("\n\n", lineEnd);
        if (headerEnd < 0)
            break;
        if (parts.size() == maxParts) {
            // Counted as they are found, so that no more than maxParts parts are ever built.
            parts.clear();
            tooManyParts = true;
            return;
        }
        QByteArray headerBlock = m.mid(headerStart, std::max<qsizetype>(0, headerEnd - headerStart));
        const qsizetype bodyStart = headerEnd + 2;
        const qsizetype next = m.indexOf(delimiter, headerEnd + 1);

        MimePart part;
        part.partHeader = parseHeader(&headerBlock, &headerBudget);
        if (headerBudget < 0) {
            parts.clear();
            tooManyHeaderFields = true;
            return;
        }
        if (next < 0)
            part.partBody = m.mid(bodyStart);
        else
            part.partBody = m.mid(bodyStart, std::max<qsizetype>(0, next - bodyStart));
        parts.append(part);
        found = next;
    }
}

void Mime::quotedPrintableDecode(const QByteArray &input, QByteArray &output)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    output.clear();
    const qsizetype n = input.size();
    output.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const char c = input.at(i);
        if (c != '=') {
            output.append(c);
            i += 1;
        } else if (i + 2 >= n) {
            i += 1;  // too short for an escape: the "=" goes, a byte after it stays
        } else if (input.at(i + 1) == '\n') {
            i += 2;  // soft line break
        } else if (input.at(i + 1) == '\r' && input.at(i + 2) == '\n') {
            i += 3;  // soft line break with CRLF
        } else {
            const int high = rikFindChar(hexDigits, input.at(i + 1));
            const int low = rikFindChar(hexDigits, input.at(i + 2));
            if (high < 16 && low < 16) {
                output.append(char(high * 16 + low));
                i += 3;
            } else {
                i += 1;  // not an escape: the "=" goes, the two bytes after it stay
            }
        }
    }
}
