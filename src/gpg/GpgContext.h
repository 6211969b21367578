#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include <memory>

#include "base/DisplayText.h"
#include "engine/shared/DataFlow.h"
#include "engine/client/EngineClient.h"
#include "engine/shared/EngineGpgme.h"
#include "engine/shared/KeyEditOperations.h"
#include "engine/shared/KeyringOperations.h"
#include "engine/shared/MessageOperations.h"
#include "gpg/EngineBusy.h"
#include "gpg/GnupgAgent.h"
#include "gpg/KeyCache.h"
#include "gpg/OperationFailure.h"
#include "gpg/Passphrases.h"
#include "records/GpgImportInformation.h"
#include "records/GpgKey.h"
#include "records/GpgKeyDetails.h"
#include "records/GpgKeyState.h"
#include "base/SecretBytes.h"
#include "records/SignatureCheck.h"

namespace Crypto {

using Data = Engine::Data;

// The program's single gateway to OpenPGP: every message and key operation on APPDIR/bin/gpg
// and the keyring APPDIR/keydb, in front of the parts that serve them, each a class of its own:
// the key cache with the keyring watch (KeyCache), the passphrase cache and its question
// (Passphrases), gpg-agent's configuration and lifetime (GnupgAgent) and the busy indication
// (EngineBusy). Every operation runs in the crypto engine process APPDIR/bin/sealpad-engine
// (src/engine), started with the context: the listings, the message operations, imports and
// exports, key generation, the care of keys, their user ids and subkeys, certifications, key
// revocations and the runs of gpg. Their calls wait in a local event loop (callEngine<Op>, each
// operation declared once in src/engine/*Operations.h), and an engine that stops during one
// makes it fail with the engine's reason and is started again for the next. No widget is shown
// here: operations return their result or a reason in words (OperationFailure), and passphrases
// are asked through the PassphraseQuestion the GUI installs. This process keeps no GPGME context
// of its own; it initialises GPGME for the file operations (src/files' FileCryptJob, which owns a
// context on its worker thread and asks its passphrases through passphrases().answerOnFd()) and
// for the static helpers below that name GPGME's errors.
class GpgContext : public QObject
{
    Q_OBJECT

public:
    // When the keyring is first listed: before the constructor returns, or on a thread of its
    // own while the caller goes on (the program's start, so that the window appears at once
    // however large the keyring is). Until a listing in the background has delivered, keys()
    // is empty and loadingKeys() true; then keysLoaded() and keyDBChanged() follow.
    enum class FirstListing { Now, InBackground };
    explicit GpgContext(FirstListing first = FirstListing::Now);
    ~GpgContext() override;

    bool loadingKeys() const { return mLoadingKeys; }

    // Key cache and lookups. listKeys() asks the engine; keys() is the cache, refreshed on every
    // keyDBChanged() before any other receiver runs, so that one change of the keyring costs one
    // listing however many key tables show it.
    GpgKeyList listKeys();
    // A snapshot: a refresh while the caller holds it (in a nested event loop) replaces the cache
    // for later readers and leaves the caller's list as it was.
    GpgKeyList keys() const { return mKeyCache->keys(); }
    GpgKey getKeyById(QString id) { return mKeyCache->byId(id); }
    GpgKey getKeyByFpr(QString fpr) { return mKeyCache->byFpr(fpr); }
    // The key that ID (a key id or fingerprint of the key or of one of its subkeys) names, as
    // the engine lists it now: the secret listing when the keyring holds the secret key, else
    // the public one. Null (found false) when the keyring has no such key.
    GpgKeyDetails getKeyDetails(QString id);
    // The same with the certifications of each user id, as gpg checks them
    // (GpgUserIdDetails::certifications): for the key details dialog.
    GpgKeyDetails keyDetailsWithCertifications(const QString &id);

