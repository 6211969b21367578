#pragma once

#include <QByteArray>
#include <QIODevice>

// Writes all of `bytes` to the device, which should be open unbuffered so that a short write
// shows here rather than in a flush that reports success. A short write (the file-size limit, a
// full disk) is not an error yet for the device; the next write of the rest is, and it records
// the system's reason in the device's errorString(). False at the first failed write.
inline bool writeFully(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
