#include <Zelm/OutlineCore/OutlineWriter.h>

#include <Zelm/OutlineCore/Exceptions.h>
#include "FileAttributes.h"
#include "FileLock.h"
#include "FileSizeSignalGuard.h"
#include "NativeFile.h"
#include "OutlineFileWriting.h"
#include "RecoveryFile.h"
#include "TemporaryFile.h"
#include "TextConversion.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelm {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t flushThreshold = std::size_t{1} << 16;

/// Appends code units to a byte buffer, low byte first.
void appendUnits(std::string& bytes, const char16_t* units, std::size_t count)
{
    if (count == 0)
        return; // units may be null (an empty default view), and memcpy must not see it
    const std::size_t at = bytes.size();
    bytes.resize(at + count * 2);
    char* out = bytes.data() + at;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, units, count * 2);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[2 * i] = static_cast<char>(units[i] & 0xFF);
            out[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
    }
}

/// Calls sink(bytes) with the encoded outline in pieces of about 64 KiB.
template <typename Sink>
void encodeInPieces(const OutlineTree& tree, Sink&& sink)
{
    static constexpr char16_t lineEnd[] = {u'\r', u'\n'};
    static const std::u16string tabs(64, u'\t');
    std::string bytes;
    bytes.reserve(flushThreshold + 4096);
    tree.ForEachPreOrder([&](NodeId node, std::size_t level) {
        for (std::size_t left = level; left > 0;) {
            const std::size_t n = std::min(left, tabs.size());
            appendUnits(bytes, tabs.data(), n);
            left -= n;
        }
        const std::u16string_view text = tree.Text(node);
        appendUnits(bytes, text.data(), text.size());
        appendUnits(bytes, lineEnd, 2);
        if (bytes.size() >= flushThreshold) {
            sink(bytes);
            bytes.clear();
        }
    });
    if (!bytes.empty())
        sink(bytes);
}

/// The length of the file EncodeOutline forms, without forming it.
unsigned long long encodedLength(const OutlineTree& tree)
{
    unsigned long long units = 0;
    tree.ForEachPreOrder([&](NodeId node, std::size_t level) { units += level + tree.Text(node).size() + 2; });
    return units * 2;
}

[[noreturn]] void throwCreateError(const fs::path& fileName, std::u16string_view reason)
{
    throw EFCreateError(FormatMessage(u"Cannot create file \"%s\". %s", {MessagePath(fileName), reason}));
}

[[noreturn]] void throwCreateError(const fs::path& fileName, int errorNumber)
{
    throwCreateError(fileName, SystemErrorText(errorNumber));
}

[[noreturn]] void throwWriteError(const fs::path& fileName, int errorNumber)
{
    throw EFWriteError(FormatMessage(u"Cannot write file \"%s\". %s",
                                     {MessagePath(fileName), SystemErrorText(errorNumber)}));
}

int lastError() noexcept
{
    return errno != 0 ? errno : EIO;
}

using ContentWatch = std::function<void(int)>;

/// Writes the encoded tree at the file's current position.
void writeContent(NativeFile& file, const OutlineTree& tree, const fs::path& fileName,
                  const ContentWatch& beforeContent)
{
    if (beforeContent)
        beforeContent(file.Descriptor());
    int failure = 0;
    encodeInPieces(tree, [&](const std::string& piece) {
        if (failure == 0 && !file.WriteAll(piece.data(), piece.size()))
            failure = lastError();
    });
    if (failure != 0)
        throwWriteError(fileName, failure);
}

void syncContent(NativeFile& file, const fs::path& fileName)
{
    if (!file.Sync())
        throwWriteError(fileName, lastError());
}

/// Makes sure the file can grow from oldLength to newLength before any of its
/// bytes is overwritten; false with errno set when the space is not there.
bool reserveLength(NativeFile& file, unsigned long long oldLength, unsigned long long newLength)
{
    const int fd = file.Descriptor();
#ifdef __linux__
    if (::fallocate(fd, 0, static_cast<off_t>(oldLength), static_cast<off_t>(newLength - oldLength)) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
#endif
    // Without allocation by the file system, zeros past the old end claim
    // the space; the old bytes are not touched either way.
    static const char zeros[1 << 16] = {};
    for (unsigned long long at = oldLength; at < newLength; at += sizeof zeros) {
        const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(sizeof zeros, newLength - at));
        if (!file.WriteAllAt(zeros, n, at))
            return false;
    }
    return true;
}