    static gpgme_error_t checkErr(gpgme_error_t err);
    static QString gpgErrString(gpgme_error_t err);
    // The "Error decrypting:" box's rich text for a failed decryption: the engine's reason, or,
    // when secret keys are missing, one line per recipient without its secret key, named by
    // the user id of the key that holds it when the keyring knows it ("Encrypted for Bob
    // Example <bob@example.org> (0x...), whose secret key is not in your keyring."), by the id
    // alone otherwise. The user ids are looked up in a context of their own on the gpg and
    // keyring of `keyringOf` (none when it is null), so `result` is read before and stays valid.
    // At most maxRecipientsNamed recipients are named and the rest counted; a list longer than
    // maxRecipientsRead (a crafted message) is read no further.
    static QString decryptErrorText(gpgme_error_t err, gpgme_decrypt_result_t result,
                                    gpgme_ctx_t keyringOf = nullptr);
    // The same from the recipients already looked up (as the engine process reports them).
    static QString decryptErrorText(gpgme_error_t err, const MissingSecretKeys &missing);
    static constexpr int maxRecipientsNamed = Engine::maxRecipientsNamed;
    static constexpr int maxRecipientsRead = Engine::maxRecipientsRead;
    static QString getGpgmeVersion();
    static QString beautifyFingerprint(QString fpr);
    // The passphrase cache and its question (Passphrases.h).
    Passphrases &passphrases() { return mPassphrases; }
    void clearPasswordCache() { mPassphrases.clear(); }
    // The crypto engine process's client: for tests, which reach the engine's process id and
    // its socket through it.
    Engine::Client *engineClient() const { return mEngine.get(); }
    // Clears it unless "General/rememberPassword" is set: at the end of every operation.
    void clearPasswordCacheUnlessRemembered() { mPassphrases.clearUnlessRemembered(); }

    // Message operations. A decrypted text larger than this is not collected: decrypt() stops
    // the engine and suggests decrypting the message as a file.
    static constexpr qsizetype maxDecryptedTextSize = qsizetype(128) * 1024 * 1024;
    // A decrypted text of more lines than this (TextLines::count of the text the page would
    // show) is not put into the page: the decrypt command refuses it and suggests decrypting the
    // message as a file. An editor page takes about 600 bytes and 5 to 20 microseconds a line
    // to lay out, so a text at the cap appears within a few seconds and about 100 MiB; 57
    // million empty lines in 133 MB would need more than 30 GiB and many minutes
    // (bench_pagelines). The cap stays above Mime::maxHeaderFields, so that a message refused
    // splitting for its many header lines is still shown with its note.
    static constexpr qsizetype maxDecryptedTextLines = 150000;
    // An engine run that has not ended after this long is stopped.
    static constexpr int gpgRunTimeoutMs = 30000;

