#include <Zelm/OutlineCore/OutlineReader.h>
#include <Zelm/OutlineCore/Utf8Text.h>

#include <Zelm/OutlineCore/Exceptions.h>
#include "FileLock.h"
#include "MemoryBudget.h"
#include "NativeFile.h"
#include "OutlineFileReading.h"
#include "ParallelLoops.h"
#include "RecoveryFile.h"
#include "TextConversion.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

OutlineLines fromLittleEndianUnits(std::unique_ptr<char16_t[]> units, std::size_t count,
                                   OutlineLines::NulSearch nulSearch = OutlineLines::NulSearch::Search)
{
    toHostOrder(units.get(), count);
    const std::size_t skip = count > 0 && units[0] == byteOrderMark ? 1 : 0;
    return OutlineLines::FromText(std::move(units), count, skip, nulSearch);
}

/// Whether a unit still in the file's byte order is one of U+000A to
/// U+000D: every CR and LF, and the rare VT and FF, so that the count of
/// such units bounds the split's line ends from above. One subtraction and
/// one comparison, which the compiler does for many units at once.
constexpr bool mayEndLine(char16_t unit) noexcept
{
    if constexpr (std::endian::native == std::endian::big)
        unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
    return static_cast<char16_t>(unit - u'\n') < 4;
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

/// findNul, and lineEnds grows by the units before the U+0000 that may end
/// a line.
std::size_t scanPiece(const char16_t* units, std::size_t from, std::size_t to, std::size_t& lineEnds) noexcept
{
    constexpr std::size_t block = 64;
    std::size_t i = from;
    // Whole blocks first, tested without an early exit so that the compiler
    // can test many units at once.
    // Sixteen-bit sums, as wide as the units: with wider ones the compiler
    // widens every unit first, which measured twice the time of the search
    // for U+0000 alone; these cost next to nothing beside it.
    for (; i + block <= to; i += block) {
        std::uint16_t zero = 0;
        std::uint16_t ends = 0;
        for (std::size_t k = 0; k < block; ++k) {
            const char16_t unit = units[i + k];
            zero |= static_cast<std::uint16_t>(unit == 0);
            ends = static_cast<std::uint16_t>(ends + mayEndLine(unit));
        }
        if (zero != 0)
            break;
        lineEnds += ends;
    }
    for (; i < to; ++i) {
        const char16_t unit = units[i];
        if (unit == 0)
            return i;
        lineEnds += mayEndLine(unit);
    }
    return std::string_view::npos;
}

/// What tells that a file changed: its identity, size, and the change and
/// modification times, to the nanosecond where the file system keeps them.
bool sameFile(const struct ::stat& before, const struct ::stat& after) noexcept
{
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino && before.st_size == after.st_size
        && before.st_ctim.tv_sec == after.st_ctim.tv_sec && before.st_ctim.tv_nsec == after.st_ctim.tv_nsec
        && before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

/// Whether the file system seems to keep whole seconds only: then a write in
/// the second the read began changes no time, and only a second look at the
/// bytes can tell. A file whose two times both fall on a whole second by
/// chance costs that look too, nothing more.
bool wholeSecondTimes(const struct ::stat& info) noexcept
{
    return info.st_ctim.tv_nsec == 0 && info.st_mtim.tv_nsec == 0;
}

/// Reads the first and last piece of what was read once more, and checks
/// that the file still ends where reading found its end: false when any of
/// it differs from the bytes in hand.
bool secondLookAgrees(NativeFile& file, const char* bytes, std::size_t filled, bool endSeen)
{
    std::unique_ptr<char[]> again = std::make_unique_for_overwrite<char[]>(outlineReadPiece + 1);
    const auto same = [&](std::size_t at, std::size_t length) {
        std::size_t got = 0;
        while (got < length) {
            const ssize_t n = ::pread(file.Descriptor(), again.get() + got, length - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return std::memcmp(again.get(), bytes + at, length) == 0;
    };
    const std::size_t head = std::min(filled, outlineReadPiece);
    const std::size_t tailStart = filled - std::min(filled, outlineReadPiece);
    if (!same(0, head) || (tailStart > head && !same(tailStart, filled - tailStart)))
        return false;
    if (!endSeen)
        return true;
    for (;;) {
        const ssize_t n = ::pread(file.Descriptor(), again.get(), 1, static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR)
            continue;
        return n == 0;
    }
}

/// Below this many bytes a range of a parallel read is not worth a task.
constexpr std::size_t minRangeBytes = std::size_t{1} << 22;

/// What one range of a parallel read found.
struct RangeRead {
    std::size_t begin = 0; ///< where the range starts, in bytes
    std::size_t end = 0;   ///< its end; where reading it stopped, once read
    std::size_t nul = std::string_view::npos; ///< the unit index of its first U+0000
    int error = 0;         ///< errno of a read that failed
};

/// Lowers target to value where that is lower.
void lowerTo(std::atomic<std::size_t>& target, std::size_t value) noexcept
{
    std::size_t now = target.load(std::memory_order_relaxed);
    while (value < now && !target.compare_exchange_weak(now, value, std::memory_order_relaxed)) {
    }
}

/// Reads bytes [from, size) of the file into units, cut in ranges that the
/// workers read at once, each into its own part of the buffer: the page
/// faults, the copies and the search for U+0000 (piece by piece, while a
/// piece is in the cache) are all spread over the workers. A range stops at
/// its first U+0000, or once an earlier range found one. Range borders are
/// even, so no code unit is cut.
std::vector<RangeRead> readRanges(const NativeFile& file, char16_t* units, std::size_t from, std::size_t size)
{
    char* const bytes = reinterpret_cast<char*>(units);
    const std::size_t rest = size - from;
    const std::size_t count = std::max<std::size_t>(1, parallel::ChunkCount(rest, minRangeBytes));
    std::vector<RangeRead> ranges(count);
    for (std::size_t c = 0; c < count; ++c) {
        ranges[c].begin = from + (parallel::ChunkBegin(rest, count, c) & ~std::size_t{1});
        ranges[c].end = c + 1 == count ? size : from + (parallel::ChunkBegin(rest, count, c + 1) & ~std::size_t{1});
    }
    std::atomic<std::size_t> firstNul{std::string_view::npos};
    parallel::ForEachChunk(count, [&](std::size_t c) {
        RangeRead& range = ranges[c];
        NativeFile::FaultIn(bytes + range.begin, range.end - range.begin);
        std::size_t at = range.begin;
        std::size_t scanned = at / 2;
        while (at < range.end && firstNul.load(std::memory_order_relaxed) >= range.begin / 2) {
            const long long got = file.ReadAt(bytes + at, std::min(range.end - at, outlineReadPiece), at);
            if (got <= 0) {
                if (got < 0)
                    range.error = errno;
                break;
            }
            at += static_cast<std::size_t>(got);
            // A unit cut between two reads is tested with the second.
            range.nul = findNul(units, scanned, at / 2);
            scanned = at / 2;
            if (range.nul != std::string_view::npos) {
                lowerTo(firstNul, range.nul);
                break;
            }
        }
        range.end = at;
    });
    return ranges;
}

/// What the line list adds to the text at most, for each line: its end and
/// level word and its letter set (12 bytes), and an entry in the list of
/// level-0 lines (4).
constexpr std::size_t splitBytesPerLine = 16;

/// Reads the file from filled, where its first piece ends, to its size in
/// ranges (readRanges), then past its size as far as the buffer goes, which
/// shows a file that grew; filled, nul and endSeen then tell what the reads
/// found, as the piece by piece reading would have. Throws EFReadError when
/// a read fails, or when a range ends early but a later one holds bytes.
void readRest(const NativeFile& file, char16_t* units, std::size_t size, std::size_t whole, std::size_t& filled,
              std::size_t& nul, bool& endSeen, const std::filesystem::path& fileName)
{
    const std::vector<RangeRead> ranges = readRanges(file, units, filled, size);
    for (std::size_t c = 0; c < ranges.size(); ++c) {
        const RangeRead& range = ranges[c];
        if (range.error != 0)
            throwReadError(fileName, SystemErrorText(range.error));
        filled = range.end;
        if (range.nul != std::string_view::npos) {
            nul = range.nul;
            return;
        }
        if (range.end < (c + 1 == ranges.size() ? size : ranges[c + 1].begin)) {
            // The file ended here, before its size: nothing may follow.
            endSeen = true;
            for (std::size_t later = c + 1; later < ranges.size(); ++later) {
                if (ranges[later].end > ranges[later].begin)
                    throwReadError(fileName, u"The file changed while it was read");
            }
            return;
        }
    }
    char* const bytes = reinterpret_cast<char*>(units);
    const long long got = file.ReadAt(bytes + filled, whole - filled, filled);
    if (got < 0)
        throwReadError(fileName, SystemErrorText(errno));
    endSeen = got == 0;
    // The unit that the size cut in two is tested here too.
    const std::size_t from = filled / 2;
    filled += static_cast<std::size_t>(got);
    nul = findNul(units, from, filled / 2);
}

/// The file's text up to its first U+0000, or all of it, as host code units.
/// Throws EFReadError when reading fails, memory would run out, or the file
/// changes meanwhile.
OutlineLines readLines(NativeFile& file, const struct ::stat& before, const std::filesystem::path& fileName,
                       const std::function<void(std::size_t)>& afterPiece)
{
    // Where memory allows, one allocation of the file's size, which reading
    // fills, the first piece alone and the rest in ranges on all workers
    // (pages are only taken as they are filled); two bytes to spare show a
    // file that grew meanwhile. Where it does not, and for files that report
    // no size (those of /proc), a buffer that doubles as it fills, each
    // time only if memory allows: a huge file whose text ends early at a
    // U+0000 needs no more than that text. The line list
    // needs at most splitBytesPerLine for every unit; only where that much
    // is not there are the units that may end a line counted while reading,
    // and the list checked against them.
    const std::size_t size = static_cast<std::size_t>(before.st_size);
    const bool sized = size != 0;
    const std::size_t whole = size + 2 + (size & 1);
    const std::uint64_t mostTheSplitTakes = static_cast<std::uint64_t>(whole / 2 + 1) * splitBytesPerLine;
    MemoryAllowance memory;
    const bool roomForAll = sized && memory.Take(whole + mostTheSplitTakes);
    const bool growing = !sized || (!roomForAll && !memory.Take(whole));
    const bool countLineEnds = !roomForAll;
    std::size_t capacity = !growing ? whole : sized ? std::min(whole, outlineReadPiece) : std::size_t{1} << 16;
    auto buffer = std::make_unique_for_overwrite<char16_t[]>(capacity / 2);
    // A file of more than one piece, with room for all of it, is read in
    // ranges on all workers after its first piece: a text that ends at a
    // U+0000 in that piece takes no more. The buffer is not advised for huge
    // pages: where the kernel compacts memory to find them (defrag
    // "madvise"), it did so inside the faults whenever free memory ran
    // short, and a process's two loads of 10^7 lines took 5.8 to 11 s of
    // system time, against 2.5 s on plain pages, whose faults the ranges
    // spread over the workers.
    const bool inRanges = roomForAll && size > outlineReadPiece;
    std::size_t filled = 0;
    std::size_t lineEnds = 0;
    std::size_t nul = std::string_view::npos;
    bool endSeen = false;
    while (nul == std::string_view::npos) {
        if (inRanges && filled == outlineReadPiece) {
            readRest(file, buffer.get(), size, whole, filled, nul, endSeen, fileName);
            if (afterPiece)
                afterPiece(filled);
            break;
        }
        if (filled == capacity) {
            if (!growing || (sized && capacity == whole))
                break; // full at the size the file had: it grew, as the last look will show
            const std::size_t bigger = sized ? std::min(whole, capacity * 2) : capacity * 2;
            if (!memory.Take(bigger))
                throwReadError(fileName, SystemErrorText(ENOMEM));
            memory.Give(capacity);
            auto grown = std::make_unique_for_overwrite<char16_t[]>(bigger / 2);
            std::memcpy(grown.get(), buffer.get(), filled);
            buffer = std::move(grown);
            capacity = bigger;
        }
        char* const bytes = reinterpret_cast<char*>(buffer.get());
        const long long got = file.Read(bytes + filled, std::min(capacity - filled, outlineReadPiece));
        if (got < 0)
            throwReadError(fileName, SystemErrorText(errno));
        if (got == 0) {
            endSeen = true;
            break;
        }
        // Only whole units are tested: a unit split between two reads is
        // tested with the second.
        const std::size_t from = filled / 2;
        const std::size_t to = (filled + static_cast<std::size_t>(got)) / 2;
        nul = countLineEnds ? scanPiece(buffer.get(), from, to, lineEnds) : findNul(buffer.get(), from, to);
        filled += static_cast<std::size_t>(got);
        if (afterPiece)
            afterPiece(filled);
    }
    // The file changed if anything the system tells about it changed. A file
    // that ended before its size (those of /sys report more than they hold)
    // did not change for that alone.
    struct ::stat after {};
    if (!file.Stat(after))
        throwReadError(fileName, SystemErrorText(errno));
    if (!sameFile(before, after)
        || (wholeSecondTimes(after) && !secondLookAgrees(file, reinterpret_cast<const char*>(buffer.get()), filled, endSeen)))
        throwReadError(fileName, u"The file changed while it was read");
    file.Close();
    if (countLineEnds && !memory.Take(static_cast<std::uint64_t>(lineEnds + 1) * splitBytesPerLine))
        throwReadError(fileName, SystemErrorText(ENOMEM));

    std::size_t count = filled / 2; // a stray last byte is dropped
    if (nul != std::string_view::npos) {
        // Nothing after the U+0000 is kept, nor, where it is much, the room
        // the rest of the file would have taken.
        count = nul;
        if (capacity / 2 - count <= std::max<std::size_t>(count, std::size_t{1} << 16))
            return fromLittleEndianUnits(std::move(buffer), count, OutlineLines::NulSearch::NoneInText);
        auto text = std::make_unique_for_overwrite<char16_t[]>(count);
        std::memcpy(text.get(), buffer.get(), count * 2);
        buffer = std::move(text);
    }
    // Every unit read was searched for U+0000 as it came in.
    return fromLittleEndianUnits(std::move(buffer), count, OutlineLines::NulSearch::NoneInText);
}

/// The path the open file has, every link resolved; the name given, made
/// absolute, where the system does not tell.
std::filesystem::path resolvedPath(const NativeFile& file, const std::filesystem::path& fileName)
{
    std::error_code error;
    std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.Descriptor()), error);
    if (!error && path.is_absolute())
        return path;
    return std::filesystem::absolute(fileName, error);
}

} // namespace

namespace {

/// Opens the file for reading as every load does (no waiting on a pipe or
/// a device, only a regular file, under a shared lock that waits for a save
/// of ours to end, refused while a recovery file of an interrupted save
/// remains) and hands it to read.
template <typename Read>
void readCheckedFile(const std::filesystem::path& fileName, Read&& read)
{
    // Each new attempt follows a save that replaced the file while this read
    // waited for it; a name that changes on every look is given up on.
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Opening without blocking: a pipe with no writer, or a device,
        // would otherwise hold the caller in open() before it could be
        // refused.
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
        // A save of ours holds the file alone while it writes; a shared lock
        // waits for it to end, and holds off the next one until read.
        if (LockWholeFile(file.Descriptor(), LockKind::Shared, true) == LockOutcome::Held) {
            struct ::stat named {};
            if (::stat(fileName.c_str(), &named) == 0
                && (named.st_dev != before.st_dev || named.st_ino != before.st_ino))
                continue; // replaced meanwhile: read the new file
            if (!file.Stat(before))
                throwOpenError(fileName, SystemErrorText(errno));
        }
        const std::filesystem::path recovery = RecoveryFile::Find(resolvedPath(file, fileName), before);
        if (!recovery.empty()) {
            throwReadError(fileName, FormatMessage(u"A save of it was interrupted; its previous content is in \"%s\"",
                                                   {MessagePath(recovery)}));
        }
        try {
            read(file, before);
        } catch (const std::bad_alloc&) {
            throwReadError(fileName, SystemErrorText(ENOMEM));
        } catch (const std::length_error&) {
            throwReadError(fileName, SystemErrorText(EFBIG));
        }
        return;
    }
    throwReadError(fileName, u"The file kept changing while it was read");
}

} // namespace

