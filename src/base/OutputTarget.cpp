/*
 * Classifies what stands at an output path and gets the user's consent before it is replaced.
 * judge looks at the file system once and stores the kind, link target and mode; refusal, question
 * and confirm work from those stored values alone. confirm ties them together: it reports a
 * refused name, lets an unused one pass without a question and asks about the rest.
 */
#include "base/OutputTarget.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a link points, as written in it.
QString linkTarget(const QByteArray &name, qint64 size)
{
    QByteArray target(std::max<qint64>(size, 0) + 1, '\0');
    // readlink adds no terminating null, so the count it returns marks where the name ends.
    const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
    return n < 0 ? QString() : QFile::decodeName(target.left(qsizetype(n)));
}

// A sticky folder that everyone may write to (mode 1777, /tmp): others may put links in it.
bool sharedFolder(const QString &folder)
{
    struct stat info;
    // Uses stat, not lstat: when the folder's own name is a link, the mode that counts is that of
    // the folder behind it.
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_ISVTX)
           && (info.st_mode & S_IWOTH);
}

}  // namespace

OutputTarget OutputTarget::judge(const QString &path)
{
    OutputTarget target;
    target.mPath = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // Any failure (nothing there, a folder on the way missing or closed) leaves the writing to
    // find the reason.
    if (path.isEmpty() || ::lstat(name.constData(), &info) != 0)
        return target;
    if (S_ISLNK(info.st_mode)) {
        target.mLinkTarget = linkTarget(name, info.st_size);
        // Both conditions are needed: another user's link in a folder without the sticky and
        // world-writable bits remains a plain Link, which may be replaced after a question.
        const bool foreign = info.st_uid != ::geteuid() && sharedFolder(QFileInfo(path).absolutePath());
        target.mKind = foreign ? Kind::ForeignLink : Kind::Link;
    } else if (S_ISDIR(info.st_mode)) {
        target.mKind = Kind::Folder;
    } else if (S_ISREG(info.st_mode)) {
        target.mKind = Kind::File;
        // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
        // becomes 0644.
        target.mFileMode = int(info.st_mode & 07777);
    } else {
        target.mKind = Kind::Other;
    }
    return target;
}

QString OutputTarget::refusal() const
{
    switch (mKind) {
    case Kind::Folder:
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    case Kind::ForeignLink:
        return tr("It is a symbolic link of another user in a folder that everyone may write to; it is "
                  "neither followed nor replaced");
    default:
        return QString();
    }
}

QString OutputTarget::question() const
{
    switch (mKind) {
    case Kind::Nothing:
        return QString();
    case Kind::Link:
    case Kind::ForeignLink:
        // One arg call fills both places, so a path that itself contains "%2" is shown unchanged
        // instead of receiving the link target.
        return tr("%1 is a symbolic link to %2.\nDo you want to replace the link with the new file? What it "
                  "points to stays as it is.")
            .arg(mPath, mLinkTarget);
    default:
        return tr("%1 already exists.\nDo you want to replace it?").arg(mPath);
    }
}

bool OutputTarget::confirm(QWidget *parent, const QString &title) const
{
    // File names are anybody's text: shown as typed, never read as markup.
    if (refused()) {
        // Refused kinds also count as existing, so this branch has to precede the exists() test;
        // otherwise the user could agree to replace a folder.
        QMessageBox box(QMessageBox::Warning, title, tr("Cannot write file %1:\n%2.").arg(mPath, refusal()),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return false;
    }
    if (!exists())
        return true;
    QMessageBox box(QMessageBox::Warning, title, question(), QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    // Anything but OK, closing the box included, means the file must not be written.
    return box.exec() == QMessageBox::Ok;
}
