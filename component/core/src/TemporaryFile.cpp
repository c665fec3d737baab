#include "TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace zelm {

namespace fs = std::filesystem;

namespace {

constexpr int nameAttempts = 100;

/// ".~" and six random letters or digits: eight bytes, which fit in any
/// folder whatever the target's own name.
fs::path randomShortName(const fs::path& folder)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::string name = ".~";
    for (int i = 0; i < 6; ++i)
        name += alphabet[pick(random)];
    return folder / name;
}

/// Links the unnamed file open as fd under name.
bool linkUnnamed(int fd, const fs::path& name)
{
    // Through /proc any user may link a file it holds open; AT_EMPTY_PATH
    // needs a capability, so it is only the second choice.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    const int procError = errno;
    if (procError != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return false;
#ifdef AT_EMPTY_PATH
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
#endif
    errno = procError;
    return false;
}

void syncFolder(const fs::path& folder)
{
    // Makes the new name durable; a folder that cannot be flushed changes
    // nothing about the saved content, so a failure here is not reported.
    NativeFile handle = NativeFile::Open(folder, O_RDONLY | O_DIRECTORY);
    if (handle.IsOpen())
        handle.Sync();
}

} // namespace

TemporaryFile::TemporaryFile(fs::path folder, fs::path name, NativeFile file)
    : folder_(std::move(folder)), name_(std::move(name)), file_(std::move(file))
{
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      committed_(other.committed_)
{
    other.name_.clear();
    other.committed_ = true; // nothing left for other to remove
}

TemporaryFile::~TemporaryFile()
{
    file_.Close();
    if (!committed_ && !name_.empty())
        ::unlink(name_.c_str());
}

TemporaryFile TemporaryFile::CreateIn(const fs::path& folder, unsigned mode)
{
#ifdef O_TMPFILE
    NativeFile unnamed = NativeFile::Open(folder, O_TMPFILE | O_WRONLY, mode);
    if (unnamed.IsOpen())
        return TemporaryFile(folder, {}, std::move(unnamed));
    // Other errors (no such folder, no permission) a named file meets too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return TemporaryFile(folder, {}, NativeFile());
#endif
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        fs::path name = randomShortName(folder);
        NativeFile named = NativeFile::Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (named.IsOpen())
            return TemporaryFile(folder, std::move(name), std::move(named));
        if (errno != EEXIST)
            break;
    }
    return TemporaryFile(folder, {}, NativeFile());
}

bool TemporaryFile::giveName(const fs::path& target)
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        fs::path name = target.empty() ? randomShortName(folder_) : target;
        if (linkUnnamed(file_.Descriptor(), name)) {
            if (target.empty())
                name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST || !target.empty())
            return false;
    }
    return false;
}

bool TemporaryFile::CommitAs(const fs::path& target, bool replace)
{
    if (name_.empty()) {
        if (!replace) {
            // Linking fails if target exists, so nothing is ever replaced.
            if (!giveName(target))
                return false;
            committed_ = true;
            file_.Close(); // the content was flushed before; the name now holds it
            syncFolder(folder_);
            return true;
        }
        // Linking cannot replace an existing name, renaming can: the file
        // first gets a short name of its own.
        if (!giveName({}))
            return false;
    }
    if (!file_.Close())
        return false;
    if (replace) {
        if (::rename(name_.c_str(), target.c_str()) != 0)
            return false;
    } else {
        if (::link(name_.c_str(), target.c_str()) != 0)
            return false;
        ::unlink(name_.c_str());
    }
    committed_ = true;
    name_.clear();
    syncFolder(folder_);
    return true;
}

} // namespace zelm
