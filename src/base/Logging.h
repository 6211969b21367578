#pragma once

#include <QLoggingCategory>

// The program's debug lines, one category per subsystem ("sealpad.app", "sealpad.gpg",
// "sealpad.keys", "sealpad.files"). They are for what the user cannot act on; what the user can
// act on is told in words. Each category can be silenced through QT_LOGGING_RULES, for example
// "sealpad.gpg.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcGpg)
Q_DECLARE_LOGGING_CATEGORY(lcKeys)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
