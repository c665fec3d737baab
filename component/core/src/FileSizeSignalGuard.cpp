#include "FileSizeSignalGuard.h"

#include <cerrno>
#include <pthread.h>
#include <time.h>

namespace zelm {

namespace {

sigset_t onlyFileSizeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    return set;
}

bool fileSizeSignalPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
}

} // namespace

FileSizeSignalGuard::FileSizeSignalGuard() noexcept
{
    // The kernel sends SIGXFSZ to the thread that wrote, so blocking it in
    // this thread is enough, and the program's handlers stay as they are.
    const sigset_t set = onlyFileSizeSignal();
    blocked_ = pthread_sigmask(SIG_BLOCK, &set, &previousMask_) == 0;
    pendingBefore_ = blocked_ && fileSizeSignalPending();
}

FileSizeSignalGuard::~FileSizeSignalGuard()
{
    if (!blocked_)
        return;
    if (!pendingBefore_ && fileSizeSignalPending()) {
        const sigset_t set = onlyFileSizeSignal();
        const timespec now{0, 0};
        while (sigtimedwait(&set, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

} // namespace zelm
