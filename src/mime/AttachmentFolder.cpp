/*
 * Lists and deletes what lies directly in one folder, and asks the user about it at quitting.
 * offerRemovalAtQuit() calls files() to decide whether there is anything to ask, and removeFiles()
 * once Delete is chosen. Listing and deleting share fileNames(), which works on an open
 * descriptor; the difference is that files() follows a link at the folder's name and removeFiles()
 * does not.
 */
#include "mime/AttachmentFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "base/DisplayText.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder opened without following a link at its own name; -1 with errno set otherwise.
int openFolder(const QString &folder)
{
    // cleanPath() drops a trailing slash, with which the system would follow the link in spite of
    // O_NOFOLLOW.
    return ::open(QFile::encodeName(QDir::cleanPath(folder)).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names of the entries of the opened folder DIRFD that are no folders, in name order.
QStringList fileNames(int dirFd)
{
    QStringList names;
    // closedir() also closes the descriptor it was given, so a duplicate is handed over and the
    // caller's stays usable. Both share one read position: a second listing of the same dirFd
    // would begin where the first ended.
    const int listFd = ::dup(dirFd);
    if (listFd < 0)
        return names;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // A link to a folder is not followed and so counts as a file. An entry that cannot be
        // examined stays in the list.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            continue;
        names << QFile::decodeName(name);
    }
    ::closedir(dir);
    // Plain comparison by character code: "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

QStringList AttachmentFolder::files(const QString &folder)
{
    // Through a link at the folder's name as well: a linked folder's files are asked about,
    // and removeFiles() then refuses them in words.
    const int fd = ::open(QFile::encodeName(QDir::cleanPath(folder)).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringList();
    const QStringList names = fileNames(fd);
    ::close(fd);
    return names;
}

QList<AttachmentFolder::Failure> AttachmentFolder::removeFiles(const QString &folder)
{
    QList<Failure> failures;
    const QString folderPath = QDir::cleanPath(folder);
    const int fd = openFolder(folderPath);
    if (fd < 0) {
        // Kept before lstat can overwrite it.
        const int error = errno;
        if (error == ENOENT)
            return failures;
        struct stat st;
        // Asks for the link directly, since the error for a refused link can be ELOOP or ENOTDIR.
        if (::lstat(QFile::encodeName(folderPath).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            failures << Failure{folderPath, tr("The folder is a symbolic link; nothing in it was deleted")};
        else
            failures << Failure{folderPath, qt_error_string(error)};
        return failures;
    }
    // The names are read completely before the first is deleted, so deleting does not disturb the
    // listing. One failure does not stop the rest.
    for (const QString &name : fileNames(fd)) {
        // Without flags unlinkat refuses a folder, even one that took a file's name meanwhile. A
        // file already gone is no failure.
        if (::unlinkat(fd, QFile::encodeName(name).constData(), 0) != 0 && errno != ENOENT)
            failures << Failure{folderPath + QLatin1Char('/') + name, qt_error_string(errno)};
    }
    ::close(fd);
    return failures;
}

void AttachmentFolder::offerRemovalAtQuit(const QString &folder, QWidget *parent)
{
    const QStringList left = files(folder);
    if (left.isEmpty())
        return;
    const QString shownFolder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // Both values go into one arg() call, so a "%2" inside a file name is not replaced by the
    // folder.
    const QString text =
        left.size() == 1
            ? tr("The attachment %1 lies unencrypted in the folder %2. Delete it before quitting?")
                  .arg(displayText(left.first()), shownFolder)
            : tr("%n attachments lie unencrypted in the folder %1. Delete them before quitting?",
                 "", int(left.size()))
                  .arg(shownFolder);
    QMessageBox box(QMessageBox::Question, tr("Unencrypted attachments"), text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *remove = box.addButton(tr("Delete"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(tr("Keep"), QMessageBox::RejectRole);
    // Return and Escape both keep the files; deleting takes a deliberate choice.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() != remove)
        return;
    // Lists the folder anew, so a file added while the question was open is deleted too.
    const QList<Failure> failures = removeFiles(folder);
    if (failures.isEmpty())
        return;
    QStringList lines;
    for (const Failure &failure : failures)
        lines << tr("Cannot delete %1:\n%2.").arg(displayText(failure.path), failure.reason);
    QMessageBox failed(QMessageBox::Warning, tr("Unencrypted attachments"), lines.join(QStringLiteral("\n\n")),
                       QMessageBox::Ok, parent);
    failed.setTextFormat(Qt::PlainText);
    failed.exec();
}
