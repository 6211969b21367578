#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "mime/Mime.h"

// The attachments of decrypted messages, one row per part in the order added: the file name as
// the message stores it (quotes included) with an icon for its type, and the content type.
// Rows are only ever added.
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
    MimePart getMimePart(int row) const;

private:
    QList<MimePart> mMimeParts;
};
