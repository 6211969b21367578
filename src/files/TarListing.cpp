#include "files/TarListing.h"

#include <QIODevice>
#include <QList>

#include <limits>

#include "base/DisplayText.h"

namespace {

// Offsets and lengths of a header's fields (POSIX ustar).
constexpr int nameField = 0, nameLength = 100;
constexpr int sizeField = 124, sizeLength = 12;
constexpr int checksumField = 148, checksumLength = 8;
constexpr int typeField = 156;
constexpr int magicField = 257;
constexpr int prefixField = 345, prefixLength = 155;

// Headers read between two looks at the cancel flag.
constexpr int cancelCheckEvery = 1024;

// The bytes of a text field, up to its first NUL.
QByteArray textField(const char *header, int offset, int length)
{
    int end = 0;
    while (end < length && header[offset + end] != '\0')
        ++end;
    return QByteArray(header + offset, end);
}

// A number field: octal digits after optional blanks, ending at the field's end or at a NUL or
// blank followed by nothing but NULs and blanks; or, with the top bit of its first byte set,
// a positive big-endian binary number (base 256) in the rest. False when it is neither.
bool numberField(const char *header, int offset, int length, qint64 *value)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(header + offset);
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 result = 0;
    if (bytes[0] & 0x80) {
        if (bytes[0] != 0x80)
            return false;  // negative, or larger than any file
        for (int i = 1; i < length; ++i) {
            if (result > (limit >> 8))
                return false;
            result = (result << 8) | bytes[i];
        }
        *value = result;
        return true;
    }
    int i = 0;
    while (i < length && bytes[i] == ' ')
        ++i;
    const int digitsStart = i;
    while (i < length && bytes[i] >= '0' && bytes[i] <= '7') {
        if (result > (limit >> 3))
            return false;
        result = result * 8 + (bytes[i] - '0');
        ++i;
    }
    if (i == digitsStart)
        return false;
    for (; i < length; ++i)
        if (bytes[i] != '\0' && bytes[i] != ' ')
            return false;
    *value = result;
    return true;
}

