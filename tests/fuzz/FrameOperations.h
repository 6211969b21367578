#pragma once

// Every operation of the engine's protocol, for the fuzz targets that read frames with the
// typed readers of both sides: each frame's fields are read as each operation's request (the
// engine's reading) or reply (the program's), as they may name any of them.

#include <QString>
#include <QVariantMap>

#include <cstdlib>

#include "engine/shared/EngineFields.h"
#include "engine/shared/KeyEditOperations.h"
#include "engine/shared/KeyringOperations.h"
#include "engine/shared/MessageOperations.h"

namespace FrameOperations {

template <typename... Ops>
struct List {
    // FIELDS read as the request of each of Ops; the number of them that read.
    static int requests(const QVariantMap &fields)
    {
        return (0 + ... + readAs<typename Ops::Request>(fields));
    }
    static int replies(const QVariantMap &fields) { return (0 + ... + readAs<typename Ops::Reply>(fields)); }

private:
    template <typename T>
    static int readAs(const QVariantMap &fields)
    {
        T value;
        QString fault;
        const bool read = Engine::readFields(fields, &value, &fault);
        if (read != fault.isEmpty())
            abort();  // a refusal always names what was wrong
        return read ? 1 : 0;
    }
};

using All = List<Engine::ListKeys, Engine::Encrypt, Engine::EncryptSign, Engine::EncryptWithPassphrase,
                 Engine::Decrypt, Engine::Sign,
                 Engine::Verify, Engine::VerifyDetached, Engine::ImportKeys, Engine::ExportKeys,
                 Engine::DeleteKeys, Engine::GenerateKey, Engine::RunGpg, Engine::KeyDetails, Engine::KeyState,
                 Engine::CertifyingKeys, Engine::SetKeyExpiry, Engine::SetOwnerTrust, Engine::ChangePassphrase,
                 Engine::AddUserId, Engine::RevokeUserId, Engine::SetPrimaryUserId, Engine::AddSubkey,
                 Engine::SetSubkeyExpiry, Engine::EditCertifications, Engine::RevokeKey, Engine::ImportRevocation>;

}  // namespace FrameOperations
