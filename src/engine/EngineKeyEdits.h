#pragma once

// The engine's operations on the user's keys (EngineKeyEdits.cpp), rows of kOperations. Each
// lists the key it edits afresh on the call's context: no GPGME key crosses the protocol. The
// checks whether gpg made a change stay with the program, on the listings of keyDetails
// (EngineCertify.h).

#include <QVariantMap>

namespace Engine {

struct Call;

// "fpr", "expires" (seconds since 1970, 0: never), "subkeys" (fingerprints): "error", "words".
void setKeyExpiry(Call &call, const QVariantMap &fields);
// "fpr", "level" (the key editor's number): "error", "words", "unexpected" (a question of the
// key editor that it does not answer).
void setOwnerTrust(Call &call, const QVariantMap &fields);
// "fpr", "old", "new" (passphrases, wiped after use): the whole change, answered inside the
// engine. "missing" (no secret key), "parts" ([key id, primary] of each secret part), "locked"
// (parts the old passphrase does not unlock: nothing was changed), "unchanged" (parts the new
// one does not unlock afterwards), "error", "words".
void changePassphrase(Call &call, const QVariantMap &fields);
// "fpr", "userId" (bytes): "error", "words".
void addUserId(Call &call, const QVariantMap &fields);
// Also "reason" (the number of gpg's menu: 0 none given, 4 no longer valid) and the lines of
// "comment"; the reply of revokeKey (EngineCertify.h).
void revokeUserId(Call &call, const QVariantMap &fields);
void setPrimaryUserId(Call &call, const QVariantMap &fields);
// "fpr", "algorithm", "seconds" (until it expires), "flags" (GPGME_CREATE_*), and "quiet": the
// question answered with an empty passphrase, once, with "refused" telling whether the key
// wants a passphrase. "error", "words".
void addSubkey(Call &call, const QVariantMap &fields);
// "fpr", "subkey" (the fingerprint of one of its subkeys), "expires" (seconds since 1970, 0:
// never): "error", "words".
void setSubkeyExpiry(Call &call, const QVariantMap &fields);

}  // namespace Engine
