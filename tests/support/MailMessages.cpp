/*
 * Gets sample mails and their expected contents from a Python script, one JSON object per output
 * line, and turns them into MailMessage values for comparison.
 */
#include "MailMessages.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

QString attachmentEntry(const QString &name, const QByteArray &data)
{
    // The hash is lower-case hex, and the script's entries must match it exactly.
    return name + " " + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QList<MailMessage> pythonMailMessages()
{
    const QString fixtures = QStringLiteral(SEALPAD_FIXTURES) + "/mail/";
    QProcess python;
    python.start(QStandardPaths::findExecutable("python3"),
                 {fixtures + "mails.py", fixtures + "thunderbird.eml"});
    // A missing python3 also ends here, because a process that never started makes
    // waitForFinished() return false.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qFatal("mails.py failed: %s", python.readAllStandardError().constData());
    QList<MailMessage> messages;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        // The output's final newline leaves an empty last piece.
        if (line.isEmpty())
            continue;
        const QJsonObject m = QJsonDocument::fromJson(line).object();
        MailMessage message;
        message.name = m.value("name").toString();
        // Base64 carries the mail's exact bytes, line endings included, through JSON.
        message.message = QByteArray::fromBase64(m.value("message").toString().toLatin1());
        message.text = m.value("text").toString();
        for (const QJsonValue &a : m.value("attachments").toArray())
            message.attachments << a.toArray().at(0).toString() + " " + a.toArray().at(1).toString();
        messages << message;
    }
    return messages;
}
