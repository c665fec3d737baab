#pragma once

#include <cstdint>

namespace zelm {

/// About how many more bytes this process can make resident before the
/// system refuses or kills it: the least of its memory cgroup's headroom
/// (every level up to the root, cgroup v1 or v2; reclaimable page cache
/// counted as free), the system's MemAvailable, and what RLIMIT_AS leaves
/// beside the address space already mapped. UINT64_MAX where nothing can be
/// learnt. Costs a few small reads of /proc and /sys: meant for a check
/// before a large allocation, not for every one.
std::uint64_t AvailableMemory() noexcept;

/// Requests smaller than this are not checked against AvailableMemory: the
/// look (about a dozen reads of /proc and /sys, 120 us on a virtual machine)
/// would cost a read of a few MiB a tenth of its time.
inline constexpr std::uint64_t memoryCheckThreshold = std::uint64_t{64} << 20;

/// The memory one task may still take, learnt once: the first request of at
/// least memoryCheckThreshold bytes looks (AvailableMemory), later ones are
/// counted against what that look found, so a task of several steps pays
/// for one look. Smaller requests before the look are granted unlooked.
class MemoryAllowance {
public:
    /// Whether bytes more can be taken; if so they are counted as taken.
    bool Take(std::uint64_t bytes) noexcept;
    /// Gives back bytes taken before (a buffer replaced by a larger one).
    void Give(std::uint64_t bytes) noexcept;

private:
    bool looked_ = false;
    std::uint64_t left_ = 0;
};

} // namespace zelm
