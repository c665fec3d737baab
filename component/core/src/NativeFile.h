#pragma once

#include <Zelm/OutlineCore/OutlineCoreExport.h>

#include <cstddef>
#include <filesystem>

namespace zelm {

/// An open file descriptor that closes itself: the thin layer between the
/// outline reader and writer and the operating system. Every call reports
/// failure through its result and errno, so callers can name the OS's reason.
class ZELM_OUTLINECORE_EXPORT NativeFile {
public:
    NativeFile() = default;
    NativeFile(NativeFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    ~NativeFile();

    /// Opens an existing file for reading.
    static NativeFile OpenForReading(const std::filesystem::path& path);
    /// Opens an existing file for writing without truncating it.
    static NativeFile OpenForWriting(const std::filesystem::path& path);
    /// Creates a new file; fails if the name exists. mode is the POSIX
    /// permission set before the umask.
    static NativeFile CreateNew(const std::filesystem::path& path, unsigned mode);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    bool IsDirectory() const noexcept;
    /// The file's size when it is a regular file, else 0.
    std::size_t RegularFileSize() const noexcept;

    /// Asks the OS to back a large buffer, about to be filled, with huge pages
    /// (Linux transparent huge pages; elsewhere nothing happens). Only a hint:
    /// it never fails and changes no content.
    static void AdviseHugePages(void* buffer, std::size_t size) noexcept;

    /// Reads up to size bytes; returns the count (0 at the end) or -1.
    long long Read(void* buffer, std::size_t size) noexcept;
    /// Writes all of size bytes, retrying short writes; false on failure.
    bool WriteAll(const void* data, std::size_t size) noexcept;
    /// Sets the permission bits (POSIX); false on failure.
    bool SetMode(unsigned mode) noexcept;
    /// Flushes the file's data to the storage device; false on failure.
    bool Sync() noexcept;
    /// Closes the file, reporting a failure of the close itself.
    bool Close() noexcept;

private:
    explicit NativeFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace zelm
