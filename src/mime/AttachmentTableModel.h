#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "mime/Mime.h"

// The attachments of a decrypted message, one row per part in the order added: the file name
// (AttachmentFile::fileName, the name the save dialog proposes, without surrounding quotes)
// with an icon for its type, and the content type. The main window replaces all rows when the
// page whose attachments it shows changes or is decrypted again.
class AttachmentTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit AttachmentTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Appends a row; every view reads all rows again.
    void add(const MimePart &part);
    // Replaces every row by `parts`; every view reads all rows again.
    void setMimeParts(const QList<MimePart> &parts);
    MimePart getMimePart(int row) const;

private:
    QList<MimePart> mMimeParts;
};
