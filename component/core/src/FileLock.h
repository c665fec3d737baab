#pragma once

namespace zelm {

/// How a whole-file lock is held: many readers share one, a saver holds it
/// alone.
enum class LockKind { Shared, Exclusive };

/// What came of asking for a lock.
enum class LockOutcome {
    Held,        ///< the lock is held until the descriptor's last copy closes
    Busy,        ///< another open file holds a conflicting lock (only when not waiting)
    Unsupported, ///< the file system keeps no locks: go on without one
};

/// Takes an open-file-description lock (Linux F_OFD_SETLK[W]) on the whole
/// file open as fd, waiting for it when wait is true. Such a lock belongs to
/// the open file, not to the process, so two descriptors of one process
/// conflict as two processes do, and a forked child's copy holds it too.
/// Locks are advisory: only programs that ask for them are kept out.
LockOutcome LockWholeFile(int fd, LockKind kind, bool wait) noexcept;

} // namespace zelm
