// sources: src/engine/EngineProtocol.cpp src/base/SecretBytes.cpp
// max_len: 2097152
//
// Feeds arbitrary byte streams to the frame reader as the engine process reads what the
// program sends (requests, passphrase answers, the pieces of their bulk fields; the seeds are
// such streams): it must never crash, overflow its stack, hang or read outside the stream,
// whatever the nesting, counts and lengths inside a frame claim; see FrameFeed.h for what every
// reading must pass. The engine reads request fields only as plain values. Frames are up to
// 1 MiB long, hence the large max_len.
#include <cstddef>
#include <cstdint>

#include "FrameFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrameFeed::checkedFrames(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
