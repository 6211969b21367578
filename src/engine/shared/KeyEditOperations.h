#pragma once

// The engine's edits of keys, each declared once: its name, its request and its reply with
// their fields (EngineFields.h), and its busy text. The engine serves them (EngineKeyEdits.cpp,
// EngineCertify.cpp) and lists the key it edits afresh on the call's context: no GPGME key
// crosses the protocol. The checks whether gpg made a change stay with the program (src/gpg),
// on listings of KeyDetails and KeyState. A key is named by its fingerprint (or id) in `key`.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include "engine/shared/EngineFields.h"

namespace Engine {

// A revocation's comment is given to gpg in at most this many lines.
inline constexpr int maxRevocationCommentLines = 20;

// What gpg made of an edit: GPGME's result and gpg's words (its diagnostics right after it).
struct EditReply : ReplyBase {
    gpgme_error_t error = 0;
    QString words;
    template <typename Visit> void fields(Visit &v) { v("error", error); v("words", words); }

    bool cancelled() const { return gpg_err_code(error) == GPG_ERR_CANCELED; }
    // What gpg said: its words, else GPGME's text of the error; empty when it said neither.
    QString said() const
    {
        if (!words.isEmpty())
            return words;
        return error ? QString::fromUtf8(gpgme_strerror(error)) : QString();
    }
    // Why a change is not in the key, for the user: that the engine stopped, what gpg said, or
    // else NOTDONE (gpg reported success without making it); empty when the user cancelled the
    // passphrase question.
    QString failureText(const QString &notDone) const
    {
        if (lost)
            return lostReason;
        if (cancelled())
            return QString();
        const QString gpgSaid = said();
        return gpgSaid.isEmpty() ? notDone : gpgSaid;
    }
};

// Sets the expiry of the primary key, and of the subkeys with the fingerprints `subkeys`, to
// `expires` (seconds since 1970, 0: never).
struct SetKeyExpiry {
    static constexpr const char *name = "setKeyExpiry";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        qint64 expires = 0;
        QStringList subkeys;
        template <typename Visit>
        void fields(Visit &v) { v("key", key); v("expires", expires); v("subkeys", subkeys); }
    };
    using Reply = EditReply;
};

// Sets the owner trust through the key editor, `level` as its "trust" command numbers it.
// `unexpected` is a question of the key editor that it does not answer.
struct SetOwnerTrust {
    static constexpr const char *name = "setOwnerTrust";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        int level = 0;
        template <typename Visit> void fields(Visit &v) { v("key", key); v("level", level); }
    };
    struct Reply : EditReply {
        QByteArray unexpected;
        template <typename Visit> void fields(Visit &v) { EditReply::fields(v); v("unexpected", unexpected); }
    };
};

// One secret part of a key: the primary key or a subkey.
struct KeyPart {
    QString keyId;
    bool primary = false;
    template <typename Visit> void fields(Visit &v) { v("keyId", keyId); v("primary", primary); }
};

// The whole change of a key's passphrase from `old` to `new`, gpg's questions answered inside
// the engine. `missing`: no secret key; `parts`: the secret parts; `locked`: the parts (indexes
// into `parts`) that the old passphrase does not unlock, and then nothing was changed;
// `unchanged`: the parts that the new one does not unlock afterwards.
struct ChangePassphrase {
    static constexpr const char *name = "changePassphrase";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        Secret oldPassphrase;
        Secret newPassphrase;
        template <typename Visit>
        void fields(Visit &v) { v("key", key); v("old", oldPassphrase); v("new", newPassphrase); }
    };
    struct Reply : EditReply {
        bool missing = false;
        QList<KeyPart> parts;
        QList<int> locked;
        QList<int> unchanged;

        template <typename Visit>
        void fields(Visit &v)
        {
            EditReply::fields(v);
            v("missing", missing);
            v("parts", parts);
            v("locked", locked);
            v("unchanged", unchanged);
        }
    };
};

// A user id of the key, as the bytes gpg is to store or has listed.
struct UserIdRequest {
    QString key;
    QByteArray userId;
    template <typename Visit> void fields(Visit &v) { v("key", key); v("userId", userId); }
};

