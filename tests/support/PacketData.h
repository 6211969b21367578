#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include "TestAppDir.h"

// OpenPGP test data built packet by packet, and the packets as the real gpg sees them.
namespace PacketData {

// ASCII armour around binary packets, with optional header lines ("Comment: x\n"); without
// the optional checksum line.
inline QByteArray armoured(const QByteArray &binary, const QByteArray &headers = QByteArray())
{
    QByteArray text = "-----BEGIN PGP PUBLIC KEY BLOCK-----\n" + headers + "\n";
    const QByteArray base64 = binary.toBase64();
    for (qsizetype i = 0; i < base64.size(); i += 64)
        text += base64.mid(i, 64) + '\n';
    return text + "-----END PGP PUBLIC KEY BLOCK-----\n";
}

struct GpgPacket {
    qsizetype offset = 0;
    int tag = 0;
    qsizetype size = 0;  // header and body; for partial lengths only the first header's part
};

// The top-level packets of binary data as gpg --list-packets reports them.
inline QList<GpgPacket> gpgPackets(const TestAppDir &app, const QByteArray &binary)
{
    QList<GpgPacket> packets;
    const QByteArray listing = app.gpg({"--list-packets"}, binary);
    const QRegularExpression header(QStringLiteral("^# off=(\\d+) ctb=\\w+ tag=(\\d+) hlen=(\\d+) plen=(\\d+)"),
                                    QRegularExpression::MultilineOption);
    for (auto it = header.globalMatch(QString::fromLatin1(listing)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        packets.append({m.captured(1).toLongLong(), m.captured(2).toInt(),
                        m.captured(3).toLongLong() + m.captured(4).toLongLong()});
    }
    return packets;
}

// `packets` inside one compressed data packet (ZLIB), as gpg writes one around what it signs:
// new format, five-octet length.
inline QByteArray compressedPacket(const QByteArray &packets)
{
    const QByteArray body = char(2) + qCompress(packets).mid(4);  // qCompress puts a size first
    QByteArray packet;
    packet.append(char(0xC8)).append(char(0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.append(char((body.size() >> shift) & 0xFF));
    return packet + body;
}

// Binary packets as an armoured message ("-----BEGIN PGP MESSAGE-----", no header lines), in
// the armour gpg itself writes (--enarmor), checksum line included.
inline QByteArray armouredMessage(const TestAppDir &app, const QByteArray &packets)
{
    QByteArray text = app.gpg({"--enarmor"}, packets);
    text.replace("ARMORED FILE", "MESSAGE");
    const qsizetype comment = text.indexOf("\nComment: ");
    if (comment >= 0)
        text.remove(comment + 1, text.indexOf('\n', comment + 1) - comment);
    return text;
}

}  // namespace PacketData
