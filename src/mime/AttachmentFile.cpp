#include "mime/AttachmentFile.h"

#include <QFile>

#include <algorithm>

namespace AttachmentFile {

QString storedName(const MimePart &part)
{
    const QString name = part.partHeader.parameterOf("Content-Type", "name");
    if (!name.isEmpty())
        return name;
    return part.partHeader.parameterOf("Content-Disposition", "filename");
}

QString fileName(const MimePart &part)
{
    QString name = storedName(part);
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

QString safeName(const QString &name)
{
    const qsizetype separator = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    QString last = name.mid(separator + 1);
    last.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    if (last.isEmpty() || last == "." || last == "..")
        return QStringLiteral("attachment");
    return last;
}

QString iconPath(const QString &contentType)
{
    if (contentType.startsWith("image"))
        return QStringLiteral(":mimetypes/image-x-generic.png");
    const QString candidate = ":mimetypes/" + QString(contentType).replace('/', '-') + ".png";
    if (!contentType.isEmpty() && QFile::exists(candidate))
        return candidate;
    return QStringLiteral(":mimetypes/unknown.png");
}

}  // namespace AttachmentFile