struct AddUserId {
    static constexpr const char *name = "addUserId";
    static constexpr const char *busy = working;
    using Request = UserIdRequest;
    using Reply = EditReply;
};


struct SetPrimaryUserId {
    static constexpr const char *name = "setPrimaryUserId";
    static constexpr const char *busy = working;
    using Request = UserIdRequest;
    using Reply = EditReply;
};

// Sets the expiry of the subkey with the fingerprint `subkey` alone to `expires` (seconds since
// 1970, 0: never).
struct SetSubkeyExpiry {
    static constexpr const char *name = "setSubkeyExpiry";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        QString subkey;
        qint64 expires = 0;
        template <typename Visit>
        void fields(Visit &v) { v("key", key); v("subkey", subkey); v("expires", expires); }
    };
    using Reply = EditReply;
};

// Adds a subkey of `algorithm`, expiring in `seconds`, with `flags` (GPGME_CREATE_*). When
// `quiet`, the passphrase question is answered with an empty passphrase, once, and `refused`
// tells whether the key wants a passphrase.
struct AddSubkey {
    static constexpr const char *name = "addSubkey";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        QByteArray algorithm;
        quint64 seconds = 0;
        uint flags = 0;
        bool quiet = false;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("key", key);
            v("algorithm", algorithm);
            v("seconds", seconds);
            v("flags", flags);
            v("quiet", quiet);
        }
    };
    struct Reply : EditReply {
        bool refused = false;
        template <typename Visit> void fields(Visit &v) { EditReply::fields(v); v("refused", refused); }
    };
};

// Certifies the user ids `userIds` (their bytes, as listed) of `key` with the own key `signer`,
// local only unless `exportable`, or with `revoke` takes such certifications back.
struct EditCertifications {
    static constexpr const char *name = "editCertifications";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        QString signer;
        QList<QByteArray> userIds;
        bool exportable = false;
        bool revoke = false;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("key", key);
            v("signer", signer);
            v("userIds", userIds);
            v("exportable", exportable);
            v("revoke", revoke);
        }
    };
    using Reply = EditReply;
};

// Revokes the own key `key` through its key editor with the reason `reason` (the number of
// gpg's menu) and the lines of `comment`; with `subkey` (the fingerprint of one of its
// subkeys) only that subkey, `notSelected` when the editor did not select it (nothing
// changed). `unexpected` is the editor's prompt that was not answered.
struct RevokeKey {
    static constexpr const char *name = "revokeKey";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        int reason = 0;
        QString comment;
        QString subkey;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("key", key);
            v("reason", reason);
            v("comment", comment);
            v("subkey", subkey);
        }
    };
    struct Reply : EditReply {
        QString unexpected;
        bool notSelected = false;

        template <typename Visit>
        void fields(Visit &v)
        {
            EditReply::fields(v);
            v("unexpected", unexpected);
            v("notSelected", notSelected);
        }
    };
};

// Revokes the user id `userId` (its bytes, as listed) of `key` through the key editor, which
// names it by its hash, exactly (GPGME's revuid gives no reason): with `reason` (the number
// of gpg's menu: 0 none given, 4 no longer valid) and the lines of `comment`.
struct RevokeUserId {
    static constexpr const char *name = "revokeUserId";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        QByteArray userId;
        int reason = 0;
        QString comment;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("key", key);
            v("userId", userId);
            v("reason", reason);
            v("comment", comment);
        }
    };
    using Reply = RevokeKey::Reply;
};

// Imports the revocation certificate `certificate`; `imported` are the fingerprints of the keys
// it imported, changed or unchanged.
struct ImportRevocation {
    static constexpr const char *name = "importRevocation";
    static constexpr const char *busy = working;
    struct Request {
        QByteArray certificate;
        template <typename Visit> void fields(Visit &v) { v.bulk("certificate", certificate); }
    };
    struct Reply : EditReply {
        QStringList imported;
        template <typename Visit> void fields(Visit &v) { EditReply::fields(v); v("imported", imported); }
    };
};

}  // namespace Engine
