#include "NativeFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#define ZELM_OPEN ::_wopen
#define ZELM_READ ::_read
#define ZELM_WRITE ::_write
#define ZELM_CLOSE ::_close
#define ZELM_FSTAT ::_fstat64
using ZelmStat = struct ::_stat64;
#else
#include <unistd.h>
#define ZELM_OPEN ::open
#define ZELM_READ ::read
#define ZELM_WRITE ::write
#define ZELM_CLOSE ::close
#define ZELM_FSTAT ::fstat
using ZelmStat = struct ::stat;
#endif

#ifdef __linux__
#include <sys/mman.h>
#endif

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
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

NativeFile NativeFile::OpenForReading(const std::filesystem::path& path)
{
    return NativeFile(ZELM_OPEN(path.c_str(), O_RDONLY | O_BINARY | O_CLOEXEC));
}

NativeFile NativeFile::OpenForWriting(const std::filesystem::path& path)
{
    return NativeFile(ZELM_OPEN(path.c_str(), O_WRONLY | O_BINARY | O_CLOEXEC));
}

NativeFile NativeFile::CreateNew(const std::filesystem::path& path, unsigned mode)
{
    return NativeFile(ZELM_OPEN(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_CLOEXEC,
                                static_cast<int>(mode)));
}

bool NativeFile::IsDirectory() const noexcept
{
    ZelmStat info{};
    return ZELM_FSTAT(fd_, &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

std::size_t NativeFile::RegularFileSize() const noexcept
{
    ZelmStat info{};
    if (ZELM_FSTAT(fd_, &info) != 0 || (info.st_mode & S_IFMT) != S_IFREG)
        return 0;
    return static_cast<std::size_t>(info.st_size);
}

void NativeFile::AdviseHugePages(void* buffer, std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Filling a fresh buffer costs one page fault per 4 KiB page: for a 50 MB
    // outline that measured about half the time of ReadOutlineFile (33 of
    // 73 ms); on 2 MiB pages the faults all but vanish. Only the whole 2 MiB
    // blocks inside the buffer are advised, so no neighbouring memory is
    // touched, and a buffer holding no whole block (always so under 2 MiB)
    // costs no system call.
    constexpr std::uintptr_t hugePage = std::uintptr_t{1} << 21;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (start + size) & ~(hugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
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
        const auto got = ZELM_READ(fd_, buffer, static_cast<unsigned>(size < maxChunk ? size : maxChunk));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool NativeFile::WriteAll(const void* data, std::size_t size) noexcept
{
    constexpr std::size_t maxChunk = std::size_t{1} << 30;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const auto put = ZELM_WRITE(fd_, p, static_cast<unsigned>(size < maxChunk ? size : maxChunk));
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

bool NativeFile::SetMode(unsigned mode) noexcept
{
#ifdef _WIN32
    (void)mode;
    return true;
#else
    return ::fchmod(fd_, static_cast<mode_t>(mode)) == 0;
#endif
}

bool NativeFile::Sync() noexcept
{
#ifdef _WIN32
    return ::_commit(fd_) == 0;
#else
    return ::fsync(fd_) == 0;
#endif
}

bool NativeFile::Close() noexcept
{
    if (fd_ < 0)
        return true;
    const int fd = fd_;
    fd_ = -1;
    return ZELM_CLOSE(fd) == 0;
}

} // namespace zelm
