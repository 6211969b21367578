#pragma once

// The fields of a frame (EngineProtocol.h) written from a typed struct and read back into one:
// every request and reply of an engine operation (MessageOperations.h, KeyringOperations.h,
// KeyEditOperations.h) and the passphrase question and answer. Each struct lists its members
// once, with their names, as a record does (records/Streamed.h):
//     template <typename Visit> void fields(Visit &v) { v("key", key); v.bulk("input", input); }
// A member travels as the frame field of its name: bool, int, uint, qint64, quint64, QString,
// QByteArray and QStringList as themselves, a std::optional only while it holds a value, a
// Secret as bytes, anything else (a record, a list) as the bytes of its stream form. A bulk
// member travels in DataPiece frames, so that it may be larger than a frame: a QByteArray as
// it is, a list as its items one after the other (so that it can be sent as it grows), anything
// else as its stream form.
//
// Reading, a field that is missing (unless it is an optional one), of another type, or whose
// bytes do not hold exactly its value, is a protocol error: the reader refuses the frame as one
// that does not decode, and never makes an empty value of it.

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <type_traits>
#include <utility>

#include "base/SecretBytes.h"
#include "records/Streamed.h"

namespace Engine {

// A passphrase in a request or a passphrase answer. It travels as bytes, and its bytes are
// overwritten with zeros where they are (the frame's fields share them) by wipe(), and when its
// holder goes.
class Secret
{
public:
    Secret() = default;
    explicit Secret(const SecretBytes &passphrase) { set(passphrase); }
    ~Secret() { wipe(); }
    Secret(const Secret &) = delete;
    Secret &operator=(const Secret &) = delete;

    void set(const SecretBytes &passphrase)
    {
        wipe();
        mBytes = QByteArray(passphrase.data(), qsizetype(passphrase.size()));
    }
    const QByteArray &bytes() const { return mBytes; }
    // The passphrase into TO, wiped here.
    void moveTo(SecretBytes *to) const
    {
        to->setBytes(mBytes.constData(), std::size_t(mBytes.size()));
        wipe();
    }
    void wipe() const
    {
        if (!mBytes.isEmpty())
            SecretBytes::zero(const_cast<char *>(mBytes.constData()), std::size_t(mBytes.size()));
        mBytes.clear();
    }
    // For the field reader: the bytes of the frame's field, shared.
    void holdBytes(const QByteArray &bytes)
    {
        wipe();
        mBytes = bytes;
    }

private:
    mutable QByteArray mBytes;
};

// What every reply holds besides its fields, never on the wire: whether the engine ended before
// it replied (it stopped, or sent what could not be read and was stopped), and then why, in
// words for the user. The reply's fields are then default-made.
struct ReplyBase {
    bool lost = false;
    QString lostReason;
};

namespace Detail {

template <typename T>
struct IsOptional : std::false_type {
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
};

template <typename T>
struct IsList : std::false_type {
};
template <typename T>
struct IsList<QList<T>> : std::true_type {
};

// The types a frame field holds as they are.
template <typename T>
inline constexpr bool isPlain = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, uint>
                                || std::is_same_v<T, qint64> || std::is_same_v<T, quint64>
                                || std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>
                                || std::is_same_v<T, QStringList>;

// A bulk member's bytes.
template <typename T>
QByteArray bulkBytes(const T &member)
{
    if constexpr (std::is_same_v<T, QByteArray>) {
        return member;
    } else if constexpr (IsList<T>::value) {
        QByteArray bytes;
        Records::appendItems(&bytes, member);
        return bytes;
    } else {
        return Records::bytesOf(member);
    }
}

}  // namespace Detail

// Writes a struct's fields: the frame's fields, and the bulk ones for DataPiece frames (with an
// empty field of the same name in the frame, which the pieces replace when they arrive).
class FieldWriter
{
public:
    QVariantMap fields;
    QHash<QString, QByteArray> pieces;

    template <typename T>
    void operator()(const char *name, T &&member)
    {
        put(QLatin1String(name), member);
    }
    template <typename T>
    void bulk(const char *name, T &member)
    {
        pieces.insert(QLatin1String(name), Detail::bulkBytes(member));
        fields.insert(QLatin1String(name), QByteArray());
    }

private:
    template <typename T>
    void put(const QString &name, const T &member)
    {
        if constexpr (Detail::IsOptional<T>::value) {
            if (member)
                put(name, *member);
        } else if constexpr (std::is_same_v<T, Secret>) {
            fields.insert(name, member.bytes());
        } else if constexpr (Detail::isPlain<T>) {
            fields.insert(name, QVariant::fromValue(member));
        } else {
            fields.insert(name, Records::bytesOf(member));
        }
    }
};

// Reads a struct's fields from a frame's; fault() tells the first field that was not there as
// its struct has it.
class FieldReader
{
public:
    explicit FieldReader(const QVariantMap &fields) : mFields(fields) {}
    bool ok() const { return mFault.isEmpty(); }
    const QString &fault() const { return mFault; }

