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

// Reads the bytes in place, without a copy: `bytes` must stay alive and unchanged while the data
// object lives (operations hold a shallow copy of their input for that).
inline gpgme_error_t newDataFrom(Data *data, const QByteArray &bytes)
{
    return gpgme_data_new_from_mem(&data->handle, bytes.constData(), size_t(bytes.size()), 0);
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

inline gpgme_error_t newDataInto(Data *data, Sink *sink)
{
    return gpgme_data_new_from_cbs(&data->handle, &appendCallbacks, sink);
}

inline constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

inline bool isCancel(gpgme_error_t err) { return gpg_err_code(err) == GPG_ERR_CANCELED; }

}  // namespace DataFlow
}  // namespace Engine
