#pragma once

#include "NativeFile.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace zelm {

/// The copy of a file's old content that a save keeps while it writes the
/// file in place, so that a save cut short (a crash, a kill, a lost disk)
/// leaves a way back. It lies beside the file as ".NAME.recovery" where the
/// folder takes a new file, else in the user's state folder
/// ($XDG_STATE_HOME/zelm/recovery, by default ~/.local/state/zelm/recovery)
/// as "DEVICE-INODE.recovery", with "DEVICE-INODE.target" beside it naming
/// the file it belongs to. The copy has its name only once it is complete
/// and flushed, so a recovery file is always the whole old content.
class RecoveryFile {
public:
    /// The recovery file a save of file (the path with every link resolved;
    /// info its state) left behind, or an empty path when there is none.
    static std::filesystem::path Find(const std::filesystem::path& file, const struct ::stat& info);

    /// Copies the content of the file open as source (readable; resolved
    /// path file, state info) to a new recovery file and flushes it. Check
    /// IsMade(); on failure errno holds the OS's reason.
    static RecoveryFile Make(const std::filesystem::path& file, int source, const struct ::stat& info);

    RecoveryFile(RecoveryFile&&) noexcept = default;
    RecoveryFile& operator=(RecoveryFile&&) noexcept = default;

    bool IsMade() const noexcept { return !path_.empty(); }
    const std::filesystem::path& Path() const noexcept { return path_; }

    /// Writes the recovery file's content back over the file open as
    /// target and flushes it; false with errno set on failure.
    bool RestoreInto(NativeFile& target) const noexcept;

    /// Removes the recovery file (and its record), once the file it keeps is
    /// no longer needed.
    void Remove() noexcept;

    /// ".NAME.recovery", the name of the recovery file beside the file
    /// named name; empty where that is too long for a folder.
    static std::string BesideName(const std::string& name);

    /// The folder for recovery files that cannot lie beside their file.
    static std::filesystem::path StateFolder();

private:
    RecoveryFile() = default;

    std::filesystem::path path_;
    std::filesystem::path record_; // the ".target" file, in the state folder only
};

} // namespace zelm
