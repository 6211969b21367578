#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// What stands at the name a file is about to be written to, judged with lstat(): the last
// component of the name is never followed, so a symbolic link there, dangling or not, is the
// link and not what it points to. Every file written to a name the user chose or accepted
// (decrypted, encrypted and signature files, exported keys, saved attachments and pages) is
// judged here first: the user is asked before anything at the name is replaced (confirm()),
// and StagedFile writes only where the judgement allows, replacing a link itself by the new
// file, never its target.
//
// Refused: a folder, and a symbolic link that belongs to another user in a sticky folder that
// everyone may write to (such as /tmp). There anybody may have put the link, to make the
// program write wherever it points or to have the user replace it; the kernel's own protection
// (fs.protected_symlinks) may be off and does not stop the owner of the folder or root.
class OutputTarget
{
    Q_DECLARE_TR_FUNCTIONS(OutputTarget)

public:
    enum class Kind {
        Nothing,      // nothing at the name: a new file is made
        File,         // a regular file
        Link,         // a symbolic link of this user, or in a folder others cannot write to
        Other,        // a named pipe, a socket, a device
        Folder,       // refused
        ForeignLink,  // refused: another user's link in a sticky folder everyone may write to
    };

    static OutputTarget judge(const QString &path);

    Kind kind() const { return mKind; }
    QString path() const { return mPath; }
    bool exists() const { return mKind != Kind::Nothing; }
    bool refused() const { return mKind == Kind::Folder || mKind == Kind::ForeignLink; }
    // The permission bits of a regular file at the name; 0 otherwise.
    int fileMode() const { return mFileMode; }
    // Why nothing is written there, for "Cannot write file %1:\n%2."; empty unless refused().
    QString refusal() const;
    // The question before what stands at the name is replaced, naming it (and, for a link,
    // where it points); empty while nothing is there.
    QString question() const;

    // Before the file is written: a refused name is told in a warning box titled TITLE
    // ("Cannot write file %1:\n%2."), and anything standing at the name is replaced only after
    // the user agreed to question() (OK; Cancel is the default). True when the file may be
    // written.
    bool confirm(QWidget *parent, const QString &title) const;

private:
    Kind mKind = Kind::Nothing;
    QString mPath;
    QString mLinkTarget;
    int mFileMode = 0;
};
