#pragma once

// What the fuzz targets of the engine protocol's two readers share: a byte stream fed to a
// FrameReader as it arrives, whole or in pieces, and the checks that every reading must pass.

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QVariant>

#include <cstdlib>

#include "engine/shared/EngineProtocol.h"

namespace FrameFeed {

struct Reading {
    QList<Engine::Frame> frames;
    bool malformed = false;
};

// The lists and maps nested in VALUE, VALUE itself counted.
inline int depthOf(const QVariant &value)
{
    int inner = 0;
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList())
            inner = qMax(inner, depthOf(item));
        return inner + 1;
    }
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            inner = qMax(inner, depthOf(it.value()));
        return inner + 1;
    }
    return value.metaType().id() == QMetaType::QStringList ? 1 : 0;
}

// STREAM fed to a fresh reader in pieces whose sizes follow from PIECE (0: all at once), each
// frame taken as soon as it is whole, up to the first malformed one.
inline Reading read(const QByteArray &stream, int piece)
{
    Reading reading;
    Engine::FrameReader reader;
    qsizetype at = 0;
    for (int n = 0; at < stream.size() && !reading.malformed; ++n) {
        const qsizetype size = piece ? 1 + (qsizetype(n) * piece) % 4096 : stream.size();
        const qsizetype taken = qMin(size, stream.size() - at);
        reader.append(stream.constData() + at, taken);
        at += taken;
        for (;;) {
            Engine::Frame frame;
            const Engine::FrameReader::Result result = reader.next(&frame);
            if (result == Engine::FrameReader::Result::NeedMore)
                break;
            if (result == Engine::FrameReader::Result::Malformed) {
                if (reader.next(&frame) != Engine::FrameReader::Result::Malformed)
                    abort();  // a malformed stream stays so
                reading.malformed = true;
                break;
            }
            reading.frames << frame;
        }
    }
    return reading;
}

inline bool sameFrame(const Engine::Frame &a, const Engine::Frame &b)
{
    return a.kind == b.kind && a.callId == b.callId && a.operation == b.operation && a.fields == b.fields;
}

// Reads STREAM whole and in pieces, which must give the same frames, each of a known kind (a
// DataPiece never: its bytes join the frame after it) and no deeper than the protocol allows.
// Every payload that the shape check lets through decodes whole. Returns the frames.
inline QList<Engine::Frame> checkedFrames(const QByteArray &stream)
{
    const Reading whole = read(stream, 0);
    const Reading pieces = read(stream, 37);
    if (whole.malformed != pieces.malformed || whole.frames.size() != pieces.frames.size())
        abort();
    for (int i = 0; i < whole.frames.size(); ++i) {
        const Engine::Frame &frame = whole.frames.at(i);
        if (!sameFrame(frame, pieces.frames.at(i)))
            abort();
        if (frame.kind < Engine::FrameKind::Request || frame.kind > Engine::FrameKind::PassphraseAnswer)
            abort();
        if (depthOf(frame.fields) > Engine::maxFieldDepth)
            abort();
    }

    // The payloads one after the other, as far as their lengths are plausible.
    qsizetype at = 0;
    while (stream.size() - at >= 4) {
        const auto *head = reinterpret_cast<const uchar *>(stream.constData() + at);
        const quint32 length = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8)
                               | quint32(head[3]);
        if (length == 0 || length > quint32(Engine::maxFrameSize) || stream.size() - at - 4 < qsizetype(length))
            break;
        const QByteArray payload = QByteArray::fromRawData(stream.constData() + at + 4, qsizetype(length));
        if (Engine::hasFrameShape(payload)) {
            QDataStream in(payload);
            in.setVersion(QDataStream::Qt_6_0);
            quint8 kind = 0;
            quint32 callId = 0;
            QString operation;
            QVariantMap fields;
            in >> kind >> callId >> operation >> fields;
            if (in.status() != QDataStream::Ok || !in.atEnd())
                abort();  // the shape check and QDataStream disagree
        }
        at += 4 + qsizetype(length);
    }
    return whole.frames;
}

}  // namespace FrameFeed
