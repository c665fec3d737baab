#include <Zelm/OutlineCore/OutlineWriter.h>

#include <Zelm/OutlineCore/Exceptions.h>
#include "FileAttributes.h"
#include "FileSizeSignalGuard.h"
#include "NativeFile.h"
#include "OutlineFileWriting.h"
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
    for (unsigned long long at = oldLength; at < newLength;) {
        const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(sizeof zeros, newLength - at));
        const ssize_t put = ::pwrite(fd, zeros, n, static_cast<off_t>(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        at += static_cast<unsigned long long>(put);
    }
    return true;
}

/// Overwrites the open file with the tree: the new length is reserved first,
/// so a full disk or a size limit fails while the old content is whole.
void writeInPlace(NativeFile& file, const struct ::stat& info, const OutlineTree& tree, const fs::path& fileName,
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
    writeContent(file, tree, fileName, beforeContent);
    if (!file.Truncate(newLength))
        throwWriteError(fileName, lastError());
    syncContent(file, fileName);
    if (!file.Close())
        throwWriteError(fileName, lastError());
}

/// Opens what fileName names through the kernel, following links with the
/// kernel's own protections and creating the file a dangling link names, as
/// a plain write would.
NativeFile openFollowingLinks(const fs::path& fileName, struct ::stat& info)
{
    NativeFile file = NativeFile::Open(fileName, O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
    if (!file.IsOpen())
        throwCreateError(fileName, errno);
    if (!file.Stat(info))
        throwCreateError(fileName, errno);
    return file;
}

/// A file that did not exist: written whole under no name, then linked in.
void saveNewFile(const fs::path& fileName, const fs::path& folder, const OutlineTree& tree,
                 const ContentWatch& beforeContent)
{
    TemporaryFile temporary = TemporaryFile::CreateIn(folder, 0666); // as a plain write creates it
    if (!temporary.IsOpen())
        throwCreateError(fileName, errno);
    writeContent(temporary.File(), tree, fileName, beforeContent);
    syncContent(temporary.File(), fileName);
    if (!temporary.CommitAs(fileName, false))
        throwCreateError(fileName, errno);
}

/// Replaces the regular file open as existing by a complete new one, where
/// that changes nothing but the content: one name only, and the owner,
/// group, mode and extended attributes all carried over before any data is
/// written. Returns false, having changed nothing, where a rename would
/// change more.
bool replaceByRename(const fs::path& fileName, const fs::path& folder, NativeFile& existing,
                     const struct ::stat& info, const OutlineTree& tree, const ContentWatch& beforeContent)
{
    if (info.st_nlink != 1)
        return false;
    TemporaryFile temporary = TemporaryFile::CreateIn(folder, 0600);
    if (!temporary.IsOpen()
        || !CopyFileAttributes(existing.Descriptor(), info, temporary.File().Descriptor()))
        return false;
    writeContent(temporary.File(), tree, fileName, beforeContent);
    syncContent(temporary.File(), fileName);
    // A rename the folder refuses (a mount point, a sticky folder) leaves
    // the old file as it was, to be written in place.
    return temporary.CommitAs(fileName, true);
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
    const fs::path folder = fileName.has_parent_path() ? fileName.parent_path() : fs::path(".");

    // The name itself, not what a link names: a link is written through.
    NativeFile existing = NativeFile::Open(fileName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    struct ::stat info {};
    bool throughLink = false;
    if (existing.IsOpen()) {
        if (!existing.Stat(info))
            throwCreateError(fileName, errno);
    } else {
        const int error = errno;
        if (error == ENOENT) {
            saveNewFile(fileName, folder, tree, beforeContent);
            return;
        }
        if (error != ELOOP) // ELOOP: the name is a link, or a loop of them
            throwCreateError(fileName, error);
        existing = openFollowingLinks(fileName, info);
        throughLink = true;
    }
    // A pipe opened without a reader fails above; one with a reader, a
    // device or a socket is never written.
    if (!S_ISREG(info.st_mode))
        throwCreateError(fileName, u"Not a regular file");
    if (!throughLink && replaceByRename(fileName, folder, existing, info, tree, beforeContent))
        return;
    writeInPlace(existing, info, tree, fileName, beforeContent);
}

} // namespace zelm
