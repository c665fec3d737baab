#include "TemporaryFile.h"

#include "FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelm {

namespace fs = std::filesystem;

namespace {

constexpr int nameAttempts = 100;
constexpr std::size_t randomLetters = 6;
constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

/// ".NAME.~": what every temporary of targetName begins with. NAME is cut,
/// at a UTF-8 character's start, so that the whole name fits NAME_MAX.
std::string temporaryPrefix(const std::string& targetName)
{
    constexpr std::size_t room = NAME_MAX - 3 - randomLetters;
    std::size_t keep = std::min(targetName.size(), room);
    while (keep > 0 && keep < targetName.size() && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + targetName.substr(0, keep) + ".~";
}

fs::path randomName(const fs::path& folder, const std::string& targetName)
{
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    std::string name = temporaryPrefix(targetName);
    for (std::size_t i = 0; i < randomLetters; ++i)
        name += alphabet[pick(random)];
    return folder / name;
}

/// Whether name still names the file open as fd.
bool namesFile(const fs::path& name, int fd)
{
    struct ::stat byName {}, open {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &byName) == 0 && byName.st_dev == open.st_dev
        && byName.st_ino == open.st_ino;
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

TemporaryFile::TemporaryFile(fs::path folder, std::string targetName, fs::path name, NativeFile file)
    : folder_(std::move(folder)), targetName_(std::move(targetName)), name_(std::move(name)), file_(std::move(file))
{
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      targetName_(std::move(other.targetName_)),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      committed_(other.committed_)
{
    other.name_.clear();
    other.committed_ = true; // nothing left for other to remove
}

TemporaryFile::~TemporaryFile()
{
    // The name goes before the lock: no other save may take the file for a
    // leftover while it still has its name and data.
    if (!committed_ && !name_.empty())
        ::unlink(name_.c_str());
    file_.Close();
}

TemporaryFile TemporaryFile::CreateFor(const fs::path& folder, const std::string& targetName, unsigned mode)
{
#ifdef O_TMPFILE
    NativeFile unnamed = NativeFile::Open(folder, O_TMPFILE | O_WRONLY, mode);
    if (unnamed.IsOpen()) {
        LockWholeFile(unnamed.Descriptor(), LockKind::Exclusive, false); // no one else can see it yet
        return TemporaryFile(folder, targetName, {}, std::move(unnamed));
    }
    // Other errors (no such folder, no permission) a named file meets too.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return TemporaryFile(folder, targetName, {}, NativeFile());
#endif
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        fs::path name = randomName(folder, targetName);
        NativeFile named = NativeFile::Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (!named.IsOpen()) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // Between the creation and the lock another save may have taken the
        // empty file for a leftover and removed it: then take another name.
        if (LockWholeFile(named.Descriptor(), LockKind::Exclusive, false) != LockOutcome::Busy
            && namesFile(name, named.Descriptor()))
            return TemporaryFile(folder, targetName, std::move(name), std::move(named));
    }
    return TemporaryFile(folder, targetName, {}, NativeFile());
}

bool TemporaryFile::giveName()
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        fs::path name = randomName(folder_, targetName_);
        if (linkUnnamed(file_.Descriptor(), name)) {
            name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool TemporaryFile::closeKeepingLock()
{
    // close() is where a network file system reports a write it could not
    // store; the lock must outlive it until the file has its final name, so
    // a second descriptor of the same open file keeps it.
    const int keeper = ::fcntl(file_.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (keeper < 0)
        return false;
    const bool closed = file_.Close();
    const int error = errno;
    file_ = NativeFile(keeper);
    errno = error;
    return closed;
}

bool TemporaryFile::CommitAs(const fs::path& target, bool replace)
{
    if (!closeKeepingLock())
        return false;
    if (name_.empty()) {
        if (!replace) {
            // Linking fails if target exists, so nothing is ever replaced.
            if (!linkUnnamed(file_.Descriptor(), target))
                return false;
            committed_ = true;
            file_.Close();
            syncFolder(folder_);
            return true;
        }
        // Linking cannot replace an existing name, renaming can: the file
        // first gets a name of its own.
        if (!giveName())
            return false;
    }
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
    file_.Close();
    syncFolder(folder_);
    return true;
}

void TemporaryFile::RemoveLeftovers(const fs::path& folder, std::initializer_list<std::string> targetNames) noexcept
{
    try {
        std::vector<std::string> prefixes;
        for (const std::string& name : targetNames) {
            if (!name.empty())
                prefixes.push_back(temporaryPrefix(name));
        }
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
        if (!listing)
            return;
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string_view name(entry->d_name);
            const auto ours = [&](const std::string& prefix) {
                return name.size() == prefix.size() + randomLetters && name.compare(0, prefix.size(), prefix) == 0
                    && name.find_first_not_of(alphabet, prefix.size()) == std::string_view::npos;
            };
            if (std::none_of(prefixes.begin(), prefixes.end(), ours))
                continue;
            const fs::path path = folder / std::string(name);
            // Opening for writing is what a lock needs; it also leaves alone
            // what this user could not have written.
            NativeFile file = NativeFile::Open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
            struct ::stat info {};
            if (!file.IsOpen() || !file.Stat(info) || !S_ISREG(info.st_mode))
                continue;
            if (LockWholeFile(file.Descriptor(), LockKind::Exclusive, false) == LockOutcome::Held
                && namesFile(path, file.Descriptor()))
                ::unlink(path.c_str());
        }
    } catch (...) { // out of memory for a name: the leftovers wait for the next save
    }
}

} // namespace zelm
