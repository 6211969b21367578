#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A keyserver's answer to a search (HKP "op=index&options=mr"), read without any widget.
//
// A listing may start with an "info" line (servers may leave it out) and has one "pub" record
// per key, followed by its "uid" records:
//     info:1:2
//     pub:34A4A48998FC9387:1:2048:1700000000::
//     uid:Bob%20Example%20%3Cbob@example.org%3E:1700000000::
// Fields are separated by ":"; each field is percent-decoded on its own (so an escaped "%3A"
// inside a user id stays part of it) and read as UTF-8. A pub record is
// pub:keyid:algorithm:length:created:expires:flags; missing fields count as empty, an empty or
// unreadable creation time as 0. Many servers leave the flags empty for an expired key and give
// only its expiration time: a key whose expiration time is not after `now` counts as expired
// (an empty, unreadable or zero expiration time means none). Lines may end in "\n" or "\r\n"; any length is read whole.
//
// An answer whose first line contains "Error" is an error page; its second line says which.
struct KeyServerIndexRow {
    enum Tag { NoTag, Expired, Revoked, Disabled };

    QStringList uids;      // the key's user ids in listing order; empty when the server sent none
    qint64 created = 0;    // seconds since 1970-01-01 UTC
    QString keyId;         // as the server gives it (a key id or a fingerprint)
    QString flags;         // the flags field as sent, e.g. "r", "er"
    qint64 expires = 0;    // seconds since 1970-01-01 UTC; 0 when the key has no expiration time
    // From the flags and the expiration time: "disabled" wins over "revoked" over "expired".
    Tag tag = NoTag;
    // Revoked, disabled or expired keys are shown struck out.
    bool struckOut = false;
};

struct KeyServerIndex {
    enum Verdict {
        Listing,                 // rows hold the keys (possibly none)
        TooManyResponses,        // error page: "Too many responses"
        NoKeysFound,             // error page: "No keys found"
        InsufficientlySpecific,  // error page: "Insufficiently specific words"
        OtherError,              // error page with another text, in errorText
    };

    Verdict verdict = Listing;
    QString errorText;           // the error page's second line (without its line end)
    QList<KeyServerIndexRow> rows;
};

// `now` (seconds since 1970-01-01 UTC) decides which keys have expired.
KeyServerIndex parseKeyServerIndex(const QByteArray &reply, qint64 now);
KeyServerIndex parseKeyServerIndex(const QByteArray &reply);  // read at the current time

// A search text made of hexadecimal digits only (an empty one too) may be a key id written
// without "0x": a search for it that finds nothing is worth one retry with "0x" in front.
bool searchTextMayBeKeyId(const QString &text);
