#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringMatcher>

// What the filter line above a key table keeps: the keys whose name, e-mail, key id or
// fingerprint, or any of their other user ids or subkeys' ids and fingerprints, hold what the
// user typed, in any letter case and anywhere in the field.
//
// The typed text is split into words at white space; a key is kept when every word is part of
// one of its fields ("alice org" keeps Alice Example <alice@example.org>), or when the text
// without its white space (and without a leading "0x") is part of its key id or fingerprint or
// one of its subkeys', so that a fingerprint pasted in groups of four ("B052 DD6F CC91") finds
// its key. An empty text, or one of white space alone, keeps every key.
//
// A filter runs over every row of a table at each typed letter (20,000 rows within a few
// milliseconds, bench_keyfilter): the words are prepared once, and only words of hexadecimal
// digits are looked for in ids and fingerprints, which hold nothing else. The fields beyond the
// first user id's name and e-mail are read only for a word those do not hold; most keys have
// one user id and one subkey, and a key id is the end of its fingerprint.
class KeyFilter
{
public:
    explicit KeyFilter(const QString &typed = QString());

    bool keepsAll() const { return mWords.isEmpty(); }
    // The fields as the table shows them: the name and e-mail as displayed (displayText), the
    // id and fingerprint in hexadecimal digits as the engine writes them (capital letters);
    // the other user ids and the subkeys' ids and fingerprints as GpgKey holds them, one a line.
    bool matches(const QString &name, const QString &email, const QString &id, const QString &fpr,
                 const QString &otherUserIds = QString(), const QString &subkeyIds = QString()) const;
    // The same, reading each field only when it is needed.
    template <typename Name, typename Email, typename Id, typename Fpr, typename OtherUserIds, typename SubkeyIds>
    bool matchesFields(Name name, Email email, Id id, Fpr fpr, OtherUserIds otherUserIds,
                       SubkeyIds subkeyIds) const;

private:
    struct Word {
        QStringMatcher text;  // in any letter case
        QString hex;          // in capital letters; empty: not hexadecimal, in no id or fingerprint
    };
    QList<Word> mWords;
    QString mCompactHex;  // the text without white space and "0x", when hexadecimal
};

template <typename Name, typename Email, typename Id, typename Fpr, typename OtherUserIds, typename SubkeyIds>
bool KeyFilter::matchesFields(Name name, Email email, Id id, Fpr fpr, OtherUserIds otherUserIds,
                              SubkeyIds subkeyIds) const
{
    if (mWords.isEmpty())
        return true;
    QString idText, fprText, subkeyText;
    bool keyRead = false;
    auto readKey = [&] {
        if (!keyRead) {
            idText = id();
            fprText = fpr();
            subkeyText = subkeyIds();
            keyRead = true;
        }
    };
    auto inKey = [&](const QString &hex) {
        readKey();
        return idText.contains(hex) || fprText.contains(hex) || subkeyText.contains(hex);
    };
    if (!mCompactHex.isEmpty() && inKey(mCompactHex))
        return true;
    QString nameText, emailText, othersText;
    bool textRead = false, othersRead = false;
    for (const Word &word : mWords) {
        if (!textRead) {
            nameText = name();
            emailText = email();
            textRead = true;
        }
        if (word.text.indexIn(nameText) >= 0 || word.text.indexIn(emailText) >= 0)
            continue;
        if (!othersRead) {
            othersText = otherUserIds();
            othersRead = true;
        }
        if (!othersText.isEmpty() && word.text.indexIn(othersText) >= 0)
            continue;
        if (word.hex.isEmpty() || !inKey(word.hex))
            return false;
    }
    return true;
}
