/*
 * Gives a POSIX descriptor a single owner and puts retry rules around the system calls. open,
 * read, pread, write, pwrite and ftruncate are repeated when a signal interrupts them, while
 * fstat, fsync and close are issued once. Both whole-buffer writes share writeWhole, which picks
 * pwrite or write by whether it gets an offset. A failed call leaves its reason in errno, to be
 * read before another call changes it.
 */
#include "NativeFile.h"

#include <algorithm>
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
    // Without this check a self-move would close the file and leave the object holding -1.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

NativeFile::~NativeFile()
{
    // The result of this close is lost, so a writer that must know whether closing failed calls
    // Close itself first.
    Close();
}

NativeFile NativeFile::Open(const std::filesystem::path& path, int flags, unsigned mode)
{
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
        // A failure other than EINTR also ends the loop, and the returned object then holds -1, so
        // IsOpen() is false.
        if (fd >= 0 || errno != EINTR)
            return NativeFile(fd);
    }
}

bool NativeFile::Stat(struct ::stat& info) const noexcept
{
    return ::fstat(fd_, &info) == 0;
}

void NativeFile::FaultIn(void* buffer, std::size_t size) noexcept
{
    // sysconf gives -1 on failure, which max turns into 4096.
    static const std::uintptr_t pageSize = static_cast<std::uintptr_t>(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer);
    // The start is rounded up and the end down to whole pages. With 4096-byte pages, a buffer at
    // 5000 of 10000 bytes gives first = 8192 and last = 12288: one page, and no byte outside the
    // buffer is touched.
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t last = (start + size) & ~(pageSize - 1);
    if (last <= first)
        return;
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Kernels before 5.14, and other systems: one write a page faults the
    // same pages.
    for (std::uintptr_t page = first; page < last; page += pageSize)
        *reinterpret_cast<volatile char*>(page) = 0;
}

long long NativeFile::Read(void* buffer, std::size_t size) noexcept
{
    // Large reads are split: some systems cap one read at about 2 GiB.
    constexpr std::size_t maxChunk = std::size_t{1} << 30;
    for (;;) {
        // A count below size is no sign of the end of the file; only 0 is, for a nonzero size.
        const ssize_t got = ::read(fd_, buffer, size < maxChunk ? size : maxChunk);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

long long NativeFile::ReadAt(void* buffer, std::size_t size, unsigned long long offset) const noexcept
{
    constexpr std::size_t maxChunk = std::size_t{1} << 30;
    for (;;) {
        // A request above 1 GiB gets at most 1 GiB, so a caller that wants more calls again with
        // offset moved on by the count.
        const ssize_t got = ::pread(fd_, buffer, size < maxChunk ? size : maxChunk, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

namespace {

/// Writes all of size bytes at the file position (offset null) or at
/// *offset, retrying short writes.
bool writeWhole(int fd, const void* data, std::size_t size, const unsigned long long* offset) noexcept
{
    constexpr std::size_t maxChunk = std::size_t{1} << 30;
    const char* p = static_cast<const char*>(data);
    unsigned long long at = offset != nullptr ? *offset : 0;
    while (size > 0) {
        const std::size_t n = size < maxChunk ? size : maxChunk;
        const ssize_t put = offset != nullptr ? ::pwrite(fd, p, n, static_cast<off_t>(at)) : ::write(fd, p, n);
        if (put < 0) {
            // An interrupted call wrote nothing, so p, size and at still describe what is left.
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
        at += static_cast<unsigned long long>(put);
    }
    return true;
}

} // namespace

bool NativeFile::WriteAll(const void* data, std::size_t size) noexcept
{
    return writeWhole(fd_, data, size, nullptr);
}

bool NativeFile::WriteAllAt(const void* data, std::size_t size, unsigned long long offset) noexcept
{
    return writeWhole(fd_, data, size, &offset);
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
    // The descriptor is given up before close runs, so even a failed close is not tried again: the
    // system may already have handed the same number to another open.
    fd_ = -1;
    return ::close(fd) == 0;
}

} // namespace zelm
