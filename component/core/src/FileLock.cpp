#include "FileLock.h"

#include <cerrno>
#include <fcntl.h>

namespace zelm {

LockOutcome LockWholeFile(int fd, LockKind kind, bool wait) noexcept
{
#ifdef F_OFD_SETLKW
    struct ::flock request {};
    request.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    request.l_whence = SEEK_SET; // from offset 0, with length 0: the whole file, however it grows
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) == 0)
            return LockOutcome::Held;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return LockOutcome::Busy;
        // ENOLCK (a network file system without a lock service), EINVAL or
        // EOPNOTSUPP (a file system that keeps none): nothing to wait for.
        return LockOutcome::Unsupported;
    }
#else
    (void)fd;
    (void)kind;
    (void)wait;
    return LockOutcome::Unsupported;
#endif
}

} // namespace zelm
