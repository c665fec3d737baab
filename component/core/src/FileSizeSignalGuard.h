#pragma once

#include <signal.h>

namespace zelm {

/// While alive, a write past the process's file-size limit (RLIMIT_FSIZE)
/// fails with EFBIG in the calling thread instead of ending the process by
/// SIGXFSZ. The thread's signal mask is restored afterwards, and a SIGXFSZ
/// raised meanwhile is consumed; one that was pending before is left alone.
class FileSizeSignalGuard {
public:
    FileSizeSignalGuard() noexcept;
    ~FileSizeSignalGuard();
    FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
    FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

private:
    sigset_t previousMask_;
    bool blocked_ = false;
    bool pendingBefore_ = false;
};

} // namespace zelm
