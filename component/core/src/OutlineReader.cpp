#include <Zelm/OutlineCore/OutlineReader.h>

#include <Zelm/OutlineCore/Exceptions.h>
#include "NativeFile.h"
#include "TextConversion.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

namespace zelm {

namespace {

constexpr char16_t byteOrderMark = 0xFEFF; // the bytes FF FE, read low byte first

std::u16string fullPath(const std::filesystem::path& fileName)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, ignored);
    return PathToUtf16(absolute.empty() ? fileName : absolute);
}

[[noreturn]] void throwOpenError(const std::filesystem::path& fileName, int errorNumber)
{
    throw EFOpenError(FormatMessage(u"Cannot open file \"%s\". %s",
                                    {fullPath(fileName), SystemErrorText(errorNumber)}));
}

[[noreturn]] void throwReadError(const std::filesystem::path& fileName, int errorNumber)
{
    throw EFReadError(FormatMessage(u"Cannot read file \"%s\". %s",
                                    {fullPath(fileName), SystemErrorText(errorNumber)}));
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

} // namespace

void ReadOutlineFile(const std::filesystem::path& fileName, OutlineLines& lines)
{
    NativeFile file = NativeFile::OpenForReading(fileName);
    if (!file.IsOpen())
        throwOpenError(fileName, errno);
    if (file.IsDirectory())
        throwOpenError(fileName, EISDIR);

    // One allocation of the file's size and, for a regular file, one read that
    // fills it; the buffer only grows for files that grow or report no size.
    std::size_t capacity = std::max<std::size_t>(file.RegularFileSize() + 2, 1 << 16);
    capacity += capacity & 1;
    auto buffer = std::make_unique_for_overwrite<char16_t[]>(capacity / 2);
    NativeFile::AdviseHugePages(buffer.get(), capacity);
    std::size_t filled = 0;
    for (;;) {
        if (filled == capacity) {
            const std::size_t grown = capacity * 2;
            auto bigger = std::make_unique_for_overwrite<char16_t[]>(grown / 2);
            NativeFile::AdviseHugePages(bigger.get(), grown);
            std::memcpy(bigger.get(), buffer.get(), filled);
            buffer = std::move(bigger);
            capacity = grown;
        }
        const long long got = file.Read(reinterpret_cast<char*>(buffer.get()) + filled, capacity - filled);
        if (got < 0)
            throwReadError(fileName, errno);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    file.Close();
    lines = fromLittleEndianUnits(std::move(buffer), filled / 2); // a stray last byte is dropped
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
