/*
 * Keeps a flushed copy of a file's content while the file is overwritten in place, and finds such
 * a copy after an interrupted save. Make puts it beside the file under a hidden name or, where
 * that name is too long or the folder refuses it, in a state folder under the file's device and
 * inode numbers. Find searches the same places, so both must form names alike. After Make the
 * caller writes, then calls Remove on success, or RestoreInto and then Remove on failure; if
 * restoring fails too, the copy must stay.
 */
#include "RecoveryFile.h"

#include "NativeFile.h"
#include "TemporaryFile.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

namespace zelm {

namespace fs = std::filesystem;

namespace {

constexpr const char* besideSuffix = ".recovery";

// Device and inode, such as "2049-131", stay the same whichever hard link the file was opened
// through, so Find reaches the state folder's copy from each of them.
std::string identity(const struct ::stat& info)
{
    return std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
}

// lstat does not follow links, so a symbolic link bearing a recovery name does not count as a
// recovery file.
bool isRegular(const fs::path& path)
{
    struct ::stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool sameFile(const struct ::stat& a, const struct ::stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Copies size bytes from the start of from to the start of to.
bool copyContent(int from, NativeFile& target, unsigned long long size)
{
    const int to = target.Descriptor();
    off_t in = 0;
    off_t out = 0;
    // Once false it stays false. The kernel has advanced in and out by what it copied, so the read
    // and write loop carries on from there.
    bool kernelCopy = true;
    std::unique_ptr<char[]> buffer;
    constexpr std::size_t piece = std::size_t{1} << 20;
    while (static_cast<unsigned long long>(in) < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(piece, size - in));
        if (kernelCopy) {
            // Within one file system the kernel copies without the data
            // passing through here, or shares the blocks where it can.
            const ssize_t put = ::copy_file_range(from, &in, to, &out, want, 0);
            if (put > 0)
                continue;
            if (put == 0)
                break; // the file got shorter: the copy holds what there was
            if (errno == EINTR)
                continue;
            // These errors mean the kernel cannot copy between these two files, so plain reads are
            // tried; others, such as ENOSPC, end the copy.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                return false;
            kernelCopy = false;
        }
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(piece);
        // pread may deliver less than want; both offsets then move by got and the next round asks
        // for the rest.
        const ssize_t got = ::pread(from, buffer.get(), want, in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!target.WriteAllAt(buffer.get(), static_cast<std::size_t>(got), static_cast<unsigned long long>(out)))
            return false;
        in += got;
        out += got;
    }
    return true;
}

/// A complete, flushed copy of source under the name target in folder.
bool commitCopy(const fs::path& folder, const fs::path& target, int source, unsigned long long size)
{
    TemporaryFile copy = TemporaryFile::CreateFor(folder, target.filename().string(), 0600);
    if (!copy.IsOpen())
        return false;
    // The flush must come before the name: Find takes a regular file with that name for a complete
    // copy.
    if (!copyContent(source, copy.File(), size) || !copy.File().Sync())
        return false;
    // false refuses a name already taken, so an earlier recovery file is not overwritten.
    return copy.CommitAs(target, false);
}

/// The record naming the file a recovery file in the state folder belongs to.
bool commitRecord(const fs::path& folder, const fs::path& record, const fs::path& file)
{
    TemporaryFile text = TemporaryFile::CreateFor(folder, record.filename().string(), 0600);
    if (!text.IsOpen())
        return false;
    const std::string line = file.string() + "\n";
    if (!text.File().WriteAll(line.data(), line.size()) || !text.File().Sync())
        return false;
    return text.CommitAs(record, true);
}

/// Makes folder and what is missing above it; the levels made are private.
bool makeFolders(const fs::path& folder)
{
    struct ::stat info {};
    // The comma expression sets ENOTDIR and yields false when something other than a folder has
    // the name.
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) || (errno = ENOTDIR, false);
    if (folder.has_parent_path() && folder.parent_path() != folder && !makeFolders(folder.parent_path()))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Flushes the folder's entries, so that a name just added or removed survives a crash. Failure is
// ignored.
void syncFolder(const fs::path& folder)
{
    NativeFile handle = NativeFile::Open(folder, O_RDONLY | O_DIRECTORY);
    if (handle.IsOpen())
        handle.Sync();
}

} // namespace

// "a.txt" becomes ".a.txt.recovery". The dot and suffix add 10 bytes; a result over NAME_MAX gives
// an empty string, which callers take as no place beside the file.
std::string RecoveryFile::BesideName(const std::string& name)
{
    std::string beside = "." + name + besideSuffix;
    return beside.size() <= NAME_MAX ? beside : std::string();
}

fs::path RecoveryFile::StateFolder()
{
    // The library's own folder, not the program's: several programs may
    // save through it.
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over, since it would make the folder depend on the working
    // directory.
    if (state != nullptr && state[0] == '/')
        return fs::path(state) / "zelm" / "recovery";
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr && home[0] == '/' ? home : "";
    if (homeFolder.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
            && found->pw_dir != nullptr)
            homeFolder = found->pw_dir;
    }
    if (homeFolder.empty())
        return {};
    return fs::path(homeFolder) / ".local" / "state" / "zelm" / "recovery";
}

fs::path RecoveryFile::Find(const fs::path& file, const struct ::stat& info)
{
    const fs::path folder = file.parent_path();
    const std::string beside = BesideName(file.filename().string());
    if (!beside.empty() && isRegular(folder / beside))
        return folder / beside;
    // With several hard links, the copy may be named after a different link than the one being
    // saved now.
    if (info.st_nlink > 1) {
        // Saved under another of its names in this folder?
        const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
        while (listing) {
            const dirent* entry = ::readdir(listing.get());
            if (entry == nullptr)
                break;
            const std::string name(entry->d_name);
            const std::size_t suffix = std::char_traits<char>::length(besideSuffix);
            // At least one character must stand between the leading dot and the suffix, or no file
            // name would be left to look up.
            if (name.size() <= suffix + 1 || name[0] != '.' || name.compare(name.size() - suffix, suffix, besideSuffix) != 0)
                continue;
            struct ::stat other {};
            // When b.txt is saved and ".a.txt.recovery" exists, the name cut out is "a.txt"; it
            // counts only if a.txt is the same inode as the file in info.
            if (::stat((folder / name.substr(1, name.size() - suffix - 1)).c_str(), &other) == 0 && sameFile(other, info)
                && isRegular(folder / name))
                return folder / name;
        }
    }
    const fs::path state = StateFolder();
    if (!state.empty() && isRegular(state / (identity(info) + besideSuffix)))
        return state / (identity(info) + besideSuffix);
    return {};
}

// On failure the result has an empty path and errno holds the reason, which the caller reads for
// its message.
RecoveryFile RecoveryFile::Make(const fs::path& file, int source, const struct ::stat& info)
{
    RecoveryFile made;
    const unsigned long long size = static_cast<unsigned long long>(info.st_size);
    const fs::path folder = file.parent_path();
    const std::string beside = BesideName(file.filename().string());
    if (!beside.empty()) {
        if (commitCopy(folder, folder / beside, source, size)) {
            made.path_ = folder / beside;
            syncFolder(folder);
            return made;
        }
        // Only a folder that takes no new file sends the copy elsewhere; a
        // full disk or a failing device fails the save.
        if (errno != EACCES && errno != EPERM && errno != EROFS && errno != EOPNOTSUPP)
            return made;
    }
    const fs::path state = StateFolder();
    if (state.empty()) {
        errno = ENOENT;
        return made;
    }
    if (!makeFolders(state))
        return made;
    const fs::path record = state / (identity(info) + ".target");
    const fs::path copy = state / (identity(info) + besideSuffix);
    // The record goes first, so a copy in the state folder has its record from the start. A crash
    // in between leaves a lone record, which Find does not look for.
    if (!commitRecord(state, record, file))
        return made;
    if (!commitCopy(state, copy, source, size)) {
        // unlink may change errno, so the copy's own error is kept across it.
        const int error = errno;
        ::unlink(record.c_str());
        errno = error;
        return made;
    }
    made.path_ = copy;
    made.record_ = record;
    syncFolder(state);
    return made;
}

bool RecoveryFile::RestoreInto(NativeFile& target) const noexcept
{
    NativeFile copy = NativeFile::Open(path_, O_RDONLY | O_NOFOLLOW);
    struct ::stat info {};
    // Truncate stands last in this chain: if the copy cannot be opened or measured, the target is
    // left untouched.
    if (!copy.IsOpen() || !copy.Stat(info) || !target.Truncate(0))
        return false;
    try {
        return copyContent(copy.Descriptor(), target, static_cast<unsigned long long>(info.st_size)) && target.Sync();
    } catch (...) {
        // copyContent may throw when allocating its buffer; this function is noexcept, so that
        // becomes an ordinary failure.
        errno = ENOMEM;
        return false;
    }
}

void RecoveryFile::Remove() noexcept
{
    if (path_.empty())
        return;
    ::unlink(path_.c_str());
    if (!record_.empty())
        ::unlink(record_.c_str());
    // The sync needs path_ and so precedes the clearing, after which a second Remove does nothing.
    syncFolder(path_.parent_path());
    path_.clear();
    record_.clear();
}

} // namespace zelm
