#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <cstddef>
#include <filesystem>

#include <sys/stat.h>

namespace zelm {

/// An open POSIX file descriptor that closes itself: the thin layer between
/// the outline reader and writer and the operating system. Every call reports
/// failure through its result and errno, so callers can name the OS's reason.
class ZELM_OUTLINECORE_PRIVATE_EXPORT NativeFile {
public:
    NativeFile() = default;
    /// Takes ownership of an open descriptor (or -1).
    explicit NativeFile(int fd) noexcept : fd_(fd) {}
    NativeFile(NativeFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    ~NativeFile();

    /// open(2) with flags, always close-on-exec and never taking a terminal
    /// as the controlling one; mode applies when a file is created.
    static NativeFile Open(const std::filesystem::path& path, int flags, unsigned mode = 0);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    int Descriptor() const noexcept { return fd_; }

    /// fstat(2) of the open file.
    bool Stat(struct ::stat& info) const noexcept;

    /// Faults in the pages that lie wholly inside [buffer, buffer + size) on
    /// the calling thread, ready to be written: one system call where the
    /// kernel has one for it, in place of a fault a page. Pages the range
    /// shares with its neighbours are left to the first write. Their content
    /// is left undefined. It never fails.
    static void FaultIn(void* buffer, std::size_t size) noexcept;

    /// Reads up to size bytes; returns the count (0 at the end) or -1.
    long long Read(void* buffer, std::size_t size) noexcept;
    /// Reads up to size bytes at offset, leaving the file position alone;
    /// returns the count (0 at the end) or -1. Safe on several threads at once.
    long long ReadAt(void* buffer, std::size_t size, unsigned long long offset) const noexcept;
    /// Writes all of size bytes, retrying short writes; false on failure.
    bool WriteAll(const void* data, std::size_t size) noexcept;
    /// Writes all of size bytes at offset, leaving the file position alone;
    /// false on failure.
    bool WriteAllAt(const void* data, std::size_t size, unsigned long long offset) noexcept;
    /// Sets the file's length; false on failure.
    bool Truncate(unsigned long long length) noexcept;
    /// Flushes the file's data to the storage device; false on failure.
    bool Sync() noexcept;
    /// Closes the file, reporting a failure of the close itself.
    bool Close() noexcept;

private:
    int fd_ = -1;
};

} // namespace zelm
