#pragma once

#include <QCoreApplication>

// The program restarts within its process: an event loop that ends with Restart::exitCode makes
// start-up destroy the main window with everything it owns, reload the translation for the
// language stored now and build a new main window (Startup::runMainWindowLoop). The settings
// dialog asks for it after a change of language, the wizard after its first page changed the
// language or after it took over another copy's settings.
namespace Restart {

constexpr int exitCode = 1000;

// Ends the event loop with exitCode.
inline void request() { QCoreApplication::exit(exitCode); }

}  // namespace Restart
