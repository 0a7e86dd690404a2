#pragma once

#include <csignal>
#include <functional>

#include <sys/resource.h>

// Runs `write` with a file size limit of a few bytes: a write of more fails the
// way it does on a full disk (with "File too large"), for root too.
inline void withFullDisk(const std::function<void()>& write)
{
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 8;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN); // fail the write, not the process
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    write();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
}
