#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

// A program started as a child process with fork() and execv(), for callers that hand it
// descriptors of their own (pipes, files) as its standard input, output and error, which
// QProcess does not. Every argument is one argument of the program, never seen by a shell.
//
// The child inherits no other descriptor, SIGPIPE at its default and no blocked signal; with
// `privateFiles`, umask 077, so that what it creates is its owner's alone from the start.
// Everything the child uses is made before fork(): a program with threads may only make calls
// that are safe in a signal handler between fork() and execv().
namespace ChildProcess {

struct Started {
    pid_t pid = -1;  // the child; -1 when it did not start
    int error = 0;   // why it did not start (errno of pipe(), fork() or execv())
};

// Starts argv[0] (a path) with the arguments argv[1...]. An execv() that failed is waited for
// and told as a failure; the caller waits for a started child itself.
Started start(const QList<QByteArray> &argv, int input, int output, int errors, bool privateFiles = false);

}  // namespace ChildProcess
