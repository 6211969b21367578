#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The messages of tests/fixtures/mail/mails.py: made by Python's email package with
// policy=SMTP and policy=default, and thunderbird.eml as written there (with LF and with CRLF),
// each with what Python's own parser reads from it.
struct MailMessage {
    QString name;
    QByteArray message;
    QString text;             // the protected header block, then the first inline text/plain part
    QStringList attachments;  // "name sha256-hex" for each attachment, in order
};

// An attachment as MailMessage::attachments lists it: "name sha256-hex".
QString attachmentEntry(const QString &name, const QByteArray &data);

// Runs mails.py with python3; fails the test program when Python cannot make them.
QList<MailMessage> pythonMailMessages();
