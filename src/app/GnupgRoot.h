#pragma once

#include <QString>

// GnuPG's programs find each other through the folders they were built for (/usr/bin and so
// on), so a bundled gpg would start the system's gpg-agent, or none on a machine without
// GnuPG, and a bundled gpgconf would stop the wrong agent. Each of them first reads the file
// gpgconf.ctl beside its own executable: "rootdir=DIR" makes DIR/bin the folder of gpg,
// gpg-agent, gpgconf and gpg-connect-agent. That file must name the folder the bundle lies in
// now, which changes whenever it is copied or the drive is mounted elsewhere.
namespace GnupgRoot {

// The content of gpgconf.ctl for an application directory: "rootdir=DIR\n". Empty when DIR
// cannot be written there (a line break in the path).
QByteArray controlFileContent(const QString &appDir);

// When APPDIR/bin holds its own gpg-agent (the bundle; not the build's appdir, whose gpg is a
// link to the system's GnuPG), writes APPDIR/bin/gpgconf.ctl pointing at APPDIR, unless it
// already says so. Returns whether GnuPG now looks in APPDIR; false also when there is
// nothing to point (no bundled agent).
bool pointAtAppDir();

}  // namespace GnupgRoot
