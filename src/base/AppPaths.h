#pragma once

#include <QString>

// Everything sealpad keeps lives beside its executable (the application directory). This is
// the one place that knows where that directory is; the others build their paths from it.
namespace AppPaths {

// The application directory: the directory of the running executable, unless a different one
// was set with setAppDir() (tests run every case in a fresh directory of their own).
QString appDir();
void setAppDir(const QString &dir);

QString keydbDir();      // APPDIR/keydb, the GnuPG home
QString gpgPath();       // APPDIR/bin/gpg, GnuPG's gpg
QString gpgconfPath();   // APPDIR/bin/gpgconf
QString gpgtarPath();    // APPDIR/bin/gpgtar, GnuPG's tar for whole folders
// APPDIR/bin/sealpad-engine, the program's crypto engine process (src/engine).
QString cryptoEnginePath();
QString gpgAgentPath();  // APPDIR/bin/gpg-agent (in the bundle; the build's appdir has none)
QString gnupgControlPath(); // APPDIR/bin/gpgconf.ctl, where GnuPG's programs read their root
QString confDir();       // APPDIR/conf
QString attachmentsDir(); // APPDIR/attachments/
QString helpDir();       // APPDIR/help
// The help page PAGE ("docu.html", perhaps with an anchor: "docu.html#content") in LANGUAGE
// (a locale name, "de" or "de_DE"): APPDIR/help/LANGUAGE/PAGE where that translation of the
// page is there, the language cut at its "_" tried too; else the English APPDIR/help/PAGE.
// A translated page links to the pages of its own language.
QString helpPage(const QString &page, const QString &language);
QString cssPath();       // APPDIR/css/default.css
// APPDIR/keydb/sealpad.lock: every running copy of the program holds a shared lock on it, so
// that only the last copy on the keyring stops its gpg-agent.
QString instanceLockPath();

// GNUPGHOME as the program was started, before start-up pointed it at APPDIR/keydb; empty when
// it was not set. Start-up records it once; tests set their own.
QString startGnupgHome();
void setStartGnupgHome(const QString &dir);

// Creates APPDIR/keydb with mode 0700 when it is missing (gpg refuses a home others can read).
bool ensureKeydb();

}  // namespace AppPaths
