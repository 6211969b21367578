#pragma once

#include <QString>
#include <QStringList>

// What the filter line above a key table keeps: the keys whose name, e-mail, key id or
// fingerprint hold what the user typed, in any letter case and anywhere in the field.
//
// The typed text is split into words at white space; a key is kept when every word is part of
// one of its four fields ("alice org" keeps Alice Example <alice@example.org>), or when the text
// without its white space (and without a leading "0x") is part of its key id or fingerprint, so
// that a fingerprint pasted in groups of four ("B052 DD6F CC91") finds its key. An empty text,
// or one of white space alone, keeps every key.
class KeyFilter
{
public:
    explicit KeyFilter(const QString &typed = QString());

    bool keepsAll() const { return mWords.isEmpty(); }
    // The fields as the table shows them; the name and e-mail as displayed (displayText).
    bool matches(const QString &name, const QString &email, const QString &id, const QString &fpr) const;

private:
    QStringList mWords;
    QString mCompact;  // the typed text without white space and "0x", for key ids and fingerprints
};
