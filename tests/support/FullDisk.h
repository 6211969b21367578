#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk that is full for this process and the programs it starts while the object lives: no
// file may grow past `bytes`, and SIGXFSZ is ignored, so a write fails with "File too large".
// Works as root, whom permissions do not stop.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mHandler);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit mSaved{};
    void (*mHandler)(int) = nullptr;
};
