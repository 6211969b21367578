#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

// Every key of conf/sealpad.ini with its type and default. Readers and writers of the settings
// store go through these constants; no key is spelled anywhere else. Where two readers pass
// different defaults for one key, the key appears twice with a name that says which reader.
namespace Settings {

template <typename T>
struct Key {
    const char *name;
    T def;

    T read(const QSettings &s) const { return s.value(name, QVariant::fromValue(def)).template value<T>(); }
    void write(QSettings &s, const T &v) const { s.setValue(name, QVariant::fromValue(v)); }
    bool present(const QSettings &s) const { return s.contains(name); }
    void remove(QSettings &s) const { s.remove(name); }
};

// The public HKP keyservers offered by default (the first one is the default keyserver). hkps
// and https go over HTTPS on port 443, hkp and http over HTTP on port 11371, unless an entry
// names its own port.
inline const QStringList defaultKeyServers{
    "hkps://keyserver.ubuntu.com", "hkps://keys.openpgp.org", "hkp://pgp.mit.edu"};

inline const Key<QByteArray> windowState{"window/windowState", QByteArray()};
inline const Key<QPoint> windowPos{"window/pos", QPoint(100, 100)};
inline const Key<QSize> windowSize{"window/size", QSize(800, 450)};
inline const Key<bool> windowSave{"window/windowSave", false};

// 24 x 24 when the main window starts and in the settings dialog; 32 x 32 when the main window
// re-applies settings after the settings dialog and in the key management window.
inline const Key<QSize> toolbarIconSize{"toolbar/iconsize", QSize(24, 24)};
inline const Key<QSize> toolbarIconSizeReapplied{"toolbar/iconsize", QSize(32, 32)};
inline const Key<uint> toolbarIconStyle{"toolbar/iconstyle", 3u};

inline const Key<bool> keySave{"keys/keySave", false};
inline const Key<QStringList> keyList{"keys/keyList", QStringList()};

// The default keyservers when the main window starts; empty in the settings and keyserver dialogs.
inline const Key<QStringList> keyServerList{"keyserver/keyServerList", defaultKeyServers};
inline const Key<QStringList> keyServerListInDialogs{"keyserver/keyServerList", QStringList()};
inline const Key<QString> defaultKeyServer{"keyserver/defaultKeyServer", defaultKeyServers.first()};
inline const Key<QString> defaultKeyServerInDialogs{"keyserver/defaultKeyServer", QString()};

inline const Key<bool> rememberPassword{"general/rememberPassword", false};
inline const Key<bool> confirmImportKeys{"general/confirmImportKeys", true};

// The language of the user interface; start-up passes the system locale's name as default,
// the settings dialog, the wizard and the main window's comparison pass an empty one.
inline const Key<QString> lang{"int/lang", QString()};

inline const Key<bool> parseMime{"mime/parseMime", false};
inline const Key<bool> parseQP{"mime/parseQP", false};             // when a message is decrypted
inline const Key<bool> parseQPInDialog{"mime/parseQP", true};      // in the settings dialog
inline const Key<bool> openAttachment{"mime/openAttachment", false};

inline const Key<bool> steganography{"advanced/steganography", false};

inline const Key<bool> showWizard{"wizard/showWizard", true};
inline const Key<int> wizardNextPage{"wizard/nextPage", -1};

inline const Key<QByteArray> keymgmtWindowState{"keymgmt/windowState", QByteArray()};
inline const Key<QPoint> keymgmtPos{"keymgmt/pos", QPoint(100, 100)};
inline const Key<QSize> keymgmtSize{"keymgmt/size", QSize(800, 450)};

}  // namespace Settings
