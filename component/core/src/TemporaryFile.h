#pragma once

#include "NativeFile.h"

#include <filesystem>

namespace zelm {

/// A new file in a folder that takes a target's name only when committed,
/// and is gone again unless it was. Where the system allows, it has no name
/// at all until then (Linux O_TMPFILE), so even a killed process leaves
/// nothing behind; elsewhere it has a short hidden name that fits any folder.
class TemporaryFile {
public:
    /// Creates an empty file in folder with permission bits mode (narrowed by
    /// the umask). Check IsOpen(); on failure errno holds the OS's reason.
    static TemporaryFile CreateIn(const std::filesystem::path& folder, unsigned mode);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    /// Removes the file unless it was committed.
    ~TemporaryFile();

    bool IsOpen() const noexcept { return file_.IsOpen(); }
    /// The open file, for writing its content and attributes.
    NativeFile& File() noexcept { return file_; }

    /// Gives the complete file the name target, which must lie in the folder
    /// it was created in: replacing what target names when replace is true,
    /// else only if target does not exist. The file is closed and the folder
    /// flushed; write and flush the content first. Returns false with errno
    /// set on failure; the file is then still removed by the destructor.
    bool CommitAs(const std::filesystem::path& target, bool replace);

private:
    TemporaryFile(std::filesystem::path folder, std::filesystem::path name, NativeFile file);
    bool giveName(const std::filesystem::path& name);

    std::filesystem::path folder_;
    std::filesystem::path name_; // empty while the file has no name
    NativeFile file_;
    bool committed_ = false;
};

} // namespace zelm