/// Overwrites the open file with the tree: the new length is reserved first,
/// so a full disk or a size limit fails while the old content is whole.
void overwrite(NativeFile& file, const struct ::stat& info, const OutlineTree& tree, const fs::path& fileName,
               const ContentWatch& beforeContent)
{
    const unsigned long long oldLength = static_cast<unsigned long long>(info.st_size);
    const unsigned long long newLength = encodedLength(tree);
    if (newLength > oldLength && !reserveLength(file, oldLength, newLength)) {
        const int failure = lastError();
        struct ::stat now {};
        if (file.Stat(now) && static_cast<unsigned long long>(now.st_size) != oldLength)
            file.Truncate(oldLength); // gives back what was claimed past the old end
        throwWriteError(fileName, failure);
    }
    if (::lseek(file.Descriptor(), 0, SEEK_SET) != 0)
        throwWriteError(fileName, lastError());
    writeContent(file, tree, fileName, beforeContent);
    if (!file.Truncate(newLength))
        throwWriteError(fileName, lastError());
    syncContent(file, fileName);
}

[[noreturn]] void throwRecoveryRemains(const fs::path& fileName, const fs::path& recovery)
{
    throwCreateError(fileName, FormatMessage(u"A save of it was interrupted; its previous content is in \"%s\"",
                                             {MessagePath(recovery)}));
}

/// Writes the file in place with a way back: its old content is first copied
/// to a recovery file, which is removed once the new content is flushed. A
/// failure part way puts the old content back; where even that fails, the
/// recovery file stays and the message names it.
void writeInPlace(NativeFile& file, const fs::path& resolved, const struct ::stat& info, const OutlineTree& tree,
                  const fs::path& fileName, bool readable, const ContentWatch& beforeContent)
{
    if (!readable) // a write-only file: no copy of it can be made
        throwCreateError(fileName, EACCES);
    RecoveryFile recovery = RecoveryFile::Make(resolved, file.Descriptor(), info);
    if (!recovery.IsMade()) {
        const int failure = lastError();
        throw EFWriteError(FormatMessage(u"Cannot write file \"%s\". No copy of its content can be kept meanwhile: %s",
                                         {MessagePath(fileName), SystemErrorText(failure)}));
    }
    try {
        overwrite(file, info, tree, fileName, beforeContent);
    } catch (const EFWriteError&) {
        if (!recovery.RestoreInto(file)) {
            throw EFWriteError(FormatMessage(
                u"Cannot write file \"%s\". It is incomplete; its previous content is in \"%s\"",
                {MessagePath(fileName), MessagePath(recovery.Path())}));
        }
        recovery.Remove();
        throw;
    }
    recovery.Remove();
    if (!file.Close())
        throwWriteError(fileName, lastError());
}

/// Refusals of a new file or a rename that writing in place gets round: the
/// folder takes no new file (no permission, read-only, a sticky folder), or
/// the name is a mount point or on another mount than its folder. Anything
/// else (a failing device, a full disk, a quota) fails the save.
bool inPlaceServes(int error) noexcept
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EXDEV:
    case EBUSY:
    case EMLINK:
    case ENOSYS:
    case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

/// A file that did not exist: written whole under no name, then linked in.
/// False when the name was taken meanwhile (another save was quicker).
bool saveNewFile(const fs::path& fileName, const fs::path& folder, const OutlineTree& tree,
                 const ContentWatch& beforeContent)
{
    TemporaryFile temporary = TemporaryFile::CreateFor(folder, fileName.filename().string(), 0666); // as a plain write creates it
    if (!temporary.IsOpen())
        throwCreateError(fileName, errno);
    writeContent(temporary.File(), tree, fileName, beforeContent);
    syncContent(temporary.File(), fileName);
    if (temporary.CommitAs(fileName, false)) {
        // A killed save of this new file may have left its temporary.
        TemporaryFile::RemoveLeftovers(folder, {fileName.filename().string()});
        return true;
    }
    if (errno == EEXIST)
        return false;
    throwWriteError(fileName, lastError());
}

/// Replaces the regular file open as existing by a complete new one, where
/// that changes nothing but the content: the owner, group, mode and extended
/// attributes all carried over before any data is written. Returns false,
/// having changed nothing, where a rename would change more or the folder
/// refuses it in a way writing in place gets round; any other failure fails
/// the save, with the old file as it was.
bool replaceByRename(const fs::path& target, const fs::path& fileName, NativeFile& existing,
                     const struct ::stat& info, const OutlineTree& tree, const ContentWatch& beforeContent)
{
    const fs::path folder = target.parent_path();
    TemporaryFile temporary = TemporaryFile::CreateFor(folder, target.filename().string(), 0600);
    if (!temporary.IsOpen()) {
        if (inPlaceServes(errno))
            return false;
        throwCreateError(fileName, errno);
    }
    if (!CopyFileAttributes(existing.Descriptor(), info, temporary.File().Descriptor()))
        return false;
    writeContent(temporary.File(), tree, fileName, beforeContent);
    syncContent(temporary.File(), fileName);
    if (temporary.CommitAs(target, true))
        return true;
    if (inPlaceServes(errno))
        return false;
    throwWriteError(fileName, lastError());
}