// The check sum of a header is the sum of its bytes with the check sum field taken as blanks,
// as unsigned bytes; some old programs summed them as signed.
bool checksumMatches(const char *header)
{
    qint64 stored = 0;
    if (!numberField(header, checksumField, checksumLength, &stored))
        return false;
    qint64 unsignedSum = 0, signedSum = 0;
    for (int i = 0; i < TarListing::blockSize; ++i) {
        const bool inField = i >= checksumField && i < checksumField + checksumLength;
        const char c = inField ? ' ' : header[i];
        unsignedSum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    return stored == unsignedSum || stored == signedSum;
}

bool isEmptyBlock(const char *block)
{
    for (int i = 0; i < TarListing::blockSize; ++i)
        if (block[i] != '\0')
            return false;
    return true;
}

// Reads exactly `size` bytes; false when the device ends before.
bool readExactly(QIODevice *device, char *buffer, qint64 size)
{
    qint64 got = 0;
    while (got < size) {
        const qint64 n = device->read(buffer + got, size - got);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// Extended header keys that gpgtar does not use and that change nothing of what is unpacked.
bool isHarmlessExtendedKey(const QByteArray &key)
{
    static const QList<QByteArray> harmless{"mtime", "atime", "ctime", "uid", "gid",
                                            "uname", "gname", "comment", "charset", "hdrcharset"};
    return harmless.contains(key);
}

QString memberName(const QByteArray &name) { return displayText(userIdText(name)); }

}  // namespace

bool TarListing::refuse(const QString &why)
{
    mRefusal = why;
    return false;
}

bool TarListing::damaged(qint64 offset)
{
    return refuse(tr("It is damaged or is no tar archive (at byte %L1).").arg(offset));
}

QString TarListing::judgeName(const QByteArray &name) const
{
    if (name.isEmpty())
        return tr("It holds a member without a name.");
    // gpgtar would end the name at the NUL, and read another name than the one judged here.
    if (name.contains('\0'))
        return tr("It holds a member whose name holds a NUL byte.");
    if (name.size() > maxNameBytes)
        return tr("It holds a member whose name is longer than %L1 bytes.").arg(maxNameBytes);
    if (name.startsWith('/'))
        return tr("It holds “%1”, whose name starts at the root of the file system: it would be "
                  "written outside the folder.")
            .arg(memberName(name));
    for (const QByteArray &part : name.split('/'))
        if (part == "..")
            return tr("It holds “%1”, whose name leads out of the folder (“..”): it would be written "
                      "outside the folder.")
                .arg(memberName(name));
    return QString();
}

TarListing TarListing::read(QIODevice *archive, const std::atomic<bool> *cancelled)
{
    TarListing listing;
    const qint64 start = archive->pos();
    char header[blockSize];
    QList<QByteArray> extendedNames;  // from extended headers, for the next member
    bool lastWasEmpty = false;
    int headers = 0;
    int members = 0;

    const auto refusedBy = [&](const QString &why) {
        listing.refuse(why);
        return listing;
    };

    for (;;) {
        if (cancelled && ++headers % cancelCheckEvery == 0 && cancelled->load()) {
            listing.mCancelled = true;
            return listing;
        }
        const qint64 offset = archive->pos() - start;
        if (!readExactly(archive, header, blockSize))
            return refusedBy(tr("It is cut short: its end is missing."));
        if (isEmptyBlock(header)) {
            if (lastWasEmpty)
                break;
            lastWasEmpty = true;
            continue;
        }
        lastWasEmpty = false;

        if (!checksumMatches(header) || textField(header, magicField, 6).left(5) != "ustar") {
            listing.damaged(offset);
            return listing;
        }
        qint64 size = 0;
        if (!numberField(header, sizeField, sizeLength, &size)) {
            listing.damaged(offset);
            return listing;
        }

        const char type = header[typeField];
        if (type == 'x') {
            if (size > maxExtendedHeader)
                return refusedBy(tr("It holds an extended header larger than %L1 bytes.").arg(maxExtendedHeader));
            QByteArray records(int(size), '\0');
            if (!readExactly(archive, records.data(), size))
                return refusedBy(tr("It is cut short: its end is missing."));
            archive->skip(paddedSize(size) - size);
            // Records of the form "LENGTH KEY=VALUE\n", LENGTH counting the whole record.
            qsizetype pos = 0;
            while (pos < records.size()) {
                const qsizetype blank = records.indexOf(' ', pos);
                bool number = blank > pos;
                const qlonglong length = number ? records.mid(pos, blank - pos).toLongLong(&number) : 0;
                if (!number || length <= blank - pos + 1 || length > records.size() - pos
                    || records.at(pos + length - 1) != '\n') {
                    listing.damaged(offset);
                    return listing;
                }
                const QByteArray record = records.mid(blank + 1, pos + length - 1 - (blank + 1));
                const qsizetype equals = record.indexOf('=');
                if (equals <= 0) {
                    listing.damaged(offset);
                    return listing;
                }
                const QByteArray key = record.left(equals);
                if (key == "path")
                    extendedNames.append(record.mid(equals + 1));
                else if (!isHarmlessExtendedKey(key))
                    return refusedBy(tr("It holds an extended header that is not unpacked (“%1”).")
                                         .arg(memberName(key)));
                pos += length;
            }
            continue;
        }

        if (++members > maxMembers)
            return refusedBy(tr("It holds more than %L1 members.").arg(maxMembers));
        const QByteArray name = textField(header, nameField, nameLength);
        const QByteArray prefix = textField(header, prefixField, prefixLength);
        QList<QByteArray> names{name};
        if (!prefix.isEmpty())
            names.append(prefix + '/' + name);
        names += extendedNames;
        extendedNames.clear();
        const QString shown = memberName(names.last());

        switch (type) {
        case '0':
        case '\0':
        case '5':
            break;
        case '1':
        case '2':
            return refusedBy(tr("It holds “%1”, a link. An archive with links is not unpacked, since "
                                "a link may point anywhere.")
                                 .arg(shown));
        case '3':
        case '4':
            return refusedBy(tr("It holds “%1”, a device.").arg(shown));
        case '6':
            return refusedBy(tr("It holds “%1”, a named pipe.").arg(shown));
        default:
            return refusedBy(tr("It holds “%1”, a member of a kind that is not unpacked (type “%2”).")
                                 .arg(shown, memberName(QByteArray(1, type))));
        }
        for (const QByteArray &candidate : qAsConst(names)) {
            const QString why = listing.judgeName(candidate);
            if (!why.isEmpty())
                return refusedBy(why);
        }

        if (type == '5') {
            if (size != 0) {
                listing.damaged(offset);
                return listing;
            }
            ++listing.mFolders;
            continue;
        }
        ++listing.mFiles;
        listing.mContentBytes += size;
        const qint64 next = archive->pos() + paddedSize(size);
        if (archive->isSequential() ? archive->skip(paddedSize(size)) != paddedSize(size)
                                    : next > archive->size() || !archive->seek(next))
            return refusedBy(tr("It is cut short: its end is missing."));
    }

    if (!extendedNames.isEmpty()) {
        listing.damaged(archive->pos() - start);
        return listing;
    }
    // gpgtar stops at the end mark; anything after it but empty blocks would be a second part
    // that some other program might unpack.
    char rest[64 * 1024];
    for (;;) {
        const qint64 offset = archive->pos() - start;
        const qint64 n = archive->read(rest, sizeof rest);
        if (n <= 0)
            break;
        for (qint64 i = 0; i < n; ++i)
            if (rest[i] != '\0')
                return refusedBy(tr("It holds data after its end (at byte %L1).").arg(offset + i));
        if (cancelled && cancelled->load()) {
            listing.mCancelled = true;
            return listing;
        }
    }
    return listing;
}
