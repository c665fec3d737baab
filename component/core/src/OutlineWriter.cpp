#include <Zelm/OutlineCore/OutlineWriter.h>

#include <Zelm/OutlineCore/Exceptions.h>
#include "NativeFile.h"
#include "TextConversion.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace zelm {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t flushThreshold = std::size_t{1} << 16;
constexpr int maxSymlinkHops = 40;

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

std::u16string fullPath(const fs::path& fileName)
{
    std::error_code ignored;
    const fs::path absolute = fs::absolute(fileName, ignored);
    return PathToUtf16(absolute.empty() ? fileName : absolute);
}

[[noreturn]] void throwCreateError(const fs::path& fileName, std::u16string reason)
{
    throw EFCreateError(FormatMessage(u"Cannot create file \"%s\". %s", {fullPath(fileName), reason}));
}

[[noreturn]] void throwWriteError(const fs::path& fileName, int errorNumber)
{
    throw EFWriteError(FormatMessage(u"Cannot write file \"%s\". %s",
                                     {fullPath(fileName), SystemErrorText(errorNumber)}));
}

/// The file that a write to path lands in: symbolic links followed, the last
/// one possibly dangling (the write then creates the file it names).
fs::path followLinks(fs::path path)
{
    std::error_code error;
    for (int hop = 0; hop < maxSymlinkHops; ++hop) {
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error)
            return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

/// A new, empty file beside target with a name of its own.
NativeFile createTemporaryBeside(const fs::path& target, unsigned mode, fs::path& temporary)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        temporary = target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp");
        NativeFile file = NativeFile::CreateNew(temporary, mode);
        if (file.IsOpen() || errno != EEXIST)
            return file;
    }
    return {};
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
    std::error_code error;
    const fs::path target = followLinks(fs::absolute(fileName, error));

    // Refuse what a plain truncating write would refuse: a folder, a device or
    // pipe, a file without write permission.
    const fs::file_status status = fs::status(target, error);
    const bool exists = fs::exists(status);
    unsigned mode = 0666; // for a new file, narrowed by the umask
    if (exists) {
        if (fs::is_directory(status))
            throwCreateError(fileName, SystemErrorText(EISDIR));
        if (!fs::is_regular_file(status))
            throwCreateError(fileName, u"Not a regular file");
        if (!NativeFile::OpenForWriting(target).IsOpen())
            throwCreateError(fileName, SystemErrorText(errno));
        mode = static_cast<unsigned>(status.permissions()) & 07777;
    }

    fs::path temporary;
    NativeFile file = createTemporaryBeside(target, 0666, temporary);
    if (!file.IsOpen())
        throwCreateError(fileName, SystemErrorText(errno));

    int failure = 0;
    auto fail = [&] { failure = errno != 0 ? errno : EIO; };
    encodeInPieces(tree, [&](const std::string& piece) {
        if (failure == 0 && !file.WriteAll(piece.data(), piece.size()))
            fail();
    });
    if (failure == 0 && exists && !file.SetMode(mode))
        fail();
    if (failure == 0 && !file.Sync())
        fail();
    if (!file.Close() && failure == 0)
        fail();
    if (failure != 0) {
        fs::remove(temporary, error);
        throwWriteError(fileName, failure);
    }

    fs::rename(temporary, target, error);
    if (error) {
        const std::error_code renameError = error;
        fs::remove(temporary, error);
        throwCreateError(fileName, SystemErrorText(renameError));
    }
}

} // namespace zelm
