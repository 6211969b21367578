#pragma once

#include <QString>

class QApplication;
class QCoreApplication;
class QTranslator;

// Start-up of the portable program: the environment beside the executable, the settings
// store, the style sheet, the translations, and the main-window loop that restarts on exit
// code Restart::exitCode.
namespace Startup {

// Registers the embedded images.
void registerResources();

// Application identity, environment (GNUPGHOME, no GPG_AGENT_INFO, a bundled GnuPG pointed at
// its own folder), settings path and format, style sheet; the private keyring copies that an
// earlier run left behind in APPDIR/keydb are removed and their agents stopped. Call once per
// process, after the application object exists.
void prepareEnvironment(QApplication &app);

// Whether this copy is the only one on APPDIR. When another copy runs there, it is asked to bring
// its window to the front, the user is told so (on standard error too, then in a message box
// that a SIGTERM closes like a click) and false is returned: the caller then ends without
// touching the keyring. Otherwise this copy answers such requests for the rest of the process
// (across restarts of the main window) and true is returned. Call before prepareEnvironment(),
// whose clean-up of leftovers would otherwise remove files of the copy that runs.
bool claimAppDir(QApplication &app);

// Brings every main window, and a modal dialog in front of it, to the front.
void showMainWindow();

// The language code for the translations: "int/lang", or the system locale's name when that
// is absent, empty or not a locale name (letters, digits, "_", "-", "@" only: it becomes a file name).
QString language();

// Tells the user once when APPDIR/bin/gpg cannot be run. Returns whether gpg is there.
bool checkGnupg();

// Turns SIGTERM, SIGHUP and SIGINT into a normal quit of the event loop (exit code 0), so
// that the usual shutdown runs: the keyring's agent is stopped and nothing is left running.
// Installed once per process; runMainWindowLoop() does it.
void quitOnSignals(QCoreApplication &app);

// Loads the program's and the toolkit's translations for language() from APPDIR/ts
// (sealpad_LANG.qm, qt_linux_LANG.qm) and installs those found, in place of the earlier ones.
// A language without a sealpad_LANG.qm gets sealpad_en.qm, the English singular and plural
// forms of the texts with a count.
void installTranslations(QTranslator &appTranslator, QTranslator &qtTranslator);

// Builds main windows until the event loop ends with a code other than Restart::exitCode;
// returns that code.
int runMainWindowLoop(QApplication &app);

}  // namespace Startup
