#pragma once

// The engine's operations on certifications, revocations and the listing of one key
// (EngineCertify.cpp), for the table of EngineOperations.cpp. The checks before and after an
// edit stay in the program (GpgCertify.cpp), on listings of keyState.

#include <QVariantMap>

namespace Engine {

struct Call;

// A revocation's comment is given to gpg in at most this many lines.
inline constexpr int maxRevocationCommentLines = 20;

// "key" (a fingerprint or id) listed with its signatures: "state", a GpgKeyState.
void keyState(Call &call, const QVariantMap &fields);
// "keys": the own keys that can certify, a QList<GpgKeyState>.
void certifyingKeys(Call &call, const QVariantMap &fields);
// Certifies the user ids "userIds" (a list of their bytes, as listed) of "key" with the own
// key "signer", local only unless "exportable", or with "revoke" takes such certifications
// back: "error" and gpg's "words".
void editCertifications(Call &call, const QVariantMap &fields);
// Revokes the own key "key" through its key editor with the reason code "reason" (the number
// of gpg's menu) and the lines of "comment": "error", gpg's "words" and the editor's
// "unexpected" prompt. With "subkey" (a fingerprint of one of its subkeys) only that subkey
// is revoked ("notSelected" when the editor did not select it: nothing changed); with
// "userIdHash" (the hash gpg names a user id by, GPGME's uidhash) only that user id.
void revokeKey(Call &call, const QVariantMap &fields);
// Imports the revocation certificate "certificate": "error", gpg's "words" and the
// fingerprints of the keys it "imported" unchanged or changed.
void importRevocation(Call &call, const QVariantMap &fields);
// "key" as the keyring lists it now, bulk "details" (a GpgKeyDetails): with "relist", the first
// key of a listing of that pattern, the secret one when "secret"; without, the key that
// gpgme_get_key finds, in the secret listing when it is there, else in the public one. With
// "certifications", each user id comes with the certifications gpg checked
// (GpgUserIdDetails::certifications).
void keyDetails(Call &call, const QVariantMap &fields);

}  // namespace Engine
