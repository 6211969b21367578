/*
 * Writes exported keys through QSaveFile and reads key files for import. Writing reports failure
 * to its caller through the return value, reason and opened, whereas reading tells the user itself
 * in a message box.
 */
#include "keys/KeyFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include "base/FileWriting.h"

bool writeKeyFile(const QString &fileName, const QByteArray &bytes, bool privateKey, QString *reason,
                  bool *opened)
{
    QSaveFile file(fileName);
    // Unbuffered: a short write shows in the loop below, not hidden in a flush at the commit.
    bool ok = !fileName.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Narrowed while the file is still empty, so no secret byte is ever stored under wider
    // permissions.
    if (ok && privateKey)
        ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Also false when the permissions could not be set, as nothing has been written by then
    // either.
    if (opened)
        *opened = ok;
    ok = ok && writeFully(file, bytes) && file.commit();
    if (!ok && reason) {
        *reason = file.errorString();
        // An empty name never reaches open(), so the file has no useful error of its own to give.
        if (reason->isEmpty() || fileName.isEmpty())
            *reason = QCoreApplication::translate("KeyFileWriter", "No file name given");
    }
    if (!ok)
        file.cancelWriting();
    return ok;
}

bool readKeyFile(const QString &fileName, QByteArray *bytes, QWidget *parent)
{
    bytes->clear();
    QFile file(fileName);
    QString reason;
    if (QFileInfo(fileName).isDir())
        reason = QCoreApplication::translate("KeyFileWriter", "It is a folder");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (reason.isEmpty()) {
        *bytes = file.readAll();
        // Reading can fail after a successful open; what was read until then is dropped, so the
        // caller never gets part of a file.
        if (file.error() == QFileDevice::NoError)
            return true;
        reason = file.errorString();
        bytes->clear();
    }
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("KeyFileWriter", "Import error"),
                    QCoreApplication::translate("KeyFileWriter", "Cannot read file %1:\n%2.")
                        .arg(fileName, reason),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}
