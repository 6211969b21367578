#pragma once

#include <QStringList>

#include "records/GpgKeyState.h"

// What changed on one key between two listings of it, as lines for the import report of a
// refresh from a keyserver: new user ids, user ids revoked, the key revoked, new
// certifications, and changed expiry dates of the primary key and of each subkey. Each line
// begins with the key's first user id (shown cleaned) so that a report of several keys stays
// readable; nothing when nothing of this changed or a listing found no key.
QStringList keyChanges(const GpgKeyState &before, const GpgKeyState &after);
