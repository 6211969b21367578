#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include "records/GpgKey.h"

// Whom a message or file is encrypted for: the keys checked in a key table and, while the
// setting "Also encrypt for my own key" is on, the user's own key, so that the user can read
// what was sent. One place for the text commands and the file dialog; the "Encrypt for:" dock
// shows that key checked and greyed.
namespace Recipients {

// The own key every encryption adds: empty while "General/encryptToSelf" is off or the keyring
// holds no usable key of the user's (a key with its secret key, neither expired nor revoked).
// Otherwise the key "General/ownKey" names while it is such a key, and the first such key of
// `keys` (the keyring's order) when it names none or one that is gone or no longer usable.
QString selfKey(const GpgKeyList &keys, const QSettings &settings);

// The user's usable own keys, in the order of `keys`: what the settings offer to choose from.
GpgKeyList ownKeys(const GpgKeyList &keys);

// `checked`, then selfKey() unless it is among them. Nothing when nothing is checked: a
// message for no one but the sender is only made when the user checked that key.
QStringList forEncryption(const QStringList &checked, const GpgKeyList &keys, const QSettings &settings);

}  // namespace Recipients
