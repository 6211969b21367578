#pragma once

// The engine's message operations, each declared once: its name, its request and its reply with
// their fields (EngineFields.h), and its busy text. The engine serves them (EngineOperations.cpp),
// the program calls them (src/gpg).
//
// Recipients and signers are key ids looked up in the engine's cache of keys, which lives as
// long as the program's key cache has the generation `keyring`.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include "engine/shared/EngineFields.h"
#include "records/MissingSecretKeys.h"
#include "records/SignatureCheck.h"

namespace Engine {

// A recipient gpg refused, with what the keyring knows about its key (the program words it).
struct RefusedRecipient {
    QString fpr;  // as gpg named it, upper case
    gpgme_error_t reason = 0;
    bool matched = false;  // one of the recipients' keys is this one; then the rest is its
    QString userId;        // first user id
    QString keyId;
    bool revoked = false;
    bool expired = false;
    bool disabled = false;
    bool canEncrypt = false;

    template <typename Visit>
    void fields(Visit &v)
    {
        v("fpr", fpr);
        v("reason", reason);
        v("matched", matched);
        v("userId", userId);
        v("keyId", keyId);
        v("revoked", revoked);
        v("expired", expired);
        v("disabled", disabled);
        v("canEncrypt", canEncrypt);
    }
};

// Encrypts bulk `input` for `recipients`, armoured.
struct Encrypt {
    static constexpr const char *name = "encrypt";
    static constexpr const char *busy = QT_TRANSLATE_NOOP("EngineOperations", "Encrypting...");
    struct Request {
        QStringList recipients;
        quint64 keyring = 0;
        QByteArray input;
        template <typename Visit>
        void fields(Visit &v) { v("recipients", recipients); v("keyring", keyring); v.bulk("input", input); }
    };
    struct Reply : ReplyBase {
        QString missingId;  // an id that matches no key: then nothing ran
        bool ran = false;   // gpg ran (a signer it could not add stops it before)
        gpgme_error_t error = 0;
        QList<RefusedRecipient> refused;  // when it failed
        QByteArray output;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("missingId", missingId);
            v("ran", ran);
            v("error", error);
            v("refused", refused);
            v.bulk("output", output);
        }
    };
};

// Encrypts for `recipients` and signs with `signers` in one run, so that the passphrase is
// asked for once.
struct EncryptSign {
    static constexpr const char *name = "encryptSign";
    static constexpr const char *busy = QT_TRANSLATE_NOOP("EngineOperations", "Encrypting and signing...");
    struct Request : Encrypt::Request {
        QStringList signers;
        template <typename Visit>
        void fields(Visit &v) { Encrypt::Request::fields(v); v("signers", signers); }
    };
    using Reply = Encrypt::Reply;
};

// Encrypts bulk `input` with `passphrase` (UTF-8 bytes), armoured, and for `recipients` too when
// there are any: the passphrase or any of their secret keys decrypts it. The passphrase answers
// gpg's question for it inside the engine, without a question to the program.
struct EncryptWithPassphrase {
    static constexpr const char *name = "encryptWithPassphrase";
    static constexpr const char *busy = Encrypt::busy;
    struct Request : Encrypt::Request {
        Secret passphrase;
        template <typename Visit>
        void fields(Visit &v) { Encrypt::Request::fields(v); v("passphrase", passphrase); }
    };
    using Reply = Encrypt::Reply;
};

// Decrypts bulk `input` and checks its signatures in the same run, collecting at most `limit`
// bytes of plaintext. The signatures are kept when `signatures` asks for them; while a signer's
// key is missing, `signedMessage` is the signed message inside the encryption, armoured, to be
// checked again once the key has arrived.
struct Decrypt {
    static constexpr const char *name = "decrypt";
    static constexpr const char *busy = QT_TRANSLATE_NOOP("EngineOperations", "Decrypting...");
    struct Request {
        bool signatures = false;
        qint64 limit = 0;
        QByteArray input;
        template <typename Visit>
        void fields(Visit &v) { v("signatures", signatures); v("limit", limit); v.bulk("input", input); }
    };
    struct Reply : ReplyBase {
        gpgme_error_t error = 0;
        bool tooLarge = false;  // the plaintext grew past the limit: nothing else is told
        QString unsupported;    // the algorithm gpg named as unsupported
        MissingSecretKeys missing;
        QList<SignatureCheck> signatures;
        QByteArray output;
        QByteArray signedMessage;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("error", error);
            v("tooLarge", tooLarge);
            v("unsupported", unsupported);
            v("missing", missing);
            v("signatures", signatures);
            v.bulk("output", output);
            v.bulk("signedMessage", signedMessage);
        }
    };
};

// Clear-signs bulk `input` with `signers`.
struct Sign {
    static constexpr const char *name = "sign";
    static constexpr const char *busy = QT_TRANSLATE_NOOP("EngineOperations", "Signing...");
    struct Request {
        QStringList signers;
        quint64 keyring = 0;
        QByteArray input;
        template <typename Visit>
        void fields(Visit &v) { v("signers", signers); v("keyring", keyring); v.bulk("input", input); }
    };
    struct Reply : ReplyBase {
        QString missingId;  // an id that matches no key: then nothing ran
        gpgme_error_t error = 0;
        QByteArray output;
        template <typename Visit>
        void fields(Visit &v) { v("missingId", missingId); v("error", error); v.bulk("output", output); }
    };
};

// What a verification found: the signatures in GPGME's order.
struct Verified : ReplyBase {
    gpgme_error_t error = 0;
    QList<SignatureCheck> signatures;
    template <typename Visit> void fields(Visit &v) { v("error", error); v("signatures", signatures); }
};

// The signatures of bulk `input`, a clear-signed text or a signed message. gpg only checks
// them: it writes nothing back and never decrypts.
struct Verify {
    static constexpr const char *name = "verify";
    static constexpr const char *busy = QT_TRANSLATE_NOOP("EngineOperations", "Verifying...");
    struct Request {
        QByteArray input;
        template <typename Visit> void fields(Visit &v) { v.bulk("input", input); }
    };
    using Reply = Verified;
};

// The signatures of a detached `signature` over `signedData`.
struct VerifyDetached {
    static constexpr const char *name = "verifyDetached";
    static constexpr const char *busy = Verify::busy;
    struct Request {
        QByteArray signature;
        QByteArray signedData;
        template <typename Visit>
        void fields(Visit &v) { v.bulk("signature", signature); v.bulk("signedData", signedData); }
    };
    using Reply = Verified;
};

}  // namespace Engine
