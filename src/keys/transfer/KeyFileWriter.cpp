/*
 * Moves key bytes between memory and disk for export and import, with opposite ways of failing:
 * the writer hands its reason back to the caller and shows nothing, while the reader tells the
 * user itself and returns just a bool.
 */
#include "keys/transfer/KeyFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "base/StagedFile.h"

bool writeKeyFile(const QString &fileName, const QByteArray &bytes, bool privateKey, QString *reason,
                  bool *opened)
{
    if (fileName.isEmpty()) {
        if (opened)
            *opened = false;
        if (reason)
            *reason = QCoreApplication::translate("KeyFileWriter", "No file name given");
        return false;
    }
    return StagedFile::writeFile(fileName, privateKey ? StagedFile::Access::Private : StagedFile::Access::Shared,
                                 bytes, reason, opened);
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
    // An empty reason means that the file is open. readAll() has no way to report a failure, so
    // error() is asked afterwards, and bytes read before a failure are dropped, so that the caller
    // never gets half a file.
    if (reason.isEmpty()) {
        *bytes = file.readAll();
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