    // The message operations below return whether they gave their result; when they did not,
    // FAILURE, when given, receives what the window shows (OperationFailure.h), and stays null
    // when the user cancelled a passphrase question. decrypt() may give its result and a
    // failure both: an unsupported algorithm is told while the page keeps its text.
    bool encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer,
                 OperationFailure *failure = nullptr);
    // Encrypts with PASSPHRASE (which the caller asked for twice), and for RECIPIENTIDS too
    // when there are any: the passphrase, or any of their secret keys, decrypts the message.
    bool encryptWithPassphrase(const QStringList &recipientIds, const SecretBytes &passphrase,
                               const QByteArray &inBuffer, QByteArray *outBuffer,
                               OperationFailure *failure = nullptr);
    struct DecryptedSignatures;
    // Decrypts and verifies in one engine run; `signatures`, when given, receives what the
    // verification found (see DecryptedSignatures).
    bool decrypt(const QByteArray &inBuffer, QByteArray *outBuffer,
                 DecryptedSignatures *signatures = nullptr, OperationFailure *failure = nullptr);
    bool sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer,
              OperationFailure *failure = nullptr);
    // The signatures of the result, in GPGME's order; none when the text holds no signature
    // data (or the engine stopped, which is told through the FailureNotice). The signed data
    // is checked as it streams by and not kept.
    QList<SignatureCheck> verify(QByteArray inBuffer);
    static void preventNoDataErr(QByteArray *in);

    // Key operations.
    GpgImportInformation importKey(QByteArray inBuffer);
    // The public keys of UIDLIST in one armoured block; false (with FAILURE) when the list is
    // empty or the engine was lost.
    bool exportKeys(QStringList *uidList, QByteArray *outBuffer, OperationFailure *failure = nullptr);
    // The armoured secret key block followed by the public block. Asks for the key's passphrase
    // when the key is protected, again only when gpg calls it wrong. Leaves outBuffer empty and
    // returns false unless gpg exported the whole key and ended normally (unknown id, cancelled
    // dialog, a subkey that could not be unlocked, no agent, a time-out); then `reason`, when
    // given, receives gpg's own words (empty for a cancelled dialog or a key without secret).
    // The GUI keeps running while gpg works.
    bool exportSecretKey(QString uid, QByteArray *outBuffer, QString *reason = nullptr);
    // The armoured secret key block of key ID from another GnuPG home, which is only read:
    // HOMEARGS name it for gpg ("--homedir", DIR and the keyring options). Asks for the
    // passphrase as exportSecretKey does, the dialog naming USERID. Empty when no block could
    // be exported; the caller wipes the block when done.
    QByteArray exportSecretKeyFrom(const QStringList &homeArgs, const QString &id,
                                   const QString &userId);
    void deleteKeys(QStringList *uidList);
    // Generates a key from a parameter block. A "Passphrase:" line is not handed to gpg in the
    // block: the passphrase, exactly as typed up to the end of the line, answers every request
    // of the engine during this generation (the key's protection and its revocation
    // certificate), without a dialog. Returns false with the engine's reason when no key was made.
    bool generateKey(QString *params, QString *reason = nullptr);
    // Runs APPDIR/bin/gpg --homedir APPDIR/keydb --batch ARGUMENTS from the engine process; stdIn,
    // when given, is written to the child's standard input. Events are processed meanwhile; a
    // run is stopped after gpgRunTimeoutMs. When the engine stops meanwhile, stdErr says so.
    void executeGpgCommand(QStringList arguments, QByteArray *stdOut, QByteArray *stdErr,
                           const QByteArray &stdIn = QByteArray());
    // Runs APPDIR/bin/gpg HOMEARGS --batch ARGUMENTS from the engine process on another GnuPG
    // home, which HOMEARGS name ("--homedir", DIR and the keyring options), as executeGpgCommand
    // does; the exit code is -1 when gpg did not end by itself (or the engine stopped: stdErr
    // says so).
    void executeGpgCommandOn(const QStringList &homeArgs, const QStringList &arguments, QByteArray *stdOut,
                             QByteArray *stdErr, int *exitCode);

    // Signed and encrypted messages (GpgSignedMessages.cpp).
    //
    // What a decryption found about signatures inside the encryption.
    struct DecryptedSignatures {
        // In GPGME's order; none when the message was not signed inside its encryption (a
        // PGP/MIME message may carry its signature in the plaintext instead).
        QList<SignatureCheck> signatures;
        // While a signer's key is missing: the signed message inside the encryption, armoured,
        // which verify() checks again once the key has arrived, without decrypting again (and
        // asking for the passphrase again). Empty otherwise.
        QByteArray signedMessage;
    };
    // Encrypts for the recipients and signs with the signers in one engine run, so that the
    // passphrase is asked for once. Refuses with "Key Selection" / "No Private Key Selected"
    // without a signer and with "No Key Selected" without a recipient; gives the engine's
    // reasons (refused recipients, an unusable signer) when it fails, nothing when the
    // passphrase question was cancelled.
    bool encryptSign(const QStringList &recipientIds, const QStringList &signerIds,
                     const QByteArray &inBuffer, QByteArray *outBuffer, OperationFailure *failure = nullptr);
    // The signatures of a detached `signature` over `signedData` (a PGP/MIME signed part in
    // its canonical form); none when the signature data holds none.
    QList<SignatureCheck> verifyDetached(const QByteArray &signature, const QByteArray &signedData);

    // ---- Care of an own key: expiry, passphrase, owner trust (GpgKeyCare.cpp) ----
    // GPGME 1.18 reports success for several edits that gpg did not make, so every one of these
    // operations lists the key again afterwards and checks the change itself. Each returns
    // false when the change did not happen, with `reason` saying why in gpg's own words where
    // it gave any (empty when the user cancelled a passphrase question), and emits
    // keyDBChanged() whenever it may have changed the keyring. The edits run in the engine
    // process; when it stops during one, `reason` says so (EngineClient's words), and the next
    // operation starts a new engine. The user id and subkey operations below do the same.

    // The key with this fingerprint (or key id) as the engine process lists it now, from the
    // keyring and never from a cache: the public listing, or the secret one when `secret` is
    // set (then only subkeys whose secret part is present have `secret` set). For the windows
    // and the checks after each edit; null (found false) when there is none or the engine
    // stopped. The edits take gpg's words from the engine's replies.
    GpgKeyDetails relistKeyDetails(const QString &fpr, bool secret = false);

    // Sets the expiry of the primary key to `expires` (seconds since 1970-01-01 UTC, in the
    // future; 0 for never) and, with `subkeysToo`, of every subkey that would expire before
    // it (subkeysExpiringFirst). The key's passphrase is asked for once, naming the key. An
    // expired key can be extended so, and is usable again afterwards.
    bool setKeyExpiry(const QString &fpr, qint64 expires, bool subkeysToo, QString *reason);
    // The fingerprints of the subkeys of `key` that are not revoked and expire (or expired)
    // before `expires` (0: never, so every subkey that expires at all).
    static QStringList subkeysExpiringFirst(const GpgKeyDetails &key, qint64 expires);
    // Expiry dates that differ from the one asked for by less than this still count as set:
    // gpg counts "seconds from now" from its own start.
    static constexpr qint64 expiryTolerance = 3600;

    // Replaces the passphrase of the key and all its secret subkeys with `newPassphrase`
    // (UTF-8). Before anything changes, `oldPassphrase` must unlock every secret part (a key
    // without passphrase needs none); afterwards the new one must unlock each part and nothing
    // else may, or the change is reported as failed and half done, with what to do. The
    // engine's questions are answered by their order (old, then new, as gpg asks them), a
    // further question is cancelled; the engine answers them itself, and no question reaches
    // the passphrase question. Clears the passphrase cache.
    bool changePassphrase(const QString &fpr, const QString &oldPassphrase,
                          const QString &newPassphrase, QString *reason);

    // GnuPG's owner trust levels, as the key editor's "trust" command numbers them.
    enum OwnerTrustLevel { TrustUnknown = 1, TrustNever = 2, TrustMarginal = 3, TrustFull = 4,
                           TrustUltimate = 5 };
    // The level that a key's listed owner_trust (gpgme_validity_t) stands for.
    static OwnerTrustLevel ownerTrustLevel(int validity);
    // Sets the owner trust of the key through the key editor. Ultimate trust only for a key
    // whose secret key is in the keyring.
    bool setOwnerTrust(const QString &fpr, OwnerTrustLevel level, QString *reason);

