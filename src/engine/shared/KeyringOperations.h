#pragma once

// The engine's operations on the keyring as a whole and its listings, each declared once: its
// name, its request and its reply with their fields (EngineFields.h), and its busy text. The
// engine serves them (EngineOperations.cpp, EngineKeyOps.cpp, EngineCertify.cpp), the program
// calls them (src/gpg).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <gpgme.h>

#include "engine/shared/EngineFields.h"
#include "engine/shared/EngineProtocol.h"
#include "records/GpgImportInformation.h"
#include "records/GpgKey.h"
#include "records/GpgKeyDetails.h"
#include "records/GpgKeyState.h"

namespace Engine {

// The keyring's public keys for the key cache, in GPGME's order, each knowing whether its
// secret key is there. The keys leave in pieces of keysPerPiece keys as they are listed.
struct ListKeys {
    static constexpr const char *name = "listKeys";
    static constexpr const char *busy = QT_TRANSLATE_NOOP("EngineOperations", "Reading the keyring...");
    struct Request {
        template <typename Visit> void fields(Visit &) {}
    };
    struct Reply : ReplyBase {
        gpgme_error_t error = 0;  // the listing could not start
        GpgKeyList keys;
        template <typename Visit> void fields(Visit &v) { v("error", error); v.bulk("keys", keys); }
    };
};

// Imports the keys in bulk `input`. `info` counts what gpg did, its error the reason of the first
// key that was not imported; `noData` says that gpg found no OpenPGP data, and `diagnostics` are
// gpg's words when it considered no key although it found data.
struct ImportKeys {
    static constexpr const char *name = "importKeys";
    static constexpr const char *busy = working;
    struct Request {
        QByteArray input;
        template <typename Visit> void fields(Visit &v) { v.bulk("input", input); }
    };
    struct Reply : ReplyBase {
        gpgme_error_t error = 0;
        GpgImportInformation info;
        bool noData = false;
        QByteArray diagnostics;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("error", error);
            v("info", info);
            v("noData", noData);
            v("diagnostics", diagnostics);
        }
    };
};

// The public keys of `ids` in one armoured block, as gpg --armor --export writes several keys
// (other programs read only the first of several blocks); an id gpg cannot export adds nothing.
struct ExportKeys {
    static constexpr const char *name = "exportKeys";
    static constexpr const char *busy = working;
    struct Request {
        QStringList ids;
        template <typename Visit> void fields(Visit &v) { v("ids", ids); }
    };
    struct Reply : ReplyBase {
        QByteArray output;
        template <typename Visit> void fields(Visit &v) { v.bulk("output", output); }
    };
};

// Deletes the keys of `ids`, secret parts too, without questions; an id of no key is passed by.
struct DeleteKeys {
    static constexpr const char *name = "deleteKeys";
    static constexpr const char *busy = working;
    struct Request {
        QStringList ids;
        template <typename Visit> void fields(Visit &v) { v("ids", ids); }
    };
    struct Reply : ReplyBase {
        template <typename Visit> void fields(Visit &) {}
    };
};

// A key from the parameter block `params` (Latin-1 bytes, without a Passphrase line). The
// `passphrase`, when given (UTF-8 bytes), answers every passphrase request of gpg during this
// generation inside the engine, without a question to the program. `diagnostics` are gpg's
// words when it failed.
struct GenerateKey {
    static constexpr const char *name = "generateKey";
    static constexpr const char *busy = working;
    struct Request {
        QByteArray params;
        std::optional<Secret> passphrase;
        template <typename Visit> void fields(Visit &v) { v("params", params); v("passphrase", passphrase); }
    };
    struct Reply : ReplyBase {
        gpgme_error_t error = 0;
        QByteArray diagnostics;
        template <typename Visit> void fields(Visit &v) { v("error", error); v("diagnostics", diagnostics); }
    };
};

// One run of the gpg executable with `arguments`, on the engine's keyring or on the home that
// `homeArgs` name, stopped after `timeoutMs`. Its standard input is bulk `input`, or, with
// `passphrase` or `ask`, a passphrase and a line feed on a pipe of their own: with `ask`, the
// program is asked for it first (the question naming `uidHint`, saying `prevWasBad`), and a
// cancelled question runs nothing (`cancelled`). Standard output and error come back as
// `output` and `errors`, each kept up to maxBulkSize; `finished` says gpg ended by itself.
struct RunGpg {
    static constexpr const char *name = "runGpg";
    static constexpr const char *busy = working;
    struct Request {
        QStringList arguments;
        QStringList homeArgs;
        int timeoutMs = 0;
        std::optional<Secret> passphrase;
        bool ask = false;
        QString uidHint;
        bool prevWasBad = false;
        QByteArray input;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("arguments", arguments);
            v("homeArgs", homeArgs);
            v("timeoutMs", timeoutMs);
            v("passphrase", passphrase);
            v("ask", ask);
            v("uidHint", uidHint);
            v("prevWasBad", prevWasBad);
            v.bulk("input", input);
        }
    };
    struct Reply : ReplyBase {
        bool started = false;
        bool finished = false;  // ended by itself, neither stopped after the time-out nor crashed
        int exitCode = -1;
        bool timedOut = false;
        bool cancelled = false;  // the passphrase question was cancelled: gpg did not run
        QByteArray output;
        QByteArray errors;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("started", started);
            v("finished", finished);
            v("exitCode", exitCode);
            v("timedOut", timedOut);
            v("cancelled", cancelled);
            v.bulk("output", output);
            v.bulk("errors", errors);
        }
    };
};

// The key `key` (a fingerprint or id) as the keyring lists it now: with `relist`, the first key
// of a listing of that pattern, the secret one when `secret`; without, the key that
// gpgme_get_key finds, in the secret listing when it is there, else in the public one. With
// `certifications`, each user id comes with the certifications gpg checked
// (GpgUserIdDetails::certifications). The details travel in pieces: a key may have many user
// ids.
struct KeyDetails {
    static constexpr const char *name = "keyDetails";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        bool relist = false;
        bool secret = false;
        bool certifications = false;

        template <typename Visit>
        void fields(Visit &v)
        {
            v("key", key);
            v("relist", relist);
            v("secret", secret);
            v("certifications", certifications);
        }
    };
    struct Reply : ReplyBase {
        GpgKeyDetails details;
        template <typename Visit> void fields(Visit &v) { v.bulk("details", details); }
    };
};

// The key `key` (a fingerprint or id) listed with its signatures.
struct KeyState {
    static constexpr const char *name = "keyState";
    static constexpr const char *busy = working;
    struct Request {
        QString key;
        template <typename Visit> void fields(Visit &v) { v("key", key); }
    };
    struct Reply : ReplyBase {
        GpgKeyState state;
        template <typename Visit> void fields(Visit &v) { v("state", state); }
    };
};

// The own keys that can certify.
struct CertifyingKeys {
    static constexpr const char *name = "certifyingKeys";
    static constexpr const char *busy = working;
    struct Request {
        template <typename Visit> void fields(Visit &) {}
    };
    struct Reply : ReplyBase {
        gpgme_error_t error = 0;
        QList<GpgKeyState> keys;
        template <typename Visit> void fields(Visit &v) { v("error", error); v("keys", keys); }
    };
};

}  // namespace Engine
