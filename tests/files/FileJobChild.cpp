// A file job in a process of its own, for tests that must kill the program in the middle of
// its work or run it with a preloaded shim:
//
//   sealpad_filejob_child encrypt|decrypt INPUT OUTPUT APPDIR [KEYID] [--stall]
//
// Runs the job on the keyring of APPDIR and commits its output; prints "done" and exits 0, or
// prints the failure and exits 1. With --stall it stops for good, after printing "stalled",
// as soon as a file in the output's folder (other than input and output) holds bytes: the
// moment at which a kill leaves the most behind. Passphrase questions are cancelled.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

#include "base/AppPaths.h"
#include "files/FileCryptJob.h"

namespace {

bool partialOutputWritten(const QString &input, const QString &output)
{
    const QFileInfo target(output);
    const QFileInfoList entries =
        target.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries)
        if (entry.absoluteFilePath() != QFileInfo(input).absoluteFilePath()
            && entry.absoluteFilePath() != target.absoluteFilePath() && entry.size() > 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool stall = args.removeAll("--stall") > 0;
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt INPUT OUTPUT APPDIR [KEYID] [--stall]\n", argv[0]);
        return 2;
    }
    AppPaths::setAppDir(args.at(3));
    const auto direction =
        args.at(0) == "encrypt" ? FileCryptJob::Direction::Encrypt : FileCryptJob::Direction::Decrypt;
    FileCryptJob job(direction, args.at(1), args.at(2), args.mid(4));
    if (stall)
        QObject::connect(&job, &FileCryptJob::progress, [&] {
            if (!partialOutputWritten(job.inputPath(), job.outputPath()))
                return;
            std::printf("stalled\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        });

    FileCryptJob::Result result = job.open();
    if (result.status == FileCryptJob::Status::Done)
        result = job.run();
    QString error;
    if (result.status == FileCryptJob::Status::Done && !job.commit(&error))
        result.text = error;
    else if (result.status == FileCryptJob::Status::Done) {
        std::printf("done\n");
        return 0;
    }
    std::printf("failed: %s %s\n", qPrintable(result.title), qPrintable(result.text));
    return 1;
}