/// What an attempt at saving came to.
enum class Attempt { Saved, Again };

/// The existing file that fileName names, open for writing (and reading
/// where allowed), with every link followed by the kernel, which applies its
/// own protections; a dangling link gets its file created, as a plain write
/// would.
NativeFile openExisting(const fs::path& fileName, int flags, bool& readable)
{
    readable = true;
    NativeFile file = NativeFile::Open(fileName, O_RDWR | O_NONBLOCK | flags, 0666);
    if (!file.IsOpen() && errno == EACCES) {
        readable = false;
        file = NativeFile::Open(fileName, O_WRONLY | O_NONBLOCK | flags, 0666);
    }
    return file;
}

/// The path the open file has, every link resolved, or empty.
fs::path resolvedPath(const NativeFile& file)
{
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(file.Descriptor()), error);
    return error || !path.is_absolute() ? fs::path() : path;
}

/// Whether path (a link itself, not followed) names the file open as file.
bool stillNames(const fs::path& path, const NativeFile& file)
{
    struct ::stat byName {}, open {};
    return file.Stat(open) && ::lstat(path.c_str(), &byName) == 0 && byName.st_dev == open.st_dev
        && byName.st_ino == open.st_ino;
}

Attempt saveOnce(const fs::path& fileName, const OutlineTree& tree, const ContentWatch& beforeContent)
{
    // The name itself first, not what a link names.
    bool readable = true;
    NativeFile existing = openExisting(fileName, O_NOFOLLOW, readable);
    fs::path target = fileName;
    if (!existing.IsOpen()) {
        const int error = errno;
        if (error == ENOENT) {
            const fs::path folder = fileName.has_parent_path() ? fileName.parent_path() : fs::path(".");
            return saveNewFile(fileName, folder, tree, beforeContent) ? Attempt::Saved : Attempt::Again;
        }
        if (error != ELOOP) // ELOOP: the name is a link, or a loop of them
            throwCreateError(fileName, error);
        // Through a link: the file it resolves to is replaced in its own
        // folder, and the link stays a link.
        existing = openExisting(fileName, O_CREAT, readable);
        if (!existing.IsOpen())
            throwCreateError(fileName, errno);
        target = resolvedPath(existing);
    }
    struct ::stat info {};
    if (!existing.Stat(info))
        throwCreateError(fileName, errno);
    // A pipe opened without a reader fails above; one with a reader, a
    // device or a socket is never written.
    if (!S_ISREG(info.st_mode))
        throwCreateError(fileName, u"Not a regular file");

    // One save of ours at a time: the lock is held until the new content has
    // its name, or is written in place. A save that replaced the file while
    // this one waited has made the name another file's: start again there.
    if (LockWholeFile(existing.Descriptor(), LockKind::Exclusive, true) == LockOutcome::Held
        && !target.empty() && !stillNames(target, existing))
        return Attempt::Again;
    if (!existing.Stat(info))
        throwCreateError(fileName, errno);
    // Where a link leads cannot be learnt without /proc: then the file is
    // written in place through it, its way back named after the link.
    const bool known = !target.empty();
    const fs::path absolute = fs::absolute(known ? target : fileName);
    const fs::path recovery = RecoveryFile::Find(absolute, info);
    if (!recovery.empty())
        throwRecoveryRemains(fileName, recovery);
    // Killed saves' temporaries, of the file and of its recovery copy.
    const std::string name = absolute.filename().string();
    TemporaryFile::RemoveLeftovers(absolute.parent_path(), {name, RecoveryFile::BesideName(name)});
    if (known && info.st_nlink == 1 && replaceByRename(absolute, fileName, existing, info, tree, beforeContent))
        return Attempt::Saved;
    writeInPlace(existing, absolute, info, tree, fileName, readable, beforeContent);
    return Attempt::Saved;
}

} // namespace

std::string EncodeOutline(const OutlineTree& tree)
{
    std::string all;
    encodeInPieces(tree, [&](const std::string& piece) { all += piece; });
    return all;
}

void WriteOutlineFile(const fs::path& fileName, const OutlineTree& tree)
{
    WriteOutlineFileWatched(fileName, tree, {});
}

void WriteOutlineFileWatched(const fs::path& fileName, const OutlineTree& tree,
                             const std::function<void(int)>& beforeContent)
{
    const FileSizeSignalGuard sizeLimitIsAnError;
    // Each new attempt follows another save that replaced or created the
    // file meanwhile; a name that changes on every look is given up on.
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (saveOnce(fileName, tree, beforeContent) == Attempt::Saved)
            return;
    }
    throwCreateError(fileName, u"The file kept changing while it was saved");
}

} // namespace zelm