private:
    // The key with this fingerprint as the engine lists it now (the secret listing with
    // SECRET); null when the keyring has none, or when the engine stopped, with its reason then
    // in LOST, when given.
    GpgKeyDetails listedKey(const QString &fpr, bool secret = false, QString *lost = nullptr);
    // The key an edit starts from, listed afresh; null with WHY said when there is none.
    GpgKeyDetails keyToEdit(const QString &fpr, QString *why);
    // The user id of the key FPR that gpg's key editor marks primary in its colon listing
    // ("p"), by its bytes; null when it marks none or gpg could not be run. GPGME lists the
    // user ids as the keyring stores them, which need not put the primary one first.
    QByteArray flaggedPrimaryUserId(const QString &fpr);
    // Runs the engine's edit OP (KeyEditOperations.h) of KEY with REQUEST, the passphrase
    // question naming the key.
    template <typename Op>
    typename Op::Reply editInEngine(const GpgKeyDetails &key, typename Op::Request request);

public:

    // User ids and subkeys of the user's own keys (GpgUserIds.cpp). The key is named by its
    // fingerprint; a user id by its bytes exactly as GPGME lists them (never a text cleaned for
    // display), a new one as the UTF-8 bytes gpg is to store. The passphrase question names the
    // key's first user id and its fingerprint, and asks again after a wrong passphrase (three
    // tries). GPGME 1.18 reports success for some changes gpg did not make (an unknown user id
    // set primary; a subkey refused for a wrong passphrase comes as "General error"), so after
    // every operation the key is listed again and the change looked for. Each returns true only
    // when the change is there; otherwise false, with gpg's own words in REASON (or, when gpg
    // said nothing, what was not done), and REASON empty when the user cancelled the passphrase
    // question. Every call that ran gpg announces keyDBChanged().
    //
    // Which user id gpg makes primary after an add depends on the key (a flagged primary user
    // id stays so; without one, the newest self-signature wins): the primary flag is set on
    // the new user id with makePrimary, else on the user id that was primary before, and gpg's
    // key editor is asked which one is primary then. When that is not the one wanted, the user
    // id is still added: true, with REASON saying which user id is primary now.
    bool addUserId(const QString &fpr, const QByteArray &userId, bool makePrimary, QString *reason);
    // Refused, without running gpg, for the key's last user id that is neither revoked nor
    // invalid: a key without one cannot be used. The revocation says WHY, by the number of
    // gpg's menu (OpenPGP's reasons for a user id: none given, or 0x20, no longer valid), and
    // COMMENT (its lines, as for revokeKey).
    enum UserIdRevocationReason { UserIdNoReasonSpecified = 0, UserIdNoLongerValid = 4 };
    bool revokeUserId(const QString &fpr, const QByteArray &userId, UserIdRevocationReason why,
                      const QString &comment, QString *reason);
    bool setPrimaryUserId(const QString &fpr, const QByteArray &userId, QString *reason);
    // ALGORITHM as gpg names it ("rsa2048", "rsa3072", "rsa4096", "ed25519", "cv25519"), USAGE
    // one of GPGME_CREATE_SIGN, GPGME_CREATE_ENCR and GPGME_CREATE_AUTH, EXPIRES the moment
    // (seconds since 1970) the subkey expires, 0 for never; a moment already past is refused.
    bool addSubkey(const QString &fpr, const QByteArray &algorithm, unsigned usage, qint64 expires,
                   QString *reason);

    // Certification and revocation (GpgCertify.cpp). GPGME reports success for some changes
    // gpg did not make (a certification of a user id that is already certified or that does
    // not match, the revocation of a certification that does not exist): every operation here
    // lists the key again afterwards and returns true only when the change is there. When it
    // is not, `reason` receives gpg's own words (its diagnostics), or ours when gpg said
    // nothing; then nothing is reported done. Passphrases go through the passphrase question,
    // which names the key that signs (PassphraseSubject). Every operation that ran the engine
    // ends with keyDBChanged().

    // The key with this fingerprint (or id) listed afresh with its signatures; found is false
    // when the keyring has no such key.
    GpgKeyState keyState(const QString &fprOrId);
    // The keys with a secret part that can certify (not revoked, not expired, able to sign).
    QList<GpgKeyState> certifyingKeys();
    // Certifies USERIDS (their bytes exactly as listed, GpgUserIdState::bytes) of the key KEYFPR
    // with the own key SIGNERFPR, local only (gpg's lsign) unless EXPORTABLE. Refused before
    // any change: no such own key, a user id the key does not have, a user id already
    // certified by that key (for EXPORTABLE: exportably; a local certification is replaced by
    // the exportable one).
    bool certifyUserIds(const QString &signerFpr, const QString &keyFpr, const QList<QByteArray> &userIds,
                        bool exportable, QString *reason);
    // Revokes the certifications of USERIDS (their bytes) of KEYFPR made by the own key
    // SIGNERFPR. Refused when one of them holds no standing certification by that key.
    bool revokeCertifications(const QString &signerFpr, const QString &keyFpr,
                              const QList<QByteArray> &userIds, QString *reason);
    // The reasons of a key revocation, by the numbers of gpg's menu (which writes them as
    // OpenPGP's codes: compromised 0x02, superseded 0x01, no longer used 0x03).
    enum KeyRevocationReason { NoReasonSpecified = 0, KeyCompromised = 1, KeySuperseded = 2, KeyNoLongerUsed = 3 };
    // Revokes the own key FPR with its key editor's "revkey", giving the reason and COMMENT
    // (its lines, of at most maxRevocationCommentLines; empty lines are left out, as an
    // empty line ends the comment for gpg). A wrong passphrase is asked for again, as for a
    // signature.
    bool revokeKey(const QString &fpr, KeyRevocationReason why, const QString &comment, QString *reason);
    static constexpr int maxRevocationCommentLines = Engine::maxRevocationCommentLines;

    // One subkey of an own key (GpgKeyCare.cpp), named by its fingerprint: its own expiry
    // (EXPIRES in seconds since 1970, in the future; 0 for never), and its revocation, for
    // WHY and with COMMENT as for the whole key. Checked as the other edits are: true only
    // when the listing shows the subkey so afterwards, and the rest of the key as before.
    bool setSubkeyExpiry(const QString &fpr, const QString &subkeyFpr, qint64 expires, QString *reason);
    bool revokeSubkey(const QString &fpr, const QString &subkeyFpr, KeyRevocationReason why,
                      const QString &comment, QString *reason);
    // The importable certificate in the contents of a stored revocation certificate (as key
    // generation writes it to keydb/openpgp-revocs.d/FPR.rev): the colon that protects its
    // armour from a careless import removed. Empty when the text holds no such armour.
    static QByteArray revocationCertificate(const QByteArray &fileContents);
    // The key of the keyring that a stored revocation certificate revokes, read from the
    // certificate itself (gpg --show-keys, which imports nothing), never from its comment text
    // or its file name: the key its signature names by fingerprint (by key id when it names
    // none), as listed now, secret part included. Null (found false) with REASON when the text
    // holds no revocation certificate or several, when the keyring does not have that key, when
    // the signature does not verify against it, or when the key is revoked already.
    GpgKeyDetails revocationTarget(const QByteArray &fileContents, QString *reason);
    // Imports a stored revocation certificate; true when a key of the keyring is revoked by it
    // (its fingerprint in REVOKEDFPR).
    bool importRevocation(const QByteArray &fileContents, QString *revokedFpr, QString *reason);

