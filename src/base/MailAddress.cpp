/*
 * Parses and compares mail addresses under rules stricter than the mail standards. ofMailbox cuts
 * the address out of a user id with mailboxText and hands it to parse, which splits it at the "@"
 * and checks each side. Text that fails a check gives a null address, not an error.
 */
#include "base/MailAddress.h"

#include <QStringList>

namespace {

constexpr int maxLocalPart = 64;
constexpr int maxDomain = 255;

bool isAtomCharacter(QChar c)
{
    // Comes first because isLetterOrNumber also accepts letters and digits of other scripts.
    if (c.unicode() >= 128)
        return false;
    if (c.isLetterOrNumber())
        return true;
    // RFC 5322's atext without "&", which GnuPG's filter expressions take as an operator.
    return QStringLiteral("!#$%'*+-/=?^_`{|}~").contains(c);
}

bool isLocalPart(const QString &text)
{
    if (text.isEmpty() || text.size() > maxLocalPart || text.startsWith('.') || text.endsWith('.')
        || text.contains(QLatin1String("..")))
        return false;
    for (const QChar c : text)
        if (c != QLatin1Char('.') && !isAtomCharacter(c))
            return false;
    return true;
}

bool isDomain(const QString &text)
{
    if (text.size() > maxDomain)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    // Refuses a single name such as "localhost", and an empty domain too, which splits into one
    // empty label.
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (const QChar c : label)
            if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == QLatin1Char('-')))
                return false;
    }
    return true;
}

}  // namespace

MailAddress MailAddress::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return MailAddress();
    const QString local = trimmed.left(at);
    const QString domain = trimmed.mid(at + 1).toLower();
    if (!isLocalPart(local) || !isDomain(domain))
        return MailAddress();
    return MailAddress{local, domain};
}

QString MailAddress::mailboxText(const QString &mailbox)
{
    const qsizetype open = mailbox.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = mailbox.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return mailbox.mid(open + 1, close - open - 1).trimmed();
    return mailbox.trimmed();
}

MailAddress MailAddress::ofMailbox(const QString &mailbox) { return parse(mailboxText(mailbox)); }

bool operator==(const MailAddress &a, const MailAddress &b)
{
    // Two null addresses compare equal, as both have empty text.
    return a.text().compare(b.text(), Qt::CaseInsensitive) == 0;
}
