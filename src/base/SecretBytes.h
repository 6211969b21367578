#pragma once

#include <QString>

#include <cstddef>
#include <memory>

// A passphrase in memory: UTF-8 bytes in one buffer of its own that is never shared, copied or
// moved by a growing container, and that is overwritten with zeros before it is freed or
// reused. Copies of a passphrase made by implicitly shared containers (QByteArray) outlive
// their wiping; this type has none.
class SecretBytes
{
public:
    SecretBytes() = default;
    ~SecretBytes() { wipe(); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    // Takes the UTF-8 form of `text`; the conversion's temporary buffer is wiped as well.
    void setUtf8(QStringView text);
    void setBytes(const char *bytes, std::size_t size);

    const char *data() const { return mData ? mData.get() : ""; }
    std::size_t size() const { return mSize; }
    bool isEmpty() const { return mSize == 0; }

    // Overwrites the bytes with zeros and frees them.
    void wipe();

    // Zeros that the compiler may not leave out because the memory is freed afterwards.
    static void zero(void *memory, std::size_t size);

private:
    std::unique_ptr<char[]> mData;
    std::size_t mSize = 0;
};
