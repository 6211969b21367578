#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Writes an exported key to a file in one piece: through a temporary file beside the target,
// which replaces the target only when every byte is written, so a full disk or a removed drive
// leaves an old file as it was (StagedFile: a link at the name is replaced, never followed). A
// private key's file is readable by its owner alone (0600) from before its first byte. Returns
// false with the reason when the file could not be opened or written; `opened` tells which.
// The caller has asked before replacing what stands at the name (OutputTarget::confirm()).
bool writeKeyFile(const QString &fileName, const QByteArray &bytes, bool privateKey, QString *reason,
                  bool *opened = nullptr);

// Reads a file of keys to import. A file that cannot be read is told to the user in a message
// box naming it and the system's reason (parent: the box's parent); then false.
bool readKeyFile(const QString &fileName, QByteArray *bytes, QWidget *parent);
