#include <Zelm/OutlineCore/OutlineReader.h>

#include <Zelm/OutlineCore/Exceptions.h>
#include "NativeFile.h"
#include "OutlineFileReading.h"
#include "TextConversion.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace zelm {

namespace {

constexpr char16_t byteOrderMark = 0xFEFF; // the bytes FF FE, read low byte first

[[noreturn]] void throwOpenError(const std::filesystem::path& fileName, std::u16string_view reason)
{
    throw EFOpenError(FormatMessage(u"Cannot open file \"%s\". %s", {MessagePath(fileName), reason}));
}

[[noreturn]] void throwReadError(const std::filesystem::path& fileName, std::u16string_view reason)
{
    throw EFReadError(FormatMessage(u"Cannot read file \"%s\". %s", {MessagePath(fileName), reason}));
}

/// Turns bytes laid out little-endian in place into host code units.
void toHostOrder(char16_t* units, std::size_t count) noexcept
{
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    } else {
        (void)units;
        (void)count;
    }
}

OutlineLines fromLittleEndianUnits(std::unique_ptr<char16_t[]> units, std::size_t count)
{
    toHostOrder(units.get(), count);
    const std::size_t skip = count > 0 && units[0] == byteOrderMark ? 1 : 0;
    return OutlineLines::FromText(std::move(units), count, skip);
}

/// The first U+0000 in units[from, to), or npos. A zero unit is two zero
/// bytes, so the byte order does not matter here.
std::size_t findNul(const char16_t* units, std::size_t from, std::size_t to) noexcept
{
    constexpr std::size_t block = 64;
    std::size_t i = from;
    // Whole blocks first, tested without an early exit so that the compiler
    // can test many units at once.
    for (; i + block <= to; i += block) {
        unsigned zero = 0;
        for (std::size_t k = 0; k < block; ++k)
            zero |= units[i + k] == 0;
        if (zero != 0)
            break;
    }
    for (; i < to; ++i) {
        if (units[i] == 0)
            return i;
    }
    return std::string_view::npos;
}

bool sameFile(const struct ::stat& before, const struct ::stat& after) noexcept
{
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec
        && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

/// The file's text up to its first U+0000, or all of it, as host code units.
/// Throws EFReadError when reading fails or the file changes meanwhile.
OutlineLines readLines(NativeFile& file, const struct ::stat& before, const std::filesystem::path& fileName,
                       const std::function<void(std::size_t)>& afterPiece)
{
    // One allocation of the file's size and, for most files, one read that
    // fills it. The two bytes to spare show a file that grew meanwhile. A
    // file that reports no size (those of /proc) is read to its end into a
    // growing buffer.
    const std::size_t size = static_cast<std::size_t>(before.st_size);
    const bool sized = size != 0;
    std::size_t capacity = sized ? size + 2 + (size & 1) : std::size_t{1} << 16;
    auto buffer = std::make_unique_for_overwrite<char16_t[]>(capacity / 2);
    NativeFile::AdviseHugePages(buffer.get(), capacity);
    std::size_t filled = 0;
    std::size_t nul = std::string_view::npos;
    while (nul == std::string_view::npos) {
        if (filled == capacity) {
            if (sized)
                break;
            auto bigger = std::make_unique_for_overwrite<char16_t[]>(capacity);
            std::memcpy(bigger.get(), buffer.get(), filled);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        char* const bytes = reinterpret_cast<char*>(buffer.get());
        const long long got = file.Read(bytes + filled, std::min(capacity - filled, outlineReadPiece));
        if (got < 0)
            throwReadError(fileName, SystemErrorText(errno));
        if (got == 0)
            break;
        // Only whole units are tested: a unit split between two reads is
        // tested with the second.
        nul = findNul(buffer.get(), filled / 2, (filled + static_cast<std::size_t>(got)) / 2);
        filled += static_cast<std::size_t>(got);
        if (afterPiece)
            afterPiece(filled);
    }
    struct ::stat after {};
    if (!file.Stat(after))
        throwReadError(fileName, SystemErrorText(errno));
    const bool readWhole = nul != std::string_view::npos || !sized || filled == size;
    if (!readWhole || !sameFile(before, after))
        throwReadError(fileName, u"The file changed while it was read");
    file.Close();

    std::size_t count = filled / 2; // a stray last byte is dropped
    if (nul != std::string_view::npos) {
        // Nothing after the U+0000 is kept, nor, where it is much, the room
        // the rest of the file would have taken.
        count = nul;
        if (capacity / 2 - count <= std::max<std::size_t>(count, std::size_t{1} << 16))
            return fromLittleEndianUnits(std::move(buffer), count);
        auto text = std::make_unique_for_overwrite<char16_t[]>(count);
        std::memcpy(text.get(), buffer.get(), count * 2);
        buffer = std::move(text);
    }
    return fromLittleEndianUnits(std::move(buffer), count);
}

} // namespace

void ReadOutlineFileWatched(const std::filesystem::path& fileName, OutlineLines& lines,
                            const std::function<void(std::size_t)>& afterPiece)
{
    // Opening without blocking: a pipe with no writer, or a device, would
    // otherwise hold the caller in open() before it could be refused.
    NativeFile file = NativeFile::Open(fileName, O_RDONLY | O_NONBLOCK);
    if (!file.IsOpen())
        throwOpenError(fileName, SystemErrorText(errno));
    struct ::stat before {};
    if (!file.Stat(before))
        throwOpenError(fileName, SystemErrorText(errno));
    if (S_ISDIR(before.st_mode))
        throwOpenError(fileName, SystemErrorText(EISDIR));
    if (!S_ISREG(before.st_mode))
        throwOpenError(fileName, u"Not a regular file");
    try {
        lines = readLines(file, before, fileName, afterPiece);
    } catch (const std::bad_alloc&) {
        throwReadError(fileName, SystemErrorText(ENOMEM));
    } catch (const std::length_error&) {
        throwReadError(fileName, SystemErrorText(EFBIG));
    }
}

void ReadOutlineFile(const std::filesystem::path& fileName, OutlineLines& lines)
{
    ReadOutlineFileWatched(fileName, lines, {});
}

OutlineLines DecodeOutline(std::string_view bytes)
{
    const std::size_t count = bytes.size() / 2;
    auto units = std::make_unique_for_overwrite<char16_t[]>(count);
    if (count != 0) // bytes.data() may be null for an empty view
        std::memcpy(units.get(), bytes.data(), count * 2);
    return fromLittleEndianUnits(std::move(units), count);
}

} // namespace zelm