private:
    enum CertificationEdit { CertifyLocal, CertifyExportable, RevokeCertification };
    // The certification and its revocation share their checks before and after.
    bool editCertifications(const QString &signerFpr, const QString &keyFpr, const QList<QByteArray> &userIds,
                            CertificationEdit edit, QString *reason);

public:
    // How long an engine call may wait for its reply before busyChanged(true) tells that it runs.
    static constexpr int busyIndicationDelayMs = EngineBusy::delayMs;
    bool engineBusy() const { return mBusy->shown(); }

    // The keyring as it is now, also after gpg changed it outside the program (on the command
    // line, by another copy of the program; KeyCache.h): lists it afresh for the key
    // cache and every receiver of keyDBChanged(), and once more when that listing changed how
    // a key is valid (a revocation imported), so that the validities are those gpg computes
    // after the update of its trust database that the first listing ran. F5 ("Refresh") in a
    // key table asks for it by hand; a change of the keyring file outside the program, some
    // keyringChangeDelayMs after it, gathering the changes meanwhile. The program's own
    // listings and changes (which announce themselves) start none.
    void relistKeyring();
    static constexpr int keyringChangeDelayMs = KeyCache::keyringChangeDelayMs;

signals:
    // A call of the engine has waited busyIndicationDelayMs for its reply (BUSY true, WHAT says
    // what runs: its operation's busy text), or the call that was told so has ended: replied,
    // failed or lost its engine (BUSY false). While a passphrase question of the call is open, it counts as
    // not busy: the question is the user's turn, and the window must look normal.
    void busyChanged(bool busy, const QString &what);
    void keyDBChanged();
    // The first listing in the background has filled the key cache (it is not emitted for a
    // listing of the constructor).
    void keysLoaded();

