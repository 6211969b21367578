#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>

class QIODevice;

// What a tar archive holds, read from its headers before anything of it is unpacked, and the
// judgement whether it may be unpacked: only folders and regular files, each with a name that
// stays inside the folder it is unpacked into.
//
// The archive is unpacked by GnuPG's gpgtar (2.2), which itself skips names with "..", puts
// absolute names below its target, skips links and devices, and then unpacks the rest and
// ends with a failure; it also pays no heed to the modes the archive gives. So the program
// reads the archive first and refuses it whole, naming the first member that is not fit, before
// gpgtar runs. Refused:
// - a name that is empty, absolute ("/etc/passwd"), or has ".." among its parts ("../evil",
//   "a/../../b"), holds a NUL byte (in an extended header), or is longer than maxNameBytes;
// - a link (symbolic or hard), a device, a named pipe, and every other kind of member but a
//   regular file ("0", or NUL in old archives) and a folder ("5");
// - an extended header (pax) with anything but a name ("path") and the times, owners and
//   comments that gpgtar does not use; a global extended header; GNU's long names ("L"),
//   which gpgtar does not read;
// - more than maxMembers members;
// - a damaged archive: a header whose check sum is wrong or which is not in the POSIX form
//   ("ustar"), a size that is no number, a folder with content, an archive cut short (its
//   end mark of two empty blocks missing), or anything but empty blocks after the end mark.
//
// The archive is read as gpgtar reads it, so that both see the same members: one empty block
// is passed over and the next block is a header again; two end the archive. Where gpgtar and
// other tar programs might take a member's name from different fields (the name field, the
// "ustar" prefix with the name, an extended header's path), every one of them is judged.
class TarListing
{
    Q_DECLARE_TR_FUNCTIONS(TarListing)

public:
    static constexpr qint64 blockSize = 512;
    // The members an archive may hold: more are refused.
    static constexpr int maxMembers = 1000000;
    // The longest name a member may have, in bytes (the system's limit of a path).
    static constexpr int maxNameBytes = 4096;
    // The largest extended header read.
    static constexpr qint64 maxExtendedHeader = 64 * 1024;

    // The bytes that SIZE bytes of content take in an archive: whole blocks.
    static qint64 paddedSize(qint64 size) { return (size + blockSize - 1) / blockSize * blockSize; }

    // Reads the archive from the device's current position to its end. A set `cancelled` stops
    // the reading; the listing is then neither accepted nor refused.
    static TarListing read(QIODevice *archive, const std::atomic<bool> *cancelled = nullptr);

    bool accepted() const { return !mCancelled && mRefusal.isEmpty(); }
    bool cancelled() const { return mCancelled; }
    // Why the archive is not unpacked: one sentence that names the member, for a message box.
    QString refusal() const { return mRefusal; }

    int files() const { return mFiles; }
    int folders() const { return mFolders; }
    // The bytes of the regular files' content.
    qint64 contentBytes() const { return mContentBytes; }

private:
    QString judgeName(const QByteArray &name) const;
    bool refuse(const QString &why);
    bool damaged(qint64 offset);

    QString mRefusal;
    bool mCancelled = false;
    int mFiles = 0;
    int mFolders = 0;
    qint64 mContentBytes = 0;
};
