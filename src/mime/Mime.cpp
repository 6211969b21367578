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

// A parameter value as it is meant: a quoted string without its quotes and with its backslash
// escapes undone (an unterminated one runs to the end), anything else trimmed.
QString parameterText(const QByteArray &raw)
{
    const QByteArray value = raw.trimmed();
    if (!value.startsWith('"'))
        return QString::fromLatin1(value);
    QByteArray text;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"')
            break;
        if (c == '\\' && i + 1 < value.size())
            ++i;
        text.append(value.at(i));
    }
    return QString::fromLatin1(text);
}

// The first field of `header` whose name is `key` in any case, or null.
const HeadElem *findField(const Header &header, const QString &key)
{
    for (const HeadElem &field : header.fields)
        if (field.fieldName.compare(key, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// The line feed that ends the last header line before the first empty line at or after
// `from` (a line that is empty or holds only a CR), with `*length` set to the bytes from it to
// the body (2 or 3); -1 when there is none.
qsizetype findEmptyLine(const QByteArray &m, qsizetype from, qsizetype *length)
{
    for (qsizetype i = m.indexOf('\n', from); i >= 0; i = m.indexOf('\n', i + 1)) {
        if (i + 1 < m.size() && m.at(i + 1) == '\n') {
            *length = 2;
            return i;
        }
        if (i + 2 < m.size() && m.at(i + 1) == '\r' && m.at(i + 2) == '\n') {
            *length = 3;
            return i;
        }
    }
    return -1;
}

// The start of the first delimiter line for `dashBoundary` ("--" and the boundary) at or after
// `from`, or -1: a line (at the start of `m` or after a line feed) that begins with it and is
// followed by "--", spaces or tabs up to the line end, or the end of `m`.
qsizetype findDelimiter(const QByteArray &m, qsizetype from, const QByteArray &dashBoundary)
{
    while (from <= m.size()) {
        const qsizetype found = m.indexOf(dashBoundary, from);
        if (found < 0)
            return -1;
        from = found + 1;
        if (found > 0 && m.at(found - 1) != '\n')
            continue;
        qsizetype after = found + dashBoundary.size();
        if (m.mid(after, 2) == "--")
            return found;
        while (after < m.size() && (m.at(after) == ' ' || m.at(after) == '\t' || m.at(after) == '\r'))
            ++after;
        if (after == m.size() || m.at(after) == '\n')
            return found;
    }
    return -1;
}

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
    const HeadElem *field = findField(*this, key);
    return field ? field->fieldValue : QString();
}

QString Header::parameterOf(const QString &key, const QString &parameter) const
{
    const HeadElem *field = findField(*this, key);
    return field ? field->parameters.value(parameter.toLower()) : QString();
}

QHash<QString, QString> Header::parametersOf(const QString &key) const
{
    const HeadElem *field = findField(*this, key);
    return field ? field->parameters : QHash<QString, QString>();
}

Mime::Mime(QByteArray *message) { splitParts(message); }

bool Mime::isMime(const QByteArray *message)
{
    if (!message)
        return false;
    qsizetype i = 0;
    while (i < message->size() && message->at(i) > ' ' && message->at(i) < 127 && message->at(i) != ':')
        ++i;
    if (i == 0 || i >= message->size() || message->at(i) != ':')
        return false;
    return findField(getHeader(message), QStringLiteral("Content-Type")) != nullptr;
}

Header Mime::getHeader(const QByteArray *message)
{
    if (!message)
        return Header();
    qsizetype separator = 0;
    const qsizetype end = headerEnd(message, &separator);
    QByteArray block = end < 0 ? *message : message->left(end);
    return parseHeader(&block);
}

qsizetype Mime::headerEnd(const QByteArray *message, qsizetype *separator)
{
    qsizetype end = message->indexOf("\n\n");
    *separator = 2;
    const qsizetype crlfEnd = message->indexOf("\r\n\r\n");
    if (crlfEnd >= 0 && (end < 0 || crlfEnd < end)) {
        end = crlfEnd;
        *separator = 4;
    }
    return end;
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
    if (header->contains('\r'))
        header->replace("\r\n", "\n");
    header->replace("\n ", " ");
    header->replace("\n\t", "\t");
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
        field.fieldText = trimmedText(line.mid(colon + 1));
        const QList<QByteArray> pieces = splitAtSemicolons(line.mid(colon + 1));
        field.fieldValue = trimmedText(pieces.first());
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QByteArray &piece = pieces.at(i);
            const qsizetype equals = piece.indexOf('=');
            if (equals < 0)
                continue;
            const QString name = trimmedText(piece.left(equals)).toLower();
            if (!name.isEmpty())
                field.parameters.insert(name, parameterText(piece.mid(equals + 1)));
        }
        result.fields.append(field);
    }
    return result;
}

void Mime::splitParts(QByteArray *message)
{
    if (!message)
        return;
    const QString boundary = getHeader(message).parameterOf("Content-Type", "boundary");
    Budget budget;
    parts.append(splitBody(*message, boundary, &budget));
    tooManyParts = budget.tooManyParts;
    tooManyHeaderFields = budget.tooManyHeaderFields;
}

QList<MimePart> Mime::splitBody(const QByteArray &m, const QString &boundary, Budget *budget)
{
    QList<MimePart> found;
    if (boundary.isEmpty() || budget->tooManyParts || budget->tooManyHeaderFields)
        return found;
    const QByteArray dashBoundary = "--" + boundary.toLatin1();
    qsizetype delimiter = findDelimiter(m, 0, dashBoundary);
    while (delimiter >= 0) {
        const qsizetype delimiterEnd = delimiter + dashBoundary.size();
        if (m.mid(delimiterEnd, 2) == "--")
            break;  // the closing delimiter: what follows is not a part
        const qsizetype lineEnd = m.indexOf('\n', delimiterEnd);
        if (lineEnd < 0)
            break;
        const qsizetype headerStart = lineEnd + 1;
        // Searched from the delimiter's own line break, so a part without header lines (the
        // empty line right after the delimiter) has an empty header.
        qsizetype separator = 0;
        const qsizetype emptyLine = findEmptyLine(m, lineEnd, &separator);
        if (emptyLine < 0)
            break;
        if (budget->parts <= 0) {
            // Counted as they are found, so that no more than maxParts parts are ever built.
            budget->tooManyParts = true;
            return {};
        }
        --budget->parts;
        QByteArray headerBlock = m.mid(headerStart, std::max<qsizetype>(0, emptyLine - headerStart));
        const qsizetype bodyStart = emptyLine + separator;
        const qsizetype next = findDelimiter(m, emptyLine + 1, dashBoundary);

        MimePart part;
        part.partHeader = parseHeader(&headerBlock, &budget->headerFields);
        if (budget->headerFields < 0) {
            budget->tooManyHeaderFields = true;
            return {};
        }
        // The line break (LF or CRLF) before a delimiter line belongs to the delimiter, not to
        // the part.
        part.entityBegin = headerStart;
        if (next < 0) {
            part.partBody = m.mid(bodyStart);
            part.entityEnd = m.size();
        } else {
            qsizetype bodyEnd = next - 1;
            if (bodyEnd > bodyStart && m.at(bodyEnd - 1) == '\r')
                --bodyEnd;
            part.partBody = m.mid(bodyStart, std::max<qsizetype>(0, bodyEnd - bodyStart));
            qsizetype entityEnd = next - 1;
            if (entityEnd > headerStart && m.at(entityEnd - 1) == '\r')
                --entityEnd;
            part.entityEnd = std::max(headerStart, entityEnd);
        }
        found.append(part);
        delimiter = next;
    }
    return found;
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
