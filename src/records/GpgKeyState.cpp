/*
 * Writes the key state records to a QDataStream and reads them back. A key's user ids and subkeys
 * go through writeParts and readParts, which call the operators here for each item. The stream
 * names no member, so the order and width of the values are the whole format: a change to one
 * operator needs the same change in its partner.
 */
#include "records/GpgKeyState.h"

#include <QDataStream>

#include "records/StreamedParts.h"

using Engine::readParts;
using Engine::writeParts;

QDataStream &operator<<(QDataStream &out, const GpgUserIdState &state)
{
    out << state.uid << state.revoked << state.invalid;
    writeParts(out, state.certifiers);
    writeParts(out, state.localCertifiers);
    return out;
}

QDataStream &operator>>(QDataStream &in, GpgUserIdState &state)
{
    in >> state.uid >> state.revoked >> state.invalid;
    readParts(in, &state.certifiers);
    readParts(in, &state.localCertifiers);
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgSubkeyState &state)
{
    return out << state.keyId << qint64(state.expires) << state.revoked;
}

QDataStream &operator>>(QDataStream &in, GpgSubkeyState &state)
{
    qint64 expires = 0;
    in >> state.keyId >> expires >> state.revoked;
    state.expires = expires;
    return in;
}

QDataStream &operator<<(QDataStream &out, const GpgKeyState &state)
{
    out << state.found << state.fpr << state.keyId << state.secret << state.revoked << state.expired
        << qint64(state.expires) << qint32(state.validity) << qint32(state.ownerTrust);
    writeParts(out, state.uids);
    writeParts(out, state.subkeys);
    return out;
}

QDataStream &operator>>(QDataStream &in, GpgKeyState &state)
{
    // The target is reset first and replaced only by a complete read, so a broken stream leaves
    // found false instead of a half-filled key.
    state = GpgKeyState();
    GpgKeyState read;
    qint64 expires = 0;
    qint32 validity = 0, ownerTrust = 0;
    in >> read.found >> read.fpr >> read.keyId >> read.secret >> read.revoked >> read.expired >> expires
        >> validity >> ownerTrust;
    read.expires = expires;
    read.validity = validity;
    read.ownerTrust = ownerTrust;
    // A count outside 0 to maxStreamedParts marks the stream corrupt, which the status check below
    // then sees.
    readParts(in, &read.uids);
    readParts(in, &read.subkeys);
    if (in.status() == QDataStream::Ok)
        state = read;
    return in;
}
