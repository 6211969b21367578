/*
 * Defines each declared logging category once, with its rule name.
 */
#include "base/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "sealpad.app")
Q_LOGGING_CATEGORY(lcGpg, "sealpad.gpg")
Q_LOGGING_CATEGORY(lcKeys, "sealpad.keys")
Q_LOGGING_CATEGORY(lcFiles, "sealpad.files")
