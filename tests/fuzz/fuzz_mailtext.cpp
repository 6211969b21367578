// sources: src/mime/MailText.cpp
//
// Header words, parameter values and flowed text on any bytes: the bytes as a header value
// (MailText::decodeEncodedWords), their lines "name=value" as the parameters of a header field
// (MailText::parameterValue), and their characters as a flowed text body (MailText::unflow,
// with and without DelSp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QList>

#include "mime/MailText.h"

namespace {

// The most lines read as parameters: a header parser hands over a few dozen at most.
constexpr int maxParameterLines = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString decoded = MailText::decodeEncodedWords(bytes);
    // Without "=?" there is no encoded word: ASCII comes back as it is.
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii && !bytes.contains("=?") && decoded != QString::fromLatin1(bytes))
        abort();

    QHash<QString, QString> params;
    QString firstName;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &line : lines.mid(0, maxParameterLines)) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = QString::fromLatin1(line.left(equals)).toLower();
        params.insert(key, QString::fromLatin1(line.mid(equals + 1)));
        if (firstName.isEmpty())
            firstName = key.section(QLatin1Char('*'), 0, 0);
    }
    MailText::parameterValue(params, QStringLiteral("filename"));
    if (!firstName.isEmpty())
        MailText::parameterValue(params, firstName);

    const QString text = QString::fromUtf8(bytes);
    const qsizetype lineCount = text.count(QLatin1Char('\n')) + 1;
    for (const bool delSp : {false, true}) {
        const QString flowed = MailText::unflow(text, delSp);
        // Joining only removes characters; a quoted line gains at most the space after its ">".
        if (flowed.size() > text.size() + lineCount)
            abort();
    }
    return 0;
}
