#include "verify/VerifyVerdict.h"

#include <QCoreApplication>
#include <QDateTime>

#include "gpg/GpgContext.h"

namespace {

// The texts belong to the widgets that show them.
struct BarTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyNotification)
};
struct BoxTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyKeyDetailBox)
};
struct DialogTexts {
    Q_DECLARE_TR_FUNCTIONS(VerifyDetailsDialog)
};

// The primary key of the key whose primary key or subkey `name` (a fingerprint or key id)
// names, from the keyring; empty when the keyring holds none.
GpgKey primaryKeyOf(GpgME::GpgContext *ctx, const QString &name)
{
    if (name.isEmpty())
        return GpgKey();
    GpgME::KeyRef key(ctx->getKeyDetails(name));
    if (!key || !key->subkeys || !key->subkeys->keyid)
        return GpgKey();
    return ctx->getKeyById(QString::fromLatin1(key->subkeys->keyid));
}

}  // namespace

Verification verifyText(GpgME::GpgContext *ctx, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    GpgME::GpgContext::preventNoDataErr(&bytes);
    Verification verification;
    verification.signedExtent = GpgME::GpgContext::textIsSigned(bytes);
    for (gpgme_signature_t sig = ctx->verify(bytes); sig; sig = sig->next) {
        SignatureCheck check;
        check.fpr = QString::fromLatin1(sig->fpr);
        check.status = sig->status;
        check.timestamp = qint64(sig->timestamp);
        verification.signatures.append(check);
    }
    return verification;
}

SignerLookup signerLookup(GpgME::GpgContext *ctx)
{
    SignerLookup lookup;
    lookup.byFpr = [ctx](const QString &fpr) {
        const GpgKey key = ctx->getKeyByFpr(fpr);
        return key.fpr.isEmpty() ? primaryKeyOf(ctx, fpr) : key;
    };
    lookup.byId = [ctx](const QString &id) {
        const GpgKey key = ctx->getKeyById(id);
        return key.id.isEmpty() ? primaryKeyOf(ctx, id) : key;
    };
    return lookup;
}

QString signerText(const GpgKey &key)
{
    if (key.email.isEmpty())
        return key.name;
    return key.name + QLatin1Char('<') + key.email + QLatin1Char('>');
}

VerifyVerdict verifyVerdict(const Verification &verification, const SignerLookup &lookup)
{
    VerifyVerdict verdict;
    bool bad = false;
    for (const SignatureCheck &signature : verification.signatures) {
        switch (signature.code()) {
        case SignatureGood:
            verdict.lines << signerText(lookup.byFpr(signature.fpr));
            break;
        case SignatureBad:
            verdict.lines << signerText(lookup.byId(signature.fpr));
            verdict.level = LABEL_BAD;
            bad = true;
            break;
        case SignatureNoPublicKey:
            verdict.lines << BarTexts::tr("Key not present with id 0x") + signature.fpr;
            verdict.missingKeyIds << signature.fpr;
            verdict.level = LABEL_WARNING;
            break;
        default:
            verdict.lines << BarTexts::tr("Error for key with fingerprint ")
                                 + GpgME::GpgContext::beautifyFingerprint(signature.fpr);
            verdict.level = LABEL_WARNING;
            break;
        }
    }
    if (bad)
        verdict.prefix = BarTexts::tr("Error validating signature by: ");
    else if (verification.signedExtent == 2)
        verdict.prefix = BarTexts::tr("Text was completely signed by: ");
    else if (verification.signedExtent == 1)
        verdict.prefix = BarTexts::tr("Text was partially signed by: ");
    return verdict;
}

QString verifyLabelColor(verify_label_status level)
{
    switch (level) {
    case LABEL_GOOD:
        return QStringLiteral("#ccffcc");
    case LABEL_WARNING:
        return QStringLiteral("#ececba");
    case LABEL_BAD:
        break;
    }
    return QStringLiteral("#ff8080");
}

DetailBoxContent detailBoxContent(const SignatureCheck &signature, const SignerLookup &lookup)
{
    DetailBoxContent box;
    switch (signature.code()) {
    case SignatureGood: {
        const GpgKey key = lookup.byFpr(signature.fpr);
        box.title = key.name;
        box.rows = {{BoxTexts::tr("Name:"), key.name},
                    {BoxTexts::tr("EMail:"), key.email},
                    {BoxTexts::tr("Fingerprint:"), GpgME::GpgContext::beautifyFingerprint(signature.fpr)},
                    {BoxTexts::tr("Status:"), BoxTexts::tr("OK")}};
        break;
    }
    case SignatureNoPublicKey:
        box.title = BoxTexts::tr("Key not present with id 0x") + signature.fpr;
        box.rows = {{BoxTexts::tr("Status:"), BoxTexts::tr("Key not present in keylist")}};
        box.importButton = true;
        break;
    default: {
        const GpgKey key = lookup.byId(signature.fpr);
        box.title = BoxTexts::tr("Error for key with id 0x") + signature.fpr;
        box.rows = {{BoxTexts::tr("Name:"), key.name},
                    {BoxTexts::tr("EMail:"), key.email},
                    {BoxTexts::tr("Status:"), GpgME::GpgContext::gpgErrString(signature.status)},
                    {BoxTexts::tr("Fingerprint:"), GpgME::GpgContext::beautifyFingerprint(key.fpr)}};
        break;
    }
    }
    return box;
}

QString detailsHeader(const Verification &verification, const QLocale &locale)
{
    if (verification.signatures.isEmpty())
        return QString();
    const SignatureCheck &first = verification.signatures.first();
    if (first.code() == SignatureBad)
        return DialogTexts::tr("Error Validating signature");
    const QString date =
        locale.toString(QDateTime::fromSecsSinceEpoch(first.timestamp), QLocale::LongFormat);
    if (verification.signedExtent == 1)
        return DialogTexts::tr("Text was partially signed on\n %1 by:\n").arg(date);
    if (verification.signedExtent == 2)
        return DialogTexts::tr("Text was completely signed on\n %1 by:\n").arg(date);
    return QString();
}
