// sources: src/engine/shared/EngineProtocol.cpp src/base/SecretBytes.cpp
// max_len: 2097152
//
// Feeds arbitrary byte streams to the frame reader as the engine process reads what the
// program sends (requests, passphrase answers, the pieces of their bulk fields; the seeds are
// such streams): it must never crash, overflow its stack, hang or read outside the stream,
// whatever the nesting, counts and lengths inside a frame claim; see FrameFeed.h for what every
// reading must pass. The fields of each request go to the typed readers of every operation's
// request, those of a passphrase answer to its reader, as the engine reads them. Frames are up
// to 1 MiB long, hence the large max_len.
#include <cstddef>
#include <cstdint>

#include "FrameFeed.h"
#include "FrameOperations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const Engine::Frame &frame : FrameFeed::checkedFrames(stream)) {
        if (frame.kind == Engine::FrameKind::Request)
            FrameOperations::All::requests(frame.fields);
        if (frame.kind == Engine::FrameKind::PassphraseAnswer) {
            Engine::PassphraseAnswer answer;
            Engine::readFields(frame.fields, &answer);
        }
    }
    return 0;
}
