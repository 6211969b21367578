/*
 * Turns the name a message gives an attachment into one fit for the disk, and writes the data
 * under it. storedName() reads the name from the part's header, safeName() reduces it to a plain
 * file name, and writeIntoFolder() expects that reduced form. The write goes through a descriptor
 * of the folder, so that once it is open, later steps do not depend on what its path leads to.
 * iconPath() stands apart and picks an image from the embedded resources.
 */
#include "mime/AttachmentFile.h"

#include "mime/MailText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AttachmentFile {

namespace {

// The decoded parameter `name` of the field `key`; empty when absent.
QString decodedParameter(const MimePart &part, const QString &key, const QString &name)
{
    return MailText::parameterValue(part.partHeader.parametersOf(key), name);
}

}  // namespace

QString storedName(const MimePart &part)
{
    const QString name = decodedParameter(part, "Content-Disposition", "filename");
    // A filename parameter that is present but empty counts as absent, so the Content-Type name
    // gets its turn.
    if (!name.isEmpty())
        return name;
    return decodedParameter(part, "Content-Type", "name");
}

QString fileName(const MimePart &part) { return storedName(part); }

QString safeName(const QString &name)
{
    // Without a separator both searches give -1, and mid(0) keeps the whole name. For
    // "../x/..report.pdf" the last separator is at 4, which leaves "..report.pdf", and dropping
    // two dots gives "report.pdf".
    const qsizetype separator = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    QString last = name.mid(separator + 1);
    // Done before the dots are counted; otherwise a control character in front of a dot would
    // shield it and leave a hidden name.
    last.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    qsizetype dots = 0;
    while (dots < last.size() && last.at(dots) == '.')
        ++dots;
    last.remove(0, dots);
    if (last.isEmpty())
        return QStringLiteral("attachment");
    return last;
}

namespace {

// Tries of a fresh temporary name before giving up; a clash is already rare with 64 random bits.
constexpr int maxTemporaryNameTries = 16;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Repeats until every byte is written, since write() may take fewer than asked. On false, errno
// holds the reason.
bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

FolderWrite writeIntoFolder(const QString &folder, const QString &name, const QByteArray &data)
{
    // Without a trailing slash, which would make the system follow a link at the folder.
    const QString folderPath = QDir::cleanPath(folder);
    FolderWrite result;
    result.path = folderPath + '/' + name;
    auto failed = [&result](int error) {
        result.status = FolderWrite::Failed;
        result.reason = qt_error_string(error);
        return result;
    };

    const QByteArray encodedFolder = QFile::encodeName(folderPath);
    // Makes the parents only; the folder itself is left to mkdir, which gives it mode 0700 from
    // the start. A failure here shows up in the mkdir below.
    QDir().mkpath(QFileInfo(folderPath).path());
    if (::mkdir(encodedFolder.constData(), 0700) != 0 && errno != EEXIST)
        return failed(errno);
    Descriptor dir;
    dir.fd = ::open(encodedFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir.fd < 0) {
        // Saved first, because lstat may overwrite errno.
        const int error = errno;
        struct stat st;
        if (::lstat(encodedFolder.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            result.status = FolderWrite::FolderIsLink;
            result.path = folderPath;
            return result;
        }
        return failed(error);
    }
    if (::fchmod(dir.fd, 0700) != 0)
        return failed(errno);

    QByteArray temporary;
    Descriptor file;
    for (int i = 0; i < maxTemporaryNameTries && file.fd < 0; ++i) {
        temporary = ".sealpad-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                    + ".part";
        // O_EXCL fails with EEXIST if anything, even a link, has this name; the loop then tries
        // another.
        file.fd = ::openat(dir.fd, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (file.fd < 0)
        return failed(EEXIST);

    const QByteArray encodedName = QFile::encodeName(name);
    // The chain stops at the first failure, so errno read next belongs to that step. The sync
    // comes before the rename, so the name is not switched to data still unwritten.
    bool ok = ::fchmod(file.fd, 0600) == 0 && writeAll(file.fd, data) && ::fsync(file.fd) == 0;
    int error = errno;
    if (ok) {
        // Closed by hand because close() can report a late write error. The -1 then keeps the
        // destructor from closing the same number again.
        ok = ::close(file.fd) == 0;
        error = errno;
        file.fd = -1;
    }
    if (ok) {
        ok = ::renameat(dir.fd, temporary.constData(), dir.fd, encodedName.constData()) == 0;
        error = errno;
    }
    // The error was saved above, so the unlink cannot change the reason reported.
    if (!ok) {
        ::unlinkat(dir.fd, temporary.constData(), 0);
        return failed(error);
    }
    result.status = FolderWrite::Written;
    return result;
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
