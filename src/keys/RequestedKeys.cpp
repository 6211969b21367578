#include "keys/RequestedKeys.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/AppPaths.h"

namespace {

constexpr int engineTimeoutMs = 120000;

// Undoes gpg's C-style escapes in colon listings ("\x3a" for ":").
QString unescapeColonField(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && field.at(i + 1) == 'x') {
            bool ok = false;
            const int code = field.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromUtf8(out);
}

QString normalisedId(QString id)
{
    id = id.trimmed().remove(' ');
    if (id.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        id.remove(0, 2);
    return id.toUpper();
}

struct EngineRun {
    QByteArray out;
    bool ran = false;
};

EngineRun runEngine(const QString &home, const QStringList &args, const QByteArray &input)
{
    EngineRun run;
    QProcess gpg;
    gpg.start(AppPaths::gpgPath(),
              QStringList{"--homedir", home, "--batch", "--no-tty", "--no-autostart",
                          "--trust-model", "always"}
                  + args);
    if (!gpg.waitForStarted())
        return run;
    gpg.write(input);
    gpg.closeWriteChannel();
    if (!gpg.waitForFinished(engineTimeoutMs)) {
        gpg.kill();
        gpg.waitForFinished();
        return run;
    }
    run.out = gpg.readAllStandardOutput();
    run.ran = gpg.exitStatus() == QProcess::NormalExit;
    return run;
}

}  // namespace

QList<RequestedKeys::Key> keysOfColonListing(const QByteArray &listing)
{
    QList<RequestedKeys::Key> keys;
    enum { None, Primary, Sub, Secret } expecting = None;
    for (const QByteArray &line : listing.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        const QByteArray &type = fields.first();
        if (type == "pub") {
            keys.append(RequestedKeys::Key());
            expecting = Primary;
        } else if (type == "sub" && expecting != Secret && !keys.isEmpty()) {
            expecting = Sub;
        } else if (type == "sec" || type == "ssb") {
            expecting = Secret;
        } else if (type == "fpr" && !keys.isEmpty()) {
            const QString fpr = QString::fromLatin1(fields.value(9)).toUpper();
            if (expecting == Primary)
                keys.last().fpr = fpr;
            else if (expecting == Sub)
                keys.last().subFprs.append(fpr);
            if (expecting != Secret)
                expecting = None;
        } else if (type == "uid" && expecting != Secret && !keys.isEmpty()
                   && keys.last().uid.isEmpty()) {
            keys.last().uid = unescapeColonField(fields.value(9));
        }
    }
    return keys;
}

bool keyMatchesRequest(const RequestedKeys::Key &key, const QString &requestedId)
{
    const QString id = normalisedId(requestedId);
    // Key ids are the low 8 or 16 hex digits of a fingerprint; anything shorter names nothing.
    if (id.size() != 8 && id.size() != 16 && id.size() != 40)
        return false;
    if (!key.fpr.isEmpty() && key.fpr.endsWith(id))
        return true;
    for (const QString &sub : key.subFprs)
        if (sub.endsWith(id))
            return true;
    return false;
}

RequestedKeys selectRequestedKeys(const QByteArray &reply, const QString &requestedId)
{
    RequestedKeys result;
    // Short and private: gpg keeps sockets in its home, and the reply is nobody else's business.
    QTemporaryDir home(QDir::tempPath() + "/sealpad-fetch-XXXXXX");
    if (!home.isValid()) {
        result.engineError = home.errorString();
        return result;
    }
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Secret keys cannot be imported there (no agent may start); their public parts are.
    const EngineRun imported = runEngine(home.path(), {"--import"}, reply);
    const EngineRun listed = runEngine(home.path(), {"--with-colons", "--list-keys"}, QByteArray());
    if (!imported.ran || !listed.ran) {
        result.engineError = QStringLiteral("gpg could not read the keyserver's reply");
        return result;
    }

    QStringList wanted;
    for (const RequestedKeys::Key &key : keysOfColonListing(listed.out)) {
        if (key.fpr.isEmpty())
            continue;
        if (keyMatchesRequest(key, requestedId)) {
            result.kept.append(key);
            wanted << key.fpr;
        } else {
            result.leftOut.append(key);
        }
    }
    if (wanted.isEmpty())
        return result;

    const EngineRun exported = runEngine(home.path(), QStringList{"--armor", "--export"} + wanted,
                                         QByteArray());
    if (!exported.ran) {
        result.engineError = QStringLiteral("gpg could not export the requested key");
        result.kept.clear();
        return result;
    }
    result.keys = exported.out;
    return result;
}
