#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <gpgme.h>

#include <functional>
#include <memory>
#include <vector>

#include "gpg/GpgImportInformation.h"
#include "gpg/GpgKey.h"

namespace GpgME {

// Releases a GPGME key handle; use with KeyRef to hold the result of getKeyDetails().
struct KeyUnref {
    void operator()(gpgme_key_t key) const
    {
        if (key)
            gpgme_key_unref(key);
    }
};
using KeyRef = std::unique_ptr<_gpgme_key, KeyUnref>;

// The program's single gateway to OpenPGP: one GPGME context bound to APPDIR/bin/gpg and the
// keyring APPDIR/keydb, the key cache, the passphrase cache and every message and key operation.
class GpgContext : public QObject
{
    Q_OBJECT

public:
    GpgContext();
    ~GpgContext() override;

    // Key cache and lookups. listKeys() asks the engine; keys() is the cache, refreshed on every
    // keyDBChanged() before any other receiver runs, so that one change of the keyring costs one
    // listing however many key tables show it.
    GpgKeyList listKeys();
    const GpgKeyList &keys() const { return mKeyCache; }
    GpgKey getKeyById(QString id);
    GpgKey getKeyByFpr(QString fpr);
    // Secret key preferred; the caller owns the handle (gpgme_key_unref, or wrap it in KeyRef).
    gpgme_key_t getKeyDetails(QString id);

    static gpgme_error_t checkErr(gpgme_error_t err);
    static gpgme_error_t checkErr(gpgme_error_t err, QString comment);
    static QString gpgErrString(gpgme_error_t err);
    static QString getGpgmeVersion();
    static QString beautifyFingerprint(QString fpr);
    void clearPasswordCache();

    // Message operations.
    bool encrypt(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer);
    bool decrypt(const QByteArray &inBuffer, QByteArray *outBuffer);
    bool sign(QStringList *uidList, const QByteArray &inBuffer, QByteArray *outBuffer);
    // The first signature of the result, valid until the next operation on this context; null
    // when the text holds no signature data.
    gpgme_signature_t verify(QByteArray inBuffer);
    static gpgme_error_t readToBuffer(gpgme_data_t dataIn, QByteArray *outBuffer);
    static gpgme_error_t passphraseCb(void *hook, const char *uid_hint, const char *passphrase_info,
                                      int prev_was_bad, int fd);
    gpgme_error_t passphrase(const char *uid_hint, const char *passphrase_info, int prev_was_bad,
                             int fd);
    static void preventNoDataErr(QByteArray *in);
    static int textIsSigned(const QByteArray &text);

    // Key operations.
    GpgImportInformation importKey(QByteArray inBuffer);
    bool exportKeys(QStringList *uidList, QByteArray *outBuffer);
    // The armoured secret key block followed by the public block. Asks for the key's passphrase
    // when the key is protected. Leaves outBuffer empty and returns false when no secret block
    // could be exported (unknown id, wrong passphrase, cancelled dialog).
    bool exportSecretKey(QString uid, QByteArray *outBuffer);
    void deleteKeys(QStringList *uidList);
    void generateKey(QString *params);
    // Runs APPDIR/bin/gpg --homedir APPDIR/keydb --batch ARGUMENTS; stdIn, when given, is written
    // to the child's standard input (for a passphrase, never on the command line).
    void executeGpgCommand(QStringList arguments, QByteArray *stdOut, QByteArray *stdErr,
                           const QByteArray &stdIn = QByteArray());

signals:
    void keyDBChanged();

private slots:
    void refreshKeyList();

private:
    // Looks up one public key per id, in list order. An id that matches no key refuses the
    // whole operation with a message box naming it; then the found keys are released.
    bool lookupKeys(const QStringList &ids, std::vector<gpgme_key_t> *keys, const QString &refusal);
    static void releaseKeys(std::vector<gpgme_key_t> *keys);
    // The passphrase dialog shared by the engine's callback and the secret-key export. Fills
    // the cache when it is empty; false when the user cancels.
    bool ensurePassphrase(const QString &uidHint, bool prevWasBad);
    // Runs an operation that may need a passphrase; a wrong one asks again (up to three tries).
    gpgme_error_t runWithPassphrase(const std::function<gpgme_error_t()> &operation);
    bool rememberPassword() const;
    void prepareAgentConfig();
    void stopAgent();

    gpgme_ctx_t mCtx = nullptr;
    gpgme_error_t mLastError = 0;
    QByteArray mPasswordCache;
    bool mLastPassphraseBad = false;  // the engine rejected the passphrase of the last try
    QSettings mSettings;
    GpgKeyList mKeyCache;
    QHash<QString, gpgme_key_t> mKeyHandles;  // recipients and signers looked up since the last change
    void forgetKeyHandles();
};

}  // namespace GpgME