private slots:
    void refreshKeyList();

private:
    // Sets FAILURE (when given) and returns false.
    static bool fail(OperationFailure *failure, const QString &title, const QString &text, bool richText = false);
    // The refusal of an operation for an id that matches no key.
    static QString missingKeyText(const QString &id, const QString &refusal);

    // One run of APPDIR/bin/gpg, as the engine's RunGpg tells it (KeyringOperations.h): lost
    // when the engine process stopped meanwhile. The passphrase, when given, travels to the
    // engine in its request (whose bytes both sides wipe) and reaches gpg's standard input
    // through a pipe of its own, followed by a line feed; it is never put on a command line or
    // into a file.
    using GpgRun = Engine::RunGpg::Reply;
    // Runs the engine on our keyring, or on the home that HOMEARGS name, from the engine
    // process, stopped after gpgRunTimeoutMs.
    GpgRun runGpg(const QStringList &arguments, const QByteArray &stdIn,
                  const SecretBytes *passphrase, const QStringList &homeArgs = QStringList());
    // The engine's RunGpg with REQUEST (its time-out set here).
    GpgRun runGpgInEngine(Engine::RunGpg::Request &request);
    // The passphrase-aware export of UID's secret block (into run->output) shared by both
    // exports; false with gpg's words in REASON, when given, unless the whole block came.
    bool exportSecretBlock(const QStringList &homeArgs, const QString &uid, const QString &hint,
                           GpgRun *run, QString *reason);
    // Input up to this size that an import found no key in is checked for keys once more, to
    // tell a keyring that cannot be written from data without keys.
    static constexpr qsizetype maxCheckedImportSize = qsizetype(4) * 1024 * 1024;
    // A failed encryption with the refused keys (as the engine process describes them, see
    // EngineOperations.cpp) and the engine's reasons.
    static QString encryptFailureText(gpgme_error_t err, const QList<Engine::RefusedRecipient> &refused);
    // The encrypted message of REPLY into OUTBUFFER; false with FAILURE saying what went wrong.
    static bool takeEncrypted(Engine::Encrypt::Reply &reply, QByteArray *outBuffer, OperationFailure *failure);

    // The crypto engine process and the calls to it. Passphrase questions of a call go through
    // answerQuestion(), which answers them from the passphrase cache (Passphrases::answer).
    std::unique_ptr<Engine::Client> mEngine;
    // Every call of the engine's operation OP goes through here: it tells busyChanged() around
    // the wait.
    template <typename Op>
    typename Op::Reply callEngine(const typename Op::Request &request);
    const SecretBytes *answerQuestion(const Engine::PassphraseQuestion &question);
    // The key details the engine's KeyDetails lists for REQUEST.
    GpgKeyDetails listedDetails(const Engine::KeyDetails::Request &request, QString *lost = nullptr);
    // Tells that the engine stopped during an operation that returns no failure, under TITLE,
    // through the installed FailureNotice.
    static void tellEngineLost(const QString &title, const Engine::ReplyBase &reply);
    // The generation of the key cache, for the recipient and signer lookups in the engine:
    // their cache lives as long as it.
    quint64 keyring() const { return mKeyCache->generation(); }
    // The busy indication of the calls (EngineBusy.h), whose busyChanged() is this context's.
    EngineBusy *mBusy;

    using PassphraseSubject = Passphrases::Subject;
    Passphrases mPassphrases;
    // The agent of the keyring, configured before the engine starts, stopped after it ends.
    GnupgAgent mAgent;
    // The keys of the newest listing, and the watch of the keyring file (KeyCache.h).
    KeyCache *mKeyCache;
    // The first listing in the background is a call to the engine that does not wait.
    bool mLoadingKeys = false;
    bool mListedInBackground = false;  // tells refreshKeyList that the cache was just filled
    void listInBackground();
};

template <typename Op>
typename Op::Reply GpgContext::callEngine(const typename Op::Request &request)
{
    mBusy->start(Op::busy);
    typename Op::Reply reply = mEngine->call<Op>(
        request, [this](const Engine::PassphraseQuestion &question) { return answerQuestion(question); });
    mBusy->end();
    return reply;
}

template <typename Op>
typename Op::Reply GpgContext::editInEngine(const GpgKeyDetails &key, typename Op::Request request)
{
    const GpgUserIdDetails *first = key.firstUserId();
    const PassphraseSubject subject(&mPassphrases, first ? userIdText(first->uid) : QString(), key.fpr);
    request.key = key.fpr;
    return callEngine<Op>(request);
}

}  // namespace Crypto
