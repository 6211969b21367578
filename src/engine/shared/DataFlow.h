#pragma once

// The GPGME data objects that message operations share, on either side of the engine's
// protocol: input read in place, output written straight into a QByteArray up to a limit,
// output dropped as it comes.

#include <QByteArray>

#include <cerrno>
#include <functional>
#include <limits>
#include <new>

#include <gpgme.h>

namespace Engine {

// Owns a GPGME data object for the length of one operation.
struct Data {
    gpgme_data_t handle = nullptr;
    Data() = default;
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;
    ~Data()
    {
        if (handle)
            gpgme_data_release(handle);
    }
};

namespace DataFlow {

// GPGME moves data between its objects and gpg's pipes in pieces of 4 KiB unless told otherwise,
// and scans every byte it offers a pipe for its trace, written or not. Where gpg's pipes are this
// deep (EngineGpgme.h's runToEnd), a data object's pieces may be as large: an input up to this
// size is offered once and taken whole, and output comes in reads as large as gpg's writes.
inline constexpr int gpgPipeSize = 1024 * 1024;

// Pieces of SIZE bytes for a data object with gpg's pipes PIPESIZE deep (0: GPGME's own).
inline void setPieceSize(gpgme_data_t handle, qsizetype size, int pipeSize)
{
    if (pipeSize > 0 && size > 4096)
        gpgme_data_set_flag(handle, "io-buffer-size", QByteArray::number(qMin(size, qsizetype(pipeSize))).constData());
}

// Reads the bytes in place, without a copy: `bytes` must stay alive and unchanged while the data
// object lives (operations hold a shallow copy of their input for that). With gpg's pipes
// PIPESIZE deep, an input up to that size goes in one piece; a larger one in GPGME's pieces,
// since each piece offered to a pipe that has room for only a part of it is scanned again.
inline gpgme_error_t newDataFrom(Data *data, const QByteArray &bytes, int pipeSize = 0)
{
    const gpgme_error_t err = gpgme_data_new_from_mem(&data->handle, bytes.constData(), size_t(bytes.size()), 0);
    if (!err && bytes.size() <= pipeSize)
        setPieceSize(data->handle, bytes.size(), pipeSize);
    return err;
}

// Output that the engine writes straight into `bytes`, as it comes: no buffer inside GPGME and
// no copy after the operation. Past `limit` bytes the write fails and the operation ends. With
// `pass`, the bytes go on as they come: each time they reach `passAt`, they are handed to it
// and leave `bytes` (`passed` counts them, towards the limit too).
struct Sink {
    QByteArray *bytes;
    qsizetype limit;
    bool overflow = false;
    std::function<void(const QByteArray &bytes)> pass = {};
    qsizetype passAt = 0;
    qsizetype passed = 0;
};

inline ssize_t appendTo(void *handle, const void *buffer, size_t size)
{
    auto *sink = static_cast<Sink *>(handle);
    if (qsizetype(size) > sink->limit - sink->passed - sink->bytes->size()) {
        sink->overflow = true;
        errno = EFBIG;
        return -1;
    }
    try {
        sink->bytes->append(static_cast<const char *>(buffer), qsizetype(size));
        if (sink->pass && sink->bytes->size() >= sink->passAt) {
            sink->pass(*sink->bytes);
            sink->passed += sink->bytes->size();
            sink->bytes->resize(0);  // keeps its room for the next bytes
        }
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return -1;
    }
    return ssize_t(size);
}

inline gpgme_data_cbs appendCallbacks = {nullptr, appendTo, nullptr, nullptr};

// With gpg's pipes PIPESIZE deep, the output comes in pieces as large as gpg writes them.
inline gpgme_error_t newDataInto(Data *data, Sink *sink, int pipeSize = 0)
{
    const gpgme_error_t err = gpgme_data_new_from_cbs(&data->handle, &appendCallbacks, sink);
    if (!err)
        setPieceSize(data->handle, pipeSize, pipeSize);
    return err;
}

inline constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

inline bool isCancel(gpgme_error_t err) { return gpg_err_code(err) == GPG_ERR_CANCELED; }

}  // namespace DataFlow
}  // namespace Engine
