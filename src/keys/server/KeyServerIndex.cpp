/*
 * Turns a keyserver's index reply into rows, or into a verdict with the server's error text. The
 * reply is cut into lines, each line into decoded fields, and each "pub" record starts a row that
 * the "uid" records after it fill. The current time is passed down as a parameter, so expiry is
 * judged against one moment for the whole reply.
 */
#include "keys/server/KeyServerIndex.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

QList<QByteArray> splitLines(const QByteArray &reply)
{
    // Splitting an empty reply gives one empty line; dropping it leaves no lines, which the parser
    // returns on early.
    QList<QByteArray> lines = reply.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the line end of the last line opens no new line
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The fields of a record, each percent-decoded and read as UTF-8.
QStringList fieldsOf(const QByteArray &line)
{
    // Split before decoding: an escaped colon (%3A) in a user id must not open a new field.
    QStringList fields;
    for (const QByteArray &raw : line.split(':'))
        fields << QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
    return fields;
}

KeyServerIndexRow rowOf(const QStringList &fields, qint64 now)
{
    // value() yields an empty string for a missing field, so short records are harmless here.
    KeyServerIndexRow row;
    row.keyId = fields.value(1);
    row.created = fields.value(4).toLongLong();  // 0 when empty or not a number
    row.expires = qMax<qint64>(0, fields.value(5).toLongLong());
    row.flags = fields.value(6);
    // Later checks override earlier ones: a key with flags "er" ends up Revoked, one with "erd"
    // Disabled. An expiry equal to now already counts as expired.
    if (row.flags.contains('e') || (row.expires > 0 && row.expires <= now))
        row.tag = KeyServerIndexRow::Expired;
    if (row.flags.contains('r'))
        row.tag = KeyServerIndexRow::Revoked;
    if (row.flags.contains('d'))
        row.tag = KeyServerIndexRow::Disabled;
    row.struckOut = row.tag != KeyServerIndexRow::NoTag;
    return row;
}

KeyServerIndex::Verdict errorVerdict(const QByteArray &secondLine)
{
    if (secondLine.contains("Too many responses"))
        return KeyServerIndex::TooManyResponses;
    if (secondLine.contains("No keys found"))
        return KeyServerIndex::NoKeysFound;
    if (secondLine.contains("Insufficiently specific words"))
        return KeyServerIndex::InsufficientlySpecific;
    return KeyServerIndex::OtherError;
}

}  // namespace

KeyServerIndex parseKeyServerIndex(const QByteArray &reply)
{
    return parseKeyServerIndex(reply, QDateTime::currentSecsSinceEpoch());
}

KeyServerIndex parseKeyServerIndex(const QByteArray &reply, qint64 now)
{
    KeyServerIndex index;
    const QList<QByteArray> lines = splitLines(reply);
    if (lines.isEmpty())
        return index;

    if (lines.first().contains("Error")) {
        // Without a second line this is empty, and the verdict becomes OtherError.
        const QByteArray second = lines.value(1);
        index.verdict = errorVerdict(second);
        index.errorText = QString::fromUtf8(second);
        return index;
    }

    // An "info" record, first when the server sends one, adds nothing, like any other record.
    for (const QByteArray &line : lines) {
        const QStringList fields = fieldsOf(line);
        if (fields.first() == QLatin1String("pub"))
            index.rows.append(rowOf(fields, now));
        else if (fields.first() == QLatin1String("uid") && !index.rows.isEmpty())
            index.rows.last().uids.append(fields.value(1));
    }
    return index;
}

bool searchTextMayBeKeyId(const QString &text)
{
    // Empty text matches too.
    static const QRegularExpression hexDigits(QStringLiteral("\\A[0-9A-Fa-f]*\\z"));
    return hexDigits.match(text).hasMatch();
}
