// sources: src/engine/shared/EngineProtocol.cpp src/base/SecretBytes.cpp src/base/DisplayText.cpp
// max_len: 2097152
//
// Feeds arbitrary byte streams to the frame reader as the program reads what the engine sends
// (replies, passphrase questions, the pieces of their bulk fields), the fields of each reply to
// the typed readers of every operation's reply (the seeds are recorded streams of the
// operations) and of a passphrase question, and every bytes field of a reply to the readers of
// the records that cross as bytes (listed keys, key details and states, signature checks,
// import counts): none may crash, overflow its stack, hang or read outside the stream; see
// FrameFeed.h for what every reading must pass. Frames are up to 1 MiB long, hence the large
// max_len.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <gpgme.h>

#include "records/GpgImportInformation.h"
#include "records/GpgKey.h"
#include "records/GpgKeyDetails.h"
#include "records/GpgKeyState.h"
#include "records/SignatureCheck.h"
#include "FrameFeed.h"
#include "FrameOperations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Engine::Frame &frame : FrameFeed::checkedFrames(stream)) {
        if (frame.kind == Engine::FrameKind::PassphraseQuestion) {
            Engine::PassphraseQuestion question;
            Engine::readFields(frame.fields, &question);
        }
        if (frame.kind != Engine::FrameKind::Reply)
            continue;
        FrameOperations::All::replies(frame.fields);
        for (const QVariant &field : frame.fields) {
            if (field.metaType().id() != QMetaType::QByteArray)
                continue;
            const QByteArray bytes = field.toByteArray();
            GpgKeyList keys;
            if (Records::readItems(bytes, &keys) && keys.size() > bytes.size())
                abort();
            Records::valueFrom<QList<SignatureCheck>>(bytes);
            Records::valueFrom<GpgKeyDetails>(bytes);
            Records::valueFrom<GpgKeyState>(bytes);
            Records::valueFrom<QList<GpgKeyState>>(bytes);
            QDataStream in(bytes);
            GpgImportInformation info;
            in >> info;
        }
    }
    return 0;
}
