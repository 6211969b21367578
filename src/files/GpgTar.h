#pragma once

#include <QCoreApplication>
#include <QMutex>
#include <QString>

#include <sys/types.h>

// GnuPG's gpgtar (APPDIR/bin/gpgtar) as a child process, for the plain tar of a folder only: it
// always runs with --skip-crypto, and the program encrypts and decrypts the tar itself through
// GPGME, like any file. (gpgtar 2.2 hands gpg no descriptor of its own, so it could not be given
// a passphrase.)
//
// The child (ChildProcess) starts with umask 077, so that what it creates is its owner's alone
// from the start; it gets every name as an argument of its own after "--" (never through a
// shell) and inherits no descriptor but its standard input, output and error. Its messages (standard error, and
// standard output when that is not the archive) go to a memory file, of which message() gives
// the beginning.
//
// Use: start with create() or extract(), then finish() on the same thread; stop() may be called
// from any thread meanwhile. A GpgTar destroyed while its child runs stops it and waits for it.
class GpgTar
{
    Q_DECLARE_TR_FUNCTIONS(GpgTar)

public:
    // The bytes of gpgtar's messages kept for message().
    static constexpr qsizetype maxMessageBytes = 4096;

    GpgTar() = default;
    ~GpgTar();
    GpgTar(const GpgTar &) = delete;
    GpgTar &operator=(const GpgTar &) = delete;

    // gpgtar --create: the tar of `name`, a folder in `parentFolder`, written to `output` (the
    // write end of a pipe, say), with the members named "NAME/...". False with the reason in
    // *error when the child could not be started.
    bool create(const QString &parentFolder, const QString &name, int output, QString *error);
    // gpgtar --extract: unpacks the tar read from `input` (from its current offset on) into
    // `folder`. False with the reason in *error when the child could not be started.
    bool extract(int input, const QString &folder, QString *error);

    // Until the child has ended; true when it ended with status 0. A child stopped by stop()
    // or by a signal is false too.
    bool finish();
    // True while the child runs; reaps it when it has ended (then like finish()).
    bool running();
    // Stops the child (SIGTERM) if it still runs.
    void stop();
    // gpgtar's messages, their first maxMessageBytes as text, each line through displayText;
    // after finish().
    QString message() const;

private:
    bool start(const QList<QByteArray> &arguments, int input, int output, QString *error);
    void reaped(int status);

    QMutex mLock;  // between the reaping and stop(), so that no other process gets the signal
    pid_t mPid = -1;
    bool mSucceeded = false;
    int mMessages = -1;  // the memory file of the child's messages
};
