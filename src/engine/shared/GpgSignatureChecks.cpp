/*
 * Matches gpg's status lines to GPGME's signature list by position. While the operation runs, the
 * callback holds the id of a NEWSIG line until a result line files it in mUids, and checks() then
 * joins the two lists. Nothing empties mUids, so a reader serves one operation.
 */
#include "engine/shared/GpgSignatureChecks.h"

#include <QByteArray>

#include <cstring>

SignerUidReader::SignerUidReader(gpgme_ctx_t ctx) : mCtx(ctx)
{
    gpgme_set_ctx_flag(mCtx, "full-status", "1");
    gpgme_set_status_cb(mCtx, &SignerUidReader::onStatus, this);
}

SignerUidReader::~SignerUidReader()
{
    // The context keeps a bare pointer to this reader, so it must outlive the reader and let go of
    // it here.
    gpgme_set_status_cb(mCtx, nullptr, nullptr);
    gpgme_set_ctx_flag(mCtx, "full-status", "0");
}

gpgme_error_t SignerUidReader::onStatus(void *hook, const char *keyword, const char *args)
{
    auto *reader = static_cast<SignerUidReader *>(hook);
    if (std::strcmp(keyword, "NEWSIG") == 0) {
        reader->mPending = statusText(args);
        if (reader->mPending.size() > maxSignerUidLength)
            reader->mPending.clear();
        return 0;
    }
    // The lines that end a signature's check, each making one signature of GPGME's list.
    for (const char *result : {"GOODSIG", "EXPSIG", "EXPKEYSIG", "REVKEYSIG", "BADSIG", "ERRSIG"})
        if (std::strcmp(keyword, result) == 0) {
            // Appended even when empty: a signature without an id still takes its place, or later
            // ids would shift.
            reader->mUids.append(reader->mPending);
            reader->mPending.clear();
            break;
        }
    return 0;
}

QString SignerUidReader::statusText(const char *args)
{
    if (!args)
        return QString();
    // Trimmed before decoding, so an escaped space (%20) at either end stays; "%C3%A9" becomes two
    // bytes, then one "é".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(args).trimmed()));
}

QList<SignatureCheck> SignerUidReader::checks(gpgme_signature_t first) const
{
    QList<SignatureCheck> checks = signatureChecks(first);
    if (checks.size() != mUids.size())
        return checks;
    for (qsizetype index = 0; index < checks.size(); ++index)
        checks[index].signerUid = mUids.at(index);
    return checks;
}
