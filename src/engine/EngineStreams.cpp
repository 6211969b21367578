#include "engine/EngineStreams.h"

#include "records/StreamedParts.h"

QDataStream &operator<<(QDataStream &out, const GpgKey &key)
{
    return out << key.id << key.name << key.email << key.fpr << key.privkey << key.expired
               << key.revoked << qint32(key.validity) << key.expires << qint32(key.ownerTrust);
}

QDataStream &operator>>(QDataStream &in, GpgKey &key)
{
    qint32 validity = 0, ownerTrust = 0;
    in >> key.id >> key.name >> key.email >> key.fpr >> key.privkey >> key.expired >> key.revoked
        >> validity >> key.expires >> ownerTrust;
    key.validity = validity;
    key.ownerTrust = ownerTrust;
    return in;
}

QDataStream &operator<<(QDataStream &out, const SignatureCheck &check)
{
    return out << check.fpr << quint32(check.status) << check.timestamp << qint32(check.validity)
               << check.signerUid;
}

QDataStream &operator>>(QDataStream &in, SignatureCheck &check)
{
    quint32 status = 0;
    qint32 validity = 0;
    in >> check.fpr >> status >> check.timestamp >> validity >> check.signerUid;
    check.status = status;
    check.validity = validity;
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgImportedKey &key)
{
    return out << key.fpr << qint32(key.importStatus);
}

QDataStream &operator>>(QDataStream &in, GpgImportedKey &key)
{
    qint32 status = 0;
    in >> key.fpr >> status;
    key.importStatus = status;
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgImportInformation &info)
{
    for (int count : {info.considered, info.noUserId, info.imported, info.importedRsa, info.unchanged,
                      info.newUserIds, info.newSubKeys, info.newSignatures, info.newRevocations,
                      info.secretRead, info.secretImported, info.secretUnchanged, info.notImported})
        out << qint32(count);
    Engine::writeParts(out, info.importedKeys);
    return out << info.error;
}

QDataStream &operator>>(QDataStream &in, GpgImportInformation &info)
{
    for (int *count : {&info.considered, &info.noUserId, &info.imported, &info.importedRsa, &info.unchanged,
                       &info.newUserIds, &info.newSubKeys, &info.newSignatures, &info.newRevocations,
                       &info.secretRead, &info.secretImported, &info.secretUnchanged, &info.notImported}) {
        qint32 value = 0;
        in >> value;
        *count = value;
    }
    Engine::readParts(in, &info.importedKeys);
    return in >> info.error;
}

namespace Engine {

QByteArray signatureBytes(const QList<SignatureCheck> &checks) { return listBytes(checks); }

QList<SignatureCheck> signaturesFrom(const QByteArray &bytes) { return listFrom<SignatureCheck>(bytes); }

std::optional<GpgKeyList> keysFrom(const QByteArray &bytes)
{
    GpgKeyList keys;
    QDataStream in(bytes);
    while (!in.atEnd()) {
        GpgKey key;
        in >> key;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        keys.append(key);
    }
    return keys;
}

}  // namespace Engine