void ReadOutlineFileWatched(const std::filesystem::path& fileName, OutlineLines& lines,
                            const std::function<void(std::size_t)>& afterPiece)
{
    readCheckedFile(fileName, [&](NativeFile& file, const struct ::stat& before) {
        lines = readLines(file, before, fileName, afterPiece);
    });
}

void ReadUtf8OutlineFile(const std::filesystem::path& fileName, OutlineLines& lines)
{
    readCheckedFile(fileName, [&](NativeFile& file, const struct ::stat& before) {
        // UTF-8 text takes up to three bytes of UTF-16 for each of its own,
        // and the line list its share: asked of memory before it is read.
        const std::size_t size = static_cast<std::size_t>(before.st_size);
        MemoryAllowance memory;
        if (!memory.Take(static_cast<std::uint64_t>(size) * (1 + 2 + splitBytesPerLine)))
            throwReadError(fileName, SystemErrorText(ENOMEM));
        std::string bytes;
        bytes.reserve(size);
        for (;;) {
            const std::size_t at = bytes.size();
            bytes.resize(at + outlineReadPiece);
            const long long got = file.Read(bytes.data() + at, outlineReadPiece);
            if (got < 0)
                throwReadError(fileName, SystemErrorText(errno));
            bytes.resize(at + static_cast<std::size_t>(got));
            if (got == 0)
                break;
        }
        struct ::stat after {};
        if (!file.Stat(after))
            throwReadError(fileName, SystemErrorText(errno));
        if (!sameFile(before, after))
            throwReadError(fileName, u"The file changed while it was read");
        file.Close();
        lines = DecodeUtf8Outline(bytes);
    });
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
