#pragma once

#include "NativeFile.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace zelm {

/// A new file in a folder that takes a target's name only when committed,
/// and is gone again unless it was. Where the system allows, it has no name
/// at all until then (Linux O_TMPFILE), so even a killed process leaves
/// nothing behind; elsewhere, and for the moment between linking and
/// renaming, it is named after its target, ".NAME.~xxxxxx" (six random
/// letters or digits; NAME shortened so the whole fits any folder). The file
/// holds an exclusive lock from its creation on, so a later save can tell
/// a killed save's leftover (RemoveLeftovers) from one under way.
class TemporaryFile {
public:
    /// Creates an empty file in folder, to become targetName there, with
    /// permission bits mode (narrowed by the umask). Check IsOpen(); on
    /// failure errno holds the OS's reason.
    static TemporaryFile CreateFor(const std::filesystem::path& folder, const std::string& targetName, unsigned mode);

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
    /// else only if target does not exist. The file is closed first (a
    /// failing close, as network file systems report a lost write, fails the
    /// commit) and the folder flushed; write and flush the content before.
    /// Returns false with errno set on failure; the file is then still
    /// removed by the destructor.
    bool CommitAs(const std::filesystem::path& target, bool replace);

    /// Removes the temporaries of earlier saves of any of targetNames in
    /// folder that no process holds locked any more (saves that were
    /// killed); those in use and those this user may not open are left
    /// alone. Never fails.
    static void RemoveLeftovers(const std::filesystem::path& folder,
                                std::initializer_list<std::string> targetNames) noexcept;

private:
    TemporaryFile(std::filesystem::path folder, std::string targetName, std::filesystem::path name, NativeFile file);
    bool giveName();
    bool closeKeepingLock();

    std::filesystem::path folder_;
    std::string targetName_;
    std::filesystem::path name_; // empty while the file has no name
    NativeFile file_;
    bool committed_ = false;
};

} // namespace zelm
