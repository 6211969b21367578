/*
 * Presents a list of message parts as a read-only table of two columns, name and type. The cells
 * are worked out from the part at each request, with AttachmentFile giving the name and the icon.
 * Changes go through add() and setMimeParts(), which reset the whole model.
 */
#include "mime/AttachmentTableModel.h"

#include <QIcon>

#include "mime/AttachmentFile.h"

AttachmentTableModel::AttachmentTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int AttachmentTableModel::rowCount(const QModelIndex &parent) const
{
    // The table has no tree below it, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(mMimeParts.size());
}

int AttachmentTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AttachmentTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mMimeParts.size())
        return QVariant();
    const MimePart &part = mMimeParts.at(index.row());
    const QString type = part.partHeader.getValue("Content-Type");
    if (role == Qt::DisplayRole && index.column() == 0)
        return AttachmentFile::fileName(part);
    if (role == Qt::DisplayRole && index.column() == 1)
        return type;
    if (role == Qt::DecorationRole && index.column() == 0)
        return QIcon(AttachmentFile::iconPath(type));
    // An empty value leaves the other roles to the view's defaults.
    return QVariant();
}

QVariant AttachmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("File name");
    if (section == 1)
        return tr("Content type");
    return QVariant();
}

void AttachmentTableModel::add(const MimePart &part)
{
    // The list may change only between these two calls. A reset also clears the selection in
    // attached views.
    beginResetModel();
    mMimeParts.append(part);
    endResetModel();
}

void AttachmentTableModel::setMimeParts(const QList<MimePart> &parts)
{
    beginResetModel();
    mMimeParts = parts;
    endResetModel();
}

MimePart AttachmentTableModel::getMimePart(int row) const
{
    // A row out of range, such as -1, gives a default MimePart.
    return mMimeParts.value(row);
}
