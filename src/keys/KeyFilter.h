#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringMatcher>

// What the filter line above a key table keeps: the keys whose name, e-mail, key id or
// fingerprint hold what the user typed, in any letter case and anywhere in the field.
//
// The typed text is split into words at white space; a key is kept when every word is part of
// one of its four fields ("alice org" keeps Alice Example <alice@example.org>), or when the text
// without its white space (and without a leading "0x") is part of its key id or fingerprint, so
// that a fingerprint pasted in groups of four ("B052 DD6F CC91") finds its key. An empty text,
// or one of white space alone, keeps every key.
//
// A filter runs over every row of a table at each typed letter (20,000 rows within a few
// milliseconds, bench_keyfilter): the words are prepared once, and only words of hexadecimal
// digits are looked for in key ids and fingerprints, which hold nothing else.
class KeyFilter
{
public:
    explicit KeyFilter(const QString &typed = QString());

    bool keepsAll() const { return mWords.isEmpty(); }
    // The fields as the table shows them: the name and e-mail as displayed (displayText), the
    // id and fingerprint in hexadecimal digits as the engine writes them (capital letters).
    bool matches(const QString &name, const QString &email, const QString &id, const QString &fpr) const;
    // The same, reading each field only when it is needed.
    template <typename Name, typename Email, typename Id, typename Fpr>
    bool matchesFields(Name name, Email email, Id id, Fpr fpr) const;

private:
    struct Word {
        QStringMatcher text;  // in any letter case
        QString hex;          // in capital letters; empty: not hexadecimal, in no id or fingerprint
    };
    QList<Word> mWords;
    QString mCompactHex;  // the text without white space and "0x", when hexadecimal
};

template <typename Name, typename Email, typename Id, typename Fpr>
bool KeyFilter::matchesFields(Name name, Email email, Id id, Fpr fpr) const
{
    if (mWords.isEmpty())
        return true;
    QString idText, fprText;
    bool keyRead = false;
    auto readKey = [&] {
        if (!keyRead) {
            idText = id();
            fprText = fpr();
            keyRead = true;
        }
    };
    if (!mCompactHex.isEmpty()) {
        readKey();
        if (idText.contains(mCompactHex) || fprText.contains(mCompactHex))
            return true;
    }
    QString nameText, emailText;
    bool textRead = false;
    for (const Word &word : mWords) {
        if (!textRead) {
            nameText = name();
            emailText = email();
            textRead = true;
        }
        if (word.text.indexIn(nameText) >= 0 || word.text.indexIn(emailText) >= 0)
            continue;
        if (word.hex.isEmpty())
            return false;
        readKey();
        if (!idText.contains(word.hex) && !fprText.contains(word.hex))
            return false;
    }
    return true;
}
