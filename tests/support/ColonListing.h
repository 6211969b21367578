#pragma once

// A key as gpg's --with-colons listing shows it from outside the program.

#include <QByteArray>
#include <QList>
#include <QString>

#include "TestAppDir.h"

namespace ColonListing {

// The fields of every record of TYPE ("uid", "sub", ...) of the key FPR, in listing order.
inline QList<QList<QByteArray>> records(const TestAppDir &dir, const QString &fpr, const QByteArray &type)
{
    QList<QList<QByteArray>> found;
    for (const QByteArray &line : dir.gpg({"--with-colons", "--list-keys", fpr}).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.value(0) == type)
            found.append(fields);
    }
    return found;
}

}  // namespace ColonListing
