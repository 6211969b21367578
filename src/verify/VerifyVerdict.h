#pragma once

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

#include "gpg/GpgKey.h"

namespace GpgME {
class GpgContext;
}

// The colour state of a verification bar.
enum verify_label_status {
    LABEL_GOOD = 0,     // every signature is good
    LABEL_WARNING = 1,  // a signer's key is missing, or a signature gave another error
    LABEL_BAD = 2,      // a signature is bad
};

// One signature of a verification, copied out of GPGME's result: that list lives only until
// the next operation on the context, and looking a signer up may be such an operation.
struct SignatureCheck {
    QString fpr;              // the fingerprint or key id text, as GPGME reports it
    unsigned int status = 0;  // the GPGME status value (error source and code)
    qint64 timestamp = 0;     // signing time, seconds since 1970

    // The error code of the status: 0 good, 8 bad signature, 9 no public key, others.
    int code() const { return int(status & 0xFFFF); }
};

enum : int {
    SignatureGood = 0,
    SignatureBad = 8,          // GPG_ERR_BAD_SIGNATURE
    SignatureNoPublicKey = 9,  // GPG_ERR_NO_PUBKEY
};

// What a verification of a text found: its signatures in GPGME's order and the signing extent
// of the text (2 wholly clear-signed, 1 a signed message inside other text, 0 neither).
struct Verification {
    QList<SignatureCheck> signatures;
    int signedExtent = 0;
};

// Verifies `text` (the page's text as typed) through the context: encoded as UTF-8 and with
// the line break before an armour marker repaired, as the engine needs it. No signatures when
// the text holds none or verification failed.
Verification verifyText(GpgME::GpgContext *ctx, const QString &text);

// How the signers of a verification are found in the key cache: by the fingerprint of a good
// signature and by the key id of a bad one. A lookup that finds nothing gives a key with all
// fields empty.
struct SignerLookup {
    std::function<GpgKey(const QString &)> byFpr;
    std::function<GpgKey(const QString &)> byId;
};

// The context's cache lookups. A signature made by a signing subkey names the subkey, which
// the cache (primary keys only) does not know; such a name is then resolved through the
// keyring to its primary key, so that the signer still shows with name and address.
SignerLookup signerLookup(GpgME::GpgContext *ctx);

// The verdict of the verification bar: the colour, one line per signature, the prefix that
// says how much of the text was signed, and the ids of the signers whose keys are missing.
struct VerifyVerdict {
    verify_label_status level = LABEL_GOOD;
    QString prefix;
    QStringList lines;
    QStringList missingKeyIds;

    // The bar's text: the prefix, then the lines separated by line breaks.
    QString text() const { return prefix + lines.join(QLatin1Char('\n')); }
};

// The colour is that of the last signature that is not good; a bad signature anywhere makes
// the prefix "Error validating signature by: ".
VerifyVerdict verifyVerdict(const Verification &verification, const SignerLookup &lookup);

// The background colour of the bar for a level: "#ccffcc", "#ececba" or "#ff8080".
QString verifyLabelColor(verify_label_status level);

// A signer as the bar names it: the name, then "<e-mail>" right after it when there is one.
QString signerText(const GpgKey &key);

// What the details dialog shows for one signature: the box title, the rows of label and value,
// and whether the box offers to import the missing key.
struct DetailBoxContent {
    QString title;
    QList<QPair<QString, QString>> rows;
    bool importButton = false;
};

DetailBoxContent detailBoxContent(const SignatureCheck &signature, const SignerLookup &lookup);

// The line above the boxes: "Error Validating signature" when the first signature is bad,
// else the signing time of the first signature by extent; empty for extent 0 or no signature.
QString detailsHeader(const Verification &verification, const QLocale &locale = QLocale::system());
