#include "NativeFile.h"

#include "ParallelLoops.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zelm {

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

NativeFile::~NativeFile()
{
    Close();
}

NativeFile NativeFile::Open(const std::filesystem::path& path, int flags, unsigned mode)
{
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EINTR)
            return NativeFile(fd);
    }
}

bool NativeFile::Stat(struct ::stat& info) const noexcept
{
    return ::fstat(fd_, &info) == 0;
}

void NativeFile::AdviseHugePages(void* buffer, std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Filling a fresh buffer costs one page fault per 4 KiB page: for a 50 MB
    // outline about half the time of ReadOutlineFile; on 2 MiB pages the
    // faults all but vanish. But where the kernel compacts memory to find a
    // huge page as the fault asks (defrag "madvise"), read() stalled in it:
    // a new process's loads of 10^7 lines took 0.2 to 2.4 s, the reload
    // mostly the slower. So the pages are faulted in here, one range of
    // whole 2 MiB blocks per worker, before read() copies into them: the
    // kernel's preparation runs on all workers at once, and the same loads
    // took 0.2 to 0.6 s. Only the whole blocks inside the buffer are
    // touched, so no neighbouring memory is, and a buffer holding no whole
    // block (always so under 2 MiB) costs no system call.
    constexpr std::uintptr_t hugePage = std::uintptr_t{1} << 21;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + size) & ~(hugePage - 1);
    if (last <= first)
        return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    const std::size_t blocks = (last - first) / hugePage;
    const std::size_t chunks = parallel::ChunkCount(blocks, 1);
    parallel::ForEachChunk(chunks, [&](std::size_t c) {
        char* const from = reinterpret_cast<char*>(first + parallel::ChunkBegin(blocks, chunks, c) * hugePage);
        char* const to = reinterpret_cast<char*>(first + parallel::ChunkBegin(blocks, chunks, c + 1) * hugePage);
#if defined(MADV_POPULATE_WRITE)
        if (::madvise(from, static_cast<std::size_t>(to - from), MADV_POPULATE_WRITE) == 0)
            return;
#endif
        // Kernels before 5.14: one write a 4 KiB page faults the same pages.
        for (char* page = from; page < to; page += 4096)
            *static_cast<volatile char*>(page) = 0;
    });
#else
    (void)buffer;
    (void)size;
#endif
}

long long NativeFile::Read(void* buffer, std::size_t size) noexcept
{
    // Large reads are split: some systems cap one read at about 2 GiB.
    constexpr std::size_t maxChunk = std::size_t{1} << 30;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size < maxChunk ? size : maxChunk);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool NativeFile::WriteAll(const void* data, std::size_t size) noexcept
{
    constexpr std::size_t maxChunk = std::size_t{1} << 30;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd_, p, size < maxChunk ? size : maxChunk);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0) { // no progress and no error: treat as a full device
            errno = ENOSPC;
            return false;
        }
        p += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool NativeFile::Truncate(unsigned long long length) noexcept
{
    for (;;) {
        if (::ftruncate(fd_, static_cast<off_t>(length)) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool NativeFile::Sync() noexcept
{
    return ::fsync(fd_) == 0;
}

bool NativeFile::Close() noexcept
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

} // namespace zelm
