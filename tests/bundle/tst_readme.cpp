// The README's two commands: the first builds only the program and what it needs before it
// starts (its application directory), none of the tests, benchmarks and fuzzers, so that a
// newcomer sees the window soon on a fresh clone; the second builds everything and runs the
// tests. What a build target pulls in is read from CMake's own model of this source tree
// (its file API), in a scratch configuration of its own.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The lines of the README's first shell block.
QStringList readmeCommands()
{
    QFile file(SEALPAD_SOURCE_DIR "/README.md");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf("```sh\n");
    const qsizetype end = text.indexOf("```", start + 6);
    if (start < 0 || end < 0)
        return {};
    return text.mid(start + 6, end - start - 6).split('\n', Qt::SkipEmptyParts);
}

// The targets named by the "cmake --build" step of COMMAND (its steps joined by "&&"); empty
// when the step names none, that is builds everything. FOUND tells whether there is such a step.
QStringList buildTargets(const QString &command, bool *found)
{
    *found = false;
    QStringList targets;
    for (const QString &step : command.split("&&")) {
        const QStringList words = step.split(' ', Qt::SkipEmptyParts);
        if (words.size() < 2 || words[0] != "cmake" || words[1] != "--build")
            continue;
        *found = true;
        for (int i = 2; i < words.size(); ++i) {
            if (words[i] == "--target" || words[i] == "-t") {
                while (i + 1 < words.size() && !words[i + 1].startsWith('-'))
                    targets << words[++i];
            } else if (words[i].startsWith("--target=")) {
                targets << words[i].mid(9).split(',');
            }
        }
    }
    return targets;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// One target of CMake's model: its name, the source folder that defines it, and the ids of the
// targets it needs built first.
struct Target {
    QString name;
    QString folder;
    QStringList dependencies;
};

// The model of this source tree's targets, by id, from a scratch configuration in BUILDDIR.
QHash<QString, Target> configuredTargets(const QString &buildDir, QString *error)
{
    QDir().mkpath(buildDir + "/.cmake/api/v1/query");
    QFile query(buildDir + "/.cmake/api/v1/query/codemodel-v2");
    query.open(QIODevice::WriteOnly);
    query.close();
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStandardPaths::findExecutable("cmake"), {"-S", SEALPAD_SOURCE_DIR, "-B", buildDir});
    if (!cmake.waitForFinished(300000) || cmake.exitCode() != 0) {
        *error = QString::fromLocal8Bit(cmake.readAll());
        return {};
    }
    const QDir reply(buildDir + "/.cmake/api/v1/reply");
    const QStringList indexes = reply.entryList({"index-*.json"}, QDir::Files, QDir::Name);
    if (indexes.isEmpty()) {
        *error = "CMake wrote no file API reply";
        return {};
    }
    QString codemodelFile;
    for (const QJsonValue &object : readJson(reply.filePath(indexes.last()))["objects"].toArray())
        if (object["kind"].toString() == "codemodel")
            codemodelFile = object["jsonFile"].toString();
    const QJsonObject codemodel = readJson(reply.filePath(codemodelFile));
    const QJsonObject configuration = codemodel["configurations"].toArray().first().toObject();
    const QJsonArray directories = configuration["directories"].toArray();
    QHash<QString, Target> targets;
    for (const QJsonValue &entry : configuration["targets"].toArray()) {
        Target target;
        target.name = entry["name"].toString();
        target.folder = directories.at(entry["directoryIndex"].toInt())["source"].toString();
        for (const QJsonValue &dependency : readJson(reply.filePath(entry["jsonFile"].toString()))["dependencies"].toArray())
            target.dependencies << dependency["id"].toString();
        targets.insert(entry["id"].toString(), target);
    }
    return targets;
}

}  // namespace

class TestReadme : public QObject
{
    Q_OBJECT

private slots:
    void twoCommands()
    {
        const QStringList commands = readmeCommands();
        QCOMPARE(commands.size(), 2);
        QVERIFY2(commands[0].trimmed().endsWith("&& build/appdir/sealpad"), qPrintable(commands[0]));
        QVERIFY2(commands[1].contains("&& ctest --test-dir build"), qPrintable(commands[1]));
        bool found = false;
        QVERIFY(buildTargets(commands[1], &found).isEmpty());  // everything
        QVERIFY(found);
        // The continuous integration runs the test command as it stands in the README.
        QFile ci(SEALPAD_SOURCE_DIR "/.ci/run");
        QVERIFY(ci.open(QIODevice::ReadOnly | QIODevice::Text));
        QVERIFY(QString::fromUtf8(ci.readAll()).split('\n').contains(commands[1].trimmed()));
    }

    // The run command's build targets, with everything they need, are the program, its
    // application directory and the pieces of both: no target of tests/ or bench/.
    void runCommandBuildsOnlyTheProgram()
    {
        const QStringList commands = readmeCommands();
        QVERIFY(!commands.isEmpty());
        bool found = false;
        const QStringList named = buildTargets(commands[0], &found);
        QVERIFY(found);
        QVERIFY2(!named.isEmpty(), "the run command builds every target, the tests among them");

        QTemporaryDir scratch;
        QString error;
        const QHash<QString, Target> targets = configuredTargets(scratch.filePath("build"), &error);
        QVERIFY2(!targets.isEmpty(), qPrintable(error));

        QStringList pending;
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            if (named.contains(it->name))
                pending << it.key();
        QCOMPARE(pending.size(), named.size());  // every name is a target
        QSet<QString> built;
        while (!pending.isEmpty()) {
            const QString id = pending.takeLast();
            if (built.contains(id))
                continue;
            built.insert(id);
            pending << targets.value(id).dependencies;
        }
        QStringList names, strays;
        for (const QString &id : built) {
            const Target &target = targets.value(id);
            names << target.name;
            if (target.folder == "tests" || target.folder.startsWith("tests/") || target.folder == "bench"
                || target.folder.startsWith("bench/"))
                strays << target.name;
        }
        QVERIFY2(strays.isEmpty(), qPrintable("the run command builds " + strays.join(", ")));
        QVERIFY(names.contains("sealpad"));
        QVERIFY(names.contains("appdir_data"));
        // And the full build does hold the tests.
        bool testsThere = false;
        for (const Target &target : targets)
            testsThere = testsThere || target.name == "tst_readme";
        QVERIFY(testsThere);
    }
};

QTEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
