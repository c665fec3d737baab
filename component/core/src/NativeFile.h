#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <cstddef>
#include <filesystem>

#include <sys/stat.h>

namespace zelm {

/// An open POSIX file descriptor that closes itself: the thin layer between
/// the outline reader and writer and the operating system. Every call reports
/// failure through its result and errno, so callers can name the OS's reason.
class ZELM_OUTLINECORE_EXPORT NativeFile {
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

    /// Makes a large buffer, about to be filled, ready for the filling: asks
    /// the OS to back it with huge pages (Linux transparent huge pages) and
    /// faults its pages in on all workers at once; elsewhere nothing happens.
    /// It never fails; the buffer's content is left undefined.
    static void AdviseHugePages(void* buffer, std::size_t size) noexcept;

    /// Reads up to size bytes; returns the count (0 at the end) or -1.
    long long Read(void* buffer, std::size_t size) noexcept;
    /// Writes all of size bytes, retrying short writes; false on failure.
    bool WriteAll(const void* data, std::size_t size) noexcept;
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
