#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The attachments folder (APPDIR/attachments/) as the program leaves it at the end: what still
// lies there unencrypted, and its removal when the user quits.
class AttachmentFolder
{
    Q_DECLARE_TR_FUNCTIONS(AttachmentFolder)

public:
    // The names of the files in FOLDER, in name order: everything but sub-folders, hidden files
    // included (a hidden ".sealpad-...part" is what a write cut short left of an attachment).
    // Empty when the folder does not exist.
    static QStringList files(const QString &folder);

    // One file that removeFiles() could not remove, with the system's reason.
    struct Failure {
        QString path;
        QString reason;
    };

    // Removes the files of files() from FOLDER and nothing else: sub-folders stay, a symbolic link
    // is removed itself and what it points to stays, and a FOLDER that is itself a link is
    // refused as a whole (one failure naming it). Every name is taken relative to the folder
    // opened once without following links, so nothing outside it is touched however its content
    // changes meanwhile. A missing folder removes nothing and fails nothing.
    static QList<Failure> removeFiles(const QString &folder);

    // The question at quitting while files lie in FOLDER ("Delete" / "Keep", Escape keeps them),
    // parent PARENT; Delete removes them and tells any file it could not remove. Asks nothing when
    // the folder holds no file.
    static void offerRemovalAtQuit(const QString &folder, QWidget *parent);
};
