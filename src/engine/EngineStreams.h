#pragma once

// How the values that cross the engine's protocol are written into a QDataStream and read
// back: the listed keys, signature checks and import counts. A reader that meets a broken
// stream leaves it in a failed status (QDataStream::status()), which the caller checks.

#include <QDataStream>

#include <optional>

#include "records/GpgImportInformation.h"
#include "records/GpgKey.h"
#include "records/SignatureCheck.h"

QDataStream &operator<<(QDataStream &out, const GpgKey &key);
QDataStream &operator>>(QDataStream &in, GpgKey &key);
QDataStream &operator<<(QDataStream &out, const SignatureCheck &check);
QDataStream &operator>>(QDataStream &in, SignatureCheck &check);
QDataStream &operator<<(QDataStream &out, const GpgImportedKey &key);
QDataStream &operator>>(QDataStream &in, GpgImportedKey &key);
QDataStream &operator<<(QDataStream &out, const GpgImportInformation &info);
QDataStream &operator>>(QDataStream &in, GpgImportInformation &info);

namespace Engine {

// A list of signature checks as the bytes of one field, and back (empty for broken bytes).
QByteArray signatureBytes(const QList<SignatureCheck> &checks);
QList<SignatureCheck> signaturesFrom(const QByteArray &bytes);
// The keys of a listing, as the pieces of its "keys" field join them: GpgKey after GpgKey.
// Null when the bytes are broken.
std::optional<GpgKeyList> keysFrom(const QByteArray &bytes);

}  // namespace Engine
