#pragma once

#include <Zelm/OutlineCore/OutlineLines.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelm {

/// Which lines of one line list matched the last few filters, one bit a line
/// each (bit l of word l / 64 for line l): set for every leaf that matched,
/// and maybe for other lines that matched (a line with children is never
/// kept for its own text, so it need not be matched). A line holding a filter holds
/// every piece of it, so a filter that contains an earlier one can only
/// match where that one matched: typing on searches those lines alone, and
/// a filter met again (Backspace) is not searched at all. Only which lines
/// match is kept, never a node or anything else a rebuild made; the cache
/// lives with the line list and goes with it (a load makes a new list).
class NarrowingCache {
public:
    /// Filters kept; each costs one bit a line.
    static constexpr std::size_t MaxFilters = 8;

    /// One filter's matches.
    struct Filter {
        std::u16string Text;             // folded
        std::vector<std::uint64_t> Bits; // (lines + 63) / 64 words
        std::size_t Matches = 0;         // bits set
        bool Valid = false;
        std::uint64_t LastUse = 0;
    };

    /// The filter equal to `folded`, or null.
    const Filter* Find(std::u16string_view folded) noexcept;
    /// The filter with the fewest matches that occurs inside `folded`, or
    /// null.
    const Filter* Narrowest(std::u16string_view folded) noexcept;
    /// A slot for a new filter, emptied: a free one, else the one used least
    /// recently other than `keep`. Its bits keep their memory, so a full
    /// cache touches no fresh page.
    Filter& Claim(const Filter* keep) noexcept;

    /// Bytes held on the heap.
    std::size_t MemoryUsage() const noexcept;

private:
    void touch(Filter& filter) noexcept { filter.LastUse = ++clock_; }

    std::array<Filter, MaxFilters> filters_;
    std::uint64_t clock_ = 0;
};

/// Where a line list keeps its cache: rebuilds from one list may run on
/// several threads, so each borrows the cache whole.
struct OutlineLines::NarrowingHolder {
    std::mutex Mutex;
    std::unique_ptr<NarrowingCache> Cache;
    /// A set of 32 bits a line, made once, for the first filter that asks;
    /// no rebuild borrows it, all read it.
    struct LineSets {
        std::once_flag Made;
        std::unique_ptr<std::uint32_t[]> Sets;
        std::atomic<std::size_t> Bytes{0}; // set once they are made
    };
    LineSets CaseSets;  // each line's capitals (CaseSets.h), for MatchCase
    LineSets SmallSets; // each line's small letters a-z, for one-letter MatchCase filters
};

/// The cache of a line list, borrowed for one rebuild and handed back when
/// this ends. A rebuild that finds it borrowed by another gets an empty one
/// of its own, kept nowhere.
class NarrowingCacheLease {
public:
    explicit NarrowingCacheLease(const OutlineLines& lines);
    ~NarrowingCacheLease();
    NarrowingCacheLease(const NarrowingCacheLease&) = delete;
    NarrowingCacheLease& operator=(const NarrowingCacheLease&) = delete;

    NarrowingCache& operator*() const noexcept { return *cache_; }
    NarrowingCache* operator->() const noexcept { return cache_.get(); }

    /// Bytes the cache of `lines` holds (its filters 0 while it is borrowed),
    /// the capitals included.
    static std::size_t MemoryUsage(const OutlineLines& lines);
    /// Forgets every filter of `lines` (for benchmarks that time a first
    /// search of a filter); the capitals stay.
    static void Drop(const OutlineLines& lines);
    /// The capitals of every line of `lines`, made on the first call; null
    /// for a list made without derived data (an empty, moved-from one).
    static const std::uint32_t* CaseSets(const OutlineLines& lines);
    /// The small letters of every line of `lines` (CaseSets.h), likewise.
    static const std::uint32_t* SmallLetterSets(const OutlineLines& lines);

private:
    /// One kind of line sets of `lines`, made by make on the first call.
    static const std::uint32_t* lineSets(const OutlineLines& lines,
                                         OutlineLines::NarrowingHolder::LineSets OutlineLines::NarrowingHolder::*which,
                                         std::unique_ptr<std::uint32_t[]> (*make)(const OutlineLines&));

    OutlineLines::NarrowingHolder* holder_;
    std::unique_ptr<NarrowingCache> cache_;
};

} // namespace zelm