    template <typename T>
    void operator()(const char *name, T &&member)
    {
        take(QLatin1String(name), member);
    }
    template <typename T>
    void bulk(const char *name, T &member)
    {
        const QString field = QLatin1String(name);
        const QVariant *value = typed(field, QMetaType::QByteArray);
        if (!value)
            return;
        bool read = true;
        if constexpr (std::is_same_v<T, QByteArray>)
            member = value->toByteArray();
        else if constexpr (Detail::IsList<T>::value)
            read = Records::readItems(value->toByteArray(), &member);
        else
            read = Records::readWhole(value->toByteArray(), &member);
        if (!read)
            fail(field, "does not hold its value");
    }

private:
    template <typename T>
    void take(const QString &name, T &member)
    {
        if constexpr (Detail::IsOptional<T>::value) {
            member.reset();
            if (ok() && mFields.contains(name)) {
                member.emplace();
                take(name, *member);
            }
        } else if constexpr (std::is_same_v<T, Secret>) {
            if (const QVariant *value = typed(name, QMetaType::QByteArray))
                member.holdBytes(value->toByteArray());
        } else if constexpr (Detail::isPlain<T>) {
            if (const QVariant *value = typed(name, QMetaType::fromType<T>().id()))
                member = value->value<T>();
        } else if (const QVariant *value = typed(name, QMetaType::QByteArray)) {
            if (!Records::readWhole(value->toByteArray(), &member))
                fail(name, "does not hold its value");
        }
    }
    // The field NAME when it holds a value of TYPE; null, with the fault said, when not.
    const QVariant *typed(const QString &name, int type)
    {
        if (!ok())
            return nullptr;
        const auto found = mFields.constFind(name);
        if (found == mFields.constEnd()) {
            fail(name, "is missing");
            return nullptr;
        }
        if (found->metaType().id() != type) {
            fail(name, "has another type");
            return nullptr;
        }
        return &*found;
    }
    void fail(const QString &name, const char *what)
    {
        if (ok())
            mFault = QStringLiteral("the field \"%1\" %2").arg(name, QLatin1String(what));
    }

    const QVariantMap &mFields;
    QString mFault;
};

// The fields of VALUE, written.
template <typename T>
FieldWriter fieldsOf(const T &value)
{
    FieldWriter writer;
    Records::visitConst(value, writer);
    return writer;
}

// VALUE read from FIELDS; false, with the fault in FAULT when given, unless every field was
// there as VALUE has it.
template <typename T>
bool readFields(const QVariantMap &fields, T *value, QString *fault = nullptr)
{
    FieldReader reader(fields);
    value->fields(reader);
    if (fault)
        *fault = reader.fault();
    return reader.ok();
}

// Each operation declares its busy text: what the program's status bar says while a call of it
// runs long, translated in the context "EngineOperations". This one, unless it says more.
inline constexpr const char *working = QT_TRANSLATE_NOOP("EngineOperations", "Working...");

// Whether gpg asks for the passphrase of a message (one encrypted with a passphrase) rather than
// for a key's, told by GPGME's passphrase_info: three fields for a message ("CIPHER S2K HASH",
// such as "9 3 2"), four for a key ("KEYID MAINKEYID ALGO 0"). The uid_hint cannot tell: a
// message for a key and a passphrase asks for the passphrase after a wrong one for the key with
// that key's hint still set.
inline bool asksForMessagePassphrase(const QString &info)
{
    return info.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() == 3;
}

// gpg asks for a passphrase during a call (a PassphraseQuestion frame).
struct PassphraseQuestion {
    QString uidHint;  // gpg's hint: the key id, a space and the user id
    QString info;     // GPGME's passphrase_info (asksForMessagePassphrase)
    bool prevWasBad = false;  // the passphrase given before was wrong
    template <typename Visit>
    void fields(Visit &v) { v("uidHint", uidHint); v("info", info); v("prevWasBad", prevWasBad); }
};

// The program's answer (a PassphraseAnswer frame): the passphrase, or none when the user
// cancelled the question.
struct PassphraseAnswer {
    bool cancel = false;
    std::optional<Secret> passphrase;
    template <typename Visit> void fields(Visit &v) { v("cancel", cancel); v("passphrase", passphrase); }
};

}  // namespace Engine
