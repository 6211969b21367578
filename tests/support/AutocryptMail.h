#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "TestAppDir.h"

// A mail with an Autocrypt header, written by Python's email package
// (tests/fixtures/mail/autocrypt.py): from FROM, the header for ADDR with KEY (OpenPGP packets)
// as keydata. OPTIONS: "split" (the base64 split by blanks every 76 characters, which Python
// folds there) or "long" (one token, which Python writes as RFC 2047 encoded words), then
// "smtp" (CRLF) or "default" (LF), then "protected" for a decrypted PGP/MIME message whose
// protected headers carry From and Autocrypt. Empty when Python fails.
inline QByteArray autocryptMail(const QString &from, const QString &addr, const QByteArray &key,
                                const QStringList &options = {"split", "default"})
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("key");
    TestAppDir::writeFile(keyFile, key);
    QProcess python;
    python.start(QStandardPaths::findExecutable("python3"),
                 QStringList{QStringLiteral(SEALPAD_FIXTURES) + "/mail/autocrypt.py", from, addr, keyFile} + options);
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("autocrypt.py failed: %s", python.readAllStandardError().constData());
        return QByteArray();
    }
    return python.readAllStandardOutput();
}
