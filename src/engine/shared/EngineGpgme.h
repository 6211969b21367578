#pragma once

// GPGME helpers of the engine process, some also used by the program (the file jobs' contexts,
// the start-up): how a context on the program's engine and keyring is set up, how a listed key
// becomes a GpgKey, a key listed afresh, gpg's words, and what a failed decryption says about
// the recipients without a secret key.

#include <QList>
#include <QPair>
#include <QString>

#include <gpgme.h>

#include <functional>
#include <memory>

#include "records/GpgKey.h"
#include "records/GpgKeyDetails.h"
#include "records/GpgKeyState.h"
#include "records/MissingSecretKeys.h"

namespace Engine {

// Releases a GPGME key handle held by a KeyRef.
struct KeyUnref {
    void operator()(gpgme_key_t key) const
    {
        if (key)
            gpgme_key_unref(key);
    }
};
using KeyRef = std::unique_ptr<_gpgme_key, KeyUnref>;

// The first key a listing of ID (a fingerprint or key id) finds, as the keyring holds it now
// (never from a cache), the secret listing when SECRET; null when there is none.
KeyRef firstListed(gpgme_ctx_t ctx, const QString &id, bool secret);

// What gpg wrote on its standard error during the last operation on CTX, as it wrote it, and
// as people read it.
QByteArray gpgDiagnostics(gpgme_ctx_t ctx);
QString gpgWords(gpgme_ctx_t ctx);

// GPGME learns where GnuPG lies once, when it first starts, from the gpgconf it finds along
// PATH (or in /usr/bin); where it finds none (a bundle on a machine without GnuPG), every
// context fails ("Invalid crypto engine"), even one given gpg's file name. Makes it take that
// look with BINDIR at the front of PATH, then gives the process its PATH back. Called once,
// before the first context of the process, while no other thread reads the environment.
void pointLibraryAt(const QString &binDir);

// Runs the operation that START begins on CTX (a gpgme_op_..._start call) to its end in a loop
// of its own instead of GPGME's: gpg's pipes are made DataFlow::gpgPipeSize deep as GPGME opens
// them, so that with data objects made for such pipes an input up to that size goes to gpg in
// one write and gpg's output comes in large reads, each side woken once where GPGME's loop of
// 4 KiB pieces woke both for each piece. The operation's error, as the synchronous call gives it.
gpgme_error_t runToEnd(gpgme_ctx_t ctx, const std::function<gpgme_error_t()> &start);

// A GPGME context on the gpg at GPGPATH and the home HOMEDIR, armoured, with loopback
// passphrases answered by CALLBACK with HOOK; null when GPGME refuses one.
gpgme_ctx_t newContext(const QString &gpgPath, const QString &homeDir, gpgme_passphrase_cb_t callback,
                       void *hook);

// The program's record of GPGME's record of a key (null gives a key not found): the one
// conversion of a listed key (EngineKeyRecord.cpp). The record may be released afterwards.
GpgKeyDetails keyDetailsOf(const _gpgme_key *key);
// The cache's flat row of a key record (primary key and first user id, and what the filter
// finds it by besides: the other user ids and the subkeys, at most maxSearchedParts of each);
// SECRET tells whether the keyring holds its secret part.
GpgKey keyRowOf(const GpgKeyDetails &details, bool secret);
// The row of a listed key: keyRowOf its record.
GpgKey keyFrom(gpgme_key_t key, bool secret);
// What an edit of a key is checked against (a certification, a revocation), derived from its
// record as listed with signatures: the certifiers of each user id whose latest certification
// stands (not revoked, not expired, not found bad).
GpgKeyState keyStateOf(const GpgKeyDetails &details);
// Keys have a few user ids and subkeys; the filter does not search those of a crafted key
// beyond this many.
inline constexpr int maxSearchedParts = 100;

// The first user id of the key that has `keyId` as its primary or a subkey's id, in the
// keyring that the context `keyringOf` works on, as written; empty when the keyring has no such key.
QString keyUserId(gpgme_ctx_t keyringOf, const QString &keyId);

// "Decryption failed" for want of the secret key comes as one of these codes, depending on
// the GnuPG and GPGME versions.
bool isDecryptFailure(gpgme_error_t err);

inline constexpr int maxRecipientsNamed = 10;
inline constexpr int maxRecipientsRead = 1000;

// The recipients of a failed decryption whose secret key is missing: at most maxRecipientsNamed
// (key id, first user id as the keyring of `keyringOf` knows it, or empty), the rest counted in
// notListed; a list longer than maxRecipientsRead is read no further. Empty unless ERR is a
// failure for want of a secret key.
MissingSecretKeys missingSecretKeys(gpgme_error_t err, gpgme_decrypt_result_t result, gpgme_ctx_t keyringOf);

}  // namespace Engine
