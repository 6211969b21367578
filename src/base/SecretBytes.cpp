/*
 * Holds a passphrase in a single heap buffer; both setters end in setBytes, and every release of
 * the buffer passes through wipe.
 */
#include "base/SecretBytes.h"

#include <QByteArray>

#include <cstring>
#include <string.h>

void SecretBytes::zero(void *memory, std::size_t size)
{
    if (memory && size)
        explicit_bzero(memory, size);
}

void SecretBytes::wipe()
{
    if (mData)
        zero(mData.get(), mSize);
    mData.reset();
    mSize = 0;
}

void SecretBytes::setBytes(const char *bytes, std::size_t size)
{
    // Zeroes the old passphrase before its buffer is freed, so the source bytes must not lie in
    // this object's own buffer.
    wipe();
    if (size == 0)
        return;
    mData.reset(new char[size]);
    std::memcpy(mData.get(), bytes, size);
    mSize = size;
}

void SecretBytes::setUtf8(QStringView text)
{
    // The conversion's result is not shared with anything: it is wiped in place.
    QByteArray utf8 = text.toUtf8();
    setBytes(utf8.constData(), std::size_t(utf8.size()));
    zero(utf8.data(), std::size_t(utf8.size()));
}
