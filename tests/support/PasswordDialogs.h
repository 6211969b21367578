#pragma once

// Shared by the tests of passphrase questions.

#include <QSettings>

#include "base/SettingsKeys.h"
#include "DialogAnswerer.h"

inline void setRememberPassword(bool remember)
{
    QSettings settings;
    Settings::rememberPassword.write(settings, remember);
}

// How many "Enter Password" questions the answerer has seen.
inline int countPasswordDialogs(const DialogAnswerer &answerer)
{
    int n = 0;
    for (const auto &seen : answerer.seen())
        n += seen.title == "Enter Password";
    return n;
}
