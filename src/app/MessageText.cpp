/*
 * Rewrites OpenPGP message text by searching for marker lines and editing a copy, so each function
 * depends on its argument alone.
 */
#include "app/MessageText.h"

#include "gpg/GpgConstants.h"

namespace MessageText {

QString cutPgpHeader(const QString &text)
{
    // The end line that closes the message comes after its begin line; one before it (quoted
    // from an earlier message) closes nothing.
    const int begin = text.indexOf(GpgConstants::PGP_CRYPT_BEGIN);
    const int end = begin < 0 ? -1 : text.indexOf(GpgConstants::PGP_CRYPT_END, begin);
    if (begin < 0 || end < 0)
        return text;

    QString result = text;
    const int emptyLine = result.indexOf(QLatin1String("\n\n"), begin);
    if (emptyLine >= 0 && emptyLine < end) {
        // The added 2 takes both line feeds along: with begin at 0 and the empty line found at 40,
        // 42 characters go.
        result.remove(begin, emptyLine + 2 - begin);
    } else {
        const int lineEnd = result.indexOf(QLatin1Char('\n'), begin);
        // When no line feed lies before the end marker, the removal stops right at that marker, so
        // the search below still finds it.
        result.remove(begin, (lineEnd >= 0 && lineEnd < end ? lineEnd + 1 : end) - begin);
    }
    // The removal above shifted the text, which makes the position in end stale.
    const int endMarker = result.indexOf(GpgConstants::PGP_CRYPT_END, begin);
    if (endMarker >= 0)
        result.remove(endMarker, GpgConstants::PGP_CRYPT_END.size());
    return result.trimmed();
}

QString addPgpHeader(const QString &text)
{
    return GpgConstants::PGP_CRYPT_BEGIN + QLatin1String("\n\n") + text.trimmed() + QLatin1Char('\n')
           + GpgConstants::PGP_CRYPT_END;
}

QString cleanDoubleLinebreaks(const QString &text)
{
    if (text.contains(GpgConstants::PGP_SIGNED_BEGIN) || text.contains(GpgConstants::PGP_SIGNATURE_BEGIN))
        return text;
    QString result = text;
    result.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    return result;
}

}  // namespace MessageText
