#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A fresh, short application directory under /tmp for one test case: bin/gpg, bin/gpgconf and
// bin/gpgtar linked to the system's GnuPG (unless withGnupg is false), bin/sealpad-engine linked to the
// build's, an empty keyring in keydb (mode 0700), conf, css, help and ts.
// The program's paths, GNUPGHOME and the settings store point into it while it lives; on
// destruction its gpg-agent is stopped and the directory removed.
class TestAppDir
{
public:
    explicit TestAppDir(bool withGnupg = true);
    ~TestAppDir();
    TestAppDir(const TestAppDir &) = delete;
    TestAppDir &operator=(const TestAppDir &) = delete;

    QString path() const { return mPath; }
    QString keydb() const { return mPath + "/keydb"; }
    QString file(const QString &relative) const { return mPath + "/" + relative; }

    // Runs the real gpg on this keyring (--homedir keydb --batch ARGS).
    QByteArray gpg(const QStringList &args, const QByteArray &stdIn = QByteArray(),
                   int *exitCode = nullptr, QByteArray *stdErr = nullptr) const;
    // Imports a file of tests/fixtures into the keyring with gpg.
    void importFixture(const QString &name) const;
    // Makes the application directory's gpg slow: bin/gpg becomes a script that waits SECONDS
    // before every run with one of OPTIONS (such as "--decrypt") and then runs the system's gpg
    // with the same arguments.
    void slowGpg(const QStringList &options, double seconds) const;
    // Records how the program runs gpg: bin/gpg becomes a script that appends its
    // arguments, one run a line, to the file LOG and then runs the system's gpg with them.
    void logGpgRuns(const QString &log) const;

    static QString fixturePath(const QString &name);
    static QByteArray fixture(const QString &name);
    static void writeFile(const QString &path, const QByteArray &content);
    // The bytes of the file at PATH; "<missing>" when it cannot be read, so that no expected
    // content, empty or not, passes for a file that is not there.
    static QByteArray readFile(const QString &path);

private:
    QString mPath;
};

// Points the program's paths, GNUPGHOME and the settings store at the application directory
// PATH, as a TestAppDir does for its own: for a child process of a test that works on the
// directory of its parent's TestAppDir (a restart). Nothing is created or removed.
void useAppDir(const QString &path);

// Runs any program to its end; returns its standard output.
QByteArray runProgram(const QString &program, const QStringList &args,
                      const QByteArray &stdIn = QByteArray(), int *exitCode = nullptr,
                      QByteArray *stdErr = nullptr);
