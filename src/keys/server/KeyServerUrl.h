#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Where HKP requests go. A keyserver is written as a base URL, "hkp://host", "http://host",
// "hkps://host" or "https://host", optionally with a port. hkp and http go over HTTP, to port
// 11371 unless a port is written; hkps and https go over HTTPS, to port 443 unless a port is
// written. Any path of the base URL is dropped. Other schemes, or no host, give an invalid URL.
QUrl keyServerOrigin(const QString &keyServer);

// The search "/pks/lookup?search=TEXT&op=index&options=mr". The text is the value of "search"
// exactly as typed: every character outside letters, digits and "-._~" is percent-encoded, so
// "&", "=", "#" or "+" in it never change the request.
QUrl keyServerSearchUrl(const QString &keyServer, const QString &searchText);

// The key retrieval "/pks/lookup?op=get&search=0xID&options=mr" for a key id or fingerprint
// (given with or without "0x"), encoded the same way.
QUrl keyServerGetUrl(const QString &keyServer, const QString &keyId);

// The upload "/pks/add" (HKP's POST of a form with the field "keytext").
QUrl keyServerAddUrl(const QString &keyServer);

// A keyserver as the user typed it, written as a list entry: "scheme://host" or
// "scheme://host:port", the scheme (hkp, hkps, http or https) and host in lower case. Empty
// when the text is no such address: another scheme or none, no host, a user name, a path
// other than "/", a query or a fragment.
QString keyServerEntry(const QString &typed);

// The keyservers a chooser offers: the stored list, then the default keyserver when it is a
// keyserver address that the list does not hold (an older version stored a server typed in
// the settings as the default only).
QStringList keyServersOffered(const QStringList &list, const QString &defaultServer);

// Which of OFFERED a chooser selects for DEFAULTSERVER: the entry that equals it, else the
// entry of the same address (case aside), else the first; -1 when nothing is offered.
int defaultKeyServerIndex(const QStringList &offered, const QString &defaultServer);
