#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

// The output of a file operation, written into a temporary file beside its target and put in
// place of the target only by commit(): until then the target stays as it was, and a file that
// is never committed is removed when the object goes.
//
// The temporary file is unnamed (O_TMPFILE) where the file system allows it, so that nothing
// of it can stay behind. Where it does not (FAT, exFAT, NTFS, NFS: a USB stick), it is named
// ".<target's name>.sealpad-partial-XXXXXX" in the target's folder; a program killed during
// the work leaves that file, and open() in the same folder later removes such files of this
// program that nobody has written for an hour (removeOldPartials). At the commit an unnamed
// file too gets such a name for a moment, from which it is renamed over the target, since a
// link cannot replace an existing file.
//
// Access: a Private file (decrypted plaintext) is mode 0600 from its creation to the end,
// whatever the umask and whatever the mode of the target it replaces. A Shared file (an
// encrypted one) has, from its creation on, the mode of the target it replaces, or that of any
// new file (0666 less the umask).
//
// The target is judged by OutputTarget: a symbolic link at its name is never followed, and the
// commit replaces the link itself by the new file (a rename onto the name), so that what the
// link points to stays as it is, wherever it points; another user's link in a sticky folder
// that everyone may write to, and a folder, are refused at open(). A replaced link counts as
// no file for the mode: a Shared file then gets the mode of any new file.
class StagedFile
{
public:
    enum class Access { Private, Shared };

    StagedFile(QString target, Access access);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file. False with the reason in errorString() when the target is
    // refused (OutputTarget), is a file that cannot be written, or its folder does not take
    // the file.
    bool open();
    int handle() const { return mFd; }

    // Stores the written bytes on the disk and puts them in place of the target. False with
    // the reason in errorString(); the target is then as it was and the temporary gone.
    bool commit();
    QString errorString() const { return mError; }

    // Writes `bytes` whole as the file `target`, through a StagedFile: the target is replaced
    // only once every byte is on the disk. False with the reason in *error; *opened tells
    // whether the temporary file could be made at all.
    static bool writeFile(const QString &target, Access access, const QByteArray &bytes, QString *error,
                          bool *opened = nullptr);

    // Removes from `folder` the partial files of this program (by their name) that are regular
    // files of this user, untouched for an hour or more. Links, folders and files of others
    // stay. Returns how many were removed; a file that cannot be removed is told on the debug
    // output only.
    static int removeOldPartials(const QString &folder);
    // The name of a partial file for the target named `targetName`, with `suffix` (6 letters
    // or digits) at its end; the target's name is shortened so that the whole fits the
    // system's limit of 255 bytes.
    static QString partialName(const QString &targetName, const QString &suffix);

private:
    bool openUnnamed(const QString &folder, mode_t mode);
    bool openNamed(const QString &folder, const QString &targetName, mode_t mode);
    // Gives the unnamed file a temporary name in `folder`, for the rename over the target.
    bool linkUnnamed(const QString &folder, const QString &targetName);
    // Calls `create` with new partial names in `folder` until one is free (create fails with
    // EEXIST otherwise) and keeps it as the temporary path; false with the reason when create
    // fails otherwise or no name was free.
    bool takeName(const QString &folder, const QString &targetName,
                  const std::function<bool(const QByteArray &path)> &create);
    void fail(int error);
    void closeAndRemove();

    QString mTarget;  // as given
    QString mFinal;   // the name replaced on commit: the target, absolute
    Access mAccess;
    int mFd = -1;
    QString mTemporary;
    QString mError;
};
